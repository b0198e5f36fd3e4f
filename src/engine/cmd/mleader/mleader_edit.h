// Editing stored multileaders: finding one by handle, the locked-layer rule, gathering a
// handle list into multileaders, typed keyword matching, and adding and removing
// leader lines (also by the structured mleaderedit call).
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "doc/entity/annotation_kinds.h"
#include "doc/entity/entity.h"
#include "doc/handle.h"
#include "engine/session/catalog.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::engine {

/// Align and collect refuse lists larger than this, and mleaderedit more points.
inline constexpr std::size_t kMaxMleaderEdits = 10000;

/// The entity of the handle in model space or a layout of the current drawing; null
/// when there is none (or no drawing). Block definitions are not searched.
const doc::Entity* find_current_entity(const Session& session, doc::Handle handle);
/// The multileader of the handle, or null.
const doc::MLeader* find_current_mleader(const Session& session, doc::Handle handle);
/// Whether the entity's layer (names compared ignoring ASCII case) is locked.
bool is_on_locked_layer(const doc::Drawing& drawing, const doc::Entity& entity);

/// A multileader as it was when its list was gathered.
struct GatheredMleader {
  doc::Handle handle;
  doc::MLeader data;
};

/// The handles' multileaders in first-met order, leaving out silently the reference,
/// repeats, missing or other entities, those on locked layers and, when a block is
/// needed, those without block content.
std::vector<GatheredMleader> gather_mleaders(const Session& session, const std::vector<doc::Handle>& handles,
                                             std::optional<doc::Handle> reference, bool need_block);

/// Whether a typed answer (trimmed, ASCII case ignored, not empty) begins the keyword.
bool keyword_matches(std::string_view answer, std::string_view keyword);

/// Appends one leader line per point, each the point alone, drawn to the landing.
std::expected<void, CommandError> add_leaders_to_mleader(Session& session, doc::Handle handle,
                                                         const std::vector<geom::Vec2>& points);
/// Removes the leader lines at these positions; an index out of range refuses all.
std::expected<void, CommandError> remove_leaders_from_mleader(Session& session, doc::Handle handle,
                                                              const std::vector<std::size_t>& indices);
/// The leader line whose path (its vertices, then the landing) passes nearest the
/// point, the earlier one on a tie; none when no line has a finite distance.
std::optional<std::size_t> nearest_leader_index(const doc::MLeader& mleader, geom::Vec2 point);

/// {handle, mode?, points?, index?} -> {"added"} or {"removed"}.
HandlerResult mleaderedit_api(Session& session, const Json& args);
/// mleaderedit with the mode set to add or to remove, whatever the arguments say.
HandlerResult mleaderedit_add_api(Session& session, const Json& args);
HandlerResult mleaderedit_remove_api(Session& session, const Json& args);

/// Moves the landing with the text or block content; the leader vertices stay.
std::expected<void, CommandError> move_mleader_content(Session& session, doc::Handle handle, geom::Vec2 delta);

}  // namespace quodra::engine
