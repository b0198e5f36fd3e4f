// Small operations on the dock model that the changes and the renderer share.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "dock/dock_model.h"
#include "dock/panel_host.h"
#include "dock/screen_rect.h"

namespace quodra::dock {

using PanelTest = std::function<bool(Panel)>;

struct Capabilities {
  bool movable = true, floatable = true, closable = true, tabbable = true, splittable = true;
  friend bool operator==(const Capabilities&, const Capabilities&) = default;
};

/// Where a panel's capabilities come from, and whether the layout lock applies.
struct CapabilityPolicy {
  std::function<Capabilities(Panel)> source;  ///< empty: every panel may do everything
  bool locked = false;

  /// Every panel may do everything; only the lock limits.
  static CapabilityPolicy lock_only(bool locked);
  /// The host's flags 1 to 5, in the order movable, floatable, closable, tabbable, splittable.
  static CapabilityPolicy from_host(const PanelHost& host, bool locked);
};

/// The capabilities after the lock: locked panels neither move, float nor close.
Capabilities effective_capabilities(const CapabilityPolicy& policy, Panel panel);

bool dock_contains_panel(const DockModel& model, Panel panel);

/// The panels a closing change removes (the caller remembers their places first); empty
/// for every change that closes nothing.
std::expected<std::vector<Panel>, DockError> panels_affected_by(const DockModel& model, const DockChange& change);

/// NotFound when the panel is not in the model, WrongKind when it is not docked.
std::expected<DockColumn*, DockError> panel_column(DockModel& model, Panel panel);

inline DockNode copy_dock_node(const DockNode& n) { return n; }
inline bool dock_nodes_equal(const DockNode& a, const DockNode& b) { return a == b; }
inline bool dock_columns_equal(const std::vector<DockColumn>& a, const std::vector<DockColumn>& b) { return a == b; }
inline bool panel_locations_equal(const PanelLocation& a, const PanelLocation& b) { return a == b; }
/// Field by field except the window id: a window re-created with a new id compares equal.
bool floating_windows_equal(const std::vector<DockWindow>& a, const std::vector<DockWindow>& b);

/// A window with a fresh id holding the panels as one tab group, the first active.
DockWindow new_floating_window(std::vector<Panel> panels, const DockRect& rect);

/// Takes the node at the path out of the main tree (in_window false) or of window
/// `window`; its sibling takes the parent split's place. The empty path takes the whole
/// tree (a window goes with it). None, and nothing changed, when the path leads nowhere.
std::optional<DockNode> detach_node(DockModel& model, bool in_window, std::size_t window, const NodePath& path);

/// A panel is capable when it can move, close or join tabs: here every panel but the canvas.
bool panel_capable(const Capabilities& c);
/// Whether a tab group shows its tab bar: not when it holds one panel that is not capable
/// (the canvas alone, whose tab could do nothing).
bool tab_bar_shown(const PanelHost& host, const std::vector<Panel>& group);
using CapabilityQuery = std::function<Capabilities(Panel)>;
/// The policy's effective capabilities as a query; it keeps its own copy of the policy.
CapabilityQuery effective_capability_query(CapabilityPolicy policy);
/// In mode 1 selects the panels that are not capable; in any other mode none.
PanelTest fixed_panel_filter(std::uint32_t mode, CapabilityQuery query);
enum class CapableFilter : std::uint8_t { None, All, Except };
/// None selects nothing; All the capable panels; Except the capable panels that `except`
/// does not accept (it is asked about capable panels only).
PanelTest capable_panel_filter(CapableFilter kind, CapabilityQuery query, PanelTest except = {});
/// The panels that can neither move, close nor join tabs under the policy, lock included:
/// an edge placement against one of them follows it, and edge drops look for them first.
PanelTest pinned_panels(const CapabilityPolicy& policy);

/// What a panel's content took of its body the last time the body was shown: `kind`
/// kMeasuredShort when the content left part of the body empty, `value` the height it
/// used. Panels that fill their body (kind 0) float at the usual height.
struct MeasuredSize {
  std::uint32_t kind = 0;
  float value = 0;
  friend bool operator==(const MeasuredSize&, const MeasuredSize&) = default;
};
inline constexpr std::uint32_t kMeasuredShort = 1;

/// The measure of a body `body_height` high whose content used `used` points (0 when not
/// finite or negative): short when more than a point stays empty, or when it was short
/// before at a height the body has now reached.
MeasuredSize measure_panel_body(const std::optional<MeasuredSize>& before, float used, float body_height);

/// The tallest a docked panel or group floats, and the least a short one takes.
inline constexpr float kDockedFloatHeight = 320.0f;
inline constexpr float kShortFloatHeight = 120.0f;

/// The size a panel floats with when it leaves its place, from the size it has there.
/// Docked: as tall as its content measured short plus the floating bar and a tab bar
/// (`bar`), between 120 and 320 points; 320 when its content fills its body; no taller
/// than 320 when it was never measured. Then within its size limits (the heights with
/// the tab bar above the panel).
ScreenPoint panel_float_size(const PanelHost& host, Panel panel, ScreenPoint size, bool docked, float tab_bar_height,
                             const std::optional<MeasuredSize>& measured = std::nullopt, float bar = 0);
/// The height a tab group of a dock column floats with: its active panel's short content
/// and `bar` (no less than 120), else its height; no taller than 320 either way.
float column_group_float_height(float height, const std::optional<MeasuredSize>& active, float bar);
/// A flyout's length cut to what its panel's short content needs with a tab bar above
/// it, but not below 120 points.
float flyout_length(float length, const std::optional<MeasuredSize>& measured, float tab_bar_height);
/// Where a tab group shown in `rect` floats to: 24 points right of and below its corner,
/// as large as its panels want it for that size, inside `bounds` when they are sound.
/// `measured` gives each panel's measure, when it has one.
DockRect float_group_rect(const PanelHost& host, const std::vector<Panel>& group, const ScreenRect& rect, bool docked,
                          float tab_bar_height, const ScreenRect& bounds,
                          const std::function<std::optional<MeasuredSize>(Panel)>& measured = {}, float bar = 0);

/// The order floating windows are drawn in, bottom first, by their places in the
/// toolkit's back-to-front order of areas: a window without a place (not drawn yet)
/// comes after every window that has one.
bool floating_paint_order_less(std::optional<std::size_t> a, std::optional<std::size_t> b);

/// Among the panels not in floating windows for which `b` is false, the first for which
/// `a` equals `value`, else the first of them.
std::optional<Panel> pick_docked_panel(const DockModel& model, bool value, const PanelTest& a, const PanelTest& b);

// Panel predicates of the renderer's change previews, each asked of a model after a
// change. `override_flags` is the renderer's switch that makes flags 1 to 3 count as off.

/// (Flags 1 and 3 both off, or the override set) and flag 4 off.
bool flag_test_with_override(const PanelFlags& flags, bool override_flags);
/// The host's flags, with flags 1 to 3 cleared under the override.
PanelFlags host_flags_with_override(const PanelHost& host, Panel panel, bool override_flags);
/// The override is set, or some panel of the model has flag 1 off.
bool any_panel_without_flag1(const DockModel& model, const PanelHost& host, bool override_flags);
bool model_holds_canvas(const DockModel& model);
/// The captured flag is set, or the model holds the canvas.
bool canvas_or_captured(const DockModel& model, bool captured);
/// The model holds a panel and the captured flag is set.
bool nonempty_and_captured(const DockModel& model, bool captured);

}  // namespace quodra::dock
