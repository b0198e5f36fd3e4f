// Scale bars: the builder's layout and defaults, the `scalebar` call's checks and
// result, and the SCALEBAR command's settings.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/annotation/scale_bar_width.h"
#include "engine/cmd/wipeout/scale_bar_command.h"
#include "engine/cmd/wipeout/wipeout_test_support.h"

namespace quodra::engine {
namespace {

using geom::Vec2;

// Checks scale bars at three levels: the pure builder and width functions, the structured call
// against a fixture document, and the typed command. The fixture sets the drawing to metres before
// each test, so a units warning appears just where a test changes INSUNITS itself. Expected
// numbers are worked out for a given corner, scale and division count, so a change to the layout
// constants shows up as shifted coordinates. The call tests share expect_refused, which pairs the
// error text with an unchanged drawing.
struct ScaleBars : testing::WipeoutFixture {
  void SetUp() override {
    WipeoutFixture::SetUp();
    // Metres: the drawing units the bar is made for, so no units note.
    doc::set_header_var(doc::drawing_make_mut(doc().drawing).header, "INSUNITS", doc::HeaderValue{std::int64_t(6)});
  }
  // Holds the drawing from before the call and compares it afterwards, so a refusal that had
  // already edited something fails. The ASSERT leaves just this helper, not the calling test; the
  // argument dump in the message tells which case of a loop failed.
  void expect_refused(const Json& args, std::string_view text) {
    const doc::SharedDrawing before = doc().drawing;
    auto r = call("scalebar", args);
    ASSERT_FALSE(r) << args.dump();
    EXPECT_EQ(r.error().text(), "invalid parameters for `scalebar`: " + std::string(text)) << args.dump();
    EXPECT_EQ(doc().drawing, before) << args.dump();
  }
  // Keeps the order in which the entities are listed, so callers can compare the figures and the
  // caption as one sequence.
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const doc::Entity* e : all())
      if (const auto* t = e->kind.get_if<doc::Text>()) out.push_back(t->value);
    return out;
  }
};

