// EXPORT and IMPORT as structured commands, and the layout argument of plot preview.
#pragma once

#include <optional>
#include <string>

#include "engine/session/catalog.h"

namespace quodra::engine {

/// Writes the current drawing as DXF, DWG, SVG, PNG or PDF to `path`, or returns it
/// as Base64 `data`.
HandlerResult export_api(Session& session, const Json& args);
/// Merges a drawing's tables, blocks and model space into the current drawing.
HandlerResult import_api(Session& session, const Json& args);

/// The layout a plot preview shows; none is model space.
std::expected<std::optional<std::string>, CommandError> preview_layout_arg(Session& session, const Json& args);

}  // namespace quodra::engine
