// The drawing-file functions a host program installs for the engine: reading a
// drawing from a file's bytes, and turning one into the bytes of a file to be saved or
// exported, the format chosen by the path's extension (a DWG is known by its first
// bytes whatever its name). Nothing here touches the file system. Both programs
// install these same functions.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "doc/drawing.h"

namespace quodra::base {
class ByteSink;
}

namespace quodra::engine {

/// The failure of reading or writing a drawing file: a message, or an unsupported file
/// type (the lower-case extension, possibly empty).
struct DrawingFileError {
  std::string text;
  std::optional<std::string> unsupported;
  static DrawingFileError message(std::string t) { return {std::move(t), std::nullopt}; }
  static DrawingFileError unsupported_type(std::string ext) { return {{}, std::move(ext)}; }
  std::string message_text() const {
    return unsupported && text.empty() ? "unsupported file type `" + *unsupported + "`" : text;
  }
};

/// How a drawing is saved: binary DXF (non-zero), and a version index 0-5 (2000 to
/// 2018) or 255 for the drawing's own.
struct DrawingWriteOptions {
  std::uint8_t binary = 0;
  std::uint8_t version = 255;
};

/// An image window x0, y0, x1, y1 of model space.
struct ExportRect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

/// DWG by its signature, SVG by extension, DXF by extension (or none); anything else
/// is tried as DXF when it is longer than four bytes, and is an unsupported type when
/// that fails. With `taken` (the string the bytes are), the DXF reader takes it and
/// gives its memory back as it reads.
std::expected<doc::Drawing, DrawingFileError> read_drawing_file(std::string_view bytes, const std::string& path,
                                                                std::string* taken = nullptr);

/// The save: DXF at the chosen version (text or binary), DWG at the chosen version
/// (the drawing's own raised to 2004, or to 2013 when it holds proxy data, when none
/// was chosen), other kinds as `export_drawing_by_kind` without a window.
std::expected<std::string, DrawingFileError> write_drawing_file(const doc::Drawing& drawing, const std::string& path,
                                                                DrawingWriteOptions options);

/// The export: DXF and DWG in the drawing's own version, a DWT as a DWG, PNG of 2400
/// by 1600 pixels, SVG and PDF of model space; an image kind with a window shows that
/// window, else the extents.
std::expected<std::string, DrawingFileError> export_drawing_by_kind(const doc::Drawing& drawing,
                                                                    const std::string& path,
                                                                    const std::optional<ExportRect>& window);
/// The same bytes handed to the sink: SVG, PNG and PDF as they are made, the other
/// kinds whole once encoded.
std::expected<void, DrawingFileError> export_drawing_by_kind_to(base::ByteSink& sink, const doc::Drawing& drawing,
                                                                const std::string& path,
                                                                const std::optional<ExportRect>& window);

/// DXF (as text) or DWG (with the raises of saving) in the drawing's own version; other
/// kinds as `export_drawing_by_kind` without a window.
std::expected<std::string, DrawingFileError> write_drawing_own_version(const doc::Drawing& drawing,
                                                                       const std::string& path);

/// A DXF (as text) or DWG path's bytes at the drawing's own version (2018 when it names
/// none), a DWG raised to 2004, or to 2013 when the drawing holds proxy data.
std::expected<std::string, DrawingFileError> encode_dxf_or_dwg(const doc::Drawing& drawing, const std::string& path);

/// The DWG bytes at exactly this version index (0-5).
std::expected<std::string, DrawingFileError> encode_dwg(const doc::Drawing& drawing, std::uint8_t version);

/// Installs the file, save and DXF-text tables of the engine with these functions.
void install_drawing_hooks();

}  // namespace quodra::engine
