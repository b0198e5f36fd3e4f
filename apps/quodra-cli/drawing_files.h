// Drawings in and out of a headless session: opening a file, the framing of an image
// output, and writing the current drawing in the format of a path's extension.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/cmd/file/drawing_codec.h"
#include "output.h"

namespace quodra::engine {
struct Session;
}

namespace quodra::cli {

using engine::ExportRect;
using engine::read_drawing_file;

enum class FramingMode { Default, FitExtents, Current, Window };

/// The bytes of an output file for the path: a DWG or DWT in the drawing's own
/// version, which is what the lost-objects note is computed for; other kinds as the
/// engine exports them.
std::expected<std::string, engine::DrawingFileError> encode_drawing_for_path(const doc::Drawing& drawing,
                                                                             const std::string& path,
                                                                             const std::optional<ExportRect>& window);

/// The model-space view of one open drawing when the records were made.
struct ModelViewRecord {
  std::uint64_t id = 0;
  bool has_view = false;
  double cx = 0, cy = 0, height = 0;
};

/// Opens the file as the session's current drawing through the catalog's `open`.
CliResult open_drawing_path(engine::Session& session, const std::string& path);
std::vector<ModelViewRecord> record_model_views(const engine::Session& session);
/// The window an image output shows; none fits the drawing's extents.
std::expected<std::optional<ExportRect>, CliError> export_framing(const engine::Session& session, FramingMode mode,
                                                                  const std::optional<ExportRect>& window,
                                                                  const std::vector<ModelViewRecord>* records);
/// Writes the bytes safely (a temporary beside the target, then renamed over it).
CliResult write_output_file(const std::string& path, std::string_view bytes);
/// Encodes the current drawing for the path, writes it and notes "wrote {} ({} bytes)".
CliResult write_drawing_output(engine::Session& session, const std::string& path,
                               const std::optional<ExportRect>& window, OutputContext& ctx);

}  // namespace quodra::cli
