// Trimming and extending one object of the current drawing at a pick point: the checks,
// the edges, the geometry and writing the result back.
#pragma once

#include <expected>
#include <vector>

#include "doc/common.h"
#include "doc/handle.h"
#include "engine/cmd/trim/trim_geometry.h"
#include "engine/edges/cut_edges.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// The first piece replaces the object's geometry; each further piece becomes a new
/// object with the object's properties, right behind it in draw order and in the
/// object's groups. No pieces remove the object. The object's handle first, then the
/// new ones; empty when it was removed.
std::expected<std::vector<doc::Handle>, CommandError> apply_trim_pieces(Session& session, doc::Handle handle,
                                                                        const doc::Common& common, TrimPieces pieces);

/// Trims the object at the pick: the handles of what stays (see apply_trim_pieces).
/// Refuses an object on a locked layer; any failure leaves the drawing as it was.
std::expected<std::vector<doc::Handle>, CommandError> trim_object_at_pick(Session& session, doc::Handle handle,
                                                                          geom::Vec2 pick, const TrimEdges& edges);

/// Extends the object at the end nearer the pick; it keeps its handle and properties.
std::expected<void, CommandError> extend_object_at_pick(Session& session, doc::Handle handle, geom::Vec2 pick,
                                                        const TrimEdges& edges);

/// The pieces a trim at the pick would leave, without changing the drawing (for the
/// preview).
std::expected<TrimPieces, CommandError> trimmed_pieces(Session& session, doc::Handle handle, geom::Vec2 pick,
                                                       const TrimEdges& edges);

/// The geometry the object would have after an extend at the pick, without changing
/// the drawing (for the preview).
std::expected<doc::EntityKind, CommandError> extended_geometry(Session& session, doc::Handle handle, geom::Vec2 pick,
                                                               const TrimEdges& edges);

}  // namespace quodra::engine
