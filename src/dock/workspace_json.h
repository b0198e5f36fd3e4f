// The dock workspace as JSON, inside the workspace file and the interface settings: the
// layout, the closed panels with where they return to, a second saved layout and the
// lock. Always written as version 2; every key may be left out when read.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "dock/workspace.h"

namespace quodra::dock {

nlohmann::json dock_workspace_to_json(const Workspace& w);
/// Missing keys give version 1, an empty layout, nothing hidden, no saved layout and no
/// lock.
std::expected<Workspace, std::string> dock_workspace_from_json(const nlohmann::json& v);

/// A workspace from outside text, ready to install: parsed with the nesting limit, read,
/// refused when a newer version wrote it, and its layouts checked for soundness (so
/// that impossible sizes or a panel placed twice never reach the screen).
std::expected<Workspace, std::string> read_dock_workspace_text(std::string_view text);

/// Our settings files once stored a rectangle as [x, y, width, height]; read as corners,
/// such a rectangle that lies right of or below its own size has no extent. Each of those
/// is taken as that older form again, so an old floating window keeps its place and size.
/// True when one was changed.
bool restore_sized_rects(Workspace& w);

}  // namespace quodra::dock
