// Export through the file-format table, and import that merges another drawing's
// tables, blocks and model space into the current one.
#include "engine/cmd/exchange/exchange_commands.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/byte_sink.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/transform.h"
#include "engine/args/call_args.h"
#include "engine/clipboard/clipboard_snapshot.h"
#include "engine/files/base64_text.h"
#include "engine/files/file_hooks.h"
#include "engine/files/guarded_files.h"
#include "engine/session/session.h"
#include "render/render_view.h"

namespace quodra::engine {

namespace {

// Runs the structured export and import calls on the session's current document and reaches the
// file formats through the hook table. Export settles the format, chooses which content to write,
// then streams it to the path, or builds the bytes in memory and writes them or returns them as
// Base64. Import checks its arguments, reads the source into a drawing of its own, merges the
// tables and copies the model space entities. It does this on a working pointer that the document
// takes over only when all of it succeeded. The layout lookup for plot preview shares the same
// notion of the current space.
std::string last_component(std::string_view path) {
  std::size_t slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Gives the lower-cased text after the last dot of the final component, so `a.b/out.DXF` gives
// `dxf`. A name whose last dot is its first character, such as `.dxf`, has no extension, and
// neither has `..`.
std::string path_extension(std::string_view path) {
  std::string last = last_component(path);
  std::size_t dot = last.rfind('.');
  if (last == ".." || dot == std::string::npos || dot == 0) return {};
  return base::ascii_to_lower(std::string_view(last).substr(dot + 1));
}

bool known_format(std::string_view f) { return f == "dxf" || f == "dwg" || f == "svg" || f == "png" || f == "pdf"; }

CommandError export_error(std::string message) { return invalid_params("export", std::move(message)); }
CommandError import_error(std::string message) { return invalid_params("import", std::move(message)); }
// A write that fails names the path and the writer's reason.
CommandError export_write_error(const std::string& path, const FileError& error) {
  return export_error(path + ": " + explain_write_error(path, error));
}

}  // namespace

HandlerResult export_api(Session& session, const Json& args) {
  const FileFormatHooks* hooks = file_hooks();
  if (!hooks || !hooks->write_drawing) return std::unexpected(export_error(std::string(kNoFileFormats)));
  std::optional<std::string> path;
  if (auto p = arg_str(args, "path")) path = std::string(*p);
  std::string format;
  if (auto f = arg_str(args, "format")) {
    // An explicit `format` wins over the path's extension. Blanks around it and leading dots are
    // dropped, so ` .PDF` becomes `pdf`.
    std::string_view t = base::trim_ascii(*f);
    while (!t.empty() && t.front() == '.') t.remove_prefix(1);
    format = base::ascii_to_lower(t);
  } else if (path) {
    format = path_extension(*path);
  }
  // An empty format, left when neither argument gives one, fails here too.
  if (!known_format(format))
    return std::unexpected(export_error(
        "`format` must be dxf, dwg, svg, png or pdf (or give a `path` with one of those extensions)"));
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  // While the Block Editor shows a block in place of model space, drawing files get the
  // document's own content that the editor keeps aside; pictures show what is on screen.
  std::optional<doc::Drawing> own;
  if ((format == "dxf" || format == "dwg") && doc->block_editor_open && doc->drawing->block_editor_saved) {
    // The swap is made on a copy, because the document itself must keep showing the block.
    own = *doc->drawing;
    const doc::BlockEditorSaved& saved = *doc->drawing->block_editor_saved;
    own->model = saved.model;
    own->groups = saved.groups;
    // Layouts are matched by exact name. One without a saved store keeps the entities it has.
    for (const auto& [name, store] : saved.layouts)
      for (doc::DrawingLayout& l : own->layouts)
        if (l.name == name) l.entities = store;
    own->block_editor_saved.reset();
  }
  // Created before either way of writing runs, as its total is read once the export is done.
  render::LeftOutWatch left_out;
  const doc::Drawing& drawing = own ? *own : *doc->drawing;
  Json out{{"format", format}};
  if (path && hooks->export_file_to) {
    // The picture goes into the file as it is made; an export that fails leaves the old
    // file as it was.
    std::optional<std::string> failed;
    auto written = write_file_atomic_streamed(*path, [&](base::ByteSink& sink) {
      // The hook gets a made-up name whose extension is the chosen format. The format therefore
      // decides the content even when the path ends differently: `format` pdf with the path
      // `a.dxf` asks for PDF.
      auto done = hooks->export_file_to(drawing, "export." + format, sink);
      if (!done) failed = std::move(done.error());
      return done.has_value();
    });
    // The order of the three checks decides which reason is told: first a failure that
    // `failed_in_file` recognises, then the exporter's own message kept by the callback, and last
    // any other write error.
    if (failed_in_file(written)) return std::unexpected(export_write_error(*path, written.error()));
    if (failed) return std::unexpected(export_error(*failed));
    if (!written) return std::unexpected(export_write_error(*path, written.error()));
    out["bytes"] = *written;
    out["message"] = "Exported to " + *path;
    out["path"] = *path;
  } else {
    // The whole file is built before the path is touched, so an error from the writer leaves an
    // existing file alone.
    auto bytes = hooks->write_drawing(drawing, "export." + format);
    if (!bytes) return std::unexpected(export_error(bytes.error()));
    // Counts the raw bytes, not the Base64 text: 3 bytes are reported as 3 although `data` then
    // has 4 characters.
    out["bytes"] = bytes->size();
    if (path) {
      if (auto w = write_file_atomic(*path, *bytes); !w)
        return std::unexpected(export_write_error(*path, w.error()));
      out["message"] = "Exported to " + *path;
      out["path"] = *path;
    } else {
      out["data"] = encode_base64(*bytes);
    }
  }
  // What the picture lacks because a limit of the renderer stopped it.
  if (const std::vector<std::string> notices = render::left_out_notices(left_out.total()); !notices.empty()) {
    for (const std::string& n : notices) session_echo(session, n);
    out["warnings"] = notices;
  }
  return out;
}

HandlerResult import_api(Session& session, const Json& args) {
  const FileFormatHooks* hooks = file_hooks();
  if (!hooks || !hooks->read_drawing) return std::unexpected(import_error(std::string(kNoFileFormats)));
  constexpr std::string_view kNeedInput = "`path` or `data` (base64) is required";
  if (!args.is_object()) return std::unexpected(import_error(std::string(kNeedInput)));
  geom::Vec2 at{0, 0};
  if (args.contains("at")) {
    auto p = json_point2(args["at"]);
    if (!p) return std::unexpected(import_error("`at` must be a point [x, y]"));
    at = *p;
  }
  double scale = 1.0;
  if (args.contains("scale")) {
    const Json& s = args["scale"];
    double v = s.is_number() ? s.get<double>() : 0.0;
    // Negative factors pass: -1 turns the objects by 180 degrees, since both axes take the same
    // factor. Sizes below 1e-9 or above 1e9 get the same message as zero, so 1e-10 and 2e9 are
    // both refused.
    if (!s.is_number() || !std::isfinite(v) || std::abs(v) < 1e-9 || std::abs(v) > 1e9)
      return std::unexpected(import_error("`scale` must be a non-zero number"));
    scale = v;
  }
  std::string bytes, name;
  // `path` wins when both are given, and `data` is then not looked at.
  if (auto p = arg_str(args, "path")) {
    auto r = read_bytes_unless_assistant(std::string(*p));
    if (!r) return std::unexpected(import_error(std::string(*p) + ": " + r.error().message));
    bytes = std::move(*r);
    name = std::string(*p);
  } else if (auto data = arg_str(args, "data")) {
    auto decoded = decode_base64_lenient(*data);
    if (!decoded) return std::unexpected(import_error("invalid base64"));
    bytes = std::move(*decoded);
    auto n = arg_str(args, "name");
    // Unnamed data goes to the reader as `import.dxf`, and that name also appears in the closing
    // message.
    name = n ? std::string(*n) : std::string("import.dxf");
  } else {
    return std::unexpected(import_error(std::string(kNeedInput)));
  }
  auto imported = hooks->read_drawing(bytes, name);
  if (!imported) return std::unexpected(import_error(imported.error()));
  const doc::Drawing& src = *imported;

  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  std::optional<std::string> layout = current_space(session);
  // The merge works through this second pointer. Every error return below comes before
  // `doc->drawing` is assigned, so a half-merged drawing is dropped with it.
  DrawingPtr working = doc->drawing;
  doc::Drawing& d = doc::drawing_make_mut(working);

  auto merged = merge_drawing_tables(d, src);
  if (!merged) return std::unexpected(CommandError::message(merged.error()));

  const bool transform = at != geom::Vec2{0, 0} || scale != 1.0;
  // Scales about the origin first and moves afterwards: with `scale` -1 and `at` [10, 0], the
  // point (1, 0) becomes (-1, 0) and then (9, 0).
  const geom::Affine2 t{scale, 0, 0, scale, at.x, at.y};
  std::vector<doc::Handle> handles;
  doc::EntityStore* store = doc::space_entities_mut(d, layout ? doc::Space::paper(*layout) : doc::Space::model());
  if (!store) store = &d.model;  // the current layout always exists; model space if it does not
  std::optional<std::string> failure;
  // Only the source's model space is copied, whichever space receives it. The callback can't end
  // the walk, so after a failure it skips the remaining entities.
  src.model.for_each([&](const doc::Entity& e) {
    if (failure) return;
    // A saturated seed would hand out a handle that may be in use.
    if (d.handle_seed == UINT64_MAX) {
      failure = doc::kHandlesExhausted;
      return;
    }
    // The block map makes inserts follow a rename: if the source's `*U3` was merged as `*U2`, the
    // copy refers to `*U2`.
    doc::Entity c = prepare_pasted_entity(d, e, merged->blocks);
    if (transform) doc::transform_entity(c.kind, t);
    doc::ensure_layer(d, c.common.layer);
    // Noted before `c` is moved into the store. The list then serves both the selection and the
    // result.
    handles.push_back(c.handle);
    store->upsert(std::move(c));
  });
  if (failure) return std::unexpected(CommandError::message(*failure));
  doc->drawing = std::move(working);
  set_selection(session, handles);

  Json hex = Json::array();
  for (doc::Handle h : handles) hex.push_back(doc::handle_hex(h));
  std::string file = last_component(name);
  return Json{{"blocks", merged->blocks.size()},
              {"handles", std::move(hex)},
              {"imported", handles.size()},
              {"layers", merged->layers},
              {"message", fmt::format("{} objects imported from {}", handles.size(), file)},
              {"styles", merged->styles}};
}

// An empty optional in a successful result means model space, while an unknown name is an error.
// The word `model` is answered before the document is looked up. Other names match without regard
// to ASCII case and come back in the layout's own spelling, so `LAYOUT1` returns `Layout1`.
// Without a `layout` argument the current space is used.
std::expected<std::optional<std::string>, CommandError> preview_layout_arg(Session& session, const Json& args) {
  if (auto layout = arg_str(args, "layout")) {
    if (base::ascii_iequal(*layout, "model")) return std::optional<std::string>{};
    const DocumentSlot* doc = session.current_document();
    if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
    for (const doc::DrawingLayout& l : doc->drawing->layouts)
      if (base::ascii_iequal(l.name, *layout)) return std::optional<std::string>{l.name};
    return std::unexpected(invalid_params("preview", fmt::format("no layout `{}`", *layout)));
  }
  return current_space(session);
}

}  // namespace quodra::engine
