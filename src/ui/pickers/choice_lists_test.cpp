/*
 * Checks each list by drawing it in test frames, reading back its labels and marked rows, then
 * clicking a row by index. A list is wrapped in a lambda that captures the host's value by
 * reference, so a redraw sees what an earlier click stored, and the steps within a test depend on
 * their order. Expected marks are row positions counted from 0, and an empty set means that no row
 * stands for the current value.
 */
#include "ui/pickers/choice_lists.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ui/pickers/picker_frames_for_tests.h"
#include "ui/settings/ui_state.h"

namespace quodra::ui {
namespace {

using testing::picker_labels;
using testing::picker_marked;
using testing::PickerFrames;
using Marked = std::vector<std::size_t>;

// The usual units sit away from the front where they exist (mm at 1, in at 2, m2 at 1), so a
// lookup by id gives other positions than simply taking the first unit. The other two kinds cover
// a missing id and an empty unit list.
std::array<ConverterCategory, 4> converter_catalog_without_galus() {
  std::array<ConverterCategory, 4> c;
  c[0].units = {{"m", "m"}, {"mm", "mm"}, {"in", "in"}};
  c[1].units = {{"ft2", "ft\u00b2"}, {"m2", "m\u00b2"}};
  c[2].units = {{"m3", "m\u00b3"}, {"l", "l"}};  // no US gallon
  return c;  // angles: no units at all
}

TEST(ChoiceLists, ConverterKindResetsItsUnitsOnEveryChoice) {
  const std::array<ConverterCategory, 4> catalog = converter_catalog_without_galus();
  // The result starts filled so that its emptying by a kind choice can be seen.
  ConverterState s{.kind = 0, .from = 0, .to = 0, .result = "25.4"};
  PickerFrames f;
  auto list = [&] { razivoduz_kind_list(s, catalog); };
  EXPECT_EQ(picker_labels(f.shown(list)), (std::vector<std::string>{"Length", "Area", "Volume", "Angle"}));
  f.choose(list, 1);
  // Area converts m2 to ft2, which this catalog holds at positions 1 and 0.
  EXPECT_EQ((std::tuple{s.kind, s.from, s.to, s.result}), (std::tuple{1u, 1u, 0u, std::string()}));
  s.from = s.to = 1;  // changed by the user, then Area chosen again
  f.choose(list, 1);
  EXPECT_EQ((std::tuple{s.from, s.to}), (std::tuple{1u, 0u}));
  f.choose(list, 2);  // the missing default takes the first unit
  // The unit l is found at position 1; galus is not in the list, so To falls back to 0.
  EXPECT_EQ((std::tuple{s.kind, s.from, s.to}), (std::tuple{2u, 1u, 0u}));
  // With no units to search, both positions still become 0. Here 0 is not a valid index, so code
  // that reads the unit must check for an empty list first.
  f.choose(list, 3);
  EXPECT_EQ((std::tuple{s.kind, s.from, s.to}), (std::tuple{3u, 0u, 0u}));
}

TEST(ChoiceLists, BlockUnitsAreTheTwentyFiveInsertionUnits) {
  const std::vector<PickerRow> rows = block_unit_rows(4);
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows.front().label, "Unitless");
  EXPECT_EQ(rows.back().label, "US Survey Mile");
  // Codes run from 0 without gaps, so code 4 is also row 4.
  EXPECT_EQ(picker_marked(rows), Marked{4});
  // An unknown code leaves all rows unmarked instead of falling back to Unitless.
  EXPECT_EQ(picker_marked(block_unit_rows(99)), Marked{});
}

// Lists that store the entry's value only when it differs from the current one, and say
// whether it changed.
TEST(ChoiceLists, ValueListsStoreAChangedValue) {
  PickerFrames f;
  {
    std::int64_t code = 4;
    bool changed = false;
    // The return value is gathered with |= so that a true from the frame of the click is not
    // overwritten by a frame that returns false.
    f.choose([&] { changed |= block_unit_list(code); }, 4);
    EXPECT_FALSE(changed);
    f.choose([&] { changed |= block_unit_list(code); }, 24);
    EXPECT_TRUE(changed);
    EXPECT_EQ(code, 24);
  }
  {
    std::string mode = "center";
    auto list = [&] { hatch_origin_list(mode); };
    EXPECT_EQ(picker_labels(f.shown(list)),
              (std::vector<std::string>{"Bottom left", "Bottom right", "Top right", "Top left", "Center"}));
    EXPECT_EQ(picker_marked(f.shown(list)), Marked{4});
    mode = "Center";  // modes compare exactly
    EXPECT_EQ(picker_marked(f.shown(list)), Marked{});
    f.choose(list, 2);
    EXPECT_EQ(mode, "topRight");
  }
  {
    // The values differ from the row positions: clicking row 1 must store 3, not 1.
    const std::vector<LabelledValue> entries = {{0, "Decimal"}, {3, "Radians"}};
    std::int64_t value = 7;  // a value no entry has
    bool changed = false;
    auto list = [&] { changed |= unit_choice_list(entries, value); };
    EXPECT_EQ(picker_marked(f.shown(list)), Marked{});
    f.choose(list, 1);
    EXPECT_TRUE(changed);
    EXPECT_EQ(value, 3);
  }
  {
    const std::vector<ConverterUnit> units = {{"mm", "mm"}, {"in", "in"}};
    std::size_t position = 5;  // past the end
    bool changed = false;
    auto list = [&] { changed |= converter_unit_list(units, position); };
    EXPECT_EQ(picker_marked(f.shown(list)), Marked{});
    f.choose(list, 1);
    EXPECT_EQ(position, 1u);
    // Cleared because the previous click left it true, which would hide a missing report from the
    // next one.
    changed = false;
    f.choose(list, 0);
    EXPECT_TRUE(changed);
    EXPECT_EQ(position, 0u);
    EXPECT_EQ(picker_marked(f.last_shown()), Marked{0});  // in the frame of the click
  }
}

TEST(ChoiceLists, SurveySymbolBlockOrNone) {
  // The two names differ only in letter case, so a comparison that ignored case would mark the
  // wrong row or both.
  const std::vector<std::string> blocks = {"TREE", "tree"};
  std::optional<std::string> block;
  PickerFrames f;
  auto list = [&] { survey_symbol_block_list(block, blocks, "(none)"); };
  EXPECT_EQ(picker_labels(f.shown(list)), (std::vector<std::string>{"(none)", "TREE", "tree"}));
  EXPECT_EQ(picker_marked(f.shown(list)), Marked{0});
  // The "(none)" row comes first and shifts the names by one: row 2 is blocks[1], "tree".
  f.choose(list, 2);
  EXPECT_EQ(block, std::optional<std::string>("tree"));
  EXPECT_EQ(picker_marked(f.shown(list)), Marked{2});
  f.choose(list, 0);
  EXPECT_EQ(block, std::nullopt);
}

TEST(ChoiceLists, AttributeManagerBlocksAndLayers) {
  PickerFrames f;
  const std::vector<std::string> blocks = {"DOOR", "WINDOW"};
  std::string chosen = "DOOR";
  // A tag is selected beforehand, so that choosing the block that is already current can be seen
  // to clear it.
  std::optional<std::string> tag = "WIDTH";
  f.choose([&] { battman_block_list(blocks, chosen, tag); }, 0);  // the same block again
  EXPECT_EQ(chosen, "DOOR");
  EXPECT_EQ(tag, std::nullopt);

  const std::vector<std::string> layers = {"0", "Doors"};
  const BattmanAttributeRow row{"DOOR", "WIDTH", "0"};
  PageCommandSlot slot;
  auto list = [&] { battman_layer_list(layers, row, true, slot); };
  // Row 0 is the layer the attribute already has, so no command is left in the slot.
  f.choose(list, 0);
  EXPECT_EQ(slot, std::nullopt);
  // The pending command has an argument of its own; the comparison below fails if the new edit
  // were merged into it rather than replacing it whole.
  slot = PageCommand{"battman", nlohmann::json{{"earlier", true}}};
  f.choose(list, 1);
  EXPECT_EQ(slot, (PageCommand{"battman", nlohmann::json{{"name", "DOOR"},
                                                        {"action", "edit"},
                                                        {"tag", "WIDTH"},
                                                        {"layer", "Doors"},
                                                        {"sync", true}}}));
}

TEST(ChoiceLists, GradientShapesAndSurveyOrders) {
  PickerFrames f;
  std::string shape = "linear";
  auto shapes = [&] { gradient_shape_list(shape); };
  EXPECT_EQ(picker_labels(f.shown(shapes)),
            (std::vector<std::string>{"Linear", "Cylinder", "Curved", "Spherical", "Hemispherical"}));
  EXPECT_EQ(picker_marked(f.shown(shapes)), Marked{});
  f.choose(shapes, 0);
  EXPECT_EQ(shape, "LINEAR");
  // An unlisted name such as INVCURVED is labelled "Linear", although the list itself marks no row
  // for a name it does not find.
  for (const auto& [name, label] : {std::pair{"SPHERICAL", "Spherical"}, {"INVCURVED", "Linear"}, {"", "Linear"}})
    EXPECT_EQ(gradient_shape_label(name), label) << name;

  std::size_t order = 1;
  auto orders = [&] { survey_column_order_list(order); };
  EXPECT_EQ(picker_labels(f.shown(orders)),
            (std::vector<std::string>{"PENZD", "PNEZD", "ENZ", "NEZ", "PENZ", "PNEZ", "ENZD", "NEZD"}));
  EXPECT_EQ(picker_marked(f.shown(orders)), Marked{1});
  f.choose(orders, 7);
  EXPECT_EQ(order, 7u);
}

TEST(ChoiceLists, CreditsSortSetsItsDirection) {
  PickerFrames f;
  std::size_t key = 8;
  bool ascending = true;
  auto list = [&] { credits_sort_list(key, ascending); };
  EXPECT_EQ(f.shown(list).size(), 10u);
  for (const auto& [index, up] : {std::pair{2u, false}, {0u, true}, {5u, false}, {9u, true}}) {
    // Starts from the opposite direction, so the expectation holds only if the click writes the
    // direction and not just the key.
    ascending = !up;
    f.choose(list, index);
    EXPECT_EQ((std::pair{key, ascending}), (std::pair<std::size_t, bool>{index, up})) << index;
  }
}

TEST(ChoiceLists, InterfaceLanguagesAutoAndEnglishFirst) {
  const std::vector<PickerRow> rows = interface_language_rows(InterfaceLanguage::De);
  ASSERT_EQ(rows.size(), 20u);
  EXPECT_EQ(rows[0].label, "Auto (system language)");
  EXPECT_EQ(rows[1].label, "English");
  ASSERT_EQ(picker_marked(rows).size(), 1u);
  // The marked row is looked up by its label, so the order of the languages after the first two
  // can change without breaking this check.
  EXPECT_EQ(rows[picker_marked(rows)[0]].label, "Deutsch");
}

TEST(ChoiceLists, UsageAndKeyedChoicesStoreOnlyANewValue) {
  PickerFrames f;
  std::optional<std::size_t> usage;
  bool changed = false;
  auto usages = [&] { changed |= application_usage_list(usage); };
  EXPECT_EQ(picker_marked(f.shown(usages)), Marked{});
  f.choose(usages, 5);
  EXPECT_EQ(usage, std::optional<std::size_t>(5));
  changed = false;
  f.choose(usages, 5);
  EXPECT_FALSE(changed);

  const std::vector<KeyedChoice> ends = {{"butt", "Butt"}, {"round", "Round"}};
  struct Case {
    std::optional<std::string> current;
    std::size_t clicked;
    std::optional<std::string> result;
  };
  // In order: no current key, so any click stores; the current key, which stores nothing; another
  // key; and a key that differs from "round" only in letter case, which counts as another.
  const Case cases[] = {{std::nullopt, 0, "butt"}, {"round", 1, std::nullopt}, {"round", 0, "butt"}, {"ROUND", 1, "round"}};
  for (const Case& c : cases) {
    std::optional<std::string> result;
    f.choose([&] { keyed_choice_list(ends, c.current, result); }, c.clicked);
    EXPECT_EQ(result, c.result) << c.current.value_or("(varies)") << c.clicked;
  }
}

TEST(ChoiceLists, PolarIncrementsAndBlockNames) {
  PickerFrames f;
  std::optional<double> result;
  // The angle is captured by copy because the returned lambda runs after this parameter is gone;
  // the result is captured by reference to outlive the click.
  auto list_at = [&](double degrees) { return [&, degrees] { polar_increment_list(degrees, result); }; };
  EXPECT_EQ(picker_labels(f.shown(list_at(22.5))),
            (std::vector<std::string>{"90", "45", "30", "22.5", "18", "15", "10", "5"}));
  // The difference of 1e-12 is inside the 1e-9 tolerance, so 22.5 at row 3 is still marked. An
  // angle such as 20 is not rounded to the nearest increment.
  EXPECT_EQ(picker_marked(f.shown(list_at(22.5 + 1e-12))), Marked{3});
  EXPECT_EQ(picker_marked(f.shown(list_at(20))), Marked{});
  f.choose(list_at(22.5), 3);  // the current one is stored too
  EXPECT_EQ(result, std::optional<double>(22.5));

  // The block names are buttons, in the list's order; a click puts its name in.
  const std::vector<std::string> names = {"A$C1", "Door"};
  std::string name = "typed";
  f.frames.body = [&] { block_name_menu(names, name); };
  f.frames.build();
  const std::vector<ObservedElement> buttons = f.frames.listed("button");
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[0].label, "A$C1");
  EXPECT_EQ(buttons[1].label, "Door");
  // The position comes from the frame already built, so that build must precede the click.
  const ImVec2 at = testing::element_centre(buttons[1]);
  // The click takes three frames: pointer over the button, mouse button down, then released, since
  // a Dear ImGui button by default acts on release.
  f.frames.build(at);
  f.frames.build(at, true);
  f.frames.build(at);
  EXPECT_EQ(name, "Door");
  f.frames.body = [&] { block_name_menu({}, name); };
  f.frames.build();
  EXPECT_TRUE(f.frames.listed("button").empty());
}

