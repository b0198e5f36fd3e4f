// layout.saveas: one layout written as a drawing of its own, purged of what it no
// longer uses.
#include "engine/cmd/file/layout_template.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <set>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing_group.h"
#include "engine/args/list_arg_readers.h"
#include "engine/blocks/block_editor_session.h"
#include "engine/cmd/file/file_formats.h"
#include "engine/cmd/file/lost_objects.h"
#include "engine/files/drawing_for_save.h"
#include "engine/files/file_access.h"
#include "engine/files/guarded_files.h"
#include "engine/layouts/layout_names.h"
#include "engine/session/operations.h"

namespace quodra::engine {

namespace {

constexpr std::string_view kName = "layout.saveas";
// Upper bound on the purge loop. Reaching it is no error: the template is then used as the last
// round left it.
constexpr int kMaxPurgeRounds = 64;

CommandError bad(std::string message) { return CommandError::invalid_params(std::string(kName), std::move(message)); }

// The path to write: ".dwt" added to a file name without an extension; a name whose
// only dot leads it (".hidden") and ".." have none, a trailing dot an empty one.
std::expected<std::string, CommandError> template_path(std::string path) {
  // Only the part after the last slash is searched for a dot, so "a.b/plan" counts as having no
  // extension and becomes "a.b/plan.dwt".
  const std::size_t slash = path.find_last_of('/');
  const std::string_view file =
      slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
  const std::size_t dot = file.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || file == "..") return path + ".dwt";
  const std::string_view ext = file.substr(dot + 1);
  // Case is ignored in the comparison only; the path goes back as it was given, so "PLAN.DXF"
  // stays "PLAN.DXF".
  if (base::ascii_iequal(ext, "dwt") || base::ascii_iequal(ext, "dwg") || base::ascii_iequal(ext, "dxf")) return path;
  return std::unexpected(bad("a layout template is saved as a .dwt, .dwg or .dxf file"));
}

// The answer depends on how far the drawing has been stripped when this is called: once model
// space is replaced, handles of its objects are no longer found.
bool in_some_space(const doc::Drawing& d, doc::Handle h) {
  if (d.model.find(h)) return true;
  for (const doc::DrawingLayout& l : d.layouts)
    if (l.entities.find(h)) return true;
  return false;
}

// The ids of the constraints, in order and each once, with a ref to an object found in no space.
std::vector<std::uint32_t> constraints_missing_geometry(const std::vector<doc::Constraint>& constraints,
                                                       const doc::Drawing& drawing) {
  std::vector<std::uint32_t> ids;
  // One missing ref is enough to list a constraint. A constraint without refs is never listed,
  // since any_of over nothing is false.
  for (const doc::Constraint& c : constraints)
    if (std::ranges::any_of(c.refs, [&](const doc::GeomRef& r) { return !in_some_space(drawing, r.handle); }))
      ids.push_back(c.id);
  return ids;
}

// A round removed something when one of the purge result's lists is not empty.
bool purged_anything(const HandlerResult& r) {
  // Reads the result without testing it for an error, so the caller must have done that first.
  if (!r->is_object()) return false;
  auto it = r->find("purged");
  if (it == r->end() || !it->is_object()) return false;
  for (const auto& [kind, list] : it->items())
    if (list.is_array() && !list.empty()) return true;
  return false;
}

}  // namespace

std::expected<doc::Drawing, CommandError> make_layout_template(const Catalog& catalog, const doc::Drawing& drawing,
                                                               std::string_view name) {
  // From here on the work is on this copy; the caller's drawing is only read.
  doc::Drawing t = drawing;
  std::erase_if(t.layouts, [&](const doc::DrawingLayout& l) { return l.name != name; });
  if (t.layouts.empty()) return std::unexpected(bad(fmt::format("no layout `{}`", name)));
  // The copy may still name a layout that was just erased as its current one. The empty check
  // above makes front() valid.
  t.current_layout = t.layouts.front().name;
  // Has to precede the group filter, which looks its members up in this copy: a group joining a
  // model line to a sheet circle goes because the line is already gone. A group without members
  // passes the filter.
  t.model = doc::new_entity_store();
  t.hidden_handles.clear();
  std::erase_if(t.groups, [&](const doc::DrawingGroup& g) {
    for (doc::Handle h : g.members)
      if (!in_some_space(t, h)) return true;
    return false;
  });

  // Layers the sheet's viewports freeze or recolour survive the purge through a point
  // on each; the points go again with model space afterwards.
  std::set<std::string> viewport_layers;
  t.layouts.front().entities.for_each([&](const doc::Entity& e) {
    if (const auto* vp = e.kind.get_if<doc::Viewport>()) {
      viewport_layers.insert(vp->frozen_layers.begin(), vp->frozen_layers.end());
      for (const auto& [layer, color] : vp->layer_colors) viewport_layers.insert(layer);
    }
  });
  // The set holds a layer once however many viewports name it, so one point is added per layer,
  // and none when no viewport freezes or recolours anything.
  for (const std::string& layer : viewport_layers) {
    doc::Common c = doc::default_common();
    c.layer = layer;
    if (auto added = doc::add_entity(t, doc::Space::model(), std::move(c), doc::Point{}); !added)
      return std::unexpected(bad(doc::kHandlesExhausted));
  }

  const CommandSpec* purge = find_command(catalog, "purge");
  if (!purge || !purge->handler) return std::unexpected(CommandError::unknown_command("purge"));
  Session scratch = new_session();
  scratch.catalog = &catalog;
  // The drawing is moved into the scratch session, so `t` must not be read below; the result comes
  // back out of the session's document.
  add_document(scratch, std::make_shared<const doc::Drawing>(std::move(t)), "template", std::nullopt);
  for (int round = 0; round < kMaxPurgeRounds; ++round) {
    // Removing one record can free another. With block "Outer" holding "Inner" and neither used,
    // "Inner" can go only once "Outer" has, so a further round is needed until one removes
    // nothing.
    HandlerResult r = purge->handler(scratch, Json{{"type", "all"}});
    if (!r) return std::unexpected(r.error());
    if (!purged_anything(r)) break;
  }
  if (scratch.documents.empty() || !scratch.documents.back().drawing)
    return std::unexpected(bad("the template could not be made"));
  doc::Drawing out = *scratch.documents.back().drawing;
  // Must wait until the purge rounds are over: with the helper points gone sooner, the viewport
  // layers would look unused and be purged.
  out.model = doc::new_entity_store();
  // Constraints on geometry the template left behind would point at nothing.
  std::vector<std::uint32_t> lost = constraints_missing_geometry(out.constraints, out);
  // The ids come in the order of the constraint list, which need not be ascending, and the binary
  // search below needs them sorted.
  std::ranges::sort(lost);
  std::erase_if(out.constraints, [&](const doc::Constraint& c) { return std::ranges::binary_search(lost, c.id); });
  return out;
}

