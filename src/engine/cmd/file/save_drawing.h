// Writing the current document to a file, and the Save, Save As and drawing-as-bytes
// handlers built on it.
#pragma once

#include <string>

#include "engine/cmd/file/file_formats.h"
#include "engine/files/guarded_files.h"

namespace quodra::engine {

/// The file bytes of the current document for a target path.
std::expected<std::string, CommandError> encode_for_save(Session& session, std::string_view command,
                                                         const std::string& path, FormatOptions options);

HandlerResult qsave_api(Session& session, const Json& args);
HandlerResult saveas_api(Session& session, const Json& args);
HandlerResult document_bytes_api(Session& session, const Json& args);

}  // namespace quodra::engine
