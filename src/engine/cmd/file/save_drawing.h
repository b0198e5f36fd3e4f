// Writing the current document to a file, and the Save, Save As and drawing-as-bytes
// handlers built on it.
#pragma once

#include <optional>
#include <string>

#include "engine/cmd/file/file_formats.h"
#include "engine/files/guarded_files.h"

namespace quodra::engine {

/// The file bytes of the current document for a target path.
std::expected<std::string, CommandError> encode_for_save(Session& session, std::string_view command,
                                                         const std::string& path, FormatOptions options);

/// Where a save writes: the `path` argument when it is a text, else the current
/// document's file (none while it has no file name); refused without a document.
std::expected<std::optional<std::string>, CommandError> save_target_path(const Session& session, const Json& args);
/// What a save-as is told: its `path` (required) and its format options.
struct SaveAsArguments {
  std::string path;
  FormatOptions options;
};
std::expected<SaveAsArguments, CommandError> saveas_arguments(const Json& args);

HandlerResult qsave_api(Session& session, const Json& args);
HandlerResult saveas_api(Session& session, const Json& args);
HandlerResult document_bytes_api(Session& session, const Json& args);

}  // namespace quodra::engine
