// dimangular: the three argument forms and their checks.
#include "engine/cmd/dim/dim_angular_calls.h"

#include <nlohmann/json.hpp>

#include "doc/handle.h"
#include "engine/args/call_args.h"
#include "engine/cmd/dim/dim_angular_geometry.h"
#include "engine/cmd/dim/dim_arc_geometry.h"
#include "engine/cmd/dim/dim_create.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Turns a JSON call into an angular dimension: the keys present choose a form, the form reads and
// checks its arguments, and the finished dimension goes to add_dimension_result. Each check
// returns its error before that last step, so a refused call adds nothing. The functions keep no
// state of their own; the drawing is reached through the session.
constexpr std::string_view kId = "dimangular";

const Json* member(const Json& args, const char* key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}

HandlerResult from_lines(Session& session, const Json& args, const Json& lines) {
  std::vector<doc::Handle> handles;
  // Items that do not parse as handles are skipped and handles past the second are ignored, so [A,
  // "zz", B] gives A and B.
  for (const Json& item : lines)
    if (std::optional<doc::Handle> h = json_value_as_handle(item)) handles.push_back(*h);
  if (handles.size() < 2) return std::unexpected(invalid_params(kId, "`lines` needs two line handles"));
  // `at` is read before the lines are looked up, so a call without it reports that first, even
  // when a handle names a circle.
  std::expected<geom::Vec2, CommandError> at = require_point_arg(args, "at", kId);
  if (!at) return std::unexpected(at.error());
  std::optional<doc::Dimension> d = angular_dimension_from_lines(session, handles[0], handles[1], *at);
  if (!d) return std::unexpected(invalid_params(kId, "objects must be two non-parallel lines"));
  return add_dimension_result(session, std::move(*d));
}

HandlerResult from_arc(Session& session, const Json& args, doc::Handle handle) {
  std::expected<geom::Vec2, CommandError> at = require_point_arg(args, "at", kId);
  if (!at) return std::unexpected(at.error());
  if (!session.current_document()) return std::unexpected(CommandError::no_active_document());
  const std::optional<DimArc> arc = arc_of(session, handle);
  if (!arc) return std::unexpected(invalid_params(kId, "object is not an arc"));
  // `at` becomes defpt, the arc's start and end become p13 and p14, and its centre p15.
  return add_dimension_result(session, new_dimension_command_state(session, {doc::DimKind::Angular3P{}}, *at,
                                                                   arc->start_point(), arc->end_point(), arc->center));
}

HandlerResult from_points(Session& session, const Json& args) {
  geom::Vec2 p[4];
  const char* keys[4] = {"vertex", "p1", "p2", "at"};
  for (int i = 0; i < 4; ++i) {
    std::expected<geom::Vec2, CommandError> v = require_point_arg(args, keys[i], kId);
    if (!v) return std::unexpected(v.error());
    p[i] = *v;
  }
  const geom::Vec2 vertex = p[0], p1 = p[1], p2 = p[2], at = p[3];
  // The comparisons are negated so that a NaN length is refused along with one too short to give a
  // leg a direction.
  if (!(geom::length(vertex - p1) > 1e-12) || !(geom::length(vertex - p2) > 1e-12))
    return std::unexpected(invalid_params(kId, "`p1` and `p2` must differ from `vertex`"));
  return add_dimension_result(session,
                              new_dimension_command_state(session, {doc::DimKind::Angular3P{}}, at, p1, p2, vertex));
}

}  // namespace

HandlerResult dimangular_api(Session& session, const Json& args) {
  // Once `lines` is an array its errors are final: a single handle fails even beside a usable
  // `arc`.
  if (const Json* lines = member(args, "lines"); lines && lines->is_array()) return from_lines(session, args, *lines);
  if (const Json* arc = member(args, "arc"))
    if (std::optional<doc::Handle> h = json_value_as_handle(*arc)) return from_arc(session, args, *h);
  return from_points(session, args);
}

}  // namespace quodra::engine
