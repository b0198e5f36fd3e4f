// Small pieces of the interface that several screens call: the transient notice, the
// Quick Select starting state, its object-type list entries, the filters of the
// linetype and block lists, the ribbon groups' dialog launchers and how the on/off
// commands read their parameters.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace quodra::doc {
struct Drawing;
}

namespace quodra::ui {

/// The transient notice: at most one, shown for `kNoticeMillis` from its time.
struct Notice {
  std::optional<std::string> text;
  double set_at_ms = 0.0;  // interface clock
};
inline constexpr double kNoticeMillis = 5000.0;
/// Replaces the notice, timed now.
const Notice& post_notice(Notice& notice, std::string_view text);
/// Whether the notice still shows at `now_ms` of the interface clock.
bool notice_visible(const Notice& notice, double now_ms);

struct QuickSelectState {
  std::string object_type = "Multiple";
  std::string property = "color";
  std::string op = "=";
  std::string value;
  bool apply_to_selection = false;
  /// The object types with their counts and the property keys the engine last offered;
  /// none before they were first asked for (empty lists after a refusal).
  std::optional<std::vector<std::pair<std::string, std::uint64_t>>> type_counts;
  std::vector<std::string> properties;
  /// What they were asked for: the drawing (an edit makes a new one), the scope and the
  /// object type.
  std::weak_ptr<const doc::Drawing> info_drawing;
  bool info_apply_to_selection = false;
  std::string info_type;
  bool exclude = false;
  bool append = false;
  /// The refusal of the last selection made from the dialog, shown until the next one.
  std::optional<std::string> refusal;
};
QuickSelectState default_quick_select_state();

/// (type, count) from {"type": text, "count": n}: the count is 0 unless a non-negative
/// integer; none without a text "type" or for anything but an object.
std::optional<std::pair<std::string, std::uint64_t>> read_type_count(const nlohmann::json& v);

/// False for "ByLayer" and "ByBlock" in any ASCII case.
bool is_listable_linetype_name(std::string_view name);

/// The button in the corner of a ribbon panel group that opens the group's dialog.
struct RibbonLauncher {
  std::string_view command_id;
  std::string_view title;
  std::uint32_t icon = 0;  ///< the command icon drawn on the button
  friend bool operator==(const RibbonLauncher&, const RibbonLauncher&) = default;
};
/// The launcher of a ribbon group, by its exact name; none for groups without one.
std::optional<RibbonLauncher> ribbon_group_launcher(std::string_view group_name);

/// An on/off command's new state: the boolean "on" of an object of parameters, else the
/// state flipped. Stored in `state` and returned.
bool apply_on_param(bool& state, const nlohmann::json& params);

}  // namespace quodra::ui
