// The loaded pattern list: loading, replacing, limits, the pattern-file entry points.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/cmd/hatch/hatch_create.h"
#include "engine/cmd/hatch/hatch_patterns.h"
#include "engine/cmd/hatch/hatch_settings.h"
#include "engine/cmd/hatch/hatch_test_support.h"

namespace quodra::engine {
namespace {

using hatch_test::HatchFixture;
using nlohmann::json;

// Checks the user pattern list and the entry points that fill it, mostly against exact message
// texts. The list outlives a single test, so the fixture clears it before and after each one and
// also removes its temporary directory. Pattern files are made there with write, which returns the
// path to pass on. The cases run from the list's own rules through the argument reader and hatch
// call arguments to the typed .pat path and the hatch.patterns command.
struct PatternFixture : HatchFixture {
  std::filesystem::path dir;
  void SetUp() override {
    HatchFixture::SetUp();
    clear_hatch_patterns();
    // The process id keeps test processes that run at the same time out of each other's files.
    dir = std::filesystem::temp_directory_path() / ("quodra_pat_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    clear_hatch_patterns();
    std::filesystem::remove_all(dir);
  }
  std::string write(std::string_view name, std::string_view text) {
    std::filesystem::path p = dir / name;
    // Binary mode writes the bytes unchanged, which the size limit cases rely on. The temporary
    // stream closes at the end of this statement, so the file is complete before its path is
    // returned.
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
};

TEST_F(PatternFixture, LoadReplaceAndKeepBuiltIns) {
  // The built-in name is in lower case and sits between two new ones: it must be recognised
  // whatever its case, and skipping it must not stop STONE from loading.
  auto r = load_hatch_patterns("*TILE,first\n0,0,0,0,1\n*ansi31\n45,0,0,0,1\n*STONE\n0,0,0,0,2\n");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->added, (std::vector<std::string>{"TILE", "STONE"}));
  EXPECT_EQ(r->warnings, (std::vector<std::string>{"ANSI31 is a built-in pattern; the built-in definition is kept"}));

  // Differs from the stored name only in case, so it must replace that entry; the report still
  // gives the name as TILE.
  r = load_hatch_patterns("*tile,second\n0,0,0,0,3\n");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->added, (std::vector<std::string>{"TILE"}));
  std::vector<std::string> names = hatch_pattern_names();
  // Guards the size() - 2 index below, which would wrap around on a shorter list.
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[names.size() - 2], "TILE");  // replaced at the same place
  EXPECT_EQ(names.back(), "STONE");
  EXPECT_EQ(loaded_hatch_pattern("TILE")->description, "second");

  EXPECT_TRUE(user_pattern_lines("ANSI31").empty());
  EXPECT_TRUE(user_pattern_lines("NOPE").empty());
  // Lookup ignores case too, and the delta of 3 shows that the second definition is the one in
  // force.
  ASSERT_EQ(user_pattern_lines("Tile").size(), 1u);
  EXPECT_EQ(user_pattern_lines("Tile")[0].delta.y, 3);

  // A gradient shows as SOLID but keeps the lines of the pattern it was set up with.
  HatchSettings gradient;
  gradient.pattern = "TILE";
  gradient.gradient = doc::Gradient{};
  const doc::Hatch h = hatch_test::built_hatch(gradient, {});
  EXPECT_EQ(h.pattern, "SOLID");
  ASSERT_EQ(h.pattern_lines.size(), 1u);
  EXPECT_EQ(h.pattern_lines[0].delta.y, 3);
}

TEST_F(PatternFixture, AtMost4096UserPatterns) {
  std::string text;
  // Fills the list exactly to its limit with P0 to P4095, all of which must be accepted.
  for (int i = 0; i < 4096; ++i) text += "*P" + std::to_string(i) + "\n0,0,0,0,1\n";
  ASSERT_EQ(load_hatch_patterns(text)->added.size(), kMaxUserPatterns);
  // With the list full, a new name is refused, but P7 can still be redefined because it takes no
  // new place. EXTRA comes first to show that a refusal does not end the load.
  auto r = load_hatch_patterns("*EXTRA\n0,0,0,0,1\n*P7\n0,0,0,0,9\n");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->added, (std::vector<std::string>{"P7"}));
  EXPECT_EQ(r->warnings, (std::vector<std::string>{"more than 4096 user patterns; EXTRA not loaded"}));
}

