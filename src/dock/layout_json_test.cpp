/*
 * Feeds JSON to the dock readers and compares what the writers give back. Bad input goes through a
 * table that pairs a reader's name with a text and the exact message expected, while good input is
 * read into records and compared with ==. Written values are mostly compared as text, so key order
 * and number format count as well as content. Small builders supply a window, a whole layout and
 * split trees of a chosen depth to the round-trip and depth tests.
 */
#include "dock/layout_json.h"

#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/json_text.h"
#include "dock/dock_place.h"

namespace quodra::dock {
namespace {

using Json = nlohmann::json;

// Folds both outcomes into one string, so a table row can expect acceptance by naming `<read>`
// where other rows name a message.
template <class T>
std::string error_of(const JsonRead<T>& r) {
  return r ? std::string("<read>") : r.error();
}

// One reader per record, so that a table names the record it feeds.
const std::map<std::string, std::function<std::string(const Json&)>>& readers() {
  // Built on the first call and shared by later ones. Each lambda drops the value it read and
  // keeps only the outcome, which lets readers of different record types share one signature.
  static const std::map<std::string, std::function<std::string(const Json&)>> r = {
      {"layout", [](const Json& v) { return error_of(dock_layout_from_json(v)); }},
      {"window", [](const Json& v) { return error_of(dock_window_from_json(v)); }},
      {"node", [](const Json& v) { return error_of(dock_node_from_json(v)); }},
      {"group", [](const Json& v) { return error_of(dock_group_from_json(v)); }},
      {"entry", [](const Json& v) { return error_of(stack_entry_from_json(v)); }},
      {"rect", [](const Json& v) { return error_of(dock_rect_from_json(v)); }},
      {"side", [](const Json& v) { return error_of(column_side_from_json(v)); }},
      {"zone", [](const Json& v) { return error_of(dock_zone_from_json(v)); }},
      {"size", [](const Json& v) { return error_of(split_size_from_json(v)); }},
      {"axis", [](const Json& v) { return error_of(split_axis_from_json(v)); }},
      {"placement", [](const Json& v) { return error_of(dock_placement_from_json(v)); }},
      {"location", [](const Json& v) { return error_of(dock_location_from_json(v)); }},
  };
  return r;
}

// Messages are compared in full, so rewording one in a reader breaks its row. Where a text has two
// faults, the row also fixes which is found first: in `{"panels": "canvas", "active": true}` both
// values have the wrong type, but `active` sorts before `panels` and is the one reported.
TEST(LayoutJson, RefusalsNameTheFirstBadValue) {
  struct Case {
    const char* reader;
    const char* json;
    // The length in a message is not always the number of elements given: the empty window array
    // reports 1 and the one with four elements reports 5.
    const char* message;
  } cases[] = {
      {"layout", R"({"root": null})", "missing field `floating`"},
      {"layout", R"("root")", "invalid type: string \"root\", expected struct Layout"},
      {"window", R"({"rect": [0,0,1,1], "root": {"Tabs": {"panels": [], "active": 0}}, "panels": []})",
       "duplicate field `root`"},
      {"window", R"({"rect": [0,0,1,1]})", "missing field `root`"},
      {"window", R"({"rect": [0,0,1,1], "groups": []})", "invalid length 0, expected at least one group"},
      {"window", R"({"panels": ["canvas"]})", "missing field `rect`"},
      {"window", R"({})", "missing field `rect`"},
      {"window", R"([7, null, null, ["canvas"]])", "invalid length 5, expected struct Repr with 10 elements"},
      {"window", R"([])", "invalid length 1, expected struct Repr with 10 elements"},
      {"window", R"({"id": -3, "panels": [], "rect": [0,0,1,1]})", "invalid value: integer `-3`, expected u64"},
      {"rect", "[1, 2, 3]", "invalid length 3, expected an array of length 4"},
      {"rect", "[1, 2, 3, 4, 5]", "invalid length 5, expected fewer elements in array"},
      {"rect", "[1, null, 3, 4]", "invalid type: unit value, expected f32"},
      {"rect", "{}", "invalid type: map, expected an array of length 4"},
      {"group", R"([["canvas"]])", "invalid length 1, expected struct Group with 4 elements"},
      {"group", R"([["canvas"], 0, false, null, 1])", "invalid length 5, expected fewer elements in array"},
      {"group", R"({"panels": ["canvas"], "active": -1})", "invalid value: integer `-1`, expected usize"},
      {"group", R"({"panels": "canvas", "active": true})", "invalid type: boolean `true`, expected usize"},
      {"group", R"({"panels": ["Canvas"], "active": 0})",
       "unknown variant `Canvas`, expected one of `canvas`, `toolSets`, `razivOduz`, `layers`, `properties`, "
       "`externalReferences`, `assistant`"},
      {"entry", R"(["canvas", true])", "invalid length 2, expected struct StackEntry with 3 elements"},
      {"side", R"("Middle")", "unknown variant `Middle`, expected `Start` or `End`"},
      {"side", R"({"Start": 1})", "invalid type: integer `1`, expected unit"},
      {"zone", R"("Middle")",
       "unknown variant `Middle`, expected one of `Center`, `Left`, `Right`, `Top`, `Bottom`"},
      {"placement", R"("Tab")", "invalid type: unit variant, expected struct variant"},
      {"placement", R"({"Tab": [null]})", "invalid type: sequence, expected struct variant"},
      {"placement", R"({"Tab": {}, "Split": "Left"})", "invalid value: map, expected map with a single key"},
      {"placement", "3", "invalid type: integer `3`, expected string or map"},
      {"size", R"("Ratio")", "invalid type: unit variant, expected newtype variant"},
      {"size", R"({"Ratio": "half"})", "invalid type: string \"half\", expected f32"},
      {"size", R"({"Half": 1})", "unknown variant `Half`, expected one of `Ratio`, `FixedFirst`, `FixedSecond`"},
      {"axis", R"("Horizontal")", "<read>"},
      {"axis", R"({"Vertical": null})", "<read>"},
      {"axis", "0", "invalid type: integer `0`, expected string or map"},
      {"axis", R"(["Horizontal"])", "invalid type: sequence, expected string or map"},
      {"node", R"("Tabs")", "invalid type: unit variant, expected struct variant"},
      {"node", R"({"Tabs": {"panels": []}, "Stack": {"entries": []}})",
       "invalid value: map, expected map with a single key"},
      {"node", R"({"Split": {"axis": "Horizontal", "size": {"Ratio": 0.5}, "first": {"Tabs": {"panels": [], "active": 0}}}})",
       "missing field `second`"},
      {"location", R"({"anchor": null})", "missing field `placement`"},
      {"location", R"({"placement": {"Split": "Left"}, "stack": [true]})", "invalid length 1, expected a tuple of size 2"},
  };
  // `at` throws on a reader name that is not in the map, so a mistyped row cannot pass unnoticed.
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch.
  for (const auto& c : cases)
    EXPECT_EQ(readers().at(c.reader)(Json::parse(c.json)), c.message) << c.reader << " " << c.json;
}

// The accepting side of the table above: fields left out take defaults, and the shape of a
// variant's value depends on the variant.
TEST(LayoutJson, ReadsDefaultsArraysAndSkipsUnknownKeys) {
  auto group = dock_group_from_json(Json::parse(R"([["canvas"], 0])"));
  // ASSERT leaves the test here on a failed read; the next line dereferences the result, which is
  // undefined when it holds an error.
  ASSERT_TRUE(group);
  EXPECT_EQ(*group, (DockGroup{{Panel::canvas}, 0, false, std::nullopt}));
  // Integers built in code are signed ones.
  EXPECT_EQ(dock_group_from_json(Json{{"panels", Json::array({"canvas"})}, {"active", 0}})->active, 0u);
  // The unknown key `foo` sorts between `active` and `panels`, so the reader has to pass over it
  // and still pick up a field that follows.
  auto skipped = dock_group_from_json(Json::parse(R"({"panels": ["canvas"], "active": 0, "foo": 1})"));
  ASSERT_TRUE(skipped);
  EXPECT_FALSE(skipped->minimized);

  // `root` may be left out and then reads as no tree, while a missing `floating` is refused in the
  // table above. Writing puts the absent root back as an explicit null.
  auto empty = dock_layout_from_json(Json::parse(R"({"floating": []})"));
  ASSERT_TRUE(empty);
  EXPECT_FALSE(empty->root);
  EXPECT_TRUE(empty->floating.empty());
  EXPECT_EQ(base::json_text(dock_layout_to_json(*empty)), R"({"floating":[],"root":null})");

  // Split holds its zone directly, whereas Tab needs an object even with nothing in it: `{"Tab":
  // {}}` reads, the bare string `"Tab"` is refused.
  auto split = dock_placement_from_json(Json::parse(R"({"Split": "Left"})"));
  ASSERT_TRUE(split);
  EXPECT_EQ(*split, DockPlacement(placement::Split{DockZone::Left}));
  auto tab = dock_placement_from_json(Json::parse(R"({"Tab": {}})"));
  ASSERT_TRUE(tab);
  EXPECT_EQ(*tab, DockPlacement(placement::Tab{}));
  // An absent height is written as null here, not left out.
  EXPECT_EQ(base::json_text(dock_placement_to_json(placement::Group{true, std::nullopt})), R"({"Group":{"below":true,"height":null}})");
}

// The rectangle is given as x, y, width, height, unlike its JSON form. The fixed id keeps the
// written text predictable.
DockWindow layers_window() {
  DockWindow w;
  w.id = 7;
  w.root = make_tabs({Panel::layers});
  w.rect = {10, 20, 300, 400};
  return w;
}

TEST(LayoutJson, WindowsInShortAndFullForm) {
  DockWindow w = layers_window();
  // The corners come from adding the size to the position: 10 + 300 = 310 and 20 + 400 = 420.
  EXPECT_EQ(base::json_text(dock_window_to_json(w)), R"({"active":0,"id":7,"panels":["layers"],"rect":[10.0,20.0,310.0,420.0]})");
  w.monitor = Monitor{"HDMI-1", {0, 0, 1920, 1080}, 1.0f};
  EXPECT_FALSE(dock_window_to_json(w).contains("monitor"));  // the short form has no room for it

  // Being minimized is enough to force the full form, where `root` takes the place of `panels` and
  // `active`. The unset native rectangle and monitor fields leave no key at all, so the list of
  // keys is exact.
  DockWindow minimized = layers_window();
  minimized.minimized = true;
  Json full = dock_window_to_json(minimized);
  std::vector<std::string> keys;
  for (auto it = full.begin(); it != full.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "minimized", "rect", "root"}));

