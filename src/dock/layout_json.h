// The saved form of the dock layout: every dock record as a JSON value tree and back.
// The workspace file, the interface settings and the JSON form of dock changes carry
// these values. Objects keep their keys in byte order; readers visit keys in that order,
// skip unknown keys, take a record also as an array of its fields, and answer the first
// failure as a message. Reading checks shapes and types only: whether the layout is
// sound is the soundness check's business.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "dock/dock_model.h"

namespace quodra::dock {

template <class T>
using JsonRead = std::expected<T, std::string>;

/// Rectangles are stored and sent as [min x, min y, max x, max y].
nlohmann::json dock_rect_to_json(const DockRect& r);
JsonRead<DockRect> dock_rect_from_json(const nlohmann::json& v);

nlohmann::json split_size_to_json(const SplitSize& s);
JsonRead<SplitSize> split_size_from_json(const nlohmann::json& v);
JsonRead<SplitAxis> split_axis_from_json(const nlohmann::json& v);
JsonRead<ColumnSide> column_side_from_json(const nlohmann::json& v);
JsonRead<DockZone> dock_zone_from_json(const nlohmann::json& v);

nlohmann::json dock_node_to_json(const DockNode& n);
/// Trees nest at most 64 levels; a deeper one is refused rather than read.
JsonRead<DockNode> dock_node_from_json(const nlohmann::json& v);
nlohmann::json dock_group_to_json(const DockGroup& g);
JsonRead<DockGroup> dock_group_from_json(const nlohmann::json& v);
nlohmann::json dock_column_to_json(const DockColumn& c);
JsonRead<DockColumn> dock_column_from_json(const nlohmann::json& v);
nlohmann::json stack_entry_to_json(const StackEntry& e);
JsonRead<StackEntry> stack_entry_from_json(const nlohmann::json& v);
nlohmann::json monitor_to_json(const Monitor& m);
JsonRead<Monitor> monitor_from_json(const nlohmann::json& v);
nlohmann::json monitor_size_to_json(const MonitorSize& s);
JsonRead<MonitorSize> monitor_size_from_json(const nlohmann::json& v);

/// The short form (id, panels, active, rect) for a window of one tab group that is
/// neither minimized nor native; the full form otherwise.
nlohmann::json dock_window_to_json(const DockWindow& w);
/// Takes the tree from exactly one of "root", "panels" and the older "groups"; a window
/// without "id" takes the next window id. Old group lists become `groups_to_tree`.
JsonRead<DockWindow> dock_window_from_json(const nlohmann::json& v);

nlohmann::json dock_layout_to_json(const DockModel& m);
JsonRead<DockModel> dock_layout_from_json(const nlohmann::json& v);

nlohmann::json dock_placement_to_json(const DockPlacement& p);
JsonRead<DockPlacement> dock_placement_from_json(const nlohmann::json& v);
nlohmann::json dock_target_to_json(const DockTarget& t);
JsonRead<DockTarget> dock_target_from_json(const nlohmann::json& v);
nlohmann::json dock_location_to_json(const DockLocation& l);
JsonRead<DockLocation> dock_location_from_json(const nlohmann::json& v);

}  // namespace quodra::dock
