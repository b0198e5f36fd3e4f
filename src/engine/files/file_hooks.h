// The drawing-file functions the host program installs once at start: the engine
// reaches file formats, saving and DXF text only through these set-once tables, so
// that it never depends on the codecs and exporters the program links.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "doc/drawing.h"

namespace quodra::base {
class ByteSink;
}

namespace quodra::engine {

/// Open a drawing (a file's bytes and its name), export one to a file's bytes, plot.
/// Failures are the texts the user reads.
struct FileFormatHooks {
  std::function<std::expected<doc::Drawing, std::string>(std::string_view bytes, const std::string& path)>
      read_drawing;
  /// The same for bytes the caller hands over (optional; `read_drawing` serves
  /// without it): the reader may give their memory back as it reads, so that a large
  /// file is not held whole beside the drawing made of it.
  std::function<std::expected<doc::Drawing, std::string>(std::string bytes, const std::string& path)> open_taken;
  /// A drawing file opened from its path, without reading it whole first (optional): a
  /// large DXF while it is still read, a DWG by the reader where it lies. Nothing when the
  /// file is not for that road, which `open_taken` then reads.
  std::function<std::optional<std::expected<doc::Drawing, std::string>>(const std::string& path)> open_large;
  std::function<std::expected<std::string, std::string>(const doc::Drawing&, const std::string& path)>
      write_drawing;
  /// The same bytes handed to the sink as they are made (optional; `write_drawing`
  /// serves without it), so that a large picture is written to its file without being
  /// held whole.
  std::function<std::expected<void, std::string>(const doc::Drawing&, const std::string& path, base::ByteSink& sink)>
      export_file_to;
  std::function<std::expected<std::string, std::string>(const doc::Drawing&, std::string_view plot_json)>
      run_plot_output;
};

/// How a drawing is saved: binary DXF, and a version index (255: the drawing's own).
struct SaveOptions {
  bool binary = false;
  std::uint8_t version = 255;
};
/// The versioned writer: a drawing's bytes for a path, in binary DXF or at a chosen
/// version, or the text the user reads.
struct SaveHook {
  std::function<std::expected<std::string, std::string>(const doc::Drawing&, const std::string& path, SaveOptions)>
      write_drawing_with_options;
};

/// Whole documents to DXF text and back.
struct DxfTextHooks {
  std::function<std::string(const doc::Drawing&)> write_dxf_text;
  std::function<std::expected<doc::Drawing, std::string>(std::string_view text)> read_dxf_text;
};

/// Each table can be set once per process; a later attempt keeps the first value and
/// answers false.
bool install_file_hooks(FileFormatHooks hooks);
bool install_save_hook(SaveHook hook);
bool install_dxf_text_hooks(DxfTextHooks hooks);

/// The installed tables; null until installed. Safe to read from any thread.
const FileFormatHooks* file_hooks();
const SaveHook* save_hook();
const DxfTextHooks* dxf_text_hooks();

/// The refusal of engine code that reads another drawing while no hooks are installed.
inline constexpr std::string_view kNoFileFormats = "file formats are not available in this build";

}  // namespace quodra::engine
