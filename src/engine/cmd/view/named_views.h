// Named views of a drawing: the name rule, name patterns, and saving, listing,
// deleting and restoring views with their optional layer snapshots.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/view_records.h"
#include "engine/session/catalog.h"
#include "geom/types.h"

namespace quodra::engine {

/// 1 to 255 bytes, not beginning with "*", free of the characters "*,/:;<=>?\`| and the
/// double quote; tested as given, without trimming.
bool is_valid_view_name(std::string_view name);
/// names_argument, with "*" when it gives nothing.
std::vector<std::string> parse_view_names(const Json& args);

/// The layer states that keep these views' layer snapshots: "*VIEW " and the view's
/// name, in order.
std::vector<std::string> view_snapshot_state_names(std::span<const std::string> views);

HandlerResult list_named_views(Session& session, const std::vector<std::string>& patterns);
/// Saves the current view, or the window (ordered minimum and maximum corners), under
/// the name, replacing a view of that name in any letter case.
HandlerResult save_named_view(Session& session, std::string_view name, std::optional<geom::Extents> window,
                              bool layer_snapshot);
HandlerResult delete_named_views(Session& session, const std::vector<std::string>& patterns);
/// Shows the view named so (ASCII case ignored) in its space, and puts its layer
/// snapshot back when it has one.
HandlerResult restore_named_view(Session& session, std::string_view name);

/// The structured `view` call: {option, name, names, p1, p2, layerSnapshot}.
HandlerResult view_api(Session& session, const Json& args);

/// The `view` catalog entry.
CommandSpec named_views_command_spec();

}  // namespace quodra::engine
