// Editing an associative array's source objects: copies of them placed in the drawing at
// one item, edited with any command, then saved as the array's new source or discarded.
// At most one edit is open per drawing; it is kept with the edited array block's
// parameters in memory and never saved.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/drawing.h"
#include "engine/cmd/array/array_engine.h"
#include "engine/state/command_error.h"

namespace quodra::engine {

struct Session;

struct ArraySourceEdit {
  std::vector<doc::Handle> handles;  // the placed copies
  doc::Handle array;
  std::uint64_t mark = 0;  // objects with handles from here on were drawn during the edit
  ArrayItem item;
};

/// The edited block's name and its edit, or none.
std::optional<std::pair<std::string, ArraySourceEdit>> find_open_source_edit(const doc::Drawing& d);

/// "An array's source objects are being edited; enter ARRAYCLOSE first." while one is.
std::expected<void, CommandError> refuse_while_source_edit_open(const Session& session);

/// Places copies of the source objects over the item; their handles.
std::expected<std::vector<doc::Handle>, CommandError> start_source_edit(Session& session, doc::Handle array,
                                                                       ArrayItem item);

/// Saves the edited objects as the new source, or removes them; {"saved": bool}.
std::expected<nlohmann::json, CommandError> close_source_edit(Session& session, bool save);

}  // namespace quodra::engine
