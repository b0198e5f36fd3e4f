// The file-format table and the formats this build offers through it.
#include "engine/cmd/exchange/file_format_hooks.h"

#include <memory>

#include "base/ascii.h"
#include "doc/header_vars.h"
#include "dxf/drawing_version.h"
#include "io/dxf_read/dxf_reader.h"
#include "io/dxf_write/dxf_writer.h"

namespace quodra::engine {

namespace {

// Written once at start-up before any command runs, then only read.
std::unique_ptr<const FileFormatHooks>& hooks_slot() {
  // A function-local static is built on first use, so it is ready even for a caller that runs
  // during static initialisation. It starts out null, which is what `file_format_hooks` returns
  // before installation.
  static std::unique_ptr<const FileFormatHooks> slot;
  return slot;
}

std::string extension_of(std::string_view name) {
  std::size_t slash = name.find_last_of("/\\");
  std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
  std::size_t dot = last.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || last == "..") return {};
  return base::ascii_to_lower(last.substr(dot + 1));
}

// Matches `AC10` and two digits, such as `AC1032`. The size test must come first, as indexing past
// the end of the view is undefined.
bool dwg_version_mark(std::string_view bytes) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  return bytes.size() >= 6 && bytes.substr(0, 4) == "AC10" && digit(bytes[4]) && digit(bytes[5]);
}

// DWG is told by its content and SVG by its name. Everything else is read as DXF, whatever its
// extension.
std::expected<doc::Drawing, std::string> read_builtin(std::string_view bytes, std::string_view name) {
  if (dwg_version_mark(bytes)) return std::unexpected(std::string("DWG files cannot be read in this build yet"));
  if (extension_of(name) == "svg") return std::unexpected(std::string("SVG import is not available in this build yet"));
  auto d = io::read_dxf_document(bytes);
  if (!d) return std::unexpected(d.error().message);
  return std::move(*d);
}

std::expected<std::string, std::string> write_builtin(const doc::Drawing& drawing, std::string_view name) {
  std::string ext = extension_of(name);
  if (ext == "dxf") {
    io::DxfWriteOptions options;
    // The file keeps the drawing's own version. Without `ACADVER` it counts as AC1032, and an
    // index above 5 leaves the writer's default version in place.
    std::uint8_t v = dxf::version_index_from_acadver(doc::header_text_or(drawing.header, "ACADVER", "AC1032"));
    if (v <= 5) options.version = static_cast<dxf::DrawingVersion>(v);
    return io::write_dxf(drawing, options);
  }
  if (ext == "dwg" || ext == "svg" || ext == "png" || ext == "pdf")
    return std::unexpected(base::ascii_to_upper(ext) + " export is not available in this build yet");
  return std::unexpected("no file format for `" + std::string(name) + "`");
}

}  // namespace

void install_file_format_hooks(FileFormatHooks hooks) {
  // Replaces and destroys an earlier table, so a pointer obtained from `file_format_hooks` before
  // this call must not be used after it.
  hooks_slot() = std::make_unique<const FileFormatHooks>(std::move(hooks));
}

const FileFormatHooks* file_format_hooks() { return hooks_slot().get(); }

FileFormatHooks builtin_file_format_hooks() { return FileFormatHooks{read_builtin, write_builtin}; }

}  // namespace quodra::engine
