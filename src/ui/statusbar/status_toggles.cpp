/*
 * Builds the toggle row and its context menus as plain data, and carries out clicks and picks as
 * commands. The builders read the settings and the current drawing and change nothing, so a row or
 * menu shows the state at the moment it was built and has to be built again after a command. The
 * two run functions change state through the interface's command entry, except that a settings
 * item also clears the typed line directly. Object snap state and picks share one rule: a
 * suspending bit sits beside the mode bits in the same number.
 */
#include "ui/statusbar/status_toggles.h"

#include <array>
#include <cmath>
#include <numbers>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/state/settings.h"
#include "ui/cmdline/command_line.h"
#include "ui/shell/app_state.h"
#include "ui/shell/entry_split.h"
#include "ui/shell/run_commands.h"
#include "ui/menus/entry_lists.h"

namespace quodra::ui {

namespace {

// Kept apart from the mode bits so that suspending loses no choice: 4 | 16384 shows as off yet
// still holds mode 4.
constexpr std::uint32_t kSnapSuspended = 16384;

// In degrees and in menu order, largest first.
constexpr std::array<double, 8> kPolarAngles = {90, 45, 30, 22.5, 18, 15, 10, 5};

// The empty braces take the action's defaults, and the default kind is Settings; that is what
// makes the item open the dialog.
ToggleMenuItem settings_item(std::string_view label) { return {std::string(label), {}, MenuCheck::None}; }

// A refusal is already on the command line: the command entry echoes it.
bool run_step(AppState& app, std::string_view id, nlohmann::json params) {
  return run_command_from_ui(app, id, params).has_value();
}

}  // namespace

// The suspending bit alone is nonzero, so both tests are needed: 4133 is on, while 0, 16384 and
// 4133 | 16384 are off.
bool object_snap_on(std::uint32_t osmode) { return osmode != 0 && !(osmode & kSnapSuspended); }

bool annotations_all_visible(const doc::Drawing* current) {
  if (!current) return false;
  const doc::HeaderValue* v = doc::header_var(current->header, "ANNOALLVISIBLE");
  // A drawing that never stored the variable counts as visible, and so does a value that cannot be
  // read as an integer.
  if (!v) return true;
  const std::optional<std::int64_t> n = doc::header_value_as_int(*v);
  return !n || *n != 0;
}

// The order here is the order on screen, and the split keeps it. The last two entries open
// something rather than switch a setting, so they are never on.
std::vector<StatusToggle> status_toggles(const engine::Settings& s, const doc::Drawing* current) {
  return {
      {"grid", 94, s.gridmode, "Grid (F7)"},
      {"snap", 95, s.snapmode, "Snap Mode (F9)"},
      {"ortho", 96, s.orthomode, "Ortho Mode (F8)"},
      {"polar", 97, s.polarmode, "Polar Tracking (F10)"},
      {"isodraft", 102, s.isodraft, "Isometric Drafting"},
      {"otrack", 99, s.otrack, "Object Snap Tracking (F11)"},
      {"osnap", 98, object_snap_on(s.osmode), "Object Snap (F3)"},
      {"lwdisplay", 100, s.lwdisplay, "Show/Hide Lineweight"},
      {"transparencydisplay", 101, s.transparencyDisplay, "Show/Hide Transparency"},
      {"dynmode", 103, s.dynmode, "Dynamic Input (F12)"},
      {"qpmode", 104, s.qpmode, "Quick Properties"},
      {"annovisible.toggle", 106, annotations_all_visible(current), "Annotation Visibility"},
      {"ui.workspace", 107, false, "Workspace Switching"},
      {"ui.dialog.dsettings", 105, false, "Drafting Settings"},
  };
}

ToggleSplit split_narrow_status_toggles(std::span<const StatusToggle> toggles) {
  // A narrow bar keeps the drafting aids and leaves the toggles of what is shown to its
  // overflow list.
  auto [display, others] = split_display_toggles(std::vector<StatusToggle>(toggles.begin(), toggles.end()));
  // The helper returns the display toggles first, but here they are the overflow, so the two lists
  // change places.
  return {std::move(others), std::move(display)};
}

ToggleSplit plan_status_toggles(std::span<const StatusToggle> toggles, float bar_width) {
  if (bar_width < kNarrowStatusBar) return split_narrow_status_toggles(toggles);
  return {std::vector<StatusToggle>(toggles.begin(), toggles.end()), {}};
}

std::size_t status_row_buttons(const ToggleSplit& split) {
  return split.shown.size() + (split.overflow.empty() ? 0 : 1);
}

ToggleMenu toggle_menu_items(const engine::Settings& settings, std::string_view toggle) {
  using K = ToggleMenuAction::Kind;
  if (toggle == "otrack") return {{settings_item("Object Snap Tracking Settings...")}};
  if (toggle == "polar") {
    // The setting is in radians, and converting back may miss the listed degrees by rounding,
    // hence the 1e-9 tolerance below; 22.5000001 is 1e-7 away and checks nothing.
    const double current = settings.polarang * 180 / std::numbers::pi;
    std::vector<ToggleMenuItem> angles;
    for (double a : kPolarAngles)
      angles.push_back({fmt::format("{}\u00b0", a), {K::PolarAngle, a, 0},
                        std::abs(current - a) < 1e-9 ? MenuCheck::On : MenuCheck::Off});
    return {std::move(angles), {settings_item("Tracking Settings...")}};
  }
  if (toggle == "osnap") {
    std::vector<ToggleMenuItem> modes;
    for (const StatusMenuEntry& m : status_osnap_entries(settings.osmode))
      modes.push_back({std::string(m.label), {K::SnapMode, 0, m.bit}, m.checked ? MenuCheck::On : MenuCheck::Off});
    return {std::move(modes), {settings_item("Object Snap Settings...")}};
  }
  return {};
}

std::uint32_t osmode_after_pick(std::uint32_t osmode, std::uint32_t bit) {
  // Clearing a mode leaves the suspending bit alone, so 16385 with bit 1 gives 16384; setting one
  // lifts it, so 4133 | 16384 with bit 2 gives 4135.
  if (osmode & bit) return osmode & ~bit;
  return (osmode | bit) & ~kSnapSuspended;
}

void run_toggle_menu_action(AppState& app, const ToggleMenuAction& action) {
  using K = ToggleMenuAction::Kind;
  switch (action.kind) {
    case K::PolarAngle: {
      // Read before the commands run, so that the last step depends on ortho as it was at the
      // pick.
      const bool ortho_was_on = app.session.settings.orthomode;
      // A non-finite angle is sent as null, which setvar refuses; the return below then leaves
      // polar and ortho untouched.
      const nlohmann::json value = std::isfinite(action.degrees) ? nlohmann::json(action.degrees) : nlohmann::json();
      if (!run_step(app, "setvar", {{"name", "POLARANG"}, {"value", value}})) return;
      if (!run_step(app, "polar", {{"on", true}})) return;
      if (ortho_was_on) run_step(app, "ortho", {{"on", false}});
      return;
    }
    case K::SnapMode:
      // Works from the setting as it is now, not as it was when the menu was built.
      run_step(app, "setvar", {{"name", "OSMODE"}, {"value", osmode_after_pick(app.session.settings.osmode, action.bit)}});
      return;
    case K::Settings:
      command_line_state(app).line.clear();
      start_command_from_ui(app, "dsettings");
      return;
  }
}

void run_status_toggle(AppState& app, std::string_view id) {
  // The prefix decides the route: these ids are started as commands, while the others run at once
  // with an empty argument object.
  if (id.starts_with("ui.")) return start_command_from_ui(app, id);
  (void)run_command_from_ui(app, id, nlohmann::json::object());
}

}  // namespace quodra::ui
