/*
 * Builds the picker lists and row menus in test frames, reads back which rows are marked or
 * enabled, then clicks and checks what was written. Lists are judged by the value in their slot or
 * string, menus by the commands left in the queue or the pair in `rename`. A menu fixture keeps
 * its queue between clicks, so the order of the clicks is the order of the expected commands.
 */
#include "ui/managers/dimstyles/dimstyle_pickers.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "doc/color_names.h"
#include "doc/dim_style.h"
#include "doc/properties.h"
#include "ui/pickers/picker_frames_for_tests.h"

namespace quodra::ui {
namespace {

using nlohmann::json;
using testing::picker_labels;
using testing::picker_marked;
using testing::PickerFrames;
using Marked = std::vector<std::size_t>;

// Row 0 is ByBlock, row 1 ByLayer, and colour index n sits on row n + 1, so index 1 marks row 2.
// Index 8 and a true colour have no row of their own and mark nothing, yet all nine rows still
// show.
TEST(DimstylePickers, ColourListMarksOnlyTheExactColour) {
  PickerFrames f;
  std::optional<json> slot;
  struct Case {
    doc::Color current;
    Marked marked;
  };
  const Case cases[] = {{doc::Color::by_layer(), {1}},
                        {doc::Color::index(1), {2}},
                        {doc::Color::index(8), {}},
                        {doc::Color{doc::Color::True{{255, 0, 0}}}, {}}};
  for (const Case& c : cases) {
    const std::vector<PickerRow> rows = f.shown([&] { dimstyle_color_list(c.current, slot); });
    EXPECT_EQ(rows.size(), 9u);
    EXPECT_EQ(picker_marked(rows), c.marked) << doc::color_display_name(c.current);
  }
  f.choose([&] { dimstyle_color_list(doc::Color::by_layer(), slot); }, 1);  // the marked one is stored again
  EXPECT_EQ(slot, json({{"kind", "byLayer"}}));
  // Row 8 is the last one and holds index 7, in the same JSON form that the slot carries
  // elsewhere.
  f.choose([&] { dimstyle_color_list(doc::Color::by_layer(), slot); }, 8);
  EXPECT_EQ(slot, json({{"kind", "index"}, {"value", 7}}));
}

// The library's `==` calls 1 and 1.0 equal, so a plain comparison would mark both rows. Only the
// integer row may be marked for an integer current value.
TEST(DimstylePickers, ValueListMatchesTheJsonTypeToo) {
  PickerFrames f;
  const std::vector<std::pair<base::JsonValue, std::string>> items = {{json(1.0), "One (real)"}, {json(1), "One"}};
  // Starting from an unrelated string shows that the click replaces what the slot held.
  std::optional<json> slot = json("earlier");
  auto list = [&] { dimstyle_value_list(items, json(1), slot); };
  EXPECT_EQ(picker_marked(f.shown(list)), Marked{1});
  f.choose(list, 0);
  // The stored type is tested directly, because comparing with `json(1.0)` would also pass for an
  // integer 1.
  EXPECT_TRUE(slot && slot->is_number_float());
  // With no items there is nothing to click, and merely showing the list must leave the slot
  // alone.
  std::optional<json> untouched = json("kept");
  EXPECT_TRUE(f.shown([&] { dimstyle_value_list({}, json(1), untouched); }).empty());
  EXPECT_EQ(untouched, json("kept"));
}

// Two names that differ only in case are separate rows here, unlike in the row menu, where case is
// ignored.
TEST(DimstylePickers, NameListsAndTheFilter) {
  PickerFrames f;
  const std::vector<std::string> names = {"Arch", "ARCH"};
  std::string chosen = "ARCH";
  bool changed = false;
  // A frame without a click returns false, so the results are gathered with `|=`; a plain
  // assignment could lose the one true result to a later frame.
  auto list = [&] { changed |= dimstyle_name_list(names, chosen); };
  EXPECT_EQ(picker_marked(f.shown(list)), Marked{1});
  f.choose(list, 1);
  EXPECT_FALSE(changed);
  f.choose(list, 0);
  EXPECT_TRUE(changed);
  EXPECT_EQ(chosen, "Arch");

  std::vector<doc::DimStyle> styles(1, doc::standard_dim_style());
  std::string start = "Standard";
  EXPECT_EQ(picker_labels(f.shown([&] { dimstyle_start_with_list(styles, start); })), (std::vector<std::string>{"Standard"}));

  bool in_use = false;
  auto filter = [&] { dimstyle_filter_list(in_use); };
  EXPECT_EQ(picker_labels(f.shown(filter)), (std::vector<std::string>{"All styles", "Styles in use"}));
  f.choose(filter, 1);
  EXPECT_TRUE(in_use);
}

// The menus inside a frame: which items are enabled, and what a click queues.
struct DimstyleMenuFrames {
  PickerFrames f;
  std::vector<std::string> used = {"Arch"};
  StyleCommandQueue queue;
  std::optional<std::pair<std::string, std::string>> rename;

