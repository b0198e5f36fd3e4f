/*
 * Checks the toggle row and its menus in two ways. The first tests call the building functions on
 * settings and drawings made by hand and compare the returned data, with no application state
 * involved. The fixture tests then run picks and clicks against a real session with an open
 * drawing, and look at the settings, the typed line and the command history afterwards. Expected
 * lists are written out in full, so adding, removing or reordering a toggle has to be matched
 * here.
 */
#include "ui/statusbar/status_toggles.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/session/operations.h"
#include "engine/state/settings.h"
#include "ui/cmdline/command_line.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {
namespace {

// Keeps the order of the toggles, so comparing the result checks sequence as well as membership.
std::vector<std::string_view> toggle_ids(std::span<const StatusToggle> toggles) {
  std::vector<std::string_view> out;
  for (const StatusToggle& t : toggles) out.push_back(t.id);
  return out;
}

// The id must be in the list, as the search result is dereferenced directly. The reference lives
// only as long as the list, so a temporary list may be used only within the same expression.
const StatusToggle& toggle(const std::vector<StatusToggle>& all, std::string_view id) {
  return *std::find_if(all.begin(), all.end(), [&](const StatusToggle& t) { return t.id == id; });
}

double degrees(double radians) { return radians * 180 / std::numbers::pi; }

TEST(StatusToggles, TableShowsTheSettings) {
  engine::Settings s;
  s.gridmode = false;
  s.snapmode = true;
  s.qpmode = true;
  // A null drawing stands for no open drawing; only annotation visibility depends on it.
  const std::vector<StatusToggle> all = status_toggles(s, nullptr);
  EXPECT_EQ(toggle_ids(all), (std::vector<std::string_view>{"grid", "snap", "ortho", "polar", "isodraft", "otrack", "osnap",
                                                      "lwdisplay", "transparencydisplay", "dynmode", "qpmode",
                                                      "annovisible.toggle", "ui.workspace", "ui.dialog.dsettings"}));
  EXPECT_FALSE(toggle(all, "grid").on);
  EXPECT_TRUE(toggle(all, "snap").on);
  EXPECT_TRUE(toggle(all, "qpmode").on);
  EXPECT_FALSE(toggle(all, "annovisible.toggle").on) << "no drawing";
  EXPECT_FALSE(toggle(all, "ui.dialog.dsettings").on);
  EXPECT_EQ(toggle(all, "osnap").icon, 98);
  EXPECT_EQ(toggle(all, "osnap").tooltip, "Object Snap (F3)");

  // 4133 is 4096 + 32 + 4 + 1, four modes set at once. The last pair has the suspending bit with
  // no mode, which is nonzero but still off.
  for (auto [osmode, on] : {std::pair{4133u, true}, {4133u | 16384u, false}, {0u, false}, {16384u, false}})
    EXPECT_EQ(object_snap_on(osmode), on) << osmode;
}

TEST(StatusToggles, AnnotationVisibilityFromTheHeader) {
  // An empty value means the variable is left out of the header, not stored as empty.
  struct Case {
    std::optional<doc::HeaderValue> value;
    bool on;
  } cases[] = {
      {std::nullopt, true},
      {doc::HeaderValue{std::int64_t{0}}, false},
      {doc::HeaderValue{std::int64_t{1}}, true},
      {doc::HeaderValue{std::string(" 0 ")}, false},
      {doc::HeaderValue{std::string("no")}, true},
      {doc::HeaderValue{0.3}, false},
      {doc::HeaderValue{std::nan("")}, true},
  };
  // What counts is the integer the value reads as: " 0 " and 0.3 both read as 0 and show off,
  // while "no" and NaN give no integer and show on.
  for (const Case& c : cases) {
    doc::Drawing d;
    if (c.value) doc::set_header_var(d.header, "ANNOALLVISIBLE", *c.value);
    // In a failure message the index names the type held by the value, and 99 marks the case
    // without one.
    EXPECT_EQ(annotations_all_visible(&d), c.on) << (c.value ? c.value->index() : 99);
    EXPECT_EQ(toggle(status_toggles(engine::Settings{}, &d), "annovisible.toggle").on, c.on);
  }
}

TEST(StatusToggles, NarrowBarMovesFiveIntoTheOverflow) {
  const std::vector<StatusToggle> all = status_toggles(engine::Settings{}, nullptr);
  // One point below the limit of 760, which itself still gets the whole row.
  const ToggleSplit narrow = plan_status_toggles(all, 759);
  EXPECT_EQ(toggle_ids(narrow.shown), (std::vector<std::string_view>{"grid", "snap", "ortho", "polar", "otrack", "osnap",
                                                               "dynmode", "ui.workspace", "ui.dialog.dsettings"}));
  EXPECT_EQ(toggle_ids(narrow.overflow), (std::vector<std::string_view>{"isodraft", "lwdisplay", "transparencydisplay",
                                                                  "qpmode", "annovisible.toggle"}));
  // Nine shown toggles and the overflow button; the wide row has fourteen and needs no such
  // button.
  EXPECT_EQ(status_row_buttons(narrow), 10u);
  const ToggleSplit wide = plan_status_toggles(all, 760);
  EXPECT_EQ(wide.shown, all);
  EXPECT_TRUE(wide.overflow.empty());
  EXPECT_EQ(status_row_buttons(wide), 14u);
}

TEST(StatusToggleMenus, PolarAngles) {
  engine::Settings s;
  // The setting holds radians, so this also passes through the conversion back to degrees.
  s.polarang = 22.5 * std::numbers::pi / 180;
  const ToggleMenu menu = toggle_menu_items(s, "polar");
  ASSERT_EQ(menu.size(), 2u);
  std::vector<std::string> labels, checked;
  for (const ToggleMenuItem& item : menu[0]) {
    labels.push_back(item.label);
    if (item.check == MenuCheck::On) checked.push_back(item.label);
    EXPECT_EQ(item.action.kind, ToggleMenuAction::Kind::PolarAngle);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"90\u00b0", "45\u00b0", "30\u00b0", "22.5\u00b0", "18\u00b0", "15\u00b0",
                                              "10\u00b0", "5\u00b0"}));
  EXPECT_EQ(checked, std::vector<std::string>{"22.5\u00b0"});
  // The action carries the number itself, so picking an item never depends on parsing its label.
  EXPECT_EQ(menu[0][3].action.degrees, 22.5);
  ASSERT_EQ(menu[1].size(), 1u);
  EXPECT_EQ(menu[1][0], (ToggleMenuItem{"Tracking Settings...", {}, MenuCheck::None}));

  // Off by 1e-7 degrees, a hundred times the tolerance. The items must then be Off rather than
  // None, since None is for items that have no state to show.
  s.polarang = 22.5000001 * std::numbers::pi / 180;
  const ToggleMenu off = toggle_menu_items(s, "polar");
  for (const ToggleMenuItem& item : off[0]) EXPECT_EQ(item.check, MenuCheck::Off) << item.label;
}

