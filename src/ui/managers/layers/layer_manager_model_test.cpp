/*
 * Checks the manager's rules on plain values, without opening a window. Small layer lists go
 * through naming, sorting and filtering, and a small drawing through the used-layer scan. The
 * request functions get a fresh state and an empty command queue, so a test can compare both what
 * was queued and what the state remembers. Commands are only inspected here and never run, so the
 * layer or state they name need not exist.
 */
#include "ui/managers/layers/layer_manager_model.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/color_names.h"
#include "doc/drawing.h"
#include "ui/managers/layers/layer_manager_toolbar.h"

namespace quodra::ui {
namespace {

std::vector<doc::Layer> layers_named(std::initializer_list<const char*> names) {
  std::vector<doc::Layer> out;
  for (const char* n : names) out.push_back(doc::new_layer(n));
  return out;
}

// Keeps the order of the rows, so comparing the result checks the sorting as well as which rows
// are left.
std::vector<std::string> names_of(const std::vector<doc::Layer>& rows) {
  std::vector<std::string> out;
  for (const doc::Layer& l : rows) out.push_back(l.name);
  return out;
}

TEST(LayerManagerModel, NewLayerTakesTheFirstFreeNumberIgnoringCase) {
  struct Case {
    std::vector<doc::Layer> layers;
    const char* expected;
  };
  // Numbers are tried from 1 upwards, not from the highest in use. With "Layer1" and "LAYER2" both
  // 1 and 2 are taken and 3 is free; with "Layer2" alone, 1 is still free.
  const Case cases[] = {{layers_named({"0"}), "Layer1"},
                        {layers_named({"0", "Layer1", "LAYER2"}), "Layer3"},
                        {layers_named({"0", "layer1"}), "Layer2"},
                        {layers_named({"0", "Layer2"}), "Layer1"}};
  for (const Case& c : cases) {
    LayerManagerState state;
    PendingCommands pending;
    request_new_layer(c.layers, state, pending);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].id, "layer.new");
    EXPECT_EQ(pending[0].params.get(), (nlohmann::json{{"name", c.expected}}));
    EXPECT_EQ(state.selected_layer, c.expected);
    // The new layer opens in its rename field at once, with its own name as the text to edit.
    EXPECT_EQ(state.rename, (std::pair<std::string, std::string>{c.expected, c.expected}));
  }
}

TEST(LayerManagerModel, RowsSortIgnoringCaseAndFilterByWildcardAndUse) {
  const std::vector<doc::Layer> all = layers_named({"C", "b", "A", "0", "exterior_Wall_2", "Wall", "w"});
  // Lower-cased as the scan returns them: layer "A" counts as used through "a", while "w" has no
  // entry and is empty.
  const std::unordered_set<std::string> used = {"a", "wall"};
  struct Case {
    const char* filter;
    bool descending;
    bool used_only;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"", false, false, {"0", "A", "b", "C", "exterior_Wall_2", "w", "Wall"}},
      {"", true, false, {"Wall", "w", "exterior_Wall_2", "C", "b", "A", "0"}},
      {"WALL", false, false, {"exterior_Wall_2", "Wall"}},  // no wildcard: contains, any case
      {"w*", false, false, {"w", "Wall"}},                  // a wildcard matches the whole name
      {"?", false, false, {"0", "A", "b", "C", "w"}},
      {"", false, true, {"A", "Wall"}},
      {"w*", false, true, {"Wall"}},
  };
  for (const Case& c : cases) {
    LayerManagerState state;
    state.filter_text = c.filter;
    state.sort_descending = c.descending;
    state.used_only = c.used_only;
    std::vector<doc::Layer> rows = all;
    sort_layer_rows(rows, c.descending);
    // Filtering removes rows but never reorders them, so the order set by the sort carries through
    // to the comparison.
    std::erase_if(rows, [&](const doc::Layer& l) { return !layer_row_listed(l, state, used); });
    EXPECT_EQ(names_of(rows), c.expected) << c.filter << c.descending << c.used_only;
  }
}

TEST(LayerManagerModel, SortIsStableForNamesEqualIgnoringCase) {
  // "A" stands before "a" and "b" before "B" in the input, and each pair must keep that order, or
  // equal names could swap places from frame to frame.
  std::vector<doc::Layer> rows = layers_named({"b", "A", "a", "B"});
  sort_layer_rows(rows, false);
  EXPECT_EQ(names_of(rows), (std::vector<std::string>{"A", "a", "b", "B"}));
}

TEST(LayerManagerModel, UsedLayersCoverSpacesAndBlocksUpToTheLimit) {
  doc::Drawing d = doc::new_drawing();
  // A failed ASSERT_TRUE leaves only this lambda, not the test, and needs the lambda to return
  // void.
  auto add = [&](const char* layer) {
    doc::Common common = doc::default_common();
    common.layer = layer;
    ASSERT_TRUE(doc::add_entity(d, doc::Space::model(), common, doc::Line{{0, 0, 0}, {1, 1, 0}}));
  };
  // These two share one entry in the result, yet each costs a visit: the limit counts entities,
  // not layers.
  add("Walls");
  add("walls");
  add("Doors");
  EXPECT_EQ(scan_used_layers(d), (std::unordered_set<std::string>{"walls", "doors"}));
  // The third entity lies beyond a limit of two: its layer shows as empty.
  EXPECT_EQ(scan_used_layers(d, 2), (std::unordered_set<std::string>{"walls"}));
}

