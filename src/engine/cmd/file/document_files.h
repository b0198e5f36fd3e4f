// What the file commands remember of each open document beside the session's slot
// (the binary-DXF flag), and the path helpers they share.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "engine/state/command_error.h"

namespace quodra::engine {

struct Session;

void set_document_binary_flag(std::uint64_t document_id, bool binary);
/// Drops what is remembered of a closed document.
void forget_document_files(std::uint64_t document_id);

/// The last component of a path, or the whole text when it has none.
std::string document_title_from_path(std::string_view path);
/// Equal as paths, or both resolving to the same existing file.
bool paths_refer_to_same_file(std::string_view a, std::string_view b);

/// Hands pending in-place edited text to the running command and cancels the command,
/// as every change of the document list does first.
std::expected<void, CommandError> end_command_before_document_change(Session& session);

}  // namespace quodra::engine