TEST(StatusToggleMenus, SnapModesTrackingAndOthers) {
  engine::Settings s;
  s.osmode = 4133;  // endpoint, center, intersection, extension
  const ToggleMenu menu = toggle_menu_items(s, "osnap");
  ASSERT_EQ(menu.size(), 2u);
  ASSERT_EQ(menu[0].size(), 14u);
  std::vector<std::string> checked;
  for (const ToggleMenuItem& item : menu[0])
    if (item.check == MenuCheck::On) checked.push_back(item.label);
  EXPECT_EQ(checked, (std::vector<std::string>{"Endpoint", "Center", "Intersection", "Extension"}));
  // The fourth item carries bit 1024, so a mode's bit cannot be worked out from its place in the
  // menu.
  EXPECT_EQ(menu[0][3].label, "Geometric Center");
  EXPECT_EQ(menu[0][3].action.bit, 1024u);
  EXPECT_EQ(menu[1][0].label, "Object Snap Settings...");

  EXPECT_EQ(toggle_menu_items(s, "otrack"), (ToggleMenu{{{"Object Snap Tracking Settings...", {}, MenuCheck::None}}}));
  EXPECT_TRUE(toggle_menu_items(s, "grid").empty());

  // Each row is the value before, the bit picked and the value after. Picking a clear mode lifts
  // the suspension (16384 with 1 gives 1), but clearing a set one keeps it (16385 with 1 gives
  // 16384).
  struct Pick {
    std::uint32_t osmode, bit, after;
  } picks[] = {{16384, 1, 1}, {1, 1, 0}, {16385, 1, 16384}, {4133, 2, 4135}, {4133 | 16384, 2, 4135}};
  for (const Pick& p : picks) EXPECT_EQ(osmode_after_pick(p.osmode, p.bit), p.after) << p.osmode << " " << p.bit;
}

