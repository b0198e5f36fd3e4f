/*
 * Checks the model validation and the dock helpers against small hand-built layouts. The
 * validation table pairs each model with the one result expected, and several models hold more
 * than one problem in order to pin down which is reported first. The helper tests trace panel
 * lookup, detaching, capability filters, float sizes and body measurements, with expected numbers
 * that follow from the limits of AppPanelHost. Tests that change a model step by step depend on
 * the order of their statements.
 */
#include "dock/dock_check.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "dock/dock_helpers.h"
#include "dock/dock_test_models.h"
#include "dock/workspace.h"

namespace quodra::dock {
namespace {

using namespace testing;

DockModel with_root_size(SplitSize s) { return model(hsplit(tabs({P::canvas}), tabs({P::layers}), s)); }

// Each round puts the chain built so far into the first child, so the canvas ends at the given
// depth, with the root counted as depth 1. The walk takes first children first and reaches the
// canvas before any of the layers leaves.
DockNode deep_tree(int depth) {
  DockNode n = tabs({P::canvas});
  for (int i = 1; i < depth; ++i) n = vsplit(std::move(n), tabs({P::layers}));
  return n;
}

TEST(DockCheck, Table) {
  // The inner dock is the first half of a second child, where it holds neither outer edge, and it
  // is also the second start dock of the tree.
  auto two_starts = model(hsplit(dock(ColumnSide::Start, {{{P::toolSets}}}),
                                 hsplit(dock(ColumnSide::Start, {{{P::layers}}}), tabs({P::canvas}))));
  auto column_width = [](float w) {
    auto m = model(hsplit(dock(ColumnSide::Start, {{{P::toolSets}}}), tabs({P::canvas})));
    m.root->split()->first->dock()->columns[0].width = w;
    return m;
  };
  auto group_height = [](float h) {
    auto m = model(dock(ColumnSide::Start, {{{P::toolSets}}}));
    m.root->dock()->columns[0].groups[0].height = h;
    return m;
  };
  auto floating = [](DockRect r) { return model(std::nullopt, {window(tabs({P::layers}), r)}); };
  // Seven panels cannot fill 64 distinct leaves: the deep chains repeat a panel, which
  // the walk meets only after the deepest leaf, so depth 64 passes on to that problem.
  auto deep = model(deep_tree(64));
  // The canvas sits at depth 65 here, and the walk stops there before it can meet the repeated
  // layers panel.
  auto too_deep = model(deep_tree(65));
  DockModel many_windows;
  // Each window has a zero-size rectangle and the same panel, and either would be refused by
  // itself; LimitExceeded shows that the window count is tested first.
  many_windows.floating.resize(4097, window(tabs({P::layers}), {0, 0, 0, 0}));

  struct Case { const char* what; DockModel m; DockError want; };
  // Values on a bound stand beside values just past it: ratio 1 passes and the next float above it
  // fails. Zero is refused as a column width but accepted as a group height, and a dock may have
  // no columns while tabs and stacks may not be empty.
  const std::vector<Case> cases = {
      {"empty model", DockModel{}, DockError::None},
      {"default layout", default_dock_layout(), DockError::None},
      {"ratio 1", with_root_size({SizeKind::Ratio, 1.0f}), DockError::None},
      {"ratio above 1", with_root_size({SizeKind::Ratio, std::nextafter(1.0f, 2.0f)}), DockError::BadValue},
      {"fixed 1e6", with_root_size({SizeKind::FixedFirst, 1e6f}), DockError::None},
      {"-0", with_root_size({SizeKind::Ratio, -0.0f}), DockError::None},
      {"-1", with_root_size({SizeKind::FixedSecond, -1.0f}), DockError::BadValue},
      {"NaN", with_root_size({SizeKind::Ratio, NaN}), DockError::BadValue},
      {"column width 0", column_width(0), DockError::BadValue},
      {"group height 0", group_height(0), DockError::None},
      {"group height NaN", group_height(NaN), DockError::BadValue},
      {"dock without columns", model(hsplit(node::Dock{ColumnSide::Start, {}}, tabs({P::canvas}))), DockError::None},
      {"active = count", model(tabs({P::canvas, P::layers}, 2)), DockError::ActiveIndex},
      {"empty tabs", model(tabs({})), DockError::BadValue},
      {"empty stack", model(stack({})), DockError::BadValue},
      {"twice across window", model(tabs({P::layers}), {window(tabs({P::layers}))}), DockError::PanelTwice},
      {"twice in one stack", model(stack({{P::layers}, {P::layers}})), DockError::PanelTwice},
      {"start dock second", model(hsplit(tabs({P::canvas}), dock(ColumnSide::Start, {{{P::toolSets}}}))),
       DockError::WrongKind},
      {"end dock second", model(hsplit(tabs({P::canvas}), dock(ColumnSide::End, {{{P::toolSets}}}))), DockError::None},
      {"dock under vertical", model(vsplit(dock(ColumnSide::Start, {{{P::toolSets}}}), tabs({P::canvas}))),
       DockError::WrongKind},
      {"second start dock", two_starts, DockError::WrongKind},
      {"dock in window", model(std::nullopt, {window(dock(ColumnSide::Start, {{{P::toolSets}}}))}), DockError::WrongKind},
      {"window width 0", floating({10, 10, 0, 300}), DockError::BadValue},
      {"window at -1e6", floating({-1e6f, 0, 200, 300}), DockError::None},
      {"depth 64", deep, DockError::PanelTwice},
      {"depth 65", too_deep, DockError::LimitExceeded},
      {"4097 windows, before their bad rectangles", many_windows, DockError::LimitExceeded},
  };
  for (const auto& c : cases) EXPECT_EQ(validate_dock_model(c.m), c.want) << c.what;
}

// Each step clears the value refused before it and sets another, so one value is at fault each
// time: the scale of 0, then the native height of 2e6 above the 1e6 limit, then the second monitor
// length of 0. The last check shows that the monitor and its size pass together.
TEST(DockCheck, WindowRecords) {
  auto m = model(std::nullopt, {window(tabs({P::layers}))});
  m.floating[0].monitor = Monitor{"one", {0, 0, 1920, 1080}, 0.0f};
  EXPECT_EQ(validate_dock_model(m), DockError::BadValue);
  m.floating[0].monitor->scale = 2.0f;
  m.floating[0].native = DockRect{0, 0, 100, 2e6f};
  EXPECT_EQ(validate_dock_model(m), DockError::BadValue);
  m.floating[0].native.reset();
  m.floating[0].monitor_size = MonitorSize{1920, 0};
  EXPECT_EQ(validate_dock_model(m), DockError::BadValue);
  m.floating[0].monitor_size = MonitorSize{1920, 1080};
  EXPECT_EQ(validate_dock_model(m), DockError::None);
}

TEST(DockHelpers, AffectedPanelsAndColumns) {
  auto m = model(hsplit(tabs({P::canvas}), dock(ColumnSide::End, {{{P::layers, P::properties, P::externalReferences}}})),
                 {window(tabs({P::assistant}))});
  EXPECT_EQ(*panels_affected_by(m, change::CloseOthers{P::properties}),
            (std::vector<Panel>{P::layers, P::externalReferences}));
  EXPECT_TRUE(panels_affected_by(m, change::Activate{P::layers})->empty());
  EXPECT_EQ(*panels_affected_by(m, change::Close{P::canvas}), std::vector<Panel>{P::canvas});
  EXPECT_EQ(panels_affected_by(m, change::CloseWindow{P::layers}).error(), DockError::WrongKind);
  // A floating panel is in the model but has no docked column, hence WrongKind; a panel absent
  // from the model is NotFound.
  EXPECT_EQ(panel_column(m, P::assistant).error(), DockError::WrongKind);
  EXPECT_EQ(panel_column(m, P::toolSets).error(), DockError::NotFound);
  EXPECT_EQ((*panel_column(m, P::layers))->groups[0].panels.size(), 3u);
}

TEST(DockHelpers, DetachAndEquality) {
  auto m = model(hsplit(tabs({P::canvas}), tabs({P::layers})));
  const auto before = m;
  // The parent path {0} leads to a tab leaf, which has no children to detach, so the call fails
  // and the model stays as it was.
  EXPECT_FALSE(detach_node(m, false, 0, {0, 1}));
  EXPECT_EQ(m, before);
  // Taking out the second child dissolves the split: the canvas leaf moves up and becomes the
  // root.
  EXPECT_EQ(detach_node(m, false, 0, {1}), tabs({P::layers}));
  EXPECT_EQ(*m.root, tabs({P::canvas}));
  EXPECT_EQ(detach_node(m, false, 0, {}), tabs({P::canvas}));
  EXPECT_FALSE(m.root);

  auto a = std::vector<DockWindow>{window(tabs({P::layers}))};
  auto b = a;
  b[0].id += 1;
  EXPECT_TRUE(floating_windows_equal(a, b));
  b[0].rect.x += 1;
  EXPECT_FALSE(floating_windows_equal(a, b));
  // NaN differs from itself, so two trees built alike are unequal when a split size is NaN.
  EXPECT_FALSE(dock_nodes_equal(hsplit(tabs({P::canvas}), tabs({P::layers}), {SizeKind::Ratio, NaN}),
                                hsplit(tabs({P::canvas}), tabs({P::layers}), {SizeKind::Ratio, NaN})));
  EXPECT_NE(new_floating_window({P::layers}, {0, 0, 1, 1}).id, new_floating_window({P::layers}, {0, 0, 1, 1}).id);
}

TEST(DockHelpers, PickDockedPanel) {
  auto m = model(hsplit(tabs({P::canvas}), tabs({P::layers})), {window(tabs({P::properties}))});
  auto is = [](Panel want) { return [want](Panel p) { return p == want; }; };
  EXPECT_EQ(pick_docked_panel(m, true, is(P::layers), is(P::assistant)), P::layers);
  EXPECT_EQ(pick_docked_panel(m, true, is(P::properties), is(P::assistant)), P::canvas);  // floating is skipped
  // Everything but properties is excluded, and properties floats, so neither a match nor a
  // fallback is left.
  EXPECT_EQ(pick_docked_panel(m, true, is(P::layers), [](Panel p) { return p != P::properties; }), std::nullopt);
}

TEST(DockHelpers, CapabilityFilters) {
  AppPanelHost host;
  const std::vector<Panel> all = {P::canvas, P::toolSets, P::layers, P::properties, P::assistant};
  const auto selected = [&](const PanelTest& test) {
    std::vector<Panel> out;
    for (Panel p : all)
      if (test(p)) out.push_back(p);
    return out;
  };
  const auto rules = [&](bool locked) { return effective_capability_query(CapabilityPolicy::from_host(host, locked)); };
  EXPECT_EQ(selected(fixed_panel_filter(1, rules(false))), std::vector<Panel>{P::canvas});
  EXPECT_TRUE(selected(fixed_panel_filter(2, rules(false))).empty());
  EXPECT_TRUE(selected(capable_panel_filter(CapableFilter::None, rules(false))).empty());
  EXPECT_EQ(selected(capable_panel_filter(CapableFilter::All, rules(false))),
            (std::vector<Panel>{P::toolSets, P::layers, P::properties, P::assistant}));
  std::vector<Panel> asked;
  // Recording the questions shows the order of the tests: capability comes first, and the
  // exception is asked only about panels that have it.
  const auto layers = [&](Panel p) {
    asked.push_back(p);
    return p == P::layers;
  };
  EXPECT_EQ(selected(capable_panel_filter(CapableFilter::Except, rules(false), layers)),
            (std::vector<Panel>{P::toolSets, P::properties, P::assistant}));
  EXPECT_EQ(std::count(asked.begin(), asked.end(), P::canvas), 0) << "never asked about the canvas";
  // The lock stops moving and closing, not joining tabs: the canvas stays the one pinned
  // panel; with every panel free none is.
  EXPECT_EQ(selected(pinned_panels(CapabilityPolicy::from_host(host, true))), std::vector<Panel>{P::canvas});
  // Without a source each panel gets the default capabilities, and the lock leaves joining tabs
  // alone, so nothing counts as pinned.
  EXPECT_TRUE(selected(pinned_panels(CapabilityPolicy::lock_only(true))).empty());
  EXPECT_TRUE(floating_paint_order_less(1, 2));
  EXPECT_FALSE(floating_paint_order_less(2, 1));
  EXPECT_TRUE(floating_paint_order_less(7, std::nullopt)) << "a window not drawn yet comes last";
  EXPECT_FALSE(floating_paint_order_less(std::nullopt, 0));
  EXPECT_FALSE(floating_paint_order_less(std::nullopt, std::nullopt));
  // The two flags set here are not among the three that panel_capable reads.
  EXPECT_FALSE(panel_capable(Capabilities{false, true, false, false, true}));
  EXPECT_TRUE(panel_capable(Capabilities{false, false, false, true, false}));  // joining tabs alone
}

TEST(DockHelpers, FloatSizes) {
  AppPanelHost host;
  // Docked: no taller than 320; floating already: as tall as it is; always within limits.
  EXPECT_EQ(panel_float_size(host, P::layers, {300, 700}, true, 26), (ScreenPoint{300, 320}));
  EXPECT_EQ(panel_float_size(host, P::layers, {300, 700}, false, 26), (ScreenPoint{300, 700}));
  // The limits raise 100 to 220 and 50 to 126, which is the panel's minimum height of 100 plus the
  // tab bar of 26.
  EXPECT_EQ(panel_float_size(host, P::layers, {100, 50}, true, 26), (ScreenPoint{220, 126}));
  EXPECT_EQ(panel_float_size(host, P::toolSets, {900, 200}, true, 26), (ScreenPoint{480, 200}));
  // Measured: short content floats at what it used plus the two bars (40 points here),
  // between 120 and 320; content that fills its body floats at 320; a floating panel
  // keeps its height whatever was measured.
  const MeasuredSize short_10{kMeasuredShort, 10}, short_240{kMeasuredShort, 240}, short_400{kMeasuredShort, 400};
  // 10 + 40 = 50 is raised to 120, then to the panel's own minimum of 126 with its tab bar.
  EXPECT_EQ(panel_float_size(host, P::layers, {300, 200}, true, 26, short_10, 40), (ScreenPoint{300, 126}));
  EXPECT_EQ(panel_float_size(host, P::properties, {300, 200}, true, 26, short_240, 40), (ScreenPoint{300, 280}));
  EXPECT_EQ(panel_float_size(host, P::layers, {300, 200}, true, 26, short_400, 40), (ScreenPoint{300, 320}));
  EXPECT_EQ(panel_float_size(host, P::layers, {300, 200}, true, 26, MeasuredSize{0, 600}, 40), (ScreenPoint{300, 320}));
  EXPECT_EQ(panel_float_size(host, P::layers, {300, 700}, false, 26, short_10, 40), (ScreenPoint{300, 700}));
  EXPECT_EQ(column_group_float_height(500, short_10, 40), 120);
  EXPECT_EQ(column_group_float_height(500, std::nullopt, 40), 320);
  EXPECT_EQ(column_group_float_height(200, MeasuredSize{0, 200}, 40), 200);
  EXPECT_EQ(flyout_length(320, short_10, 26), 120);
  // 240 + 26 = 266 shortens the flyout from 320; in the next case the given 200 is already smaller
  // and stays.
  EXPECT_EQ(flyout_length(320, short_240, 26), 266);
  EXPECT_EQ(flyout_length(200, short_240, 26), 200);
  EXPECT_EQ(flyout_length(320, MeasuredSize{0, 10}, 26), 320);

  // A floated group: 24 points off its corner, as large as its largest panel wants,
  // kept inside the bounds when they are sound.
  const std::vector<Panel> group{P::layers, P::toolSets};
  const ScreenRect shown{100, 50, 400, 450};
  // The shown rectangle is 300 by 400. Docked, its height is capped at 320, and the corner moves
  // from 100, 50 to 124, 74.
  EXPECT_EQ(float_group_rect(host, group, shown, true, 26, {0, 0, 1000, 800}), (DockRect{124, 74, 300, 320}));
  // The wanted rectangle reaches 424 by 394. Its width fits, so it moves left to 350 - 300 = 50;
  // its height of 320 does not fit and is cut to 300.
  EXPECT_EQ(float_group_rect(host, group, shown, true, 26, {0, 0, 350, 300}), (DockRect{50, 0, 300, 300}));
  EXPECT_EQ(float_group_rect(host, group, shown, false, 26, {0, 0, -1, -1}), (DockRect{124, 74, 300, 400}));
}

TEST(DockHelpers, BodyMeasures) {
  // Short when more than a point of the body stays empty; it stays short while the body
  // grows to the height its content had (the float height then keeps to the content).
  const std::optional<MeasuredSize> none;
  EXPECT_EQ(measure_panel_body(none, 80, 200), (MeasuredSize{kMeasuredShort, 80}));
  // 199.5 is not below 200 - 1, so less than a point of slack counts as a filled body.
  EXPECT_EQ(measure_panel_body(none, 199.5f, 200), (MeasuredSize{0, 199.5f}));
  EXPECT_EQ(measure_panel_body(none, 260, 200), (MeasuredSize{0, 260}));
  // 120 is not below 121 - 1, so this body is short only because the earlier short value of 120
  // still reaches that height.
  EXPECT_EQ(measure_panel_body(MeasuredSize{kMeasuredShort, 120}, 120, 121), (MeasuredSize{kMeasuredShort, 120}));
  EXPECT_EQ(measure_panel_body(MeasuredSize{kMeasuredShort, 80}, 200, 200), (MeasuredSize{0, 200}));
  EXPECT_EQ(measure_panel_body(none, std::nanf(""), 200), (MeasuredSize{kMeasuredShort, 0}));
  EXPECT_EQ(measure_panel_body(none, -5, 200), (MeasuredSize{kMeasuredShort, 0}));
}

TEST(DockHelpers, PreviewPredicates) {
  AppPanelHost host;
  const auto canvas = host.panel_flags(P::canvas), layers = host.panel_flags(P::layers);
  EXPECT_TRUE(flag_test_with_override(canvas, false));
  EXPECT_FALSE(flag_test_with_override(layers, true));  // flag 4 stays on under the override
  EXPECT_TRUE(flag_test_with_override(panel_flags_from(true, false), true));
  // The override clears flag 1 in the returned copy but leaves flag 4, which is why the layers
  // panel fails the flag test above even with the override.
  EXPECT_FALSE(host_flags_with_override(host, P::layers, true)[1]);
  EXPECT_TRUE(host_flags_with_override(host, P::layers, true)[4]);

  const auto palettes = model(tabs({P::layers}));
  EXPECT_FALSE(any_panel_without_flag1(palettes, host, false));
  EXPECT_TRUE(any_panel_without_flag1(palettes, host, true));
  EXPECT_TRUE(any_panel_without_flag1(default_dock_layout(), host, false));
  EXPECT_FALSE(model_holds_canvas(palettes));
  // The two predicates use captured differently: this one accepts it in place of the canvas, while
  // nonempty_and_captured requires it together with at least one panel.
  EXPECT_TRUE(canvas_or_captured(palettes, true));
  EXPECT_FALSE(canvas_or_captured(DockModel{}, false));
  EXPECT_FALSE(nonempty_and_captured(DockModel{}, true));
  EXPECT_TRUE(nonempty_and_captured(palettes, true));
}

}  // namespace
}  // namespace quodra::dock
