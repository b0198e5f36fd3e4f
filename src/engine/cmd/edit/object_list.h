// REVERSE, FLATTEN and CHSPACE: turning curves round, putting objects onto z = 0 and
// moving objects between model space and a layout through a viewport; by structured
// call and as select-then-act commands. Locked objects and handles naming nothing are
// skipped without a message.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "doc/entity/entity.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

/// Where objects went: from and to name a layout; none is model space.
struct SpaceMove {
  std::optional<std::string> from;
  std::uint64_t moved = 0;
  std::optional<std::string> to;
};

std::expected<std::uint64_t, CommandError> reverse_objects(Session& session, const std::vector<doc::Handle>& handles);
std::expected<std::uint64_t, CommandError> flatten_objects(Session& session, const std::vector<doc::Handle>& handles);
/// From the current layout to model space, or from model space to `to` (else the
/// first layout in tab order), mapped through `viewport` or the layout's first usable one.
std::expected<SpaceMove, CommandError> change_space_objects(Session& session, const std::vector<doc::Handle>& handles,
                                                            const std::optional<std::string>& to,
                                                            std::optional<doc::Handle> viewport);

/// The geometry put onto z = 0: 3D polylines become lightweight polylines, helices
/// splines, a dimension loses its block so that it is drawn anew.
void flatten_entity_geometry(doc::EntityKind& geometry);

HandlerResult reverse_api(Session& session, const Json& args);
HandlerResult flatten_api(Session& session, const Json& args);
HandlerResult chspace_api(Session& session, const Json& args);

/// Runs the operation of a kind (0 reverse, 1 change space, 2 flatten), echoes its
/// count message and clears the selection.
std::expected<void, CommandError> apply_object_list_action(Session& session, std::uint8_t kind,
                                                           const std::vector<doc::Handle>& handles);

std::expected<CommandPtr, CommandError> new_reverse_command(Session& session);
std::expected<CommandPtr, CommandError> new_chspace_command(Session& session);
std::expected<CommandPtr, CommandError> new_flatten_command(Session& session);

}  // namespace quodra::engine