  DockWindow rich = minimized;
  rich.native = DockRect{1, 2, 3, 4};
  rich.monitor = Monitor{std::nullopt, {0, 0, 1920, 1080}, 1.5f};
  rich.monitor_size = MonitorSize{1920, 1080};
  // Neighbouring doubles are 256 apart at this size, so an id that passed through one would come
  // back as 1 << 60 and fail the comparison.
  rich.id = (1ULL << 60) + 1;  // beyond the integers a double holds exactly
  // Going through dump and parse tests the text as well as the value tree; an id damaged in
  // printing would show up here.
  auto back = dock_window_from_json(Json::parse(dock_window_to_json(rich).dump()));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, rich);

  // Windows without an id take fresh ones.
  auto a = dock_window_from_json(Json::parse(R"({"panels": ["layers"], "rect": [0,0,10,10]})"));
  // The same text read twice must give two different ids. Their values are not fixed, because they
  // depend on how many were handed out before.
  auto b = dock_window_from_json(Json::parse(R"({"panels": ["layers"], "rect": [0,0,10,10]})"));
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->id, b->id);

  // A layout that repeats an identifier keeps both windows, the second with a fresh one.
  auto layout = dock_layout_from_json(Json::parse(
      R"({"root": null, "floating": [{"id": 5, "panels": ["layers"], "rect": [0,0,10,10]},
                                     {"id": 5, "panels": ["properties"], "rect": [0,0,10,10]},
                                     {"id": 1099511627776, "panels": ["toolSets"], "rect": [0,0,10,10]}]})"));
  // The first window keeps 5 and the second, which repeats it, gets another number. The large id,
  // 2 to the power 40, clashes with neither and must survive unchanged.
  ASSERT_TRUE(layout) << layout.error();
  ASSERT_EQ(layout->floating.size(), 3u);
  EXPECT_EQ(layout->floating[0].id, 5u);
  EXPECT_NE(layout->floating[1].id, 5u);
  EXPECT_EQ(layout->floating[2].id, 1ULL << 40);
}

