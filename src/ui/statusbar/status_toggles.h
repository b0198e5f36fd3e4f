// The drafting toggles at the right end of the status bar: which aids they show and
// switch, which of them move into the overflow menu on a narrow bar, and the context
// menus of polar tracking, object snap and object snap tracking with what their items do.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quodra::doc {
struct Drawing;
}
namespace quodra::engine {
struct Settings;
}

namespace quodra::ui {

struct AppState;

/// One button of the toggle row. `id` is the command it runs; `tooltip` is English.
struct StatusToggle {
  std::string_view id;
  std::uint16_t icon = 0;
  bool on = false;
  std::string_view tooltip;
  friend bool operator==(const StatusToggle&, const StatusToggle&) = default;
};

/// The fourteen toggles in display order, their `on` read from the drafting settings and
/// (annotation visibility) from the current drawing, none when no drawing is open.
std::vector<StatusToggle> status_toggles(const engine::Settings& settings, const doc::Drawing* current);

/// Object snap shows as on while some mode is set and the suspending bit is clear.
bool object_snap_on(std::uint32_t osmode);
/// Annotation visibility shows as off only when the drawing's ANNOALLVISIBLE holds the
/// integer 0, and off without a drawing.
bool annotations_all_visible(const doc::Drawing* current);

struct ToggleSplit {
  std::vector<StatusToggle> shown;
  std::vector<StatusToggle> overflow;
};
/// Isometric drafting, lineweight, transparency, quick properties and annotation
/// visibility go to the overflow; both lists keep the table's order.
ToggleSplit split_narrow_status_toggles(std::span<const StatusToggle> toggles);
/// Below this width the bar splits its toggles.
inline constexpr float kNarrowStatusBar = 760;
/// The row for a bar of `bar_width` points: all toggles, or the narrow split.
ToggleSplit plan_status_toggles(std::span<const StatusToggle> toggles, float bar_width);
/// Buttons in the row: the shown toggles and the overflow button when anything overflows.
std::size_t status_row_buttons(const ToggleSplit& split);

/// What an item of a toggle's context menu does when picked.
struct ToggleMenuAction {
  enum class Kind : std::uint8_t { PolarAngle, SnapMode, Settings };
  Kind kind = Kind::Settings;
  double degrees = 0;     ///< PolarAngle
  std::uint32_t bit = 0;  ///< SnapMode: one bit of OSMODE
  friend bool operator==(const ToggleMenuAction&, const ToggleMenuAction&) = default;
};

enum class MenuCheck : std::uint8_t { None, Off, On };

struct ToggleMenuItem {
  std::string label;  ///< English, translated when shown
  ToggleMenuAction action;
  MenuCheck check = MenuCheck::None;
  friend bool operator==(const ToggleMenuItem&, const ToggleMenuItem&) = default;
};
/// Sections of items, a separator between two sections.
using ToggleMenu = std::vector<std::vector<ToggleMenuItem>>;

/// The context menu of "polar", "osnap" or "otrack"; empty for any other id.
ToggleMenu toggle_menu_items(const engine::Settings& settings, std::string_view toggle);

/// OSMODE after picking the mode `bit`: cleared when set; else set, with the suspending
/// bit cleared so that the picked mode works at once.
std::uint32_t osmode_after_pick(std::uint32_t osmode, std::uint32_t bit);

/// Carries a picked item out through the interface's command entry: a polar angle sets
/// POLARANG, turns polar tracking on and, when it was on, ortho off (a refusal stops the
/// steps and is told on the command line); a snap mode sets OSMODE; a settings item
/// clears the typed input and starts DSETTINGS.
void run_toggle_menu_action(AppState& app, const ToggleMenuAction& action);

/// A click on a toggle: an interface id ("ui.") is started; any other id runs as a
/// structured call with no arguments, as the typed command does.
void run_status_toggle(AppState& app, std::string_view id);

}  // namespace quodra::ui