TEST(ChoiceLists, TextJustificationsStylesAndPropertyChoices) {
  PickerFrames f;
  std::string code = "A";
  auto list = [&](bool multiline) { return [&, multiline] { justification_list(multiline, code); }; };
  EXPECT_EQ(f.shown(list(false)).size(), 15u);
  EXPECT_EQ(picker_marked(f.shown(list(false))), Marked{3});
  const std::vector<PickerRow> multiline = f.shown(list(true));
  // Leaving out Align and Fit gives 15 - 2 = 13 rows. The current code "A" is Align, so nothing is
  // marked, and the rows after it move up: an index from the full list does not carry over.
  EXPECT_EQ(multiline.size(), 13u);
  EXPECT_EQ(picker_marked(multiline), Marked{});
  code = "tl";
  EXPECT_EQ(picker_marked(f.shown(list(false))), Marked{});
  f.choose(list(false), 6);
  EXPECT_EQ(code, "TL");
  // The rows after a click are drawn marked against the code it set, the old one no more;
  // a click on the marked row keeps the code.
  for (const char* before : {"BR", "TL"}) {
    code = before;
    f.choose(list(false), 6);
    EXPECT_EQ(code, "TL") << before;
    EXPECT_EQ(picker_marked(f.last_shown()), Marked{6}) << before;
  }

  const std::vector<std::string> styles = {"Standard", "standard"};
  std::string style = "standard";
  auto style_list = [&] { text_style_name_list(styles, style); };
  EXPECT_EQ(picker_marked(f.shown(style_list)), Marked{1});
  f.choose(style_list, 0);
  EXPECT_EQ(style, "Standard");
  EXPECT_EQ(picker_marked(f.last_shown()), Marked{0});

  const std::vector<std::string> choices = {"Left", "Center", "Right"};
  std::optional<std::string> pending;
  auto choice_list = [&] { property_choice_list(choices, "Center", pending); };
  // Row 1 is the current choice, so nothing becomes pending.
  f.choose(choice_list, 1);
  EXPECT_EQ(pending, std::nullopt);
  f.choose(choice_list, 0);
  // The second choice replaces the pending "Left"; the current value stays "Center" throughout, as
  // the list does not write it.
  f.choose(choice_list, 2);
  EXPECT_EQ(pending, std::optional<std::string>("Right"));
  std::optional<std::string> picked;
  // Frames without a click return no value, so the pick is copied only when there is one; a plain
  // assignment could erase it in a later frame.
  f.choose([&] { if (auto p = picked_property_choice(choices, "Center")) picked = p; }, 1);
  EXPECT_EQ(picked, std::optional<std::string>("Center"));
}

}  // namespace
}  // namespace quodra::ui