// Every test gets a fresh session: the application state is built with the fixture object, before
// SetUp opens a drawing in it.
class StatusToggleRuns : public ::testing::Test {
 protected:
  void SetUp() override { engine::new_drawing_document(app->session, true); }
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  engine::Settings& settings() { return app->session.settings; }
};

TEST_F(StatusToggleRuns, PolarAngleTurnsOrthoOffOnlyWhenItWasOn) {
  using K = ToggleMenuAction::Kind;
  // Both modes start opposite to what the pick should leave, so a skipped step would show.
  settings().orthomode = true;
  settings().polarmode = false;
  run_toggle_menu_action(*app, {K::PolarAngle, 22.5, 0});
  EXPECT_NEAR(degrees(settings().polarang), 22.5, 1e-9);
  EXPECT_TRUE(settings().polarmode);
  EXPECT_FALSE(settings().orthomode);

  // The first pick has already turned ortho off. Only lines added from here on are searched,
  // because the earlier ones may mention ortho.
  const std::size_t lines = app->session.history.size();
  run_toggle_menu_action(*app, {K::PolarAngle, 45, 0});
  EXPECT_NEAR(degrees(settings().polarang), 45, 1e-9);
  for (std::size_t i = lines; i < app->session.history.size(); ++i)
    EXPECT_EQ(app->session.history[i].find("Ortho"), std::string::npos) << "ortho was off: not run";
}

// NaN reaches setvar as null and is refused at the first step. Polar and ortho start where the
// later steps would change them, so their staying put proves that those steps did not run.
TEST_F(StatusToggleRuns, RefusedAngleStopsTheSteps) {
  settings().orthomode = true;
  settings().polarmode = false;
  const double before = settings().polarang;
  run_toggle_menu_action(*app, {ToggleMenuAction::Kind::PolarAngle, std::nan(""), 0});
  EXPECT_EQ(settings().polarang, before);
  EXPECT_FALSE(settings().polarmode);
  EXPECT_TRUE(settings().orthomode);
  EXPECT_FALSE(app->session.history.empty()) << "the refusal is told on the command line";
}

TEST_F(StatusToggleRuns, SnapModeSettingsAndToggleClicks) {
  // Suspended with no mode set: the first pick gives 1, lifting the suspension, and the second
  // clears that mode to 0.
  settings().osmode = 16384;
  run_toggle_menu_action(*app, {ToggleMenuAction::Kind::SnapMode, 0, 1});
  EXPECT_EQ(settings().osmode, 1u);
  run_toggle_menu_action(*app, {ToggleMenuAction::Kind::SnapMode, 0, 1});
  EXPECT_EQ(settings().osmode, 0u);

  // A half-typed command, which the settings item must drop before it starts its own.
  command_line_state(*app).line = "LIN";
  run_toggle_menu_action(*app, {ToggleMenuAction::Kind::Settings, 0, 0});
  EXPECT_TRUE(command_line_state(*app).line.empty());

  // Compared with the value at the start, so the test holds whichever way the grid begins.
  const bool grid = settings().gridmode;
  run_status_toggle(*app, "grid");
  EXPECT_EQ(settings().gridmode, !grid);
  EXPECT_EQ(app->session.history.back(), grid ? "<Grid off>" : "<Grid on>");
  // Unlike a menu pick, a click on the toggle leaves the mode bits alone and adds the suspending
  // bit, giving 16388.
  settings().osmode = 4;
  run_status_toggle(*app, "osnap");
  EXPECT_EQ(settings().osmode, 4u | 16384u) << "suspended, the mode kept";

  // An id with the interface prefix takes the other route, and its effect shows in a window flag
  // rather than in the settings.
  run_status_toggle(*app, "ui.workspace.toolsets");
  EXPECT_FALSE(app->flags.ribbon_workspace);
}

}  // namespace
}  // namespace quodra::ui
