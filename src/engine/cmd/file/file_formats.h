// The file-format services as the file commands use them: reading a file's bytes into
// a drawing, encoding a drawing for a target path, the version table and Base64.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "doc/drawing.h"
#include "engine/cmd/file/file_ops.h"
#include "engine/files/file_hooks.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

/// What reading a drawing file yields.
struct LoadedDrawing {
  doc::Drawing drawing;
  std::string name;
  std::optional<std::string> path;  // only for drawing kinds
  bool binary = false;              // the bytes began with the binary DXF sentinel
};

/// "AutoCAD Binary DXF" CR LF 0x1A 0x00.
inline constexpr std::string_view kBinaryDxfSentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};
inline constexpr std::string_view kVersionYears = "2000, 2004, 2007, 2010, 2013, 2018";
inline constexpr std::string_view kVersionedWriterMissing =
    "saving at a chosen version or as binary DXF is not available in this build";

bool starts_with_binary_sentinel(std::string_view bytes);
/// DXF, DWG and DWT are drawing kinds; the others are exports.
bool is_drawing_kind_path(std::string_view path);

/// Reads bytes through the installed reader. Missing file formats and the reader's
/// refusal (its text as it stands) are invalid parameters of "open".
std::expected<LoadedDrawing, CommandError> read_loaded_drawing(std::string_view bytes, std::string name,
                                                               std::optional<std::string> path);
/// The same for bytes the caller hands over, read through the hooks' `open_taken` when
/// there is one.
std::expected<LoadedDrawing, CommandError> read_loaded_drawing_taken(std::string bytes, std::string name,
                                                                     std::optional<std::string> path);
/// Encodes a drawing for a target path through the installed writers; the failure is
/// the text the caller reports under its own name.
std::expected<std::string, std::string> encode_drawing(const doc::Drawing& drawing, const std::string& path,
                                                       FormatOptions options);

/// The version index of a drawing's $ACADVER: 5 when missing, not text or unknown.
std::uint8_t drawing_version_index(const doc::Drawing& drawing);
/// "2000" … "2018" for an index 0-5.
std::string version_year_text(std::uint8_t index);

/// `version` and `binary` of structured arguments.
std::expected<FormatOptions, CommandError> parse_format_options(std::string_view command, const Json& args);

std::string unsupported_read_message(const std::string& name);

/// The DWG codec's two doors; without a codec they answer with "DWG: …" failures. An
/// open adds the object records it left out to `left_out_counts` under one name (its
/// warning names their types).
inline constexpr std::string_view kDwgLeftOutKind = "DWG object records";
std::expected<doc::Drawing, std::string> read_dwg_bytes(std::string_view bytes);
/// The same for `file`, a regular file of `size` bytes open for reading, which the reader
/// maps where it lies.
std::expected<doc::Drawing, std::string> read_dwg_file(int file, std::uint64_t size);
std::expected<std::string, std::string> write_dwg_bytes(const doc::Drawing& drawing, std::uint8_t version);

}  // namespace quodra::engine