TEST(LayerManagerModel, CellRules) {
  struct ColorCase {
    doc::Color color;
    int number;
  };
  for (const ColorCase& c : {ColorCase{doc::Color::index(250), 250}, {doc::Color::rgb(255, 0, 0), 1},
                             {doc::Color::by_layer(), 7}, {doc::Color::by_block(), 7}})
    EXPECT_EQ(plot_style_color_number(c.color), c.number) << doc::color_display_name(c.color);

  struct WeightCase {
    doc::Lineweight lw;
    float width;
  };
  // Widths follow from hundredths of a millimetre: 25 gives 0.25 × 3 = 0.75, raised to 1; 100
  // gives 3; 211 gives 6.33, still under the upper limit of 7.
  for (const WeightCase& c : {WeightCase{doc::Lineweight::by_layer(), 1}, {doc::Lineweight::default_weight(), 1},
                              {doc::Lineweight::mm100(5), 1}, {doc::Lineweight::mm100(25), 1},
                              {doc::Lineweight::mm100(100), 3}, {doc::Lineweight::mm100(211), 6.33f}})
    EXPECT_NEAR(lineweight_stroke_width(c.lw), c.width, 1e-4) << doc::lineweight_display_name(c.lw);

  struct WidthCase {
    float widest, name, linetype;
  };
  // For 300 the name column takes 308, while the linetype column would need 344 and stops at 300.
  // NaN must end at the least widths; a plain std::clamp would hand it through, since comparisons
  // with NaN are false.
  for (const WidthCase& c : {WidthCase{0, 150, 130}, {100, 150, 144}, {300, 308, 300}, {500, 420, 300},
                             {std::numeric_limits<float>::quiet_NaN(), 150, 130}}) {
    EXPECT_EQ(name_column_width(c.widest), c.name) << c.widest;
    EXPECT_EQ(linetype_column_width(c.widest), c.linetype) << c.widest;
  }
  EXPECT_EQ(handle_hex(0x1A2), "1A2");
  EXPECT_EQ(layer_column_labels(false).size(), 13u);
  // An active viewport adds two columns, and the indices below pin where they stand, not just how
  // many there are.
  const std::vector<const char*> with_vp = layer_column_labels(true);
  ASSERT_EQ(with_vp.size(), 15u);
  EXPECT_STREQ(with_vp[11], "VP Freeze");
  EXPECT_STREQ(with_vp[12], "VP Color");
  EXPECT_STREQ(with_vp[13], "New VP Freeze");
}

TEST(LayerManagerModel, RenameSendsOnlyARealNewName) {
  const doc::Layer walls = doc::new_layer("Walls");
  struct Case {
    const char* typed;
    std::optional<std::string> sent;
  };
  // The text is trimmed before it is compared, so "  Walls " is no change. That comparison
  // respects case, unlike the one between layers, so "WALLS" is sent and a name can be changed in
  // case alone.
  for (const Case& c : {Case{"Walls", std::nullopt}, {"  Walls ", std::nullopt}, {"", std::nullopt},
                        {"   ", std::nullopt}, {" Outer walls ", "Outer walls"}, {"WALLS", "WALLS"}}) {
    const auto command = rename_command(walls, c.typed);
    ASSERT_EQ(command.has_value(), c.sent.has_value()) << c.typed;
    if (command) {
      // "name" carries the old name, by which the layer is found, and the blank inside "Outer
      // walls" survives the trimming.
      EXPECT_EQ(command->params.get(), (nlohmann::json{{"name", "Walls"}, {"newName", *c.sent}}));
    }
  }
  for (const char* name : {"0", "Defpoints", "DEFPOINTS"}) EXPECT_FALSE(renamable_by_double_click(name)) << name;
  EXPECT_TRUE(renamable_by_double_click("Walls"));
}

TEST(LayerManagerModel, LayerStateRequests) {
  LayerManagerState state;
  PendingCommands pending;
  // A tab and blanks trim to nothing, so no command is queued.
  state.new_state_name = " \t ";
  request_save_state(state, pending);
  EXPECT_TRUE(pending.empty());
  state.new_state_name = "  Plan view ";
  request_save_state(state, pending);
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].params.get(), (nlohmann::json{{"name", "Plan view"}}));
  EXPECT_EQ(state.selected_state, "Plan view");
  EXPECT_EQ(state.new_state_name, "");
  // Deletes the state that the save has just selected. Its command goes behind the save in the
  // same queue.
  request_delete_state(state, pending);
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending[1].id, "layerstate.delete");
  EXPECT_EQ(pending[1].params.get(), (nlohmann::json{{"name", "Plan view"}}));
  EXPECT_FALSE(state.selected_state);
  // The first delete cleared the selection, so a repeated one queues nothing.
  request_delete_state(state, pending);
  EXPECT_EQ(pending.size(), 2u);
}

}  // namespace
}  // namespace quodra::ui
