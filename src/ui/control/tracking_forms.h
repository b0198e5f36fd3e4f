// What the canvas's object snap tracking shows, in the JSON forms remote control reads:
// the acquired points and the active tracking with its paths. Written only, never read.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string_view>

#include "engine/snap/tracking.h"

namespace quodra::ui {

/// "polar", "alignment", "extension", "parallel" or "apparent".
std::string_view track_kind_name(engine::PathKind kind);
/// {"kind": "ray" | "line" | "circle" | "ellipse", …}; null for no geometry. The gap of
/// an arc's circle or ellipse is its start and end, else null.
nlohmann::json track_shape_to_json(const engine::TrackGeom& shape);
nlohmann::json track_path_to_json(const engine::TrackingPath& path);
/// The tracked point and its paths, with "object" only when the result names one.
nlohmann::json track_state_to_json(const engine::TrackingResult& state);
/// {"kind": "point" | "parallel" | "apparent" | "temporary", "at": …, …}; the extensions
/// of a snapped point only when it has them.
nlohmann::json acquired_point_to_json(const engine::AcquiredPoint& point);

/// The "tracking" member of the interface report: "acquired" and "track" (null when no
/// tracking path is active).
nlohmann::json tracking_report(const engine::TrackingState& state);

}  // namespace quodra::ui
