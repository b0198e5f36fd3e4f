// A whole drawing file brought in as one block definition: its model space becomes the
// block's content, its INSBASE and INSUNITS the block's base point and units, and the
// table records and nested blocks the content needs come with it.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "doc/drawing.h"
#include "engine/state/command_error.h"

namespace quodra::engine {

struct Session;

/// The last path component ('/' or '\' separated) cut before its last '.', unless that
/// dot is its first character.
std::string path_file_stem(std::string_view path);

/// Merges the drawing's model space into `target` as block `name` (an existing block
/// of that name, ASCII case ignored, is replaced and keeps its spelling), with the
/// missing table records and the nested blocks (a taken anonymous name is renumbered,
/// a taken named one uses the target's block). The stored name; on failure `target`
/// may be half merged, so callers pass a copy.
std::expected<std::string, CommandError> merge_drawing_as_block(doc::Drawing& target, const doc::Drawing& source,
                                                                std::string_view name);

/// Reads the file (a path without extension also tries ".dwg" then ".dxf") with the
/// installed reader and defines or redefines block `name` from it; the drawing is
/// replaced only when everything succeeded, and the reader's warnings about the file are
/// then echoed, each after the path. Failures are invalid parameters of `insert`, except
/// "no active document".
std::expected<std::string, CommandError> define_block_from_file(Session& session, std::string_view name,
                                                                std::string_view path);

}  // namespace quodra::engine
