// What a program that hosts the engine calls to move drawings between a session and
// files: install the file formats, open a path or bytes, save the current drawing in a
// version and format, and hand a drawing out as bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "engine/files/file_hooks.h"
#include "engine/state/command_error.h"

namespace quodra::engine {

struct Session;

/// How a drawing is saved: `binary` DXF, and `version` 0-5 (2000 … 2018) or 255 for
/// the drawing's own version.
using FormatOptions = SaveOptions;

/// Opens a drawing file (at most 512 MiB) as a new current document; its reading
/// warnings are echoed. Returns the new document's index. Failures read
/// "{path}: {error}" or the reader's text.
std::expected<std::size_t, CommandError> open_drawing_file(Session& session, const std::string& path);

/// Opens a file's bytes under a name (the title); `path` becomes the document's file
/// only for a drawing kind (DXF, DWG, DWT).
std::expected<std::size_t, CommandError> open_bytes(Session& session, std::string_view bytes, std::string name,
                                                    std::optional<std::string> path);

/// Saves the current document to `path` with guards, a backup of a replaced drawing and
/// an atomic write; for a drawing kind the document then takes the file as its own.
/// Returns the number of bytes written. `command` names invalid-parameter failures.
std::expected<std::uint64_t, CommandError> save_drawing_to_path(Session& session, std::string_view command,
                                                                const std::string& path, FormatOptions options);

/// The file bytes of the current drawing in the format a file name's extension names
/// ("drawing.dxf", "x.dwg", "" for DXF), without touching the disk or the document.
std::expected<std::string, CommandError> drawing_bytes(Session& session, std::string_view format,
                                                       FormatOptions options);

/// Whether the document with that id was read from, or last saved as, binary DXF.
bool document_binary_flag(std::uint64_t document_id);

}  // namespace quodra::engine
