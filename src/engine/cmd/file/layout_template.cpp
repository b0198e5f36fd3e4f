#include "engine/cmd/file/layout_template.h"

#include <algorithm>
#include <set>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing_copy.h"
#include "engine/cmd/file/file_formats.h"
#include "engine/cmd/file/lost_objects.h"
#include "engine/files/file_access.h"
#include "engine/files/guarded_files.h"
#include "engine/helpers/layout_names.h"
#include "engine/helpers/list_arg_readers.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

constexpr std::string_view kCmd = "layout.saveas";
constexpr int kMaxPurgeRounds = 64;

CommandError bad(std::string message) { return CommandError::invalid_params(std::string(kCmd), std::move(message)); }

// The extension of the path's file name: none without a dot, for a name whose only dot
// leads it, and for ".."; a name ending in a dot has an empty one.
std::optional<std::string_view> file_extension(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || name == "..") return std::nullopt;
  return name.substr(dot + 1);
}

bool in_a_space(const doc::Drawing& d, doc::Handle h) {
  if (d.model.find(h)) return true;
  return std::any_of(d.layouts.begin(), d.layouts.end(), [&](const doc::DrawingLayout& l) { return l.entities.find(h) != nullptr; });
}

// A purge round removed something when one of the lists it reports is not empty.
bool purged_something(const Json& result) {
  const auto it = result.is_object() ? result.find("purged") : result.end();
  if (it == result.end() || !it->is_object()) return false;
  return std::any_of(it->begin(), it->end(), [](const Json& v) { return v.is_array() && !v.empty(); });
}

}  // namespace

std::expected<doc::Drawing, CommandError> make_layout_template(const doc::Drawing& drawing, const std::string& layout) {
  doc::Drawing t = doc::clone_document(drawing);
  std::erase_if(t.layouts, [&](const doc::DrawingLayout& l) { return l.name != layout; });
  if (t.layouts.empty()) return std::unexpected(bad(fmt::format("no layout `{}`", layout)));
  t.current_layout = layout;
  t.model = doc::new_entity_store();
  t.hidden_handles.clear();
  std::erase_if(t.groups, [&](const doc::DrawingGroup& g) {
    return std::any_of(g.members.begin(), g.members.end(), [&](doc::Handle h) { return !in_a_space(t, h); });
  });
  // A layer only a viewport names (frozen there, or given its own colour) stays: a
  // placeholder on it carries it through the purge.
  std::set<std::string> viewport_layers;
  t.layouts.front().entities.for_each([&](const doc::Entity& e) {
    if (const auto* v = e.kind.get_if<doc::Viewport>()) {
      viewport_layers.insert(v->frozen_layers.begin(), v->frozen_layers.end());
      for (const auto& [name, color] : v->layer_colors) viewport_layers.insert(name);
    }
  });
  for (const std::string& layer : viewport_layers) {
    auto h = doc::take_handle(t);
    if (!h) return std::unexpected(bad(doc::doc_error_display(h.error())));
    doc::Common common = doc::default_common();
    common.layer = layer;
    doc::store_upsert_entity(t.model, doc::Entity{*h, std::move(common), doc::Point{}});
  }
  // The purge works on a session of its own, which has no canvas, undo or assistant.
  Session scratch = new_session();
  add_document(scratch, std::make_shared<const doc::Drawing>(std::move(t)), "template", std::nullopt);
  for (int round = 0; round < kMaxPurgeRounds; ++round) {
    auto r = run_command_handler(scratch, "purge", Json{{"type", "all"}});
    if (!r) return std::unexpected(r.error());
    if (!purged_something(*r)) break;
  }
  if (scratch.documents.empty()) return std::unexpected(bad("the template could not be made"));
  // Copying a drawing shares its stores until one side writes, so this copy is cheap.
  doc::Drawing out = doc::clone_document(*scratch.documents.back().drawing);
  out.model = doc::new_entity_store();
  return out;
}

HandlerResult layout_saveas_api(Session& session, const Json& args) {
  const auto given = args.is_object() ? args.find("path") : args.end();
  if (!args.is_object() || given == args.end() || !given->is_string()) return std::unexpected(bad("`path` is required"));
  std::string path(base::trim_unicode(given->get_ref<const std::string&>()));
  if (path.empty()) return std::unexpected(bad("`path` is empty"));
  const std::optional<std::string_view> ext = file_extension(path);
  if (!ext) path += ".dwt";
  else if (!base::ascii_iequal(*ext, "dwt") && !base::ascii_iequal(*ext, "dwg") && !base::ascii_iequal(*ext, "dxf"))
    return std::unexpected(bad("a layout template is saved as a .dwt, .dwg or .dxf file"));
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::Drawing& drawing = *doc->drawing;
  if (drawing.reference_edit)
    return std::unexpected(
        bad("A block reference is being edited in place: finish with REFCLOSE (Save or Discard) before saving."));
  std::string name;
  if (auto n = args.find("name"); n != args.end() && n->is_string()) {
    name = n->get<std::string>();
  } else if (auto first = current_or_first_layout_name(drawing, doc->current_layout)) {
    name = std::move(*first);
  } else {
    return std::unexpected(bad("the drawing has no layout"));
  }
  auto stored = resolve_layout_name(kCmd, drawing, name);
  if (!stored) return std::unexpected(stored.error());
  auto made = make_layout_template(drawing, *stored);
  if (!made) return std::unexpected(made.error());
  const doc::Drawing& t = *made;
  const FileKind kind = file_kind_from_extension(path);
  const bool dwg = kind == FileKind::Dwg || kind == FileKind::Dwt;
  LostObjects lost = dwg ? objects_lost_on_save(t, drawing_version_index(t)) : LostObjects{};
  (void)take_dwg_writer_left_out();
  auto bytes = encode_drawing(t, path, FormatOptions{});
  if (!bytes) return std::unexpected(bad(bytes.error()));
  if (auto w = write_file_atomic(path, *bytes); !w) return std::unexpected(bad(path + ": " + w.error().message));
  Json result{{"name", *stored}, {"path", path}, {"bytes", bytes->size()}};
  if (dwg) report_lost_objects(session, result, with_dwg_writer_left_out(std::move(lost)));
  return result;
}

std::vector<CommandSpec> layout_template_commands() {
  return {CommandSpec{.id = "layout.saveas",
                      .title = "Save Layout as Template",
                      .argument_text = "{name?: layout (default: the current layout, else the first tab), path: .dwt "
                                       "(or .dwg, .dxf; no extension adds .dwt)} → {name, path, bytes, notSaved?}",
                      .precondition = require_document,
                      .handler = layout_saveas_api}};
}

}  // namespace quodra::engine