TEST(ScaleBarBuilder, DefaultLengthIsRoundNearATenthOfTheScale) {
  // Each expected length is 1, 2 or 5 times a power of ten. For 1:2500 a tenth is 250, which lies
  // nearer to 200 than to 500; for 1:3 it is 0.3, nearer to 0.2 than to 0.5.
  const struct {
    double scale, length;
  } cases[] = {{1000, 100}, {500, 50}, {2500, 200}, {10, 1}, {3, 0.2}, {1, 0.1}, {1000000, 100000}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(default_scale_bar_length(c.scale), c.length) << c.scale;
}

TEST(ScaleBarBuilder, BlocksFiguresAndCaption) {
  auto items = scale_bar_items({10, 20}, ScaleBarSettings{1000, 100, 4});
  ASSERT_TRUE(items) << items.error();
  // Four blocks, a figure at each of the five block edges, and one caption, in that order: indices
  // 0 to 3, 4 to 8, and 9.
  ASSERT_EQ(items->size(), 4u + 5u + 1u);
  // u = 2.5 m at 1:1000: blocks 2 m high, figures 3.25 m above the corner.
  const auto& first = std::get<ScaleBarBlock>((*items)[0]);
  // Each block is 100 / 4 = 25 m long, so the first runs from x = 10 to 35 and its top is at 20 +
  // 2 = 22.
  EXPECT_EQ(first.corners[2], (Vec2{35, 22}));
  const auto& second = std::get<ScaleBarOutline>((*items)[1]);
  // The outline repeats its first point at the end, which gives five points for four corners.
  EXPECT_EQ(second.points, (std::vector<Vec2>{{35, 20}, {60, 20}, {60, 22}, {35, 22}, {35, 20}}));
  const auto& figure = std::get<ScaleBarLabel>((*items)[5]);
  EXPECT_EQ(figure.text, "25");
  EXPECT_EQ(figure.at, (Vec2{35, 23.25}));
  EXPECT_EQ(std::get<ScaleBarLabel>((*items)[8]).text, "100 m");
  const auto& caption = std::get<ScaleBarLabel>((*items)[9]);
  EXPECT_EQ(caption.text, "SCALE 1:1000");
  // The caption's x is the middle of the bar, 10 + 100 / 2 = 60, and its y is 3.75 m, or 1.5 u,
  // below the corner.
  EXPECT_EQ(caption.at, (Vec2{60, 16.25}));
  EXPECT_DOUBLE_EQ(caption.height, 2.5);
  // Figures keep at most three decimals.
  auto thirds = scale_bar_items({0, 0}, ScaleBarSettings{100, 1, 3});
  // Three blocks come first, so index 4 is the second figure, at 1/3 m.
  EXPECT_EQ(std::get<ScaleBarLabel>((*thirds)[4]).text, "0.333");

  // Each row breaks one rule; settings left out of a row take their defaults.
  const struct {
    Vec2 at;
    ScaleBarSettings settings;
    const char* error;
  } bad[] = {{{0, 0}, {0.5}, "the scale must be between 1:1 and 1:1000000"},
             {{2e9, 0}, {500}, "the scale bar's position isn't a usable coordinate"},
             {{0, std::nan("")}, {500}, "the scale bar's position isn't a usable coordinate"},
             {{0, 0}, {500, std::nullopt, 21}, "a scale bar has 1 to 20 divisions"},
             {{0, 0}, {500, 2e9}, "the scale bar's length must be a positive distance"}};
  for (const auto& c : bad) {
    auto r = scale_bar_items(c.at, c.settings);
    ASSERT_FALSE(r) << c.error;
    EXPECT_EQ(r.error(), c.error);
  }
}

TEST(ScaleBarWidth, ReachOfBlocksAndOutlines) {
  // Placed far to the right on purpose: if texts counted, the expected widths below would be far
  // larger.
  const ScaleBarLabel label{"far", {1000, 0}, 1};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(scale_bar_width({label}, 0, 0), 0);  // texts take no part
  // A block wholly to the left of the origin gives 0, not a negative width.
  EXPECT_EQ(scale_bar_width({ScaleBarBlock{{Vec2{-5, 0}, {-3, 0}, {-3, 1}, {-5, 1}}}}, 0, 0), 0);
  // The furthest finite x is the outline's 9, and 9 - 2 = 7. The NaN point must neither count nor
  // spoil the result.
  EXPECT_EQ(scale_bar_width({ScaleBarBlock{{Vec2{0, 0}, {7, 0}, {7, 1}, {0, 1}}},
                             ScaleBarOutline{{{7, 0}, {9, 0}, {nan, 0}, {7, 1}}}, label},
                            2, 0),
            7);
}

TEST_F(ScaleBars, CallDrawsOnTheSurveyLayer) {
  const std::size_t steps = undo_steps();
  auto r = call("scalebar", {{"at", {0, 0}}, {"scale", 1000}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["message"], "Scale bar 1:1000: 100 m in 5 divisions");
  EXPECT_EQ((*r)["length"], 100.0);
  EXPECT_EQ((*r)["divisions"], 5);
  EXPECT_FALSE(r->contains("warning"));
  ASSERT_EQ((*r)["handles"].size(), 5u + 6u + 1u);
  // The whole bar, twelve entities, must come back with a single undo.
  EXPECT_EQ(undo_steps(), steps + 1);
  std::size_t solids = 0, outlines = 0;
  for (const doc::Entity* e : all()) {
    EXPECT_EQ(e->common.layer, "SURVEY-ANNO");
    solids += e->kind.get_if<doc::Solid>() != nullptr;
    outlines += e->kind.get_if<doc::LwPolyline>() != nullptr;
  }
  // Filled and empty blocks alternate starting with a filled one, so five divisions give three
  // solids and two outlines.
  EXPECT_EQ(solids, 3u);
  EXPECT_EQ(outlines, 2u);
  // Just the last figure carries the unit.
  EXPECT_EQ(texts(), (std::vector<std::string>{"0", "20", "40", "60", "80", "100 m", "SCALE 1:1000"}));
  // Counting to exactly one shows that the layer was made once and not again for each entity.
  EXPECT_EQ(
      std::count_if(drawing().layers.begin(), drawing().layers.end(),
                    [](const doc::Layer& l) { return l.name == "SURVEY-ANNO" && l.color == doc::Color::index(7); }),
      1);

  // One division also checks the singular wording, and 12.5 that a given length is used unrounded.
  auto one = call("scalebar", {{"at", {0, 0}}, {"scale", "1:500"}, {"length", 12.5}, {"divisions", 1}});
  ASSERT_TRUE(one) << one.error().text();
  EXPECT_EQ((*one)["message"], "Scale bar 1:500: 12.5 m in 1 division");
}

TEST_F(ScaleBars, CallArguments) {
  for (const Json& scale : {Json("1:500"), Json("  1:  500  "), Json(500), Json("500.0")}) {
    auto r = call("scalebar", {{"at", {0, 0}}, {"scale", scale}});
    ASSERT_TRUE(r) << scale.dump() << ": " << r.error().text();
    EXPECT_EQ((*r)["message"], "Scale bar 1:500: 50 m in 5 divisions") << scale.dump();
  }
  const std::string range = "`scale` must be a scale 1:n with n from 1 to 1000000";
  // "1 : 500" is refused although "  1:  500  " is accepted above: the space before the colon
  // makes the difference.
  for (const Json& scale : {Json("1 : 500"), Json("1:0"), Json(0), Json(2000000), Json(true), Json("x")})
    expect_refused({{"at", {0, 0}}, {"scale", scale}}, range);
  expect_refused({{"at", {0, 0}}}, "`scale` (the drawing scale 1:n) is required");
  // A null scale gets the same answer as a missing one.
  expect_refused({{"at", {0, 0}}, {"scale", nullptr}}, "`scale` (the drawing scale 1:n) is required");
  expect_refused({{"scale", 500}}, "`at` ([x, y]) is required");
  // The first failing argument in table order is the one reported.
  expect_refused({{"scale", 0}, {"divisions", 0}}, "`at` ([x, y]) is required");

  // A JSON number with a zero fraction counts as whole; the string "4" further down does not.
  auto four = call("scalebar", {{"at", {0, 0}}, {"scale", 500}, {"divisions", 4.0}});
  ASSERT_TRUE(four);
  EXPECT_EQ((*four)["divisions"], 4);
  for (const Json& d : {Json(4.5), Json(0), Json(21), Json("4"), Json(-1)})
    expect_refused({{"at", {0, 0}}, {"scale", 500}, {"divisions", d}},
                   "`divisions` must be a whole number from 1 to 20");
  for (const Json& l : {Json(0), Json(-5), Json("10")})
    expect_refused({{"at", {0, 0}}, {"scale", 500}, {"length", l}}, "`length` must be positive");
  // These two refusals use the builder's own sentences, here wrapped as invalid parameters of the
  // call.
  expect_refused({{"at", {2e9, 0}}, {"scale", 500}}, "the scale bar's position isn't a usable coordinate");
  expect_refused({{"at", {0, 0}}, {"scale", 500}, {"length", 2e9}},
                 "the scale bar's length must be a positive distance");
}

TEST_F(ScaleBars, UnitsNoteOutsideMetres) {
  // Replaces the fixture's metres with feet, the unit named in the expected note.
  doc::set_header_var(doc::drawing_make_mut(doc().drawing).header, "INSUNITS", doc::HeaderValue{std::int64_t(2)});
  auto r = call("scalebar", {{"at", {0, 0}}, {"scale", 1000}});
  ASSERT_TRUE(r) << r.error().text();
  ASSERT_TRUE(r->contains("warning"));
  const std::string note = (*r)["warning"];
  EXPECT_EQ(note,
            "This drawing's units are Feet; the survey tools assume 1 unit = 1 m. Set the drawing units to Meters "
            "(UNITS command) if this survey is in metres.");
  // The note is echoed to the user as well as returned in the result.
  EXPECT_EQ(last_echo(), note);
  doc::set_header_var(doc::drawing_make_mut(doc().drawing).header, "INSUNITS", doc::HeaderValue{std::int64_t(6)});
  EXPECT_FALSE(call("scalebar", {{"at", {0, 0}}, {"scale", 1000}})->contains("warning"));
}

// One continuous dialogue: each step relies on the stage and values left by the one before, so
// steps can't be reordered or removed on their own.
TEST_F(ScaleBars, TypedSettings) {
  type("scalebar");
  EXPECT_NE(prompt_line(s).find("Specify scale bar location or [Scale/Length/Divisions] <Scale 1:500>:"),
            std::string::npos);
  // A bare number is not taken as a scale while the location is being asked.
  type("1000");
  EXPECT_EQ(last_echo(), "Point or option keyword required.");
  input(CommandInput::enter());  // the scale prompt, not the end
  EXPECT_NE(prompt_line(s).find("Specify the drawing scale 1:n <500>"), std::string::npos);
  for (const char* bad : {"0.5", "2000000", "5'6\"", "1 : 500"}) {
    input(CommandInput::text(bad));
    EXPECT_EQ(last_echo(), "Enter a scale 1:n with n from 1 to 1000000.") << bad;
  }
  // Accepting the scale returns to the location prompt, which is why the option letter typed next
  // is understood.
  type("1:1250");
  type("l");
  type("0");
  EXPECT_EQ(last_echo(), "Enter a length above zero, in metres.");
  type("40");
  type("l");
  input(CommandInput::enter());  // the length stays
  type("d");
  for (const char* bad : {"2.5", "21", "0"}) {
    type(bad);
    EXPECT_EQ(last_echo(), "Enter a whole number from 1 to 20.") << bad;
  }
  type("20");
  // The refused entries above left no trace; the scale is the accepted one.
  EXPECT_NE(prompt_line(s).find("<Scale 1:1250>"), std::string::npos);
  type("l");
  EXPECT_NE(prompt_line(s).find("<40>"), std::string::npos);
  // Drops the 40 set earlier, so the length is again worked out from the scale.
  input(CommandInput::keyword("Auto"));
  type("l");
  EXPECT_NE(prompt_line(s).find("<Auto>"), std::string::npos);
  input(CommandInput::enter());
  type("d");
  EXPECT_NE(prompt_line(s).find("<20>"), std::string::npos);
  input(CommandInput::enter());
  const std::size_t steps = undo_steps();
  input(CommandInput::point(5, 5));
  EXPECT_FALSE(s.running);
  // With the length automatic, a tenth of 1250 is 125, and the nearest round length is 100.
  EXPECT_EQ(last_echo(), "Scale bar 1:1250: 100 m in 20 divisions");
  EXPECT_EQ(undo_steps(), steps + 1);
  // The scale typed last is where the next run starts.
  type("scalebar");
  EXPECT_NE(prompt_line(s).find("<Scale 1:1250>"), std::string::npos);
  type("s");
  type("1000");
  // Cancelled after the scale was accepted but before a bar was placed; the next run must still
  // offer 1:1000.
  cancel_command(s);
  type("scalebar");
  EXPECT_NE(prompt_line(s).find("<Scale 1:1000>"), std::string::npos);
}

TEST_F(ScaleBars, PreviewFollowsTheCursor) {
  // Built directly instead of being started by name, so preview and input are called without a
  // running command.
  ScalebarCommand bar(s);
  const std::vector<doc::EntityKind> shown = bar.preview(s, {30, 40});
  ASSERT_EQ(shown.size(), 5u + 6u + 1u);
  // The cursor is the bar's bottom-left corner, so the first block begins exactly there.
  EXPECT_EQ(shown[0].get_if<doc::Solid>()->corners[0], (geom::Vec3{30, 40, 0}));
  bar.input(s, CommandInput::keyword("Length"));
  EXPECT_TRUE(bar.preview(s, {30, 40}).empty());  // only while the location is asked
}

}  // namespace
}  // namespace quodra::engine