// Needs a split node, since `split()` is dereferenced unchecked. The value comes back whatever its
// size kind, so it is a ratio only for SizeKind::Ratio.
float ratio_of(const DockNode& n) { return n.split()->size.value; }

TEST(LayoutJson, OldGroupWindowsBecomeVerticalSplits) {
  // The ratio is the first group's share of the summed heights: 100 / (100 + 300) = 0.25.
  auto two = dock_window_from_json(Json::parse(
      R"({"rect": [0,0,10,10], "groups": [{"panels": ["layers"], "active": 0, "height": 100},
                                           {"panels": ["properties"], "active": 0, "height": 300}]})"));
  ASSERT_TRUE(two);
  ASSERT_TRUE(two->root.split());
  EXPECT_EQ(two->root.split()->axis, SplitAxis::Vertical);
  EXPECT_FLOAT_EQ(ratio_of(two->root), 0.25f);
  EXPECT_EQ(*two->root.split()->first, make_tabs({Panel::layers}));
  EXPECT_FALSE(two->minimized);

  // One missing height is enough to drop the heights altogether: the 200 of the second group is
  // ignored and the two share equally.
  auto fallback = groups_to_tree({{{Panel::layers}, 0, false, std::nullopt}, {{Panel::properties}, 0, false, 200.0f}});
  EXPECT_FLOAT_EQ(ratio_of(*fallback), 0.5f);

  // Three groups nest to the right. The first takes 1/3 and the inner split halves the remaining
  // 2/3, so each group ends up with a third.
  auto three = groups_to_tree({{{Panel::layers}, 0, true, {}}, {{Panel::properties}, 0, true, {}}, {{Panel::canvas}, 0, true, {}}});
  EXPECT_FLOAT_EQ(ratio_of(*three), 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(ratio_of(*three->split()->second), 0.5f);

  // Old groups carry their own minimized flag; when the only group has it set, the window itself
  // becomes minimized.
  auto all_minimized = dock_window_from_json(
      Json::parse(R"({"rect": [0,0,10,10], "groups": [{"panels": ["layers"], "active": 0, "minimized": true}]})"));
  ASSERT_TRUE(all_minimized);
  EXPECT_TRUE(all_minimized->minimized);
}

