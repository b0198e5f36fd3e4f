// Levels from Text: each selected spot-level text becomes a POINT at its level, at the
// nearest mark beside the text or at the text itself.
#pragma once

#include "engine/session/catalog.h"

namespace quodra::engine {

struct Session;

inline constexpr std::string_view kLevelsLayer = "SURVEY-LEVELS";

/// The `levelpoints` call: {handles?, radius?, integers?}.
HandlerResult levelpoints_api(Session& session, const Json& args);

}  // namespace quodra::engine
