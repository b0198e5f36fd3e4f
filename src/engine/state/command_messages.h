// The fixed texts that several commands answer with when their input cannot be used.
// Each is worded once here; a prompt-driven command returns it as its step's error, a
// structured call as its own-message failure, and the text is the same in both.
#pragma once

#include <string_view>

namespace quodra::engine {

/// The geometric constraint commands' request for a pair of points (a plain text).
constexpr std::string_view two_points_prompt() { return "Select two points"; }
constexpr std::string_view array_parameters_invalid() { return "The array parameters are not valid."; }
constexpr std::string_view angle_required() { return "Requires an angle."; }
constexpr std::string_view distance_or_point_required() { return "Requires numeric distance or second point."; }
constexpr std::string_view overlapping_regions_refused() {
  return "Combining regions whose boundaries overlap is not available yet.";
}
constexpr std::string_view segments_parallel() { return "The segments are parallel."; }
constexpr std::string_view lines_parallel() { return "Lines are parallel."; }
constexpr std::string_view no_such_object() { return "No such object."; }
/// The ELLIPSE rotation option: 89.4 degrees, not 90, is the largest rotation it takes.
constexpr std::string_view ellipse_rotation_required() { return "Requires an angle between 0 and 89.4 degrees."; }
constexpr std::string_view distance_required() { return "Requires a distance."; }
constexpr std::string_view valid_angle_required() { return "Requires a valid angle."; }

}  // namespace quodra::engine
