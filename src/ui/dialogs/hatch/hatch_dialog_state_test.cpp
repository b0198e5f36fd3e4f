/*
 * Checks the dialog's logic on plain values, without a window or a session. The tests follow a
 * state's life: defaults from header variables, settings from existing hatches, merged picks, and
 * finally the command built from it. `drawing_with` and `fresh` give each test a known start, so
 * an expected value comes either from the test itself or from the dialog's defaults. Command
 * arguments are compared as whole JSON objects, so an extra key fails as surely as a missing one.
 */
#include "ui/dialogs/hatch/hatch_dialog_state.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/session/session.h"

namespace quodra::ui {
namespace {

using nlohmann::json;

// The seven variables are removed first, so whatever a new metric drawing sets cannot hide the
// dialog's own defaults; only those in `vars` are then present.
doc::Drawing drawing_with(std::initializer_list<std::pair<const char*, doc::HeaderValue>> vars) {
  doc::Drawing d = doc::new_metric_drawing();
  for (const char* name : {"HPSCALE", "HPANG", "HPORIGINMODE", "HPNAME", "HPASSOC", "HPISLANDDETECTION", "HPSEPARATE"})
    doc::remove_header_var(d.header, name);
  for (const auto& [name, value] : vars) doc::set_header_var(d.header, name, value);
  return d;
}

TEST(HatchDialogDefaults, ReadTheHatchVariables) {
  using V = doc::HeaderValue;
  const HatchFillOptions absent = new_hatch_dialog_state(drawing_with({}), 1, false).options;
  EXPECT_EQ(absent.pattern, "ANSI31");
  EXPECT_EQ(absent.scale, 1.0);
  EXPECT_EQ(absent.angle, 0.0);
  EXPECT_FALSE(absent.specified_origin);
  EXPECT_EQ(absent.origin_corner, "bottomLeft");
  EXPECT_TRUE(absent.associative);
  EXPECT_EQ(absent.island_style, 0);

  // Zero and negative numbers fail the check for a positive scale, and "abc" gives no usable
  // number, so all three show 1. Text with spaces around a number and an integer are both read as
  // numbers.
  struct ScaleCase { V value; double scale; };
  for (const ScaleCase& c : {ScaleCase{V{0.0}, 1}, {V{-2.0}, 1}, {V{std::string("abc")}, 1}, {V{std::string(" 2.5 ")}, 2.5},
                             {V{std::int64_t{3}}, 3}})
    EXPECT_EQ(new_hatch_dialog_state(drawing_with({{"HPSCALE", c.value}}), 1, false).options.scale, c.scale);
  // π/2 radians is 90 degrees; the tolerance covers rounding in the multiplication.
  EXPECT_NEAR(new_hatch_dialog_state(drawing_with({{"HPANG", V{1.5707963267948966}}}), 1, false).options.angle, 90, 1e-12);

  struct ModeCase { std::int64_t mode; bool specified; const char* corner; };
  // The modes count from 1, so 3 is the third name and 5 the last. 0 and 7 lie on either side of
  // the range and must leave both fields at their defaults.
  for (const ModeCase& c : {ModeCase{3, true, "topRight"}, {5, true, "center"}, {0, false, "bottomLeft"}, {7, false, "bottomLeft"}}) {
    const HatchFillOptions o = new_hatch_dialog_state(drawing_with({{"HPORIGINMODE", V{c.mode}}}), 1, false).options;
    EXPECT_EQ(o.specified_origin, c.specified) << c.mode;
    EXPECT_EQ(o.origin_corner, c.corner) << c.mode;
  }
  // 5 and -1 are clamped to the nearest end of 0 to 2, and 1 passes through.
  for (auto [value, style] : {std::pair<std::int64_t, int>{5, 2}, {-1, 0}, {1, 1}})
    EXPECT_EQ(new_hatch_dialog_state(drawing_with({{"HPISLANDDETECTION", V{value}}}), 1, false).options.island_style, style);

  // An HPNAME that is present but empty must not turn into ANSI31. The 9 and the `true` check that
  // the document id and the chosen page are taken from the arguments.
  const HatchDialogState s = new_hatch_dialog_state(
      drawing_with({{"HPNAME", V{std::string()}}, {"HPASSOC", V{std::int64_t{0}}}, {"HPSEPARATE", V{std::int64_t{1}}}}), 9, true);
  EXPECT_EQ(s.options.pattern, "");
  EXPECT_FALSE(s.options.associative);
  EXPECT_TRUE(s.separate);
  EXPECT_TRUE(s.options.gradient);
  EXPECT_EQ(s.document, 9u);
  EXPECT_EQ(s.options.color1, doc::Color::index(5));
  EXPECT_EQ(s.options.color2, doc::Color::index(7));
}

// Adds to model space, the first place `hatch_anywhere` searches.
doc::Handle add_hatch(doc::Drawing& d, doc::Hatch h) {
  return *doc::add_entity(d, doc::Space::model(), doc::default_common(), std::move(h));
}

TEST(HatchDialogEdit, TakesTheFirstHatchAmongTheHandles) {
  doc::Drawing d = drawing_with({});
  const doc::Handle line = *doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{0, 0, 0}, {1, 1, 0}});
  doc::Hatch pattern;
  pattern.pattern = "BRICK";
  pattern.solid = false;
  pattern.scale = 0;  // unusable: shown as 1
  // π/6 radians, expected back as 30 degrees.
  pattern.angle = 0.5235987755982988;
  // Above the highest style, so it must be held at 2.
  pattern.style = 7;
  // One outer loop and two islands, expected as the kinds 1, 0, 0 in the same order.
  pattern.loops = {doc::HatchLoop{{}, true, {}, {}}, doc::HatchLoop{{}, false, {}, {}}, doc::HatchLoop{{}, false, {}, {}}};
  const doc::Handle first = add_hatch(d, pattern);

