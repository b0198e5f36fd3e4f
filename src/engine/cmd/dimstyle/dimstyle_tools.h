// Dimension-style tools: a dimension's look saved as a new style, its overrides
// removed, and the current style given to dimensions.
#pragma once

#include <string_view>

#include "doc/handle.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

/// {handle?|handles? (default: the selection; the first dimension is used), name} →
/// {style, handle}.
HandlerResult dimstyle_saveas_api(Session& session, const Json& args);
/// The dimension's style with its overrides stored under the new name; the dimension
/// takes it with no overrides; DIMSTYLE is left alone → {style, handle}.
HandlerResult save_dimension_as_style(Session& session, doc::Handle handle, std::string_view name);
/// {handles?} → {changed, ignored, locked?}: the dimensions lose their overrides.
HandlerResult dimoverride_clear_api(Session& session, const Json& args);
/// {handles?} → {updated, locked?}: the dimensions take the current style's name and
/// keep their overrides.
HandlerResult dimstyle_update_api(Session& session, const Json& args);

}  // namespace quodra::engine
