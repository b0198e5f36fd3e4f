// Reading and encoding drawing files by their kind. DWG goes through the engine's DWG
// doors: the reader in a child process, the writer through DXF text.
#include "engine/cmd/file/drawing_codec.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

#include "base/byte_sink.h"

#include "dxf/drawing_version.h"
#include "engine/cmd/file/file_formats.h"
#include "engine/cmd/file/proxy_data.h"
#include "engine/files/file_access.h"
#include "engine/files/file_hooks.h"
#include "io/dxf_read/dxf_reader.h"
#include "io/dxf_write/dxf_writer.h"
#include "io/export/export.h"
#include "io/svg_import/svg_import.h"

namespace quodra::engine {

namespace {

// Turns drawings into file bytes and back, choosing the format, and fills the engine's hook tables
// with those functions. Reading looks at the first bytes for a DWG before it trusts the extension;
// writing goes by the extension alone. The save, own-version and export functions call one another
// and end in encode_dxf, encode_dwg or an io exporter, which is why each must settle certain kinds
// itself. Errors travel as DrawingFileError, which keeps an unsupported type apart from a message,
// until the hooks flatten them to text.
bool has_dwg_signature(std::string_view bytes) {
  // Six characters are examined but seven bytes are required, so the bare text "AC1032" does not
  // match while "AC1032" plus one more byte does. The cast matters because isdigit is undefined
  // for negative char values.
  return bytes.size() >= 7 && bytes.substr(0, 4) == "AC10" && std::isdigit(static_cast<unsigned char>(bytes[4])) &&
         std::isdigit(static_cast<unsigned char>(bytes[5]));
}

// A DWG the plain road would open (a drawing's name, a regular file within the limit)
// goes to the reader as it lies, not read here first; nothing for any other file.
std::optional<std::expected<doc::Drawing, std::string>> open_dwg_where_it_lies(const std::string& path) {
  // An empty optional means the file is not one for this route; a filled one is the DWG reader's
  // answer, be it a drawing or an error.
  if (!is_drawing_kind_path(path)) return std::nullopt;
  // The file type is only known after the open, so O_NONBLOCK keeps a pipe without a writer from
  // blocking here, and O_NOCTTY keeps a terminal from becoming the controlling one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  // Closes the descriptor on each return below, the last one included, so read_dwg_file works on a
  // descriptor that stays owned here.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st{};
  char head[7];
  // The checks use the open descriptor rather than the path, so type, size and signature belong to
  // the same file even if the path is replaced meanwhile. pread leaves the file offset at 0 for
  // the reader. A file shorter than seven bytes gives a short read and is turned away.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > kDrawingFileLimit ||
      ::pread(fd, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head) ||
      !has_dwg_signature(std::string_view(head, sizeof head)))
    return std::nullopt;
  return read_dwg_file(fd, static_cast<std::uint64_t>(st.st_size));
}

// With taken set, bytes is normally a view of that same string, so once it has been moved neither
// may be used again, even when reading fails.
std::expected<doc::Drawing, DrawingFileError> read_dxf(std::string_view bytes, std::string* taken) {
  auto d = taken ? io::read_dxf_bytes(std::move(*taken)) : io::read_dxf_document(bytes);
  if (!d) return std::unexpected(DrawingFileError::message(d.error().message));
  return std::move(*d);
}

constexpr std::uint32_t kImageWidth = 2400, kImageHeight = 1600;

// Keeps an unsupported kind in its own field, so that message_text words it the same way as
// refusals made in this code.
DrawingFileError from_io(const io::OutputError& e) {
  if (const auto* u = std::get_if<io::UnsupportedFileType>(&e.error)) return DrawingFileError::unsupported_type(u->kind);
  return DrawingFileError::message(e.message());
}

std::expected<std::string, DrawingFileError> bytes_of(io::OutputBytes r) {
  if (!r) return std::unexpected(from_io(r.error()));
  return std::string(r->begin(), r->end());
}

std::string ext_of(const std::string& path) { return lower_extension(path); }

DrawingFileError binary_refused(const std::string& path) {
  return DrawingFileError::message("binary output is for DXF files, not `" + ext_of(path) + "`");
}

// An index above 5 is written as 5, so the cast gets no value past the newest version. The 255
// that means "own version" has to be resolved before this point, or it would silently become 5.
io::DxfWriteOptions dxf_options(std::uint8_t version, bool binary) {
  return io::DxfWriteOptions{dxf::DrawingVersion(version > 5 ? 5 : version), binary};
}

std::expected<std::string, DrawingFileError> encode_dxf(const doc::Drawing& drawing, std::uint8_t version, bool binary) {
  auto bytes = io::write_dxf(drawing, dxf_options(version, binary));
  if (!bytes) return std::unexpected(DrawingFileError::message(bytes.error()));
  return std::move(*bytes);
}

// Without a chosen version a DWG is written no older than 2004, and no older than 2013
// when the drawing holds proxy data, which older versions can't keep.
std::uint8_t raised_dwg_version(const doc::Drawing& drawing, std::uint8_t version) {
  // Index 1 is 2004 and index 4 is 2013. A drawing at index 0 goes to 1, or to 4 with proxy data;
  // one at index 5 stays as it is.
  if (drawing_has_proxy_data(drawing)) return version < 4 ? 4 : version;
  return version < 1 ? 1 : version;
}

}  // namespace