  EXPECT_FALSE(hatch_edit_state(d, 1, {line}).has_value());
  // The line comes first but is skipped: it neither supplies settings nor stays among the edited
  // handles.
  std::optional<HatchDialogState> one = hatch_edit_state(d, 1, {line, first});
  ASSERT_TRUE(one);
  EXPECT_EQ(one->edit_handles, std::vector<doc::Handle>{first});
  EXPECT_EQ(one->options.pattern, "BRICK");
  EXPECT_EQ(one->options.scale, 1.0);
  EXPECT_NEAR(one->options.angle, 30, 1e-9);
  EXPECT_EQ(one->options.island_style, 2);
  EXPECT_EQ(one->loop_kinds, (std::vector<std::uint8_t>{1, 0, 0}));
  EXPECT_FALSE(one->options.gradient);

  struct GradientCase { const char* name; const char* shape; bool inverted; };
  // The cases cover a lower-case prefix, a prefix with no shape after it, an unknown shape that
  // falls back to LINEAR, and mixed case without a prefix.
  for (const GradientCase& c : {GradientCase{"invcylinder", "CYLINDER", true}, {"INV", "LINEAR", true},
                                {"swirl", "LINEAR", false}, {"Spherical", "SPHERICAL", false}}) {
    doc::Hatch g;
    g.gradient = doc::Gradient{c.name, doc::Color::index(1), doc::Color::index(3), 0.0, false};
    const doc::Handle h = add_hatch(d, g);
    // The gradient hatch stands before the pattern hatch, so its settings must win. Hatches from
    // earlier rounds stay in the drawing but are not in the list, so they play no part.
    std::optional<HatchDialogState> s = hatch_edit_state(d, 1, {h, first});
    ASSERT_TRUE(s) << c.name;
    EXPECT_TRUE(s->options.gradient) << c.name;
    EXPECT_EQ(s->options.gradient_name, c.shape) << c.name;
    EXPECT_EQ(s->options.inverted, c.inverted) << c.name;
    // The default is true, so false can only have come from the hatch.
    EXPECT_FALSE(s->options.centered) << c.name;
    EXPECT_EQ(s->edit_handles.size(), 2u);
    EXPECT_TRUE(s->loop_kinds.empty()) << "two hatches show no loop list";
  }
}

TEST(HatchDialogPicks, MergeKeepsRepeatedPointsButNotRepeatedObjects) {
  using Mode = engine::HatchDialogPick::Mode;
  HatchDialogState s;
  s.error = "earlier failure";
  merge_hatch_pick(s, {std::nullopt, {{1, 1}}, {doc::Handle{0x20}}, Mode::Points});
  EXPECT_FALSE(s.error);
  // Repeats the first pick's point and its object 0x20: the point is kept twice, while only 0x21
  // joins the objects.
  merge_hatch_pick(s, {std::nullopt, {{1, 1}}, {doc::Handle{0x20}, doc::Handle{0x21}}, Mode::Objects});
  EXPECT_EQ(s.points, (std::vector<geom::Vec2>{{1, 1}, {1, 1}}));
  EXPECT_EQ(s.boundary_handles, (std::vector<doc::Handle>{doc::Handle{0x20}, doc::Handle{0x21}}));
  // The point 9, 9 must be ignored, because a hatch pick adds no boundary.
  merge_hatch_pick(s, {std::nullopt, {{9, 9}}, {}, Mode::Hatch});
  // An origin pick that ended without a point must not mark the origin as specified.
  merge_hatch_pick(s, {std::nullopt, {}, {}, Mode::Origin});
  EXPECT_EQ(s.points.size(), 2u);
  EXPECT_FALSE(s.options.origin_point);
  merge_hatch_pick(s, {geom::Vec2{12.5, 0}, {}, {}, Mode::Origin});
  EXPECT_EQ(s.options.origin_point, (geom::Vec2{12.5, 0}));
  EXPECT_TRUE(s.options.specified_origin);
}

HatchDialogState fresh(bool gradient) {
  HatchDialogState s = new_hatch_dialog_state(drawing_with({}), 1, gradient);
  return s;
}

