// The drawing-file functions a host program installs for the engine: reading a
// drawing from a file's bytes, encoding one for a path by its extension, and saving
// with options. Both programs install these same functions.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/drawing.h"

namespace quodra::cli {

/// The error of encoding a drawing for a path: a message, or an unsupported file type
/// (the lower-case extension, possibly empty).
struct OutputError {
  std::string text;
  std::optional<std::string> unsupported;
  static OutputError message(std::string t) { return {std::move(t), std::nullopt}; }
  static OutputError unsupported_type(std::string ext) { return {{}, std::move(ext)}; }
  std::string message_text() const { return unsupported ? "unsupported file type `" + *unsupported + "`" : text; }
};

/// An image window x0, y0, x1, y1 of model space.
struct ExportRect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

/// DWG by its signature, SVG by extension, DXF by extension (or none); anything else
/// is tried as DXF when it is longer than four bytes. With `taken` (the string the bytes
/// are), the DXF reader takes it and gives its memory back as it reads.
std::expected<doc::Drawing, OutputError> read_drawing_file(std::string_view bytes, const std::string& path,
                                                           std::string* taken = nullptr);

/// The file's bytes for a path by its kind: DXF at the drawing's own version, PNG of
/// 2400 by 1600 pixels, SVG and PDF of model space; an image kind with a
/// window shows that window, else the extents.
std::expected<std::string, OutputError> encode_drawing_for_path(const doc::Drawing& drawing, const std::string& path,
                                                                const std::optional<ExportRect>& window);

/// The DXF bytes at a version index (255: the drawing's own ACADVER, else 2018).
std::expected<std::string, OutputError> encode_dxf(const doc::Drawing& drawing, std::uint8_t version, bool binary);

/// The DWG bytes at a version index (255: the drawing's own ACADVER, else 2018).
std::expected<std::string, OutputError> encode_dwg(const doc::Drawing& drawing, std::uint8_t version);

/// Saves with options: binary DXF or a chosen version for DXF; other kinds as
/// encode_drawing_for_path without a window.
std::expected<std::string, OutputError> write_drawing_file(const doc::Drawing& drawing, const std::string& path,
                                                           bool binary, std::uint8_t version);

/// The drawing's ACADVER version index, or 5 (2018) when missing or not recognised.
std::uint8_t drawing_version_index(const doc::Drawing& drawing);

/// Installs the file, save and DXF-text tables of the engine with these functions.
void install_drawing_hooks();

}  // namespace quodra::cli
