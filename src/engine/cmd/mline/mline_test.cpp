// MLINE typed and by call, and the settings both read.
#include <nlohmann/json.hpp>

#include "doc/entity/mline_geometry.h"
#include "engine/cmd/mline/mline_calls.h"
#include "engine/cmd/mline/mline_command.h"
#include "engine/cmd/mline/mline_settings.h"
#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

using doc::MLineJustification;

// Tests multilines drawn with the typed MLINE command and with the mline call, along with the
// settings and justification words that both read. The fixture finds the resulting multiline,
// either by handle or as the last one in model space, and reads the running command's prompt.
// Typed tests feed input step by step and check the echo, the keywords and what is stored at the
// end; call tests check the result or the exact refusal text.
struct MLines : testing::SessionFixture {
  const doc::MLine* mline(doc::Handle h) {
    const doc::Entity* e = entity(h);
    return e ? e->kind.get_if<doc::MLine>() : nullptr;
  }
  const doc::MLine* last_mline() {
    const doc::MLine* found = nullptr;
    // The visit has no early end, so the last multiline met is the one returned.
    drawing().model.for_each([&](const doc::Entity& e) {
      if (const auto* m = e.kind.get_if<doc::MLine>()) found = m;
    });
    return found;
  }
  InteractiveCommand* running() { return s.running ? s.running->command.get() : nullptr; }
  std::string prompt_text() { return running() ? running()->prompt(s).text : ""; }
  void expect_refused(const Json& args, std::string_view text) {
    // Kept so that the final check can show that a refused call left the document with the drawing
    // it had. Each check prints the arguments, as one test refuses many calls.
    const doc::SharedDrawing before = doc().drawing;
    auto r = call("mline", args);
    ASSERT_FALSE(r) << args.dump();
    EXPECT_EQ(r.error().text(), text) << args.dump();
    EXPECT_EQ(doc().drawing, before) << args.dump();
  }
};

TEST_F(MLines, SettingsFromTheHeader) {
  struct Case {
    // An empty optional means that the variable is missing from the header, which is a different
    // case from one that holds an unusable value.
    std::optional<doc::HeaderValue> measurement, cmlscale, cmljust;
    double scale;
    MLineJustification just;
  };
  using HV = doc::HeaderValue;
  // In order: metric alone gives 20; a text with blanks around it reads as 2.5 and overrides the
  // metric default; an unreadable text keeps 1 and justification 7 falls back to Top; a point is
  // no scale, but justification 2 still counts; an infinite scale is ignored.
  const Case cases[] = {
      {HV{std::int64_t(1)}, std::nullopt, std::nullopt, 20.0, MLineJustification::Top},
      {HV{std::int64_t(1)}, HV{std::string(" 2.5 ")}, HV{std::int64_t(1)}, 2.5, MLineJustification::Zero},
      {std::nullopt, HV{std::string("x")}, HV{std::int64_t(7)}, 1.0, MLineJustification::Top},
      {std::nullopt, HV{geom::Vec3{1, 2, 3}}, HV{std::int64_t(2)}, 1.0, MLineJustification::Bottom},
      {std::nullopt, HV{HUGE_VAL}, std::nullopt, 1.0, MLineJustification::Top},
  };
  for (const Case& c : cases) {
    // All three variables are cleared first, otherwise a value set by one case would reach the
    // next, which may leave it out.
    for (const char* v : {"MEASUREMENT", "CMLSCALE", "CMLJUST"}) doc::remove_header_var(edit().header, v);
    if (c.measurement) set_var("MEASUREMENT", *c.measurement);
    if (c.cmlscale) set_var("CMLSCALE", *c.cmlscale);
    if (c.cmljust) set_var("CMLJUST", *c.cmljust);
    const MLineSettings got = mline_settings(s);
    EXPECT_EQ(got.scale, c.scale);
    EXPECT_EQ(got.justification, c.just);
  }
}

