// The structured calls of the multiline family: mline (draw one), mlstyle (the style
// table) and mledit (the twelve edit tools).
#pragma once

#include "engine/session/catalog.h"

namespace quodra::engine {

/// {points, scale?, justification?, style?, closed?} → {handle}; the drawing's
/// multiline settings are defaults and stay as they are.
HandlerResult mline_api(Session& session, const Json& args);

/// Lists, creates or changes, renames and deletes multiline styles; answers with the
/// style list {current, styles}.
HandlerResult mlstyle_api(Session& session, const Json& args);

/// {tool, …} per tool; null on success.
HandlerResult mledit_api(Session& session, const Json& args);

}  // namespace quodra::engine
