// Linetypes loaded from the library and from .lin text, the current linetype, and the
// -LINETYPE dialogue.
#include <fstream>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "engine/cmd/testing/session_fixture.h"
#include "engine/files/temp_dir_for_tests.h"

namespace quodra::engine {
namespace {

// Drives the linetype call and the dialogue through a fixture session, then checks the records,
// CELTYPE, the report lists and the echoed lines. Calls go through ok() when they must pass and
// through expect_refused() when they must leave the drawing alone, while type() and enter() answer
// prompts. GoogleTest builds the fixture anew for each test, so no test relies on another. Counts
// are relative to the linetypes that the drawing starts with.
constexpr std::string_view kTwoLinetypes =
    "*A,Alpha __ __\n"
    "A,.5,-.25\n"
    "*B,Beta _ . _\n"
    "A,.5,-.25,0,-.25\n";

struct Linetypes : testing::SessionFixture {
  // The pointer leads into the drawing's own vector, so use it before the next call that may
  // change the linetypes. It is null when the name is missing.
  const doc::Linetype* linetype(std::string_view name) {
    for (const doc::Linetype& l : drawing().linetypes)
      if (base::ascii_iequal(l.name, name)) return &l;
    return nullptr;
  }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const doc::Linetype& l : drawing().linetypes) out.push_back(l.name);
    return out;
  }
  // A failure is recorded without ending the test, and the null Json returned then lets the test
  // run on.
  Json ok(const Json& args) {
    auto r = call("linetype", args);
    EXPECT_TRUE(r) << args.dump() << ": " << (r ? "" : r.error().text());
    return r ? *r : Json();
  }
  // The "-" fallback stands for an unset CELTYPE, so setting it by mistake shows up too.
  // ASSERT_FALSE returns from the enclosing function, which is why this helper returns void.
  void expect_refused(const Json& args, std::string_view text) {
    const std::vector<std::string> before = names();
    const std::string celtype = doc::header_text_or(drawing().header, "CELTYPE", "-");
    auto r = call("linetype", args);
    ASSERT_FALSE(r) << args.dump();
    EXPECT_EQ(r.error().text(), text) << args.dump();
    EXPECT_EQ(names(), before) << args.dump();
    EXPECT_EQ(doc::header_text_or(drawing().header, "CELTYPE", "-"), celtype);
  }
  // Take the mark from s.history.size() before the action; it must not exceed the present size.
  std::vector<std::string> echoes_since(std::size_t from) {
    return {s.history.begin() + static_cast<std::ptrdiff_t>(from), s.history.end()};
  }
};

TEST_F(Linetypes, LibraryLoadsByNameOrAllAndListsTheLibrary) {
  const std::size_t start = drawing().linetypes.size();
  Json r = ok(Json::object());
  EXPECT_EQ(r["library"].size(), 19u);
  EXPECT_EQ(r["library"][0], "BORDER");
  EXPECT_EQ(r["loaded"].size(), start);

  ok({{"load", "dashed"}});
  ASSERT_EQ(names().size(), start + 1);
  EXPECT_EQ(names().back(), "DASHED");
  ok({{"load", "DASHED"}});
  EXPECT_EQ(names().size(), start + 1);
  // The second load found nothing missing, so it left no undo step.
  EXPECT_EQ(undo_steps(), 1u);

  r = ok({{"load", "*"}});
  // DASHED is already there, so "*" adds the other 18 of the 19. They follow it in library order,
  // which puts BORDER right after DASHED.
  EXPECT_EQ(names().size(), start + 19);
  EXPECT_EQ(names()[start + 1], "BORDER");
  EXPECT_EQ(r["loaded"].back()["name"], "ZIGZAG");
  EXPECT_EQ(r["loaded"].back()["description"], "Zig zag /\\/\\/\\/\\/");
}

TEST_F(Linetypes, MetricDrawingsScaleTheLibrary) {
  set_var("MEASUREMENT", doc::HeaderValue{std::string("1")});
  ok({{"load", "*"}});
  // 0.5 becomes 12.7. The scale and offset of a text element are lengths as well: 0.1 becomes 2.54
  // and -0.035 becomes -0.889.
  EXPECT_DOUBLE_EQ(linetype("DASHED")->elements[0].length, 0.5 * 25.4);
  const doc::LinetypeElement& post = linetype("FENCELINE1")->elements[1];
  EXPECT_DOUBLE_EQ(post.scale, 0.1 * 25.4);
  EXPECT_DOUBLE_EQ(post.x_offset, -0.035 * 25.4);
}