TEST(MLineJustificationWords, ShortAndLongAnyCase) {
  EXPECT_EQ(parse_mline_justification("b"), MLineJustification::Bottom);
  EXPECT_EQ(parse_mline_justification(" BOTTOM  "), MLineJustification::Bottom);
  EXPECT_EQ(parse_mline_justification("Z"), MLineJustification::Zero);
  EXPECT_EQ(parse_mline_justification("top"), MLineJustification::Top);
  // Nothing typed is not the same as Top: empty text gives no value, just like an unknown word.
  EXPECT_EQ(parse_mline_justification(""), std::nullopt);
  EXPECT_EQ(parse_mline_justification("middle"), std::nullopt);
}

TEST_F(MLines, TypedWithSettingsWrittenBack) {
  type("MLINE");
  EXPECT_EQ(last_echo(), "Current settings: Justification = Top, Scale = 1.00, Style = STANDARD");
  type("J");
  type("middle");
  EXPECT_EQ(last_echo(), "Enter Top, Zero or Bottom.");
  // A wrong word leaves the command at the same question, so the next input, "z", is still taken
  // as a justification.
  EXPECT_EQ(prompt_text(), "Enter justification type");
  type("z");
  type("S");
  type("abc");
  EXPECT_EQ(last_echo(), "Requires a number.");
  type("0.127");
  type("S");
  // The prompt rounds 0.127 to two decimals. Only the display is rounded, as the checks on the
  // stored scale show further down.
  EXPECT_EQ(running()->prompt(s).default_keyword, "0.13");
  enter();  // keeps 0.127 although the prompt shows 0.13
  type("ST");
  type("?");
  EXPECT_EQ(last_echo(), "Loaded multiline styles: STANDARD");
  type("nosuch");
  EXPECT_EQ(last_echo(), "Cannot find multiline style \"nosuch\".");
  // Passed as text input with its blanks and in lower case; the style is still found, and CMLSTYLE
  // ends up as "STANDARD".
  input(CommandInput::text(" standard "));
  EXPECT_EQ(prompt_text(), "Specify start point");
  click(0, 0);
  click(0, 0);  // a repeat is ignored
  click(10, 0);
  // Counted just before the last input, so the check below shows that drawing the multiline and
  // writing the settings back make a single undo step.
  const std::size_t steps = undo_steps();
  enter();
  const doc::MLine* ml = last_mline();
  ASSERT_TRUE(ml);
  EXPECT_EQ(ml->justification, MLineJustification::Zero);
  EXPECT_DOUBLE_EQ(ml->scale, 0.127);
  EXPECT_FALSE(ml->closed);
  EXPECT_EQ(ml->vertices.size(), 2u);
  EXPECT_EQ(undo_steps(), steps + 1);
  // CMLJUST holds a number: 1 stands for Zero, the justification typed above.
  EXPECT_EQ(doc::header_int_or(drawing().header, "CMLJUST", -1), 1);
  EXPECT_DOUBLE_EQ(doc::header_real_or(drawing().header, "CMLSCALE", 0), 0.127);
  EXPECT_EQ(doc::header_text_or(drawing().header, "CMLSTYLE", ""), "STANDARD");
}

TEST_F(MLines, CloseUndoAndTooFewPoints) {
  type("MLINE");
  click(0, 0);
  // Undoing the only point does not end the command: it goes back to the start point, where the
  // three settings can be chosen again.
  input(CommandInput::keyword("Undo"));
  ASSERT_TRUE(running());
  EXPECT_EQ(running()->prompt(s).keywords, (std::vector<std::string>{"Justification", "Scale", "STyle"}));
  click(0, 0);
  click(10, 0);
  // Close is not offered with two points; it appears with the third.
  EXPECT_EQ(running()->prompt(s).keywords, (std::vector<std::string>{"Undo"}));
  EXPECT_EQ(running()->preview(s, {10, 10}).size(), 1u);
  click(10, 10);
  EXPECT_EQ(running()->prompt(s).keywords, (std::vector<std::string>{"Close", "Undo"}));
  type("C");
  const doc::MLine* ml = last_mline();
  ASSERT_TRUE(ml);
  EXPECT_TRUE(ml->closed);
  // Closing sets the flag and does not repeat the first point, so three clicks stay three
  // vertices.
  EXPECT_EQ(ml->vertices.size(), 3u);

  const std::size_t count = model_count();
  type("MLINE");
  click(5, 5);
  enter();  // a single vertex: cancelled, nothing added
  EXPECT_FALSE(running());
  EXPECT_EQ(model_count(), count);
}