// Applies no raise: index 0 really gives a 2000 file. Callers that want the raise pass the index
// through raised_dwg_version first.
std::expected<std::string, DrawingFileError> encode_dwg(const doc::Drawing& drawing, std::uint8_t version) {
  auto bytes = write_dwg_bytes(drawing, version > 5 ? 5 : version);
  if (!bytes) return std::unexpected(DrawingFileError::message(bytes.error()));
  return std::move(*bytes);
}

// Whatever is not DXF is encoded as DWG here, so callers must have narrowed the path to DXF, DWG
// or DWT beforehand.
std::expected<std::string, DrawingFileError> encode_dxf_or_dwg(const doc::Drawing& drawing, const std::string& path) {
  const std::uint8_t own = drawing_version_index(drawing);
  if (file_kind_from_extension(path) == FileKind::Dxf) return encode_dxf(drawing, own, false);
  return encode_dwg(drawing, raised_dwg_version(drawing, own));
}

std::expected<doc::Drawing, DrawingFileError> read_drawing_file(std::string_view bytes, const std::string& path,
                                                                std::string* taken) {
  // Tested before the extension, so a DWG named x.svg still opens as a DWG. This branch and the
  // SVG one leave taken untouched.
  if (has_dwg_signature(bytes)) {
    auto d = read_dwg_bytes(bytes);
    if (!d) return std::unexpected(DrawingFileError::message(d.error()));
    return std::move(*d);
  }
  const FileKind kind = file_kind_from_extension(path);
  switch (kind) {
    case FileKind::Svg:
    case FileKind::Svgz: {
      auto d = io::import_svg(bytes);
      if (!d) return std::unexpected(DrawingFileError::message(d.error()));
      return std::move(*d);
    }
    case FileKind::Dxf:
      // The reader's own message is kept here, since the name claims DXF; a name without an
      // extension counts as DXF too.
      return read_dxf(bytes, taken);
    default:
      // A DXF file under another name still opens; what is not DXF either is refused
      // by its type, the DXF reader's complaint meaning nothing for such a file.
      if (bytes.size() > 4)
        if (auto d = read_dxf(bytes, taken)) return d;
      // Only the path is used from here on, because a failed DXF attempt may already have consumed
      // the bytes. Four-byte content such as "junk" named x.DWG comes straight here untried.
      return std::unexpected(DrawingFileError::unsupported_type(ext_of(path)));
  }
}