TEST_F(Linetypes, CurrentKeepsTheCallersSpelling) {
  ok({{"current", "BYLAYER"}});
  EXPECT_EQ(doc::header_text_or(drawing().header, "CELTYPE", ""), "BYLAYER");
  // "dashed" finds the record DASHED, yet the header keeps the text as typed.
  ok({{"load", "DASHED"}, {"current", "dashed"}});
  EXPECT_EQ(doc::header_text_or(drawing().header, "CELTYPE", ""), "dashed");
}

TEST_F(Linetypes, RefusalsNameTheCauseAndChangeNothing) {
  // Library names take no wildcards; only patterns for .lin text do.
  expect_refused({{"load", "DASH*"}}, "invalid parameters for `linetype`: linetype `DASH*` not found in the library");
  expect_refused({{"current", "HIDDEN"}}, "invalid parameters for `linetype`: linetype `HIDDEN` is not loaded");
  expect_refused({{"text", "*CONTINUOUS,Solid\nA,.5,-.25\n"}},
                 "invalid parameters for `linetype`: no linetype matching `*` in the given text");
  expect_refused({{"text", std::string(kTwoLinetypes)}, {"load", "C*"}},
                 "invalid parameters for `linetype`: no linetype matching `C*` in the given text");
  // The expected text comes from an identical call made first, so this checks that the refusal
  // repeats and changes nothing, not how it is worded.
  expect_refused({{"file", 3}}, call("linetype", {{"file", 3}}).error().text());
  EXPECT_FALSE(call("linetype", {{"file", "/nonexistent/none.lin"}}));
}

TEST_F(Linetypes, FileTextAddsKeepsAndReloads) {
  Json r = ok({{"text", std::string(kTwoLinetypes)}, {"load", "a"}});
  EXPECT_EQ(r["added"], Json::array({"A"}));
  EXPECT_EQ(r["warnings"], Json::array());
  // Renames the stored record so that its case differs from the text's "A", which lets the later
  // reports show whose spelling they use.
  edit().linetypes.back().name = "a";  // the drawing's spelling wins on reload
  r = ok({{"text", std::string(kTwoLinetypes)}, {"load", "a"}});
  EXPECT_EQ(r["alreadyLoaded"], Json::array({"a"}));
  EXPECT_EQ(r["added"], Json::array());

  const std::string changed = "*A,Changed\nA,1,-1\n";
  const std::size_t place = names().size() - 1;
  // Without `load` the pattern is "*", so the only definition in the text is applied.
  r = ok({{"text", changed}, {"reload", true}});
  EXPECT_EQ(r["reloaded"], Json::array({"a"}));
  EXPECT_EQ(names()[place], "a");
  EXPECT_EQ(linetype("a")->description, "Changed");
  EXPECT_DOUBLE_EQ(linetype("a")->elements[0].length, 1.0);
}

TEST_F(Linetypes, FileProblemsBecomeWarnings) {
  const std::string text =
      "*CONTINUOUS,Solid\nA,.5\n"
      "*GAS,Gas line\nA,.5,-.2,[\"GAS\",NOSUCH,S=.1,X=-.1,Y=-.05],-.25\n"
      "*BAD,Broken\nA,x,y\n";
  Json r = ok({{"text", text}, {"load", "*"}});
  EXPECT_EQ(r["added"], Json::array({"GAS"}));
  std::vector<std::string> w = r["warnings"];
  ASSERT_EQ(w.size(), 3u) << r["warnings"].dump();
  // The reader's warning leads although CONTINUOUS stands earlier in the text, because parsing
  // ends before names are selected. The bad pattern is on the sixth line; the style warning is
  // last, as it arises when GAS is applied.
  EXPECT_NE(w[0].find("line 6"), std::string::npos) << w[0];
  EXPECT_EQ(w[1], "CONTINUOUS is a reserved name; not loaded");
  EXPECT_EQ(w[2], "GAS: text style NOSUCH is not in this drawing; its text uses the default style");
}

