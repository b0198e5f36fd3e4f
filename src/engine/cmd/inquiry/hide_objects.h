// HIDEOBJECTS, ISOLATEOBJECTS and End Object Isolation: objects hidden from view for
// this session (the hidden set is not saved with the drawing).
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <vector>

#include "doc/entity/entity.h"
#include "doc/handle.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

/// Hides the handles that name an object of the current drawing (model space or a
/// layout) and are not hidden yet, and clears the selection; gives how many.
std::expected<std::size_t, CommandError> hide_objects(Session& session, const std::vector<doc::Handle>& handles);

/// The current space's objects in draw order, the first kMaxSpaceWalk of them: model
/// space through an active floating viewport or without a layout, else the layout's
/// paper space (nothing when no layout has that name).
constexpr std::size_t kMaxSpaceWalk = 2'000'000;
void walk_current_space(const Session& session, const std::function<void(const doc::Entity&)>& visit);

/// "1 object hidden", else "{n} objects hidden".
std::string hidden_count_text(std::size_t n);

HandlerResult hideobjects_api(Session& session, const Json& args);
/// Hides every other object of the current space.
HandlerResult isolateobjects_api(Session& session, const Json& args);
/// Shows every hidden object again.
HandlerResult unisolateobjects_api(Session& session, const Json& args);

CommandSpec hideobjects_entry();
CommandSpec isolateobjects_entry();
CommandSpec unisolateobjects_entry();

}  // namespace quodra::engine