TEST_F(PatternFixture, RefusedForTheAssistant) {
  // The scope object keeps the assistant state on until the test ends, so both calls below run
  // under it.
  AssistantScope scope(true);
  auto r = load_hatch_patterns("*TILE\n0,0,0,0,1\n");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().text(), "command `hatch` is not available right now: Scrivel can't do that; ask the user.");
  EXPECT_FALSE(loaded_hatch_pattern("TILE"));
  // The expected message is the refusal, not a missing-file error, so the path does not have to
  // exist.
  auto f = hatch_text_arg_or_file("hatch", json{{"patternFile", "/tmp/x.pat"}}, "patternText", "patternFile");
  ASSERT_FALSE(f.has_value());
  EXPECT_EQ(f.error().text(), "invalid parameters for `hatch`: /tmp/x.pat: Scrivel can't open or save files; ask the user.");
}

TEST_F(PatternFixture, TextAndFileArguments) {
  // 8388608 is 8 * 1024 * 1024 bytes, the largest size accepted; the cases below add one byte to
  // go over it, both inline and from a file.
  const std::string big(8388608, ';');
  const std::string big_file = write("big.pat", big + ";");
  const std::string exact_file = write("exact.pat", big);
  // The byte E9 followed by a line break is not valid UTF-8.
  const std::string bad_utf8 = write("bad.pat", "*A,caf\xE9\n0,0,0,0,1\n");
  struct Case {
    json args;
    std::string error;  // empty: reads
  };
  const Case cases[] = {
      {{{"patternText", big}}, ""},
      {{{"patternText", big + ";"}}, "invalid parameters for `hatch`: `patternText` is larger than 8 MB"},
      {{{"patternFile", exact_file}}, ""},
      {{{"patternFile", big_file}}, "invalid parameters for `hatch`: " + big_file + ": larger than 8 MB"},
      {{{"patternFile", 5}}, "invalid parameters for `hatch`: `patternFile` must be a file path"},
      {{{"patternFile", (dir / "missing.pat").string()}},
       "invalid parameters for `hatch`: " + (dir / "missing.pat").string() + ": No such file or directory"},
      {{{"patternText", "x"}, {"patternFile", 5}}, ""},  // the text wins; the path is not looked at
      {{{"patternFile", dir.string()}}, "invalid parameters for `hatch`: " + dir.string() + ": not a regular file"},
      {{{"patternFile", "/dev/zero"}}, "invalid parameters for `hatch`: /dev/zero: not a regular file"},
  };
  for (const Case& c : cases) {
    // Cut to 80 characters so that a failure does not print a text of 8 MB.
    SCOPED_TRACE(c.args.dump().substr(0, 80));
    auto got = hatch_text_arg_or_file("hatch", c.args, "patternText", "patternFile");
    if (c.error.empty()) {
      ASSERT_TRUE(got.has_value()) << got.error().text();
      EXPECT_TRUE(got->has_value());
    } else {
      ASSERT_FALSE(got.has_value());
      EXPECT_EQ(got.error().text(), c.error);
    }
  }
  auto replaced = hatch_text_arg_or_file("hatch", json{{"patternFile", bad_utf8}}, "patternText", "patternFile");
  ASSERT_TRUE(replaced.has_value() && replaced->has_value());
  // The bad byte is replaced by U+FFFD, which takes three bytes: 6 for "*A,caf" plus 3 makes the 9
  // compared here.
  EXPECT_EQ((*replaced)->text.substr(0, 9), "*A,caf\xEF\xBF\xBD");
  EXPECT_EQ((*replaced)->label, bad_utf8);
}

