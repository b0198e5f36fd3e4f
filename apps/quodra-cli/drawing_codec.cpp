// Reading and encoding drawing files by their kind. DWG goes through the engine's DWG
// doors: the reader in a child process, the writer through DXF text.
#include "drawing_codec.h"

#include <cmath>

#include "doc/header_vars.h"
#include "dxf/drawing_version.h"
#include "engine/cmd/file/file_formats.h"
#include "engine/files/file_access.h"
#include "engine/files/file_hooks.h"
#include "io/dxf_read/dxf_reader.h"
#include "io/dxf_write/dxf_writer.h"
#include "io/export/export.h"

namespace quodra::cli {

namespace {

using engine::FileKind;

// Decodes and encodes drawings for the engine's hook tables, which install_drawing_hooks fills.
// Reading looks at the content first and then at the extension; writing goes by the extension
// alone. Failures travel as OutputError between these functions and are flattened to plain text in
// the hooks. The encoders share one version rule, in which 255 stands for the drawing's own
// version.
bool has_dwg_signature(std::string_view bytes) {
  // Matches text such as "AC1032" followed by at least one more byte. The casts matter because
  // std::isdigit is undefined for a negative char, which a byte above 127 can be.
  return bytes.size() >= 7 && bytes.substr(0, 4) == "AC10" && std::isdigit(static_cast<unsigned char>(bytes[4])) &&
         std::isdigit(static_cast<unsigned char>(bytes[5]));
}

std::expected<doc::Drawing, OutputError> read_dxf(std::string_view bytes, std::string* taken) {
  // With taken, the string is moved into the reader. The view bytes refers to that same string, so
  // it must not be read after this call, even when the read fails.
  auto d = taken ? io::read_dxf_bytes(std::move(*taken)) : io::read_dxf_document(bytes);
  if (!d) return std::unexpected(OutputError::message(d.error().message));
  return std::move(*d);
}

constexpr std::uint32_t kImageWidth = 2400, kImageHeight = 1600;

OutputError from_io(const io::OutputError& e) {
  // Keeps an unsupported type apart from other errors, so that message_text can word it the same
  // way as one refused here.
  if (const auto* u = std::get_if<io::UnsupportedFileType>(&e.error)) return OutputError::unsupported_type(u->kind);
  return OutputError::message(e.message());
}

std::expected<std::string, OutputError> bytes_of(io::OutputBytes r) {
  if (!r) return std::unexpected(from_io(r.error()));
  // Copies the whole result, so for a moment both the exporter's buffer and the string are in
  // memory.
  return std::string(r->begin(), r->end());
}

}  // namespace

std::uint8_t drawing_version_index(const doc::Drawing& drawing) {
  const doc::HeaderValue* v = doc::header_var(drawing.header, "ACADVER");
  // A missing variable and one that doesn't hold a string both leave s null and fall through to
  // the 2018 default.
  if (const std::string* s = v ? std::get_if<std::string>(v) : nullptr) {
    std::uint8_t idx = dxf::version_index_from_acadver(*s);
    if (idx != dxf::kUnknownVersion) return idx;
  }
  return static_cast<std::uint8_t>(dxf::DrawingVersion::R2018);
}

std::expected<doc::Drawing, OutputError> read_drawing_file(std::string_view bytes, const std::string& path,
                                                           std::string* taken) {
  // Tested before the extension, so a DWG file named plan.dxf is still read as DWG. This branch
  // leaves taken untouched.
  if (has_dwg_signature(bytes)) {
    auto d = engine::read_dwg_bytes(bytes);
    if (!d) return std::unexpected(OutputError::message(d.error()));
    return std::move(*d);
  }
  switch (engine::file_kind_from_extension(path)) {
    case FileKind::Svg:
    case FileKind::Svgz:
      return std::unexpected(OutputError::message("SVG import is not available in this build"));
    case FileKind::Dxf:
      return read_dxf(bytes, taken);
    default:
      // Other extensions get one try as DXF if there are at least five bytes. When that fails, the
      // reader's own message is dropped and the error names the extension, which comes from the
      // path because the bytes may already be moved away.
      if (bytes.size() > 4)
        if (auto d = read_dxf(bytes, taken)) return d;
      return std::unexpected(OutputError::unsupported_type(engine::lower_extension(path)));
  }
}

std::expected<std::string, OutputError> encode_dxf(const doc::Drawing& drawing, std::uint8_t version, bool binary) {
  io::DxfWriteOptions options;
  // 255 is tested before the clamp, which would otherwise turn it into 5. Other values are capped
  // at the last index: 3 stays 3 and 9 becomes 5.
  options.version = static_cast<dxf::DrawingVersion>(version == 255 ? drawing_version_index(drawing) : std::min<std::uint8_t>(version, 5));
  options.binary = binary;
  auto bytes = io::write_dxf(drawing, options);
  if (!bytes) return std::unexpected(OutputError::message(bytes.error()));
  return std::move(*bytes);
}

std::expected<std::string, OutputError> encode_dwg(const doc::Drawing& drawing, std::uint8_t version) {
  auto bytes = engine::write_dwg_bytes(drawing, version == 255 ? drawing_version_index(drawing) : std::min<std::uint8_t>(version, 5));
  if (!bytes) return std::unexpected(OutputError::message(bytes.error()));
  return std::move(*bytes);
}

std::expected<std::string, OutputError> encode_drawing_for_path(const doc::Drawing& drawing, const std::string& path,
                                                                const std::optional<ExportRect>& window) {
  FileKind kind = engine::file_kind_from_extension(path);
  bool image = kind == FileKind::Svg || kind == FileKind::Png || kind == FileKind::Pdf;
  std::optional<io::ExportWindow> iw;
  // A window given for a DXF or DWG path is neither checked nor used; for a picture, a window that
  // fails the check ends the export before any drawing is done.
  if (window && image) {
    if (auto ok = io::validate_export_window(window->x0, window->y0, window->x1, window->y1); !ok)
      return std::unexpected(OutputError::message(ok.error()));
    iw = io::ExportWindow{window->x0, window->y0, window->x1, window->y1};
  }
  switch (kind) {
    case FileKind::Dxf:
      return encode_dxf(drawing, 255, false);
    case FileKind::Dwg:
    case FileKind::Dwt:
      return encode_dwg(drawing, 255);
    case FileKind::Png:
      return bytes_of(io::export_png_bytes(drawing, std::nullopt, kImageWidth, kImageHeight, iw));
    case FileKind::Svg:
      return io::export_svg_text(drawing, std::nullopt, iw, true);
    case FileKind::Pdf: {
      io::ExportOptions options;
      options.window = iw;
      return bytes_of(io::export_pdf_bytes(drawing, std::nullopt, options));
    }
    // Svgz ends here as well: it counts as neither a picture above nor a kind that can be written.
    default:
      return std::unexpected(OutputError::unsupported_type(engine::lower_extension(path)));
  }
}

std::expected<std::string, OutputError> write_drawing_file(const doc::Drawing& drawing, const std::string& path,
                                                           bool binary, std::uint8_t version) {
  FileKind kind = engine::file_kind_from_extension(path);
  // Refused before any encoding, since the other encoders take no binary flag and would drop the
  // request silently.
  if (binary && kind != FileKind::Dxf)
    return std::unexpected(
        OutputError::message("binary output is for DXF files, not `" + engine::lower_extension(path) + "`"));
  if (kind == FileKind::Dxf) return encode_dxf(drawing, version, binary);
  if (kind == FileKind::Dwg || kind == FileKind::Dwt) return encode_dwg(drawing, version);
  // The version is not passed on, so a chosen version has no effect on pictures.
  return encode_drawing_for_path(drawing, path, std::nullopt);
}

void install_drawing_hooks() {
  engine::FileHooks hooks;
  hooks.open = [](std::string_view bytes, const std::string& path) -> std::expected<doc::Drawing, std::string> {
    auto d = read_drawing_file(bytes, path);
    if (!d) return std::unexpected(d.error().message_text());
    return std::move(*d);
  };
  hooks.open_taken = [](std::string bytes, const std::string& path) -> std::expected<doc::Drawing, std::string> {
    // The view and the pointer name the same by-value parameter, which lives until the lambda
    // returns. That lets the DXF reader consume the string without touching the caller's copy.
    auto d = read_drawing_file(bytes, path, &bytes);
    if (!d) return std::unexpected(d.error().message_text());
    return std::move(*d);
  };
  hooks.export_file = [](const doc::Drawing& d, const std::string& path) -> std::expected<std::string, std::string> {
    auto b = encode_drawing_for_path(d, path, std::nullopt);
    if (!b) return std::unexpected(b.error().message_text());
    return std::move(*b);
  };
  hooks.plot = [](const doc::Drawing& d, std::string_view request) -> std::expected<std::string, std::string> {
    auto b = bytes_of(io::run_plot(d, std::nullopt, request));
    if (!b) return std::unexpected(b.error().message_text());
    return std::move(*b);
  };
  engine::install_file_hooks(std::move(hooks));
  // Saving has its own hook because it carries the binary flag and version; export_file above
  // always writes at the drawing's own version.
  engine::install_save_hook([](const doc::Drawing& d, const std::string& path,
                               engine::SaveOptions o) -> std::expected<std::string, std::string> {
    auto b = write_drawing_file(d, path, o.binary, o.version);
    if (!b) return std::unexpected(b.error().message_text());
    return std::move(*b);
  });
  engine::DxfTextHooks text;
  text.write_dxf_text = [](const doc::Drawing& d) {
    // Always text DXF at 2018, whatever version the drawing names. This hook returns a bare
    // string, so a failed write comes back as an empty one.
    auto b = encode_dxf(d, static_cast<std::uint8_t>(dxf::DrawingVersion::R2018), false);
    return b ? *b : std::string();
  };
  text.read_dxf_text = [](std::string_view t) -> std::expected<doc::Drawing, std::string> {
    // Goes straight to the DXF reader, with no signature or extension test, and only views the
    // text, so the caller keeps it.
    auto d = io::read_dxf_document(t);
    if (!d) return std::unexpected(d.error().message);
    return std::move(*d);
  };
  engine::install_dxf_text_hooks(std::move(text));
}

}  // namespace quodra::cli