std::expected<std::string, DrawingFileError> write_drawing_file(const doc::Drawing& drawing, const std::string& path,
                                                                DrawingWriteOptions options) {
  const std::uint8_t own = drawing_version_index(drawing);
  // For a version of 255 this resolved value serves only binary DXF; text DXF and DWG branch off
  // to encode_dxf_or_dwg instead.
  const std::uint8_t version = options.version == 255 ? own : options.version;
  switch (file_kind_from_extension(path)) {
    case FileKind::Dxf:
      if (!options.binary && options.version == 255) return encode_dxf_or_dwg(drawing, path);
      return encode_dxf(drawing, version, options.binary != 0);
    case FileKind::Dwg:
    case FileKind::Dwt:
      if (options.binary) return std::unexpected(binary_refused(path));
      // The split decides whether the raise applies: a 2000 drawing saved with 255 comes out as
      // 2004, but with an explicit 0 it stays 2000.
      if (options.version == 255) return encode_dxf_or_dwg(drawing, path);
      return encode_dwg(drawing, version);
    default:
      if (options.binary) return std::unexpected(binary_refused(path));
      // A chosen version has no effect on these kinds.
      return export_drawing_by_kind(drawing, path, std::nullopt);
  }
}

std::expected<std::string, DrawingFileError> write_drawing_own_version(const doc::Drawing& drawing,
                                                                       const std::string& path) {
  switch (file_kind_from_extension(path)) {
    case FileKind::Dxf:
    case FileKind::Dwg:
      return encode_dxf_or_dwg(drawing, path);
    default:
      // export_drawing_by_kind calls back into this function for DXF and DWG, so those two must be
      // handled above or the calls would never end.
      return export_drawing_by_kind(drawing, path, std::nullopt);
  }
}

namespace {

// SVGZ is absent, so it can be read but not exported. A kind added here also needs its own case in
// export_drawing_by_kind_to, whose default writes a PDF.
bool is_picture(FileKind kind) { return kind == FileKind::Svg || kind == FileKind::Png || kind == FileKind::Pdf; }

std::expected<void, DrawingFileError> done_of(io::OutputDone done) {
  if (!done) return std::unexpected(from_io(done.error()));
  return {};
}

}  // namespace

std::expected<std::string, DrawingFileError> export_drawing_by_kind(const doc::Drawing& drawing,
                                                                    const std::string& path,
                                                                    const std::optional<ExportRect>& window) {
  const FileKind kind = file_kind_from_extension(path);
  // Pictures are collected from the sink version, and the sink version calls back here for DWG and
  // DWT; this shared test keeps the two from calling each other forever.
  if (is_picture(kind)) {
    base::StringSink sink;
    if (auto done = export_drawing_by_kind_to(sink, drawing, path, window); !done) return std::unexpected(done.error());
    return std::move(sink.text);
  }
  switch (kind) {
    // A template is a DWG file in the drawing's own version.
    case FileKind::Dwt:
      return encode_dwg(drawing, raised_dwg_version(drawing, drawing_version_index(drawing)));
    case FileKind::Dxf:
    case FileKind::Dwg:
      return write_drawing_own_version(drawing, path);
    default:
      return std::unexpected(DrawingFileError::unsupported_type(ext_of(path)));
  }
}

std::expected<void, DrawingFileError> export_drawing_by_kind_to(base::ByteSink& sink, const doc::Drawing& drawing,
                                                                const std::string& path,
                                                                const std::optional<ExportRect>& window) {
  const FileKind kind = file_kind_from_extension(path);
  // A DXF file in the drawing's own version, as export_drawing_by_kind writes it, goes to
  // the sink as it is made rather than held whole beside the drawing.
  if (kind == FileKind::Dxf) {
    // Output reaches the sink before the outcome is known, so after an error the sink may hold
    // part of a file.
    auto done = io::write_dxf_to(sink, drawing, dxf_options(drawing_version_index(drawing), false));
    if (!done) return std::unexpected(DrawingFileError::message(done.error()));
    return {};
  }
  if (!is_picture(kind)) {
    auto bytes = export_drawing_by_kind(drawing, path, window);
    if (!bytes) return std::unexpected(bytes.error());
    if (!sink.write(*bytes)) return std::unexpected(DrawingFileError::message(std::string(base::kOutputNotTaken)));
    return {};
  }
  std::optional<io::ExportWindow> iw;
  if (window) {
    // Only picture kinds get this far, so a bad window is an error for them and is ignored for DXF
    // and DWG. An empty window such as 0, 0, 0, 0 is refused for a PDF.
    if (auto ok = io::validate_export_window(window->x0, window->y0, window->x1, window->y1); !ok)
      return std::unexpected(DrawingFileError::message(ok.error()));
    iw = io::ExportWindow{window->x0, window->y0, window->x1, window->y1};
  }
  switch (kind) {
    case FileKind::Png:
      return done_of(io::export_png_to(sink, drawing, std::nullopt, kImageWidth, kImageHeight, iw));
    case FileKind::Svg:
      return done_of(io::export_svg_to(sink, drawing, std::nullopt, iw, true));
    default: {
      io::ExportOptions options;
      options.window = iw;
      return done_of(io::export_pdf_to(sink, drawing, std::nullopt, options));
    }
  }
}