// JSON has no infinity, so the writer already puts null in the tree. Height is optional, which
// makes that null read back as no height: the infinite value is lost without an error.
TEST(LayoutJson, NumbersKeepTheir32BitValue) {
  DockGroup g{{Panel::layers}, 0, false, std::numeric_limits<float>::infinity()};
  EXPECT_TRUE(dock_group_to_json(g)["height"].is_null());
  EXPECT_EQ(dock_group_from_json(dock_group_to_json(g))->height, std::nullopt);

  // The long number is 0.3f widened to a double. Narrowing it on reading gives exactly the same
  // float, hence the plain == comparison on the next line.
  EXPECT_EQ(base::json_text(split_size_to_json({SizeKind::Ratio, 0.3f})), R"({"Ratio":0.30000001192092896})");
  EXPECT_EQ(split_size_from_json(split_size_to_json({SizeKind::Ratio, 0.3f}))->value, 0.3f);

  // A rectangle is its corners, min x, min y, max x, max y: this is a 120 x 250 window.
  auto corners = dock_rect_from_json(Json::parse("[200, 150, 320, 400]"));
  // Width and height are differences of corners: 320 - 200 = 120 and 400 - 150 = 250.
  ASSERT_TRUE(corners);
  EXPECT_EQ(*corners, (DockRect{200, 150, 120, 250}));
  EXPECT_EQ(base::json_text(dock_rect_to_json(*corners)), "[200.0,150.0,320.0,400.0]");

  // A rectangle that is not finite is written, but cannot come back.
  Json rect = dock_rect_to_json({NAN, 0, 1, 1});
  // A coordinate is not optional, so the null written for NaN is refused here, where a null height
  // would be accepted.
  EXPECT_EQ(error_of(dock_rect_from_json(rect)), "invalid type: unit value, expected f32");
}