TEST_F(MLines, ByCall) {
  const std::size_t steps = undo_steps();
  // The repeated point (0, 0) is dropped, the justification word is trimmed and read in any case,
  // and a negative scale is kept as given.
  auto r = call("mline", {{"points", {{0, 0}, {0, 0}, {5, 0}}}, {"justification", " B "}, {"scale", -2}});
  ASSERT_TRUE(r) << r.error().text();
  const doc::MLine* ml = mline(handle_of((*r)["handle"]));
  ASSERT_TRUE(ml);
  EXPECT_EQ(ml->vertices.size(), 2u);
  EXPECT_EQ(ml->justification, MLineJustification::Bottom);
  EXPECT_EQ(ml->scale, -2);
  EXPECT_EQ(undo_steps(), steps + 1);
  // Two points are never closed; a repeat that is not consecutive is kept.
  r = call("mline", {{"points", {{0, 0}, {10, 0}}}, {"closed", true}, {"justification", 2}, {"style", " standard "}});
  ASSERT_TRUE(r);
  EXPECT_FALSE(mline(handle_of((*r)["handle"]))->closed);
  // The number 2 is not taken as Bottom, though it has that meaning in CMLJUST; the justification
  // stays Top.
  EXPECT_EQ(mline(handle_of((*r)["handle"]))->justification, MLineJustification::Top);
  // Only neighbouring repeats are dropped, so a last point equal to the first remains and the
  // multiline has three vertices.
  r = call("mline", {{"points", {{0, 0}, {5, 0}, {0, 0}}}, {"closed", true}});
  ASSERT_TRUE(r);
  EXPECT_EQ(mline(handle_of((*r)["handle"]))->vertices.size(), 3u);
  EXPECT_TRUE(mline(handle_of((*r)["handle"]))->closed);
  // The call leaves the drawing's settings alone.
  EXPECT_EQ(doc::header_var(drawing().header, "CMLJUST"), nullptr);
}

TEST_F(MLines, ByCallRefused) {
  // Points of the wrong type and missing points give the same message.
  expect_refused({{"points", "x"}}, "invalid parameters for `mline`: `points` (2 or more) is required");
  expect_refused(Json::object(), "invalid parameters for `mline`: `points` (2 or more) is required");
  // Two equal points become one, which is too few to draw.
  expect_refused({{"points", {{1, 1}, {1, 1}}}}, "invalid parameters for `mline`: need 2 or more distinct points");
  expect_refused({{"points", {{0, 0}, {1, 1}}}, {"justification", "mid"}},
                 "invalid parameters for `mline`: justification must be top, zero or bottom");
  expect_refused({{"points", {{0, 0}, {1, 1}}}, {"scale", 2e12}}, "invalid parameters for `mline`: scale is out of range");
  expect_refused({{"points", {{0, 0}, {1, 1}}}, {"style", "Wall"}}, "Cannot find multiline style \"Wall\".");
  // The scale limit also applies to a value from the drawing. 5e12 is finite, so mline_settings
  // passes it on, and the call then refuses it.
  set_var("CMLSCALE", doc::HeaderValue{5e12});
  expect_refused({{"points", {{0, 0}, {1, 1}}}}, "invalid parameters for `mline`: scale is out of range");
}

}  // namespace
}  // namespace quodra::engine
