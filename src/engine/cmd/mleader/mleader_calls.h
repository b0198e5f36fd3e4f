// The structured `mleader` and `leader` calls: one multileader, or one leader with an
// optional text, in the current space with the current properties.
#pragma once

#include "engine/session/catalog.h"

namespace quodra::engine {

/// {points, text?, leaderType?, block?, blockAttach?} -> {"handle"}.
HandlerResult mleader_api(Session& session, const Json& args);
/// {points, text?} -> {"handles": [leader, text?]}.
HandlerResult leader_api(Session& session, const Json& args);

}  // namespace quodra::engine