// The lambdas capture nothing, so the installed tables hold no state from this call.
void install_drawing_hooks() {
  FileFormatHooks hooks;
  hooks.read_drawing = [](std::string_view bytes, const std::string& path) -> std::expected<doc::Drawing, std::string> {
    auto d = read_drawing_file(bytes, path);
    if (!d) return std::unexpected(d.error().message_text());
    return std::move(*d);
  };
  hooks.open_taken = [](std::string bytes, const std::string& path) -> std::expected<doc::Drawing, std::string> {
    // The view and the pointer both refer to the lambda's own copy, which lets the DXF reader
    // release that memory while it reads.
    auto d = read_drawing_file(bytes, path, &bytes);
    if (!d) return std::unexpected(d.error().message_text());
    return std::move(*d);
  };
  hooks.open_large = [](const std::string& path) -> std::optional<std::expected<doc::Drawing, std::string>> {
    if (file_kind_from_extension(path) == FileKind::Dxf)
      if (auto d = io::read_large_dxf_file(path, kDrawingFileLimit)) return std::move(*d);
    // Also reached by a DXF name when the large-file reader yields nothing, so the content gets
    // its DWG check as well.
    return open_dwg_where_it_lies(path);
  };
  hooks.write_drawing = [](const doc::Drawing& d, const std::string& path) -> std::expected<std::string, std::string> {
    auto b = export_drawing_by_kind(d, path, std::nullopt);
    if (!b) return std::unexpected(b.error().message_text());
    return std::move(*b);
  };
  hooks.export_file_to = [](const doc::Drawing& d, const std::string& path,
                            base::ByteSink& sink) -> std::expected<void, std::string> {
    auto done = export_drawing_by_kind_to(sink, d, path, std::nullopt);
    if (!done) return std::unexpected(done.error().message_text());
    return {};
  };
  hooks.run_plot_output = [](const doc::Drawing& d, std::string_view request) -> std::expected<std::string, std::string> {
    auto b = bytes_of(io::run_plot(d, std::nullopt, request));
    if (!b) return std::unexpected(b.error().message_text());
    return std::move(*b);
  };
  install_file_hooks(std::move(hooks));
  install_save_hook(SaveHook{[](const doc::Drawing& d, const std::string& path,
                                SaveOptions o) -> std::expected<std::string, std::string> {
    // The version passes through unchanged, so 255 still asks for the drawing's own.
    auto b = write_drawing_file(d, path, DrawingWriteOptions{o.binary ? std::uint8_t(1) : std::uint8_t(0), o.version});
    if (!b) return std::unexpected(b.error().message_text());
    return std::move(*b);
  }});
  DxfTextHooks text;
  text.write_dxf_text = [](const doc::Drawing& d) {
    // Always written as 2018 text, whatever version the drawing names. This hook returns a plain
    // string, so a failed encoding comes out as an empty one.
    auto b = encode_dxf(d, static_cast<std::uint8_t>(dxf::DrawingVersion::R2018), false);
    return b ? *b : std::string();
  };
  text.read_dxf_text = [](std::string_view t) -> std::expected<doc::Drawing, std::string> {
    // Goes straight to the DXF reader, with no look at a signature or an extension.
    auto d = io::read_dxf_document(t);
    if (!d) return std::unexpected(d.error().message);
    return std::move(*d);
  };
  install_dxf_text_hooks(std::move(text));
}

}  // namespace quodra::engine
