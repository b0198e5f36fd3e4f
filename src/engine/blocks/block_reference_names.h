// The block a picked or selected block reference shows, for commands that act on
// "the block of that reference".
#pragma once

#include <optional>
#include <string>

#include "doc/handle.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::engine {

struct Session;

/// The block name of the block reference with that handle, in model space or any
/// layout (for a reference showing an anonymous form of a dynamic block, that dynamic
/// block's name); none when the handle names no block reference.
std::optional<std::string> block_reference_name(const doc::Drawing& drawing, doc::Handle handle);

/// The block of the one block reference among the current selection (other selected
/// objects are ignored); none with no reference, two or more, or no document.
std::optional<std::string> selected_block_reference_name(const Session& session);

}  // namespace quodra::engine
