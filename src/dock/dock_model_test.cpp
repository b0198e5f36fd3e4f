/*
 * Checks reading panel words from JSON and the queries, removals and comparison that work on a
 * DockModel. The tests build small layouts with helpers such as hsplit, tabs and window, then
 * compare whole results rather than single fields. Each test makes its own models, so no state
 * passes between tests. Error texts are compared word for word, so a change of wording in the
 * reader shows up here.
 */
#include "dock/dock_model.h"

#include "dock/dock_test_models.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace quodra::dock {
namespace {

using Json = nlohmann::json;
using namespace testing;

TEST(PanelWords, ReadTable) {
  // An empty `panel` marks a row that must fail, and only then is `error` compared.
  struct Case { Json v; std::optional<Panel> panel; std::string error; };
  const std::string words = "expected one of `canvas`, `toolSets`, `razivOduz`, `layers`, `properties`, "
                            "`externalReferences`, `assistant`";
  const std::vector<Case> cases = {
      {"layers", P::layers, ""},
      {Json{{"layers", nullptr}}, P::layers, ""},
      {"Layers", std::nullopt, "unknown variant `Layers`, " + words},
      {"external_references", std::nullopt, "unknown variant `external_references`, " + words},
      {Json{{"layers", 1}}, std::nullopt, "invalid type: integer `1`, expected unit"},
      {Json::object(), std::nullopt, "invalid value: map, expected map with a single key"},
      {Json{{"layers", nullptr}, {"canvas", nullptr}}, std::nullopt, "invalid value: map, expected map with a single key"},
      {3, std::nullopt, "invalid type: integer `3`, expected string or map"},
      {nullptr, std::nullopt, "invalid type: null, expected string or map"},
      {Json{{"layers", Json::object()}}, std::nullopt, "invalid type: map, expected unit"},
      // Refused values are named as every other docking reader names them.
      {Json{{"layers", 1.0}}, std::nullopt, "invalid type: floating point `1.0`, expected unit"},
      {2.0, std::nullopt, "invalid type: floating point `2.0`, expected string or map"},
  };
  for (const auto& c : cases) {
    auto r = panel_from_json(c.v);
    if (c.panel) {
      ASSERT_TRUE(r) << c.v.dump();
      EXPECT_EQ(*r, *c.panel);
    } else {
      ASSERT_FALSE(r) << c.v.dump();
      EXPECT_EQ(r.error(), c.error);
    }
  }
  // The second argument lets an empty object stand for null as the value under the word. The same
  // input is refused in the table above, where the flag is left out.
  EXPECT_EQ(panel_from_json(Json{{"layers", Json::object()}}, true), P::layers);
  for (Panel p : ALL_PANELS) EXPECT_EQ(panel_from_json(panel_to_json(p)), p);
}

// A model without a root must give plain answers. The panel is absent here, hence NotFound; the
// next test gets WrongKind for panels that are present but not inside the kind of container asked
// for.
TEST(DockModelQueries, EmptyModel) {
  DockModel m;
  EXPECT_FALSE(locate_panel(m, P::canvas));
  EXPECT_TRUE(dock_panels(m).empty());
  EXPECT_EQ(container_panels(m, P::canvas, ContainerKind::Group).error(), DockError::NotFound);
}

TEST(DockModelQueries, LocateAndContainers) {
  DockModel m;
  // The root split has a dock column first and a vertical split second. Paths list the child taken
  // at each split, so the dock is {0} and the stack, second child of the second child, is {1, 1}.
  m.root = hsplit(dock(ColumnSide::Start, {{{P::toolSets}, {P::layers, P::properties}}}),
                  vsplit(tabs({P::canvas}), stack({{P::assistant, true, 100.0f}})));
  m.floating.push_back(window(tabs({P::externalReferences})));

  EXPECT_EQ(dock_panels(m), (std::vector<Panel>{P::toolSets, P::layers, P::properties, P::canvas, P::assistant,
                                                P::externalReferences}));
  EXPECT_EQ(locate_panel(m, P::properties), PanelLocation(location::Docked{{0}, 0, 1}));
  EXPECT_EQ(locate_panel(m, P::assistant), PanelLocation(location::Leaf{{1, 1}}));
  EXPECT_EQ(locate_panel(m, P::externalReferences), PanelLocation(location::Floating{0, {}}));

  EXPECT_EQ(*container_panels(m, P::layers, ContainerKind::Group), (std::vector<Panel>{P::layers, P::properties}));
  EXPECT_EQ(*container_panels(m, P::layers, ContainerKind::Column),
            (std::vector<Panel>{P::toolSets, P::layers, P::properties}));
  EXPECT_EQ(*container_panels(m, P::assistant, ContainerKind::Group), std::vector<Panel>{P::assistant});
  EXPECT_EQ(container_panels(m, P::assistant, ContainerKind::Column).error(), DockError::WrongKind);
  EXPECT_EQ(container_panels(m, P::layers, ContainerKind::Window).error(), DockError::WrongKind);
  EXPECT_EQ(*container_panels(m, P::externalReferences, ContainerKind::Window),
            std::vector<Panel>{P::externalReferences});
  EXPECT_TRUE(same_container(m, P::layers, P::properties));
  EXPECT_FALSE(same_container(m, P::layers, P::toolSets));
  EXPECT_EQ(find_dock_path(*m.root, ColumnSide::Start), NodePath{0});
  EXPECT_FALSE(find_dock_path(*m.root, ColumnSide::End));

  // A panel both floating and docked (a broken model) is found in its window.
  m.floating.push_back(window(tabs({P::canvas})));
  // Canvas is still in the main tree, at {1, 0}, but the window at index 1 wins. The single lookup
  // and the map of all locations must agree on this.
  EXPECT_EQ(locate_panel(m, P::canvas), PanelLocation(location::Floating{1, {}}));
  EXPECT_EQ(panel_locations(m).at(P::canvas), PanelLocation(location::Floating{1, {}}));
}

// The active index has to keep pointing at the same panel when tabs shift. With canvas active at
// 2, removing layers at 0 moves canvas to 1, so the index drops to 1 as well.
TEST(DockModelRemoval, TabsKeepTheActivePanel) {
  struct Case { std::vector<Panel> panels; std::size_t active; Panel removed; std::size_t want_active; };
  const std::vector<Case> cases = {
      {{P::layers, P::properties, P::canvas}, 2, P::canvas, 1},      // the active last tab: the new last
      {{P::layers, P::properties, P::canvas}, 2, P::layers, 1},      // before the active: one lower
      {{P::layers, P::properties, P::canvas}, 0, P::properties, 0},  // after the active: unchanged
      {{P::layers, P::properties, P::canvas}, 1, P::properties, 1},  // the active middle tab: its successor
  };
  for (const auto& c : cases) {
    DockModel m;
    m.root = tabs(c.panels, c.active);
    ASSERT_TRUE(take_panel(m, c.removed));
    EXPECT_EQ(m.root->tabs()->active, c.want_active);
  }
}

// Taking the last panel out of a leaf must not leave an empty node behind. A split that loses one
// child is replaced by the other, a window that loses its tree is dropped, and a main tree without
// panels becomes an empty root.
TEST(DockModelRemoval, TidiesTreeAndWindows) {
  DockModel m;
  m.root = hsplit(dock(ColumnSide::Start, {{{P::toolSets}}}), tabs({P::canvas}));
  m.floating = {window(tabs({P::layers})), window(vsplit(tabs({P::properties}), stack({{P::assistant, false, 50.0f}})))};
  // Saved now because the window moves from index 1 to 0 once the layers window is gone.
  const auto second_id = m.floating[1].id;

  // A panel that was not in a stack comes back as an open entry without a height. One taken from a
  // stack keeps its own values, as the assistant does below with false and 50.
  EXPECT_EQ(take_panel(m, P::toolSets), (StackEntry{P::toolSets, true, std::nullopt}));
  EXPECT_EQ(*m.root, tabs({P::canvas}));

  EXPECT_TRUE(take_panel(m, P::layers));
  ASSERT_EQ(m.floating.size(), 1u);
  EXPECT_EQ(m.floating[0].id, second_id);

  EXPECT_EQ(take_panel(m, P::assistant), (StackEntry{P::assistant, false, 50.0f}));
  EXPECT_EQ(m.floating[0].root, tabs({P::properties}));
  EXPECT_FALSE(take_panel(m, P::assistant));

  EXPECT_TRUE(take_panel(m, P::canvas));
  EXPECT_FALSE(m.root);
}

// Two models are equal when the same panels stand in the same order, however the splits are
// nested. Sizes do not count, but the minimized flag and the order of children do.
TEST(DockModelEquality, ArrangementNotSizes) {
  auto three = [](bool left_leaning, float ratio) {
    DockModel m;
    // Both shapes read canvas, layers, properties from left to right. Their split sizes differ in
    // kind too, and the ratio also feeds the stack height (30 against 70) and the window's rect.
    m.root = left_leaning ? hsplit(hsplit(tabs({P::canvas}), tabs({P::layers}), {SizeKind::Ratio, ratio}), tabs({P::properties}))
                          : hsplit(tabs({P::canvas}), hsplit(tabs({P::layers}), tabs({P::properties})), {SizeKind::FixedFirst, 90});
    m.floating.push_back(window(node::Stack{{{P::assistant, true, ratio * 100}}}));
    m.floating.back().rect = {ratio, 0, 50, 50};
    return m;
  };
  EXPECT_TRUE(models_equal(three(true, 0.3f), three(false, 0.7f)));
  auto minimized = three(true, 0.3f);
  minimized.floating[0].minimized = true;
  EXPECT_FALSE(models_equal(three(true, 0.3f), minimized));
  auto swapped = three(true, 0.3f);
  // The order becomes properties, canvas, layers, which is a different arrangement.
  std::swap(swapped.root->split()->first, swapped.root->split()->second);
  EXPECT_FALSE(models_equal(three(true, 0.3f), swapped));
}

// The search begins at the cursor and leaves it one past the hit, so repeated calls walk through
// the windows. Properties is at index 1, which gives cursor 2; the next call finds nothing and
// stops at 3, the number of windows.
TEST(DockModelQueries, WindowCursor) {
  std::vector<DockWindow> ws = {window(tabs({P::layers})), window(tabs({P::properties})), window(tabs({P::canvas}))};
  std::size_t cursor = 0;
  EXPECT_EQ(next_window_with_panel(ws, cursor, P::properties), &ws[1]);
  EXPECT_EQ(cursor, 2u);
  EXPECT_EQ(next_window_with_panel(ws, cursor, P::properties), nullptr);
  EXPECT_EQ(cursor, 3u);
  // The removal test tells windows apart by id, and its check of the surviving window would prove
  // nothing if ids were equal.
  EXPECT_NE(ws[0].id, ws[1].id);
}

}  // namespace
}  // namespace quodra::dock
