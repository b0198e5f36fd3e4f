/*
 * Tests the dialog at two levels: its two pure helpers with plain values, and whole frames driven
 * by a simulated pointer against a real session. The frame tests save configurations in the
 * drawing with `-vports`, build frames whose body runs the dialog, then find elements by label and
 * role and click them. Outcomes are read back from the session's tile count and saved names, and
 * from `keep_open`, which the dialog clears when it closes.
 */
#include "ui/dialogs/vports/named_viewports_dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>

#include "engine/cmd/view/vports.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "ui/look/translation.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"
#include "ui/shell/pointer_frames_for_tests.h"

namespace quodra::ui {
namespace {

// The tile list stays empty because the selection cases need nothing but names.
doc::ViewportConfig config(std::string name) { return {std::move(name), {}}; }

TEST(NamedViewports, SelectionFallsBackFromRememberedToCurrentToFirst) {
  const std::vector<doc::ViewportConfig> saved = {config("One"), config("Two")};
  using Name = std::optional<std::string>;
  struct Case {
    Name remembered, current, selected;
  };
  const Case cases[] = {
      {"One", "Two", "One"},      // the remembered one still exists
      {"Gone", "Two", "Two"},     // deleted meanwhile: the matching one
      {std::nullopt, {}, "One"},  // no match (a paper layout): the first
      {"one", {}, "One"},         // names compare exactly
  };
  for (const Case& c : cases) EXPECT_EQ(named_viewports_selection(saved, c.remembered, c.current), c.selected);
  // With nothing saved there is nothing to fall back to, so even a remembered name gives no
  // selection.
  EXPECT_EQ(named_viewports_selection({}, Name("One"), Name()), std::nullopt);
}

// Tiles use fractions of the area with y up, the outlines points with y down. In the area from
// (10, 20), 180 by 120, the last tile's x of 0.25 to 0.75 becomes 55 to 145, and its y of 0.25 to
// 0.5 becomes 110 up to 80. The second tile would reach x 226 and is cut at 190. The one with an
// infinite corner is dropped, so four tiles give three outlines.
TEST(NamedViewports, PreviewOutlinesFiniteTilesClamped) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<doc::VportTile> tiles = {
      {{0, 0}, {0.5, 1}}, {{0.5, 0.5}, {1.2, 1}}, {{0, 0}, {inf, 1}}, {{0.25, 0.25}, {0.75, 0.5}}};
  EXPECT_EQ(vports_preview_rects(tiles, 10, 20, 180, 120),
            (std::vector<PreviewRect>{{10, 20, 100, 140}, {100, 20, 190, 80}, {55, 80, 145, 110}}));
}

// Runs the command the way the interface does and tells whether it succeeded. Setup calls wrap it
// in ASSERT_TRUE, so a failed save stops the test before the dialog is checked.
bool vports(AppState& app, nlohmann::json params) {
  return run_command_from_ui(app, "-vports", base::JsonValue(std::move(params))).has_value();
}

TEST(NamedViewports, RestoreAndDeleteGoThroughTheCatalog) {
  auto app = new_app_state(engine::new_session());
  UiState ui;
  {
    // Without a drawing the window only says so.
    testing::PointerFrames f(*app);
    bool keep_open = true;
    f.body = [&] { run_named_viewports_dialog(*app, ui, keep_open); };
    f.build();
    EXPECT_EQ(f.find("Restore", "button"), nullptr);
  }
  engine::new_drawing_document(app->session, true);
  ASSERT_TRUE(vports(*app, {{"option", "2"}}));
  ASSERT_TRUE(vports(*app, {{"option", "save"}, {"name", "Two"}}));
  // Back to a single tile, so that the next split starts from the whole area and not from the two
  // tiles.
  ASSERT_TRUE(vports(*app, {{"option", "single"}}));
  ASSERT_TRUE(vports(*app, {{"option", "3"}}));
  ASSERT_TRUE(vports(*app, {{"option", "save"}, {"name", "Three"}}));
  // The live tiling is still the one just saved, so its configuration counts as the current one.
  EXPECT_EQ(engine::named_vports_view(app->session).current, "Three");

  // Only the title shows in the interface language; the buttons and the names stay as written.
  ScopedInterfaceLanguage german("de");
  testing::PointerFrames f(*app);
  bool keep_open = true;
  f.body = [&] { run_named_viewports_dialog(*app, ui, keep_open); };
  // Builds two frames first so that the layout has settled before the element's centre is taken. A
  // failed ASSERT_NE leaves this lambda alone, and the test carries on after the call.
  const auto click = [&](const char* label, const char* role) {
    f.build();
    f.build();
    const ObservedElement* e = f.find(label, role);
    ASSERT_NE(e, nullptr) << label;
    f.click(testing::element_centre(*e));
  };
  f.build();
  const ObservedElement* dialog = f.find("Benannte Ansichtsfenster", "dialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->width, 400);
  const ObservedElement* three = f.find("Three", "option");
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(three->selected, true);  // the live tiling's configuration
  // One preview beside the list, of the chosen configuration only.
  const auto previews = [&] {
    // Holds copies of the elements, so a result does not depend on what later frames observe.
    std::vector<ObservedElement> found;
    for (const ObservedElement& e : app->control.observed)
      if (e.role == "image") found.push_back(e);
    return found;
  };
  ASSERT_EQ(previews().size(), 1u);
  EXPECT_EQ(previews()[0].label, "Preview of Three");
  EXPECT_EQ(previews()[0].width, 180);
  EXPECT_EQ(previews()[0].height, 120);
  EXPECT_GE(previews()[0].left, three->left + three->width);
  // Settled, the buttons stand inside the window's starting size.
  f.build();
  f.build();
  // Looked up again because `dialog` was found in an earlier frame, before the size had settled.
  const ObservedElement* window = f.find("Benannte Ansichtsfenster", "dialog");
  const ObservedElement* close = f.find("Close", "button");
  ASSERT_TRUE(window && close);
  EXPECT_LE(close->top + close->height, window->top + window->height);
  click("Two", "option");
  f.build();
  ASSERT_EQ(previews().size(), 1u);
  EXPECT_EQ(previews()[0].label, "Preview of Two");
  // Three tiles are live at this point, so a count of two shows that the picked "Two" was applied
  // and not the current "Three".
  click("Restore", "button");
  EXPECT_FALSE(keep_open);
  EXPECT_EQ(engine::vports_tile_count(app->session), 2u);

  keep_open = true;
  click("Delete", "button");  // the remembered "Two"
  EXPECT_TRUE(keep_open);
  const engine::NamedVportsView after = engine::named_vports_view(app->session);
  ASSERT_EQ(after.saved.size(), 1u);
  EXPECT_EQ(after.saved[0].name, "Three");
  // The live tiling is still the two tiles of the deleted configuration, and the remaining "Three"
  // does not match them.
  EXPECT_EQ(after.current, std::nullopt);
  click("Close", "button");
  EXPECT_FALSE(keep_open);

  // A click on one name, then a double-click on another, restores the second.
  ASSERT_TRUE(vports(*app, {{"option", "single"}}));
  ASSERT_TRUE(vports(*app, {{"option", "2"}}));
  ASSERT_TRUE(vports(*app, {{"option", "save"}, {"name", "Two"}}));
  ASSERT_TRUE(vports(*app, {{"option", "single"}}));
  // Leaves three tiles live, so the final count of two can come only from restoring "Two".
  ASSERT_TRUE(vports(*app, {{"option", "3"}}));
  keep_open = true;
  // Selects the other row first, so the test fails if the double-click restores the earlier
  // selection instead of the row under the pointer.
  click("Three", "option");
  f.build();
  f.build();
  const ObservedElement* two = f.find("Two", "option");
  ASSERT_NE(two, nullptr);
  f.double_click(testing::element_centre(*two));
  EXPECT_FALSE(keep_open);
  EXPECT_EQ(engine::vports_tile_count(app->session), 2u);
}

// The window starts 340 by 420 without a drawing and 400 by 420 with one, whichever was
// opened first.
TEST(NamedViewports, EachWindowKeepsItsOwnStartingSize) {
  auto app = new_app_state(engine::new_session());
  UiState ui;
  testing::PointerFrames f(*app);
  bool keep_open = true;
  f.body = [&] { run_named_viewports_dialog(*app, ui, keep_open); };
  const auto size = [&] {
    f.build();
    f.build();
    const ObservedElement* w = f.find("Named Viewports", "dialog");
    // A window that is not found gives zero sizes, so the comparison fails instead of reading
    // through a null pointer.
    return w ? std::pair{w->width, w->height} : std::pair{0.0f, 0.0f};
  };
  EXPECT_EQ(size(), (std::pair{340.0f, 420.0f}));
  // The same frames go on with a drawing now present, so a size kept from the first window would
  // show up here.
  engine::new_drawing_document(app->session, true);
  EXPECT_EQ(size(), (std::pair{400.0f, 420.0f}));
}

// However many configurations there are, the list stays at most 120 points high and
// scrolls; its rows stand a line apart.
TEST(NamedViewports, ListScrollsPastAHundredAndTwentyPoints) {
  auto app = new_app_state(engine::new_session());
  UiState ui;
  engine::new_drawing_document(app->session, true);
  ASSERT_TRUE(vports(*app, {{"option", "2"}}));
  // Saves the same two-tile layout under twelve names, enough rows to overflow the list's height.
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(vports(*app, {{"option", "save"}, {"name", fmt::format("Config {}", i)}}));
  testing::PointerFrames f(*app);
  bool keep_open = true;
  f.body = [&] { run_named_viewports_dialog(*app, ui, keep_open); };
  f.build();
  f.build();
  const ImGuiWindow* list = nullptr;
  // The toolkit builds a child window's name from its parent's name, the given id and a hash, so
  // the list is found by part of its name.
  for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
    if (std::string_view(w->Name).find("namedvp_list") != std::string_view::npos) list = w;
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Size.y, 120);
  EXPECT_GE(list->Size.x, 180);
  // `Size` is the visible height and `ContentSize` the height of all the rows; the second being
  // larger is what makes the list scroll.
  EXPECT_GT(list->ContentSize.y, 120);
  const ObservedElement* first = f.find("Config 0", "option");
  const ObservedElement* second = f.find("Config 1", "option");
  ASSERT_TRUE(first && second);
  EXPECT_LT(second->top - first->top, 30);
}

}  // namespace
}  // namespace quodra::ui