std::expected<void, CommandError> write_layout_template(const std::string& path, std::string_view bytes) {
  if (auto written = write_file_atomic(path, bytes); !written)
    return std::unexpected(bad(path + ": " + written.error().message));
  return {};
}

// The file is written only after the layout is resolved, the template made and its bytes encoded,
// so a refusal in any of those steps leaves an existing file at the path untouched.
HandlerResult layout_saveas_api(Session& session, const Json& args) {
  // The order of the tests matters: indexing a const Json object with an absent key is undefined,
  // so `contains` has to come before the lookup.
  if (!args.is_object() || !args.contains("path") || !args["path"].is_string())
    return std::unexpected(bad("`path` is required"));
  const std::string given(base::trim_unicode(args["path"].get<std::string>()));
  if (given.empty()) return std::unexpected(bad("`path` is empty"));
  auto path = template_path(given);
  if (!path) return std::unexpected(path.error());

  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  // In the Block Editor the layouts are the whole drawing's, as a save would write them.
  auto for_save = drawing_for_save(*doc);
  if (!for_save) return std::unexpected(for_save.error());
  // This shared pointer keeps the drawing alive while `d` refers to it. When it is null, `d` is
  // the document's own drawing.
  const std::shared_ptr<const doc::Drawing> whole = *for_save;
  const doc::Drawing& d = whole ? *whole : *doc->drawing;
  // Both drawings are asked, because `d` can be a different drawing from the one open in the
  // document.
  if (d.reference_edit || doc->drawing->reference_edit)
    return std::unexpected(
        bad("A block reference is being edited in place: finish with REFCLOSE (Save or Discard) before saving."));
  std::string asked;
  // A `name` that is not a string is treated like an absent one, and the current or first layout
  // is taken.
  if (args.contains("name") && args["name"].is_string()) {
    asked = args["name"].get<std::string>();
  } else if (auto first = current_or_first_layout_name(d, doc->current_layout)) {
    asked = *first;
  } else {
    return std::unexpected(bad("the drawing has no layout"));
  }
  // Turns the asked name into the stored spelling, "sheet" into "Sheet", which the exact
  // comparison in make_layout_template relies on.
  auto name = resolve_layout_name(kName, d, asked);
  if (!name) return std::unexpected(name.error());
  auto tmpl = make_layout_template(*session.catalog, d, *name);
  if (!tmpl) return std::unexpected(tmpl.error());

  const FileKind kind = file_kind_from_extension(*path);
  const bool dwg = kind == FileKind::Dwg || kind == FileKind::Dwt;
  // Worked out on the template rather than the open drawing, so objects in model space or on other
  // layouts are not reported as lost.
  LostObjects lost = dwg ? objects_lost_on_save(*tmpl, drawing_version_index(*tmpl)) : LostObjects{};
  (void)take_dwg_writer_left_out();
  auto bytes = encode_drawing(*tmpl, *path, FormatOptions{});
  if (!bytes) return std::unexpected(bad(bytes.error()));
  if (auto written = write_layout_template(*path, *bytes); !written) return std::unexpected(written.error());

  Json result{{"name", *name}, {"path", *path}, {"bytes", bytes->size()}};
  // A DXF template skips this, so its result has just the three fields above.
  if (dwg) report_lost_objects(session, result, with_dwg_writer_left_out(std::move(lost)));
  return result;
}

}  // namespace quodra::engine