TEST_F(PatternFixture, HatchCallArguments) {
  EXPECT_TRUE(load_hatch_pattern_args(json::object()).has_value());
  // A text of comments alone stores nothing and raises no warning, so the expected message ends
  // right after its colon and space.
  auto r = load_hatch_pattern_args(json{{"patternText", "; only a comment\n"}});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().text(), "invalid parameters for `hatch`: no hatch pattern could be read from the given text: ");
  const std::string path = write("odd.pat", "0,0,0,0,1\n");
  r = load_hatch_pattern_args(json{{"patternFile", path}});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().text(), "invalid parameters for `hatch`: no hatch pattern could be read from " + path +
                                  ": line 1: line family without a *NAME line before it; skipped");
  // The same call succeeds once a pattern is stored, and the lookup below finds it in lower case.
  EXPECT_TRUE(load_hatch_pattern_args(json{{"patternText", "*TILE\n0,0,0,0,1\n"}}).has_value());
  EXPECT_TRUE(loaded_hatch_pattern("tile"));
}

TEST_F(PatternFixture, PatternNameThatIsAPatFile) {
  // A value without the extension gives no result at all, unlike the empty string expected further
  // down for a file that stores nothing.
  EXPECT_FALSE(hatch_pattern_from_pat_path(s, "ANSI31"));
  // The extension is in upper case and the matching pattern comes second, so this covers both the
  // case-blind test and the preference for the file's own name.
  const std::string both = write("Tile.PAT", "*STONE\n0,0,0,0,1\n*TILE\n0,0,0,0,1\n");
  EXPECT_EQ(hatch_pattern_from_pat_path(s, both), "TILE");
  EXPECT_EQ(s.history.back(), "2 pattern(s) loaded from " + both + ": STONE, TILE");
  // No pattern here is called Other, so the first one added is returned.
  const std::string only = write("Other.pat", "*STONE\n0,0,0,0,1\n");
  EXPECT_EQ(hatch_pattern_from_pat_path(s, only), "STONE");
  const std::string none = write("none.pat", "; nothing\n");
  EXPECT_EQ(hatch_pattern_from_pat_path(s, none), "");
  EXPECT_EQ(s.history.back(), "0 pattern(s) loaded from " + none + ": ");
  EXPECT_EQ(hatch_pattern_from_pat_path(s, (dir / "gone.pat").string()), "");
  EXPECT_EQ(s.history.back(), "invalid parameters for `hatch`: " + (dir / "gone.pat").string() + ": No such file or directory");
}

TEST_F(PatternFixture, PatternsCommand) {
  ASSERT_TRUE(load_hatch_patterns("*OLD\n0,0,0,0,1\n").has_value());
  // None of these values is a JSON true, so OLD must survive all three calls.
  for (json clear : {json("yes"), json(1), json(false)}) {
    auto r = hatch_patterns_handler(s, json{{"clear", clear}});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ((*r)["user"].size(), 1u) << clear.dump();
  }
  // OLD is gone and NEW is there, which shows that clearing happens before loading. NEW has two
  // line families, and SOLID is refused as a built-in.
  auto r = hatch_patterns_handler(s, json{{"clear", true}, {"text", "*NEW,fresh\n0,0,0,0,1\n90,0,0,0,1\n*SOLID\n0,0,0,0,1\n"}});
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ((*r)["user"], json::parse(R"([{"name":"NEW","description":"fresh","families":2}])"));
  EXPECT_EQ((*r)["added"], json::parse(R"(["NEW"])"));
  EXPECT_EQ((*r)["warnings"], json::parse(R"(["SOLID is a built-in pattern; the built-in definition is kept"])"));
  EXPECT_EQ((*r)["standard"][0], "SOLID");
  // Text that stores nothing is accepted by this command, while the same kind of text is an error
  // in a hatch call.
  r = hatch_patterns_handler(s, json{{"text", "; nothing"}});
  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE((*r)["added"].empty());
  // The error names hatch.patterns, which shows that the reader uses the command name it is given.
  auto bad = hatch_patterns_handler(s, json{{"file", 3}});
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().text(), "invalid parameters for `hatch.patterns`: `file` must be a file path");
}

}  // namespace
}  // namespace quodra::engine