TEST_F(Linetypes, FileByPathThenCurrent) {
  TempDir dir;
  const std::string path = (dir.path / "two.lin").string();
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // call reads it.
  std::ofstream(path) << kTwoLinetypes;
  // The patterns name B first, but the report has A first, as in the file. `current` finds B
  // because loading runs before it.
  Json r = ok({{"file", path}, {"load", "B, a"}, {"current", "b"}});
  EXPECT_EQ(r["added"], Json::array({"A", "B"}));
  EXPECT_EQ(doc::header_text_or(drawing().header, "CELTYPE", ""), "b");
  EXPECT_EQ(linetype("B")->elements.size(), 4u);
}

TEST_F(Linetypes, PromptLoadsFromTheLibraryAndSetsCurrent) {
  type("-linetype");
  EXPECT_EQ(last_echo(), "Current linetype: \"ByLayer\"");
  // Only the whole word or its one-letter short form names an option.
  for (const char* typed : {"xyz", "lo", "se"}) {
    type(typed);
    EXPECT_EQ(last_echo(), "Invalid option keyword.") << typed;
  }
  type("L");
  type("DASHED,HIDDEN");
  std::size_t mark = s.history.size();
  // Enter at the file question chooses the library.
  enter();
  EXPECT_EQ(echoes_since(mark), (std::vector<std::string>{"Linetype(s) DASHED loaded.", "Linetype(s) HIDDEN loaded."}));
  type("load");
  type("DASHED, DASH*");
  mark = s.history.size();
  enter();
  EXPECT_EQ(echoes_since(mark),
            (std::vector<std::string>{"Linetype DASHED is already loaded.",
                                      "invalid parameters for `linetype`: linetype `DASH*` not found in the library"}));
  type("s");
  // Listing keeps the stage, so BYBLOCK below answers the same question. Setting it returns to the
  // options, where Enter ends the command.
  type("?");
  EXPECT_NE(last_echo().find("HIDDEN"), std::string::npos);
  type("BYBLOCK");
  EXPECT_EQ(doc::header_text_or(drawing().header, "CELTYPE", ""), "BYBLOCK");
  enter();
  EXPECT_FALSE(s.running);
}

// The listing pads each name to 20 characters, a wide character counting as one.
TEST_F(Linetypes, ListingPadsNamesToTwentyCharacters) {
  ok({{"text", "*\xE6\xBC\xA2\xE5\xAD\x97,wide\nA,1,-1\n"}});
  type("-linetype");
  const std::size_t mark = s.history.size();
  type("?");
  const std::vector<std::string> lines = echoes_since(mark);
  // The name is two characters in six bytes: 18 blanks of padding and one separator make 19.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "\xE6\xBC\xA2\xE5\xAD\x97" + std::string(19, ' ') + "wide"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Continuous           Solid line"), lines.end());
}

TEST_F(Linetypes, PromptAsksBeforeReloadingInFileOrder) {
  TempDir dir;
  const std::string path = (dir.path / "three.lin").string();
  std::ofstream(path) << kTwoLinetypes << "*C,Gamma\nA,1,-1\n";
  // Puts B and C in the drawing beforehand, so of the three names in the file only A is new.
  ok({{"text", "*B,Old\nA,2,-2\n*C,Old\nA,2,-2\n"}});
  type("-linetype");
  type("load");
  type("*");
  std::size_t mark = s.history.size();
  type(path);
  EXPECT_EQ(echoes_since(mark), (std::vector<std::string>{"Linetype A loaded."}));
  // rfind with position 0 tests for a prefix, leaving room for the choices and the default after
  // the question.
  EXPECT_EQ(prompt_line_text(s.running->command->prompt(s)).rfind("Linetype B is already loaded. Reload it?", 0), 0u);
  type("no");
  EXPECT_EQ(linetype("B")->description, "Old");
  mark = s.history.size();
  // "no" to B has moved the question on to C, and Enter takes the default Yes.
  enter();
  EXPECT_EQ(echoes_since(mark), (std::vector<std::string>{"Linetype C reloaded."}));
  EXPECT_EQ(linetype("C")->description, "Gamma");
  // The queue is empty by now, so this cancels at the option prompt; the reload of C must survive
  // it.
  input(CommandInput::cancel());
  EXPECT_FALSE(s.running);
  EXPECT_EQ(linetype("C")->description, "Gamma");
}

}  // namespace
}  // namespace quodra::engine