TEST(HatchCommandBuilder, NewFillsSendEverySetting) {
  HatchDialogState s = fresh(false);
  EXPECT_FALSE(build_hatch_command(s)) << "no boundary: nothing to do";
  s.points = {{1, 2}, {3, 4}};
  std::optional<HatchCommandCall> call = build_hatch_command(s);
  ASSERT_TRUE(call);
  EXPECT_EQ(call->id, "hatch");
  EXPECT_EQ(call->args.get(), (json{{"points", {{1.0, 2.0}, {3.0, 4.0}}}, {"pattern", "ANSI31"}, {"scale", 1.0},
                                   {"angle", 0.0}, {"associative", true}, {"separate", false}, {"style", "normal"},
                                   {"originMode", "current"}}));

  HatchDialogState g = fresh(true);
  // 255 and 4096 are expected as "FF" and "1000", hexadecimal without padding.
  g.boundary_handles = {doc::Handle{255}, doc::Handle{4096}};
  g.options.inverted = true;
  g.options.gradient_name = "CYLINDER";
  g.options.specified_origin = true;
  g.options.origin_corner = "topLeft";
  g.options.island_style = 1;
  call = build_hatch_command(g);
  ASSERT_TRUE(call);
  EXPECT_EQ(call->id, "gradient");
  EXPECT_EQ(call->args.get(), (json{{"handles", {"FF", "1000"}}, {"name", "INVCYLINDER"}, {"color1", "Blue"},
                                   {"color2", "White"}, {"centered", true}, {"angle", 0.0}, {"associative", true},
                                   {"separate", false}, {"style", "outer"}, {"originMode", "topLeft"}}));
  // The picked point now replaces the topLeft corner, and its NaN coordinate is sent as null.
  g.options.origin_point = geom::Vec2{5, std::nan("")};
  EXPECT_EQ(build_hatch_command(g)->args.get()["origin"], (json{5.0, nullptr}));
}

TEST(HatchCommandBuilder, EditsSendOnlyWhatChanged) {
  HatchDialogState s = fresh(false);
  // One handle is enough to put the state in its edit form. `options` still equals `initial`, so
  // there is no call.
  s.edit_handles = {doc::Handle{0x2A}};
  EXPECT_FALSE(build_hatch_command(s)) << "nothing changed";

  // `change` alters one thing in an unchanged edit, and `args` lists the keys that alone may
  // result. The NaN case sets both sides to NaN, which still counts as a change.
  struct Case { const char* what; void (*change)(HatchDialogState&); json args; };
  const Case cases[] = {
      {"island style", [](HatchDialogState& t) { t.options.island_style = 1; }, json{{"style", "outer"}}},
      {"scale and loops", [](HatchDialogState& t) { t.options.scale = 2; t.remove_loops = {1, 0}; },
       json{{"scale", 2.0}, {"removeLoops", {1, 0}}}},
      {"to the gradient page",
       [](HatchDialogState& t) { t.options.gradient = true; },
       json{{"gradient", {{"name", "LINEAR"}, {"color1", "Blue"}, {"color2", "White"}, {"angle", 0.0}, {"centered", true}}}}},
      {"specified origin", [](HatchDialogState& t) { t.options.specified_origin = true; }, json{{"originMode", "bottomLeft"}}},
      {"a NaN angle", [](HatchDialogState& t) { t.options.angle = std::nan(""); t.initial.angle = std::nan(""); },
       json{{"angle", nullptr}}},
      {"added boundaries", [](HatchDialogState& t) { t.points = {{1, 1}}; t.boundary_handles = {doc::Handle{7}}; },
       json{{"addPoints", {{1.0, 1.0}}}, {"addBoundary", {"7"}}}},
  };
  for (const Case& c : cases) {
    // A new copy each time keeps one case's change out of the next.
    HatchDialogState t = s;
    c.change(t);
    std::optional<HatchCommandCall> call = build_hatch_command(t);
    ASSERT_TRUE(call) << c.what;
    json want = c.args;
    // Each edit names its hatch, so the key is added here rather than repeated in the table.
    want["handles"] = {"2A"};
    EXPECT_EQ(call->id, "hatchedit") << c.what;
    EXPECT_EQ(call->args.get(), want) << c.what;
  }

  // A gradient hatch switched to the Pattern page names its pattern even when unchanged.
  HatchDialogState g = fresh(true);
  g.edit_handles = {doc::Handle{0x2A}};
  g.options.gradient = false;
  EXPECT_EQ(build_hatch_command(g)->args.get(), (json{{"pattern", "ANSI31"}, {"handles", {"2A"}}}));
}

TEST(HatchDialogLabels, CoordinatesKeepFourDecimalsAtMost) {
  // -0.00001 prints as "-0.0000" and is stripped to "-0", while 0.00004 rounds to a plain "0".
  for (auto [x, text] : {std::pair{3.14159, "3.1416"}, {2.0, "2"}, {0.5, "0.5"}, {12.5, "12.5"}, {-0.00001, "-0"},
                         {-2.50004, "-2.5"}, {1000.0, "1000"}, {0.00004, "0"}, {INFINITY, "inf"}, {-INFINITY, "-inf"}})
    EXPECT_EQ(format_coordinate(x), text) << x;
}

}  // namespace
}  // namespace quodra::ui
