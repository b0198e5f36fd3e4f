// Opening, framing and writing drawings for the subcommands.
#include "drawing_files.h"

#include "base/byte_sink.h"
#include "base/utf8.h"
#include "cli_args.h"

#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/blocks/block_editor_session.h"
#include "engine/cmd/file/file_formats.h"
#include "engine/cmd/file/lost_objects.h"
#include "engine/files/drawing_for_save.h"
#include "engine/files/file_access.h"
#include "engine/files/file_hooks.h"
#include "engine/files/guarded_files.h"
#include "engine/session/operations.h"
#include "render/render_view.h"

namespace quodra::cli {

namespace {

// Until the catalog carries the file commands' `open`, a file is read and added here
// with the same hooks and limit, so the subcommands behave the same either way.
CliResult open_without_catalog(engine::Session& session, const std::string& path) {
  auto bytes = engine::read_file_unless_assistant(path, engine::kDrawingFileLimit);
  if (!bytes) return std::unexpected(CliError::message(path + ": " + bytes.error().message));
  const engine::FileFormatHooks* hooks = engine::file_hooks();
  if (!hooks) return std::unexpected(CliError::message(std::string(engine::kNoFileFormats)));
  auto drawing = hooks->read_drawing(*bytes, path);
  std::string name = std::filesystem::path(path).filename().string();
  if (name.empty()) name = path;
  if (!drawing) return std::unexpected(CliError::message(name + ": " + drawing.error()));
  std::error_code ec;
  std::filesystem::path abs = std::filesystem::absolute(path, ec);
  engine::add_document(session, std::make_shared<doc::Drawing>(std::move(*drawing)), name,
                       ec ? path : abs.string());
  return {};
}

std::optional<engine::SpaceView> model_view(const engine::DocumentSlot& slot) {
  for (const engine::SpaceView& v : slot.views)
    if (!v.layout) return v;
  return std::nullopt;
}

ExportRect window_of_view(const engine::Session& session, const engine::SpaceView& v) {
  double h = v.height;
  double w = h * session.canvas_width / std::fmax(session.canvas_height, 1.0);
  double ax = v.center.x - w / 2, bx = v.center.x + w / 2;
  double ay = v.center.y - h / 2, by = v.center.y + h / 2;
  if (std::isnan(bx)) bx = ax;
  if (std::isnan(by)) by = ay;
  return {std::fmin(ax, bx), std::fmin(ay, by), std::fmax(ax, bx), std::fmax(ay, by)};
}

}  // namespace

CliResult open_drawing_path(engine::Session& session, const std::string& path) {
  if (!base::is_valid_utf8(path)) return std::unexpected(CliError::not_unicode(path));
  if (!engine::find_command(*session.catalog, "open")) return open_without_catalog(session, path);
  nlohmann::json params = {{"path", path}};
  auto r = engine::run_command_handler(session, "open", params);
  if (!r) {
    // The user named a file, not the `open` call: the failure is told of that file, as
    // "{path}: {reason}".
    const auto* refused = std::get_if<engine::CommandError::InvalidParams>(&r.error().v);
    if (!refused || refused->name != "open") return std::unexpected(CliError::command(r.error()));
    const std::string& message = refused->message;
    return std::unexpected(CliError::message(message.starts_with(path + ": ") ? message : path + ": " + message));
  }
  return {};
}

std::vector<ModelViewRecord> record_model_views(const engine::Session& session) {
  std::vector<ModelViewRecord> out;
  for (const engine::DocumentSlot& slot : session.documents) {
    ModelViewRecord r{slot.id};
    if (auto v = model_view(slot)) {
      r.has_view = true;
      r.cx = v->center.x;
      r.cy = v->center.y;
      r.height = v->height;
    }
    out.push_back(r);
  }
  return out;
}

std::expected<std::optional<ExportRect>, CliError> export_framing(const engine::Session& session, FramingMode mode,
                                                                  const std::optional<ExportRect>& window,
                                                                  const std::vector<ModelViewRecord>* records) {
  const engine::DocumentSlot* doc = session.current_document();
  switch (mode) {
    case FramingMode::FitExtents:
      return std::nullopt;
    case FramingMode::Window:
      return window;
    case FramingMode::Current: {
      auto v = doc ? model_view(*doc) : std::nullopt;
      if (!v) return std::unexpected(CliError::no_model_view());
      return window_of_view(session, *v);
    }
    case FramingMode::Default:
      break;
  }
  if (!records || !doc) return std::nullopt;
  const ModelViewRecord* rec = nullptr;
  for (const ModelViewRecord& r : *records)
    if (r.id == doc->id) rec = &r;
  if (!rec) return std::nullopt;
  auto now = model_view(*doc);
  if (!now) return std::nullopt;
  if (rec->has_view && now->height == rec->height && now->center.x == rec->cx && now->center.y == rec->cy)
    return std::nullopt;
  return window_of_view(session, *now);
}

std::expected<std::string, engine::DrawingFileError> encode_drawing_for_path(const doc::Drawing& drawing,
                                                                             const std::string& path,
                                                                             const std::optional<ExportRect>& window) {
  // The desktop program's encoding, so that both write the same file: a DWG (or DWT) no
  // older than 2004, and 2013 when the drawing holds proxy data older versions can't keep.
  return engine::export_drawing_by_kind(drawing, path, window);
}

namespace {

std::filesystem::path output_target(const std::string& path) {
  std::error_code ec;
  std::filesystem::path target = std::filesystem::absolute(path, ec);
  return ec ? std::filesystem::path(path) : target;
}

}  // namespace

CliResult write_output_file(const std::string& path, std::string_view bytes) {
  auto ok = engine::write_file_atomic(output_target(path), bytes);
  if (!ok) return std::unexpected(CliError::write_file(path, ok.error().message));
  return {};
}

CliResult write_drawing_output(engine::Session& session, const std::string& path,
                               const std::optional<ExportRect>& window, OutputContext& ctx) {
  const engine::DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CliError::command(engine::CommandError::no_active_document()));
  (void)engine::take_dwg_writer_left_out();
  const engine::FileKind kind = engine::file_kind_from_extension(path);
  // A drawing file gets the whole drawing also while the Block Editor shows a block;
  // a picture shows what is on screen.
  const bool drawing_file = kind == engine::FileKind::Dxf || kind == engine::FileKind::Dwg || kind == engine::FileKind::Dwt;
  // An open in-place reference edit holds work the file could not carry: writing the
  // drawing now would drop it and still report success.
  if (drawing_file && doc->drawing->reference_edit)
    return std::unexpected(CliError::message(
        "A block reference is being edited in place: finish with REFCLOSE (Save or Discard) before saving."));
  std::shared_ptr<const doc::Drawing> drawing = doc->drawing;
  if (drawing_file) {
    auto whole = engine::drawing_for_save(*doc);
    if (!whole) return std::unexpected(CliError::command(whole.error()));
    drawing = std::move(*whole);
  }
  render::LeftOutWatch left_out;
  std::uint64_t size = 0;
  if (kind == engine::FileKind::Svg || kind == engine::FileKind::Png || kind == engine::FileKind::Pdf ||
      kind == engine::FileKind::Dxf) {
    // A picture or a DXF file goes into the file as it is made, never held whole beside
    // its drawing; one that fails leaves the old file as it was.
    std::optional<std::string> failed;
    auto written = engine::write_file_atomic_streamed(output_target(path), [&](base::ByteSink& sink) {
      auto done = engine::export_drawing_by_kind_to(sink, *drawing, path, window);
      if (!done) failed = done.error().message_text();
      return done.has_value();
    });
    if (engine::failed_in_file(written)) return std::unexpected(CliError::write_file(path, written.error().message));
    if (failed) return std::unexpected(CliError::output(*failed));
    if (!written) return std::unexpected(CliError::write_file(path, written.error().message));
    size = *written;
  } else {
    auto bytes = encode_drawing_for_path(*drawing, path, window);
    if (!bytes) return std::unexpected(CliError::output(bytes.error().message_text()));
    if (auto ok = write_output_file(path, *bytes); !ok) return ok;
    size = bytes->size();
  }
  print_note(ctx, "wrote " + path + " (" + std::to_string(size) + " bytes)");
  // What the renderer's limits kept out of the picture.
  for (const std::string& notice : render::left_out_notices(left_out.total())) print_note(ctx, path + ": " + notice);
  if (drawing_file)
    if (auto message = engine::renamed_blocks_message(*drawing)) print_note(ctx, *message);
  if (kind == engine::FileKind::Dwg || kind == engine::FileKind::Dwt) {
    const auto lost = engine::with_dwg_writer_left_out(engine::objects_lost_at_default_version(*drawing));
    if (auto message = engine::lost_objects_message(lost)) print_note(ctx, *message);
  }
  if (kind == engine::FileKind::Dxf) {
    if (auto message = engine::unreadable_kept_groups_message(*drawing)) print_note(ctx, *message);
    if (auto message = engine::dwg_records_not_in_dxf_message(*drawing)) print_note(ctx, *message);
  }
  return {};
}

}  // namespace quodra::cli