  // Builds the menu once without clicking and returns each item's label and enabled state in the
  // order shown.
  std::vector<std::pair<std::string, bool>> items(const std::function<void()>& menu) {
    f.frames.body = menu;
    f.frames.build();
    std::vector<std::pair<std::string, bool>> out;
    for (const ObservedElement& e : f.frames.listed("menuitem")) out.emplace_back(e.label, e.enabled);
    return out;
  }
  // The frame is built first because an item has a position to click only once it has been laid
  // out. A label that is not found clicks nothing, which then shows up as a missing command.
  void click(const std::function<void()>& menu, std::string_view label) {
    f.frames.body = menu;
    f.frames.build();
    if (const ObservedElement* e = f.frames.find(label, "menuitem")) f.frames.click(testing::element_centre(*e));
  }
  // The names are captured by value because the frame's body outlives this call and the menu
  // context only views them. `used`, `queue` and `rename` are reached through `this`, so the
  // fixture must stay in place while its menu is in use.
  std::function<void()> row_menu(std::string name, std::string current) {
    return [this, name, current] { show_dimstyle_row_menu(name, {current, used, queue}, rename); };
  }
};

// The names in use are just "Arch". "Notes" against "notes" and "arch" against "Arch" show that
// case is ignored, and "STANDARD" stays undeletable though it is neither current nor in use.
// "Plans" meets none of the three bars.
TEST(DimstylePickers, RowMenuItemsFollowTheStyle) {
  using Items = std::vector<std::pair<std::string, bool>>;
  struct Case {
    const char* name;
    const char* current;
    Items items;
  };
  const Case cases[] = {
      {"Notes", "notes", {{"Set Current", false}, {"Rename", true}, {"Delete", false}}},
      {"STANDARD", "Notes", {{"Set Current", true}, {"Rename", true}, {"Delete", false}}},
      {"arch", "Notes", {{"Set Current", true}, {"Rename", true}, {"Delete", false}}},
      {"Plans", "Notes", {{"Set Current", true}, {"Rename", true}, {"Delete", true}}},
  };
  for (const Case& c : cases) {
    DimstyleMenuFrames m;
    EXPECT_EQ(m.items(m.row_menu(c.name, c.current)), c.items) << c.name;
  }
  DimstyleMenuFrames m;
  m.click(m.row_menu("Notes", "Notes"), "Rename");
  // Rename queues nothing: it fills the pair with the style's name twice, which is why the queue
  // below holds two commands after three clicks.
  EXPECT_EQ(m.rename, (std::pair<std::string, std::string>{"Notes", "Notes"}));
  m.click(m.row_menu("Plans", "Notes"), "Delete");
  m.click(m.row_menu("Plans", "Notes"), "Set Current");
  ASSERT_EQ(m.queue.size(), 2u);
  EXPECT_EQ((std::pair{m.queue[0].id, m.queue[0].params.get()}), (std::pair{std::string_view("dimstyle.delete"), json{{"name", "Plans"}}}));
  EXPECT_EQ((std::pair{m.queue[1].id, m.queue[1].params.get()}), (std::pair{std::string_view("dimstyle.current"), json{{"name", "Plans"}}}));
}

TEST(DimstylePickers, OverridesAreSavedIntoTheCurrentStyleOrDropped) {
  DimstyleMenuFrames m;
  // The stray "name" entry must not redirect the save: the command has to name the current style,
  // "Standard", instead of "Other".
  const json overrides = {{"arrowSize", 0.25}, {"name", "Other"}};
  auto menu = [&] { show_dimstyle_overrides_menu(overrides, {"Standard", m.used, m.queue}); };
  m.click(menu, "Save to current style");
  m.click(menu, "Delete");
  ASSERT_EQ(m.queue.size(), 2u);
  EXPECT_EQ(m.queue[0].id, "dimstyle");
  EXPECT_EQ(m.queue[0].params.get(), (json{{"arrowSize", 0.25}, {"name", "Standard"}}));
  EXPECT_EQ(m.queue[1].id, "dimstyle.current");
  EXPECT_EQ(m.queue[1].params.get(), (json{{"name", "Standard"}}));
}

}  // namespace
}  // namespace quodra::ui
