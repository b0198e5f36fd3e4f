// The process-wide table of drawing readers and writers that the program installs at
// start-up; the exchange commands reach every file format only through it.
#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "doc/drawing.h"

namespace quodra::engine {

struct FileFormatHooks {
  /// A complete drawing from a file's bytes; the name's extension tells the format.
  std::function<std::expected<doc::Drawing, std::string>(std::string_view bytes, std::string_view name)>
      read_drawing_bytes;
  /// The bytes of a file whose format the name's extension chooses.
  std::function<std::expected<std::string, std::string>(const doc::Drawing& drawing, std::string_view name)>
      write_drawing_bytes;
};

inline constexpr std::string_view kFileFormatsMissing = "file formats are not available in this build";

/// Installs the table; called once at start-up, before any command runs.
void install_file_format_hooks(FileFormatHooks hooks);
/// The installed table; null before installation.
const FileFormatHooks* file_format_hooks();

/// The formats this build has: DXF read and written through the DXF library; DWG,
/// SVG, PNG and PDF answer that they are not available yet.
FileFormatHooks builtin_file_format_hooks();

}  // namespace quodra::engine