// Mixes tabs, a stack and a dock under nested splits, with ratio and fixed sizes and with optional
// heights both set and empty. The floating window keeps its explicit id 7; without one in the
// JSON, reading would draw a fresh id and the models would differ.
DockModel sample_model() {
  DockModel m;
  node::Dock dock{ColumnSide::End, {DockColumn{{DockGroup{{Panel::layers, Panel::properties}, 1, false, 250.0f},
                                                DockGroup{{Panel::externalReferences}, 0, true, std::nullopt}},
                                               300.0f, true, 48.0f}}};
  node::Stack stack{{StackEntry{Panel::razivOduz, false, 120.0f}, StackEntry{Panel::assistant, true, std::nullopt}}};
  m.root = make_split(SplitAxis::Horizontal, {SizeKind::FixedSecond, 300.0f},
                      make_split(SplitAxis::Vertical, {SizeKind::Ratio, 0.7f}, make_tabs({Panel::canvas}), DockNode(stack)),
                      DockNode(dock));
  DockWindow w = layers_window();
  w.root = make_tabs({Panel::toolSets});
  m.floating.push_back(w);
  return m;
}

// Comparing the models shows that nothing was lost, and comparing the two texts shows that saving
// an unchanged layout does not alter the file.
TEST(LayoutJson, LayoutRoundTripsThroughText) {
  DockModel m = sample_model();
  std::string text = base::json_text(dock_layout_to_json(m));
  auto back = dock_layout_from_json(Json::parse(text));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, m);
  EXPECT_EQ(base::json_text(dock_layout_to_json(*back)), text);  // a second save gives the same bytes

  // Nests optional records several deep, down to a column inside a group, so that their presence
  // has to survive at each of those levels.
  DockLocation loc{DockRect{1, 2, 3, 4},
                   Panel::canvas,
                   placement::SplitSized{DockZone::Bottom, {SizeKind::FixedFirst, 80.0f}, {SizeKind::Ratio, 0.5f}},
                   SplitSize{SizeKind::Ratio, 0.25f},
                   StackLocation{false, 90.0f},
                   {Panel::layers, Panel::properties},
                   GroupLocation{true, 120.0f, ColumnLocation{ColumnSide::Start, 220.0f, true, std::nullopt}}};
  auto loc_back = dock_location_from_json(Json::parse(dock_location_to_json(loc).dump()));
  ASSERT_TRUE(loc_back) << loc_back.error();
  EXPECT_EQ(*loc_back, loc);
  // Targets are read straight from the written tree, without a trip through text.
  for (const DockTarget& t : {DockTarget(target::At{Panel::layers, placement::Column{true}}),
                              DockTarget(target::NewDock{ColumnSide::End}), DockTarget(target::Float{})}) {
    auto t_back = dock_target_from_json(dock_target_to_json(t));
    ASSERT_TRUE(t_back) << t_back.error();
    EXPECT_EQ(*t_back, t);
  }
}

// `levels` counts nodes from the root to the deepest leaf: 1 gives the bare leaf, 2 one split
// above it. The chain grows through the `first` child.
Json chain_of_splits(int levels) {
  const Json leaf = Json::parse(R"({"Tabs": {"panels": [], "active": 0}})");
  Json tree = leaf;
  // Builds from the leaf upwards in a loop, so the depth costs no call stack here. Moving the tree
  // into its new parent avoids copying the whole chain on each pass.
  for (int i = 1; i < levels; ++i)
    tree = Json{{"Split", {{"axis", "Vertical"}, {"size", {{"Ratio", 0.5}}}, {"first", std::move(tree)}, {"second", leaf}}}};
  return tree;
}

// 64 and 65 pin the limit to the exact level. The chain of 5000 must give the same message as 65,
// however far beyond the limit it goes.
TEST(LayoutJson, DeepTreesAreRefusedNotRecursedInto) {
  EXPECT_TRUE(dock_node_from_json(chain_of_splits(64)));
  EXPECT_EQ(error_of(dock_node_from_json(chain_of_splits(65))), "dock tree nests deeper than 64 levels");
  EXPECT_EQ(error_of(dock_node_from_json(chain_of_splits(5000))), "dock tree nests deeper than 64 levels");
}

}  // namespace
}  // namespace quodra::dock
