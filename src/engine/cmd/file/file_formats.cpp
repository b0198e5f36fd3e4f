// The engine's own file-format services and the reading and encoding steps of the file
// commands, which reach formats only through the installed services.
#include "engine/cmd/file/file_formats.h"

#include <nlohmann/json.hpp>

#include <array>

#include "doc/header_vars.h"
#include "dwg/bridge/dwg_save.h"
#include "dwg/bridge/reader_process.h"
#include "dxf/drawing_version.h"
#include "engine/cmd/file/lost_objects.h"
#include "engine/files/file_access.h"
#include "io/dxf_read/dxf_reader.h"
#include "io/dxf_write/dxf_text_for_dwg.h"
#include "io/dxf_write/dxf_writer.h"
#include "io/export/export.h"
#include "io/svg_import/svg_import.h"

namespace quodra::engine {

namespace {

// Turns file bytes into a drawing and a drawing back into file bytes, reaching the formats through
// the installed hooks and reporting an error when a needed hook is missing. Both read entry points
// end in `loaded_drawing`, which settles the document's path and binary flag. The DWG functions go
// through DXF text in both directions: a child process yields text that the DXF reader parses, and
// a save writes text that is then converted to DWG. Versions travel as an index from 0 to 5, with
// 255 in the save options standing for the drawing's own version.
std::expected<LoadedDrawing, CommandError> loaded_drawing(std::expected<doc::Drawing, std::string> drawing, bool binary,
                                                          std::string name, std::optional<std::string> path) {
  if (!drawing) return std::unexpected(CommandError::invalid_params("open", std::move(drawing.error())));
  LoadedDrawing loaded{std::move(*drawing), std::move(name), std::nullopt, binary};
  // A path of another kind, such as an imported SVG, is dropped here, so the document doesn't take
  // that file as its own.
  if (path && is_drawing_kind_path(*path)) loaded.path = std::move(path);
  return loaded;
}

}  // namespace

std::string unsupported_read_message(const std::string& name) { return "can't open a file of this kind: " + name; }

namespace {

// The drawing the reader handed over, or why there is none.
std::expected<doc::Drawing, std::string> drawing_handed_over(std::expected<dwg::DwgHandOver, std::string> imported) {
  if (!imported) return std::unexpected(std::move(imported.error()));
  // A DWG thus becomes a drawing through the same parser as a DXF file, and a parse failure is
  // marked as coming from the converted text.
  auto drawing = io::read_dxf_document(imported->dxf_text);
  if (!drawing) return std::unexpected(drawing.error().message + " (in the DXF converted from this DWG)");
  // The reader's notes on the intermediate text mean nothing to the user; what the DWG
  // lost on the way does.
  drawing->warnings = std::move(imported->warnings);
  if (const std::uint64_t count = imported->unreadable_records; count != 0) {
    std::uint64_t& n = drawing->left_out_counts[std::string(kDwgLeftOutKind)];
    // The sum stops at the maximum instead of wrapping: with n at UINT64_MAX - 2 and a count of 5,
    // n exceeds UINT64_MAX - 5, so the result is UINT64_MAX.
    n = n > UINT64_MAX - count ? UINT64_MAX : n + count;
  }
  return std::move(*drawing);
}

}  // namespace

// The reader runs in a child process, so that a fault in it cannot take the open
// drawings with it.
std::expected<doc::Drawing, std::string> read_dwg_bytes(std::string_view bytes) {
  return drawing_handed_over(dwg::import_dwg_isolated(bytes, dwg::kMaxDwgBytes, dwg::kMaxDxfBytes));
}

std::expected<doc::Drawing, std::string> read_dwg_file(int file, std::uint64_t size) {
  return drawing_handed_over(dwg::import_dwg_file_isolated(file, size, dwg::kMaxDwgBytes, dwg::kMaxDxfBytes));
}

std::expected<std::string, std::string> write_dwg_bytes(const doc::Drawing& drawing, std::uint8_t version) {
  // 255 also ends up as 5 here, so a caller that wants the drawing's own version must work out its
  // index first.
  const std::uint8_t index = version > 5 ? 5 : version;
  // What the DWG writer would leave out is left out of its text already, so that no
  // handle goes to a record the file will not hold; the save names it all the same.
  LostObjects refused;
  // This fills `refused` as well as the keep list, and it uses the same index as the text and the
  // DWG name below, so all three agree on the version.
  const io::DwgSaveKeeps keeps = dwg_save_keeps(drawing, index, refused);
  const std::string text = io::dxf_text_for_dwg(drawing, index, &keeps);
  std::vector<std::string> left_out;
  auto bytes = dwg::dwg_from_dxf_text(text, dwg::dwg_version_name(index), {}, &left_out);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  // Types the converter itself dropped join the ones refused beforehand, giving one tally for the
  // whole save.
  for (const std::string& type : left_out) add_saturating(refused, type);
  // Reached only once the bytes exist; a failed conversion returns earlier and notes nothing.
  note_dwg_writer_left_out(std::move(refused));
  return std::string(bytes->begin(), bytes->end());
}

// The comparison covers all 22 bytes, including the closing NUL, so shorter input gives false.
bool starts_with_binary_sentinel(std::string_view bytes) { return bytes.starts_with(kBinaryDxfSentinel); }

bool is_drawing_kind_path(std::string_view path) {
  // Only the extension decides; the content isn't looked at.
  const FileKind kind = file_kind_from_extension(std::string(path));
  return kind == FileKind::Dxf || kind == FileKind::Dwg || kind == FileKind::Dwt;
}

std::expected<LoadedDrawing, CommandError> read_loaded_drawing(std::string_view bytes, std::string name,
                                                               std::optional<std::string> path) {
  const FileFormatHooks* hooks = file_hooks();
  if (!hooks || !hooks->read_drawing)
    return std::unexpected(CommandError::invalid_params("open", std::string(kNoFileFormats)));
  auto drawing = hooks->read_drawing(bytes, name);
  return loaded_drawing(std::move(drawing), starts_with_binary_sentinel(bytes), std::move(name), std::move(path));
}

std::expected<LoadedDrawing, CommandError> read_loaded_drawing_taken(std::string bytes, std::string name,
                                                                     std::optional<std::string> path) {
  const FileFormatHooks* hooks = file_hooks();
  // Without `open_taken` the bytes are lent as a view, which stays valid because this function
  // owns the string until the call returns.
  if (!hooks || !hooks->open_taken) return read_loaded_drawing(bytes, std::move(name), std::move(path));
  // The flag must be taken before the bytes are moved into the hook on the next line.
  const bool binary = starts_with_binary_sentinel(bytes);
  auto drawing = hooks->open_taken(std::move(bytes), name);
  return loaded_drawing(std::move(drawing), binary, std::move(name), std::move(path));
}

std::expected<std::string, std::string> encode_drawing(const doc::Drawing& drawing, const std::string& path,
                                                       FormatOptions options) {
  const FileFormatHooks* hooks = file_hooks();
  if (!hooks || !hooks->write_drawing) return std::unexpected(std::string(kNoFileFormats));
  // Checked ahead of the writer choice, so binary with "x.dwg" fails with this message whether or
  // not a versioned writer is installed.
  if (options.binary && file_kind_from_extension(path) != FileKind::Dxf)
    return std::unexpected(std::string("binary applies to DXF files only"));
  // Default options need just the basic writer. Naming any version, even the drawing's current
  // one, takes the versioned route below.
  if (!options.binary && options.version == 255) return hooks->write_drawing(drawing, path);
  const SaveHook* versioned = save_hook();
  if (!versioned || !versioned->write_drawing_with_options)
    return std::unexpected(std::string(kVersionedWriterMissing));
  return versioned->write_drawing_with_options(drawing, path, options);
}

std::uint8_t drawing_version_index(const doc::Drawing& drawing) {
  const doc::HeaderValue* v = doc::header_var(drawing.header, "ACADVER");
  const std::string* text = v ? std::get_if<std::string>(v) : nullptr;
  if (!text) return 5;
  const std::uint8_t index = dxf::version_index_from_acadver(*text);
  return index > 5 ? 5 : index;
}

std::string version_year_text(std::uint8_t index) {
  std::string out;
  // An index above 5, such as 255, gives an empty string rather than being cast to a version that
  // doesn't exist.
  if (index <= 5) dxf::drawing_version_year(dxf::DrawingVersion(index), out);
  return out;
}

std::expected<FormatOptions, CommandError> parse_format_options(std::string_view command, const Json& args) {
  FormatOptions options;
  // Arguments that aren't an object count as no options, leaving the defaults.
  if (!args.is_object()) return options;
  // An explicit null is treated like a missing key.
  if (auto it = args.find("version"); it != args.end() && !it->is_null()) {
    std::string text;
    // A number is turned into its JSON text, so 2018 and "2018" are looked up alike.
    if (it->is_string()) text = it->get<std::string>();
    else if (it->is_number()) text = it->dump();
    const std::uint8_t index = dxf::version_index_from_text(text);
    if (index > 5) {
      // At most 40 characters of what the caller gave, cut on a character boundary.
      std::size_t cut = 0, chars = 0;
      // Each pass takes one lead byte and then its UTF-8 continuation bytes (10xxxxxx). For "é",
      // bytes C3 A9, `cut` goes from 0 to 1 to 2 while `chars` rises by one, so 40 such letters
      // keep 80 bytes.
      while (cut < text.size() && chars < 40) {
        ++cut;
        while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) ++cut;
        ++chars;
      }
      return std::unexpected(CommandError::invalid_params(
          std::string(command), "unknown version `" + text.substr(0, cut) + "` (use " + std::string(kVersionYears) + ")"));
    }
    options.version = index;
  }
  if (auto it = args.find("binary"); it != args.end() && !it->is_null()) {
    // Nothing is converted: 1 or "true" is refused, not read as true.
    if (!it->is_boolean())
      return std::unexpected(CommandError::invalid_params(std::string(command), "`binary` must be true or false"));
    options.binary = it->get<bool>();
  }
  return options;
}

}  // namespace quodra::engine
