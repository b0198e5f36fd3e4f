// dimarc: the arc length dimension of an arc of the drawing.
#include "engine/cmd/dim/dim_arc_calls.h"

#include <nlohmann/json.hpp>

#include "doc/handle.h"
#include "engine/args/call_args.h"
#include "engine/cmd/dim/dim_arc_geometry.h"
#include "engine/cmd/dim/dim_create.h"
#include "engine/session/session.h"

namespace quodra::engine {

// Checks the arguments and the drawing in turn, looks up the arc, builds its dimension and commits
// it, and the first failing step ends the call with its error before anything is added.
HandlerResult dimarc_api(Session& session, const Json& args) {
  std::expected<std::vector<doc::Handle>, CommandError> handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  if (handles->empty()) return std::unexpected(invalid_params("dimarc", "`handle` of an arc is required"));
  std::expected<geom::Vec2, CommandError> at = require_point_arg(args, "at", "dimarc");
  if (!at) return std::unexpected(at.error());
  // This check comes before the arc lookup because `arc_of` also returns none without a drawing,
  // which would then read as "object is not an arc".
  if (!session.current_document()) return std::unexpected(CommandError::no_active_document());
  const std::optional<DimArc> arc = arc_of(session, handles->front());
  if (!arc) return std::unexpected(invalid_params("dimarc", "object is not an arc"));
  std::expected<doc::Handle, CommandError> h = add_dimension(session, arc_length_dimension(session, *arc, *at));
  if (!h) return std::unexpected(h.error());
  return dimension_handle_result(*h);
}

}  // namespace quodra::engine
