// The structured grip commands: stretching one or several grips, moving, rotating,
// scaling and mirroring about a grip or a base point, and grip menu options. The
// multi-grip stretch is shared with the hot-grip command.
#pragma once

#include <expected>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/entity/entity.h"
#include "engine/session/catalog.h"
#include "geom/types.h"

namespace quodra::engine {

/// (object handle, index into its grip list).
using GripRef = std::pair<doc::Handle, std::size_t>;

/// The base point of a grip transform: `base`, else grip `index` of `baseHandle` or of
/// the first default handle.
std::expected<geom::Vec2, CommandError> resolve_grip_base(Session& session, std::string_view id, const Json& args,
                                                          const std::vector<doc::Handle>& default_handles);

/// One grip dragged to `to`, with every other listed object's grip that coincides.
HandlerResult stretch_single_grip(Session& session, std::string_view id, const Json& args);

/// {handles} of the objects transformed in place or of their transformed copies.
HandlerResult apply_grip_transform(Session& session, const std::vector<doc::Handle>& handles,
                                   const geom::Affine2& transform, bool copy);

/// The new geometry of each object touched when the grips move by delta, following
/// coincident grips of the other objects; at most 1000 requests are planned.
std::vector<std::pair<doc::Handle, doc::EntityKind>> plan_grip_stretch(const Session& session,
                                                                       const std::vector<GripRef>& grips,
                                                                       const std::vector<doc::Handle>& others,
                                                                       geom::Vec2 delta);

/// Applies the plan in place, or as copies with new handles; gives the handles written.
std::expected<std::vector<doc::Handle>, CommandError> stretch_grips(Session& session, const std::vector<GripRef>& grips,
                                                                    const std::vector<doc::Handle>& others,
                                                                    geom::Vec2 delta, bool copy);

HandlerResult grip_move_handler(Session& session, const Json& args);
HandlerResult grip_stretch_handler(Session& session, const Json& args);
HandlerResult grip_rotate_handler(Session& session, const Json& args);
HandlerResult grip_scale_handler(Session& session, const Json& args);
HandlerResult grip_mirror_handler(Session& session, const Json& args);
HandlerResult grip_option_handler(Session& session, const Json& args);
HandlerResult grip_edit_handler(Session& session, const Json& args);

}  // namespace quodra::engine
