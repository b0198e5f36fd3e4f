// The built-in arrowhead blocks: the content each standard arrowhead block name holds,
// so that such a block read from a file is known for what it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/drawing.h"

namespace quodra::io {

/// Recognises an arrowhead block name ("_ClosedBlank", "closedblank", "filled" …): the
/// block name to use and the arrowhead kind 0 to 19; none for other names.
std::optional<std::pair<std::string, int>> arrowhead_block_name(std::string_view name);

/// The built-in content of an arrowhead kind at size 1 pointing along +x: lines for
/// its outlines, then solids for its fill, on layer "0" by block, without handles.
std::vector<doc::Entity> arrowhead_block_entities(int kind);

/// True when the name is an arrowhead block name and the entities are exactly the
/// built-in content of its kind (handles aside).
bool is_builtin_arrowhead_block(std::string_view name, const std::vector<const doc::Entity*>& entities);

/// The arrowhead block names a dimension's overrides give, as written.
std::vector<std::string> override_arrow_block_names(const doc::Dimension& dim);

/// Drops the blocks of a built-in arrowhead name (ignoring case) that hold just the
/// built-in content of it, unless a block reference or a multileader shows them: the
/// system draws the arrowhead from its kind, and the writer makes the block again for
/// the styles and dimensions that name it.
void drop_builtin_arrowhead_blocks(doc::Drawing& d);

}  // namespace quodra::io
