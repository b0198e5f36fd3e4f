// Drawing inspection: one JSON object that tells an outside program what the active
// document holds (title, space, counts by kind, extents, tables, selection, undo
// labels, view, what the reader left out, the first entities), and the entity
// summary records it lists.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/entity/entity.h"
#include "doc/layer.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

struct Session;

/// {color, geometry, handle, layer, transparency, type} of one entity.
Json entity_summary(const doc::Entity& entity);

/// One {color, frozen, linetype, locked, name, on} object per layer, in table order.
Json layer_rows(std::span<const doc::Layer> layers);

/// The structured handler of `drawing.inspect`: {entities?: bool, limit?: n}. Only
/// reads the document; fails only with "no active document".
HandlerResult drawing_inspect_api(Session& session, const Json& args);

/// The last component of a file path ("/" and "\" both separate), without a drive
/// letter, trimmed; "." and ".." give "".
std::string path_file_name(std::string_view path);

/// The catalog entry of `drawing.inspect`.
CommandSpec drawing_inspect_entry();

}  // namespace quodra::engine
