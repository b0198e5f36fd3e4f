// Creating, copying, renaming, deleting and listing layouts.
#include "engine/cmd/layout/layout_calls.h"

#include <algorithm>
#include <unordered_map>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "engine/args/call_args.h"
#include "engine/cmd/layout/viewport_creation.h"
#include "engine/layouts/layout_names.h"
#include "engine/layouts/sheet_result_rows.h"
#include "engine/session/session.h"
#include "engine/views/layout_switch.h"

namespace quodra::engine {

namespace {

// Only ASCII letters are compared without case; other characters must match byte for byte, so
// `PLAN` equals `plan` but `É` does not equal `é`.
bool same_name(std::string_view a, std::string_view b) { return a.size() == b.size() && base::ascii_iequal(a, b); }

// Returns the first match, or null. The pointer leads into the drawing's own list, so callers copy
// the stored name out before they edit the drawing.
const doc::DrawingLayout* find_layout(const doc::Drawing& d, std::string_view name) {
  for (const doc::DrawingLayout& l : d.layouts)
    if (same_name(l.name, name)) return &l;
  return nullptr;
}

CommandError no_layout(std::string_view command, std::string_view name) {
  return invalid_params(command, fmt::format("no layout `{}`", name));
}

// `name` standing in for `from` when `from` is absent.
Json with_from(const Json& args) {
  // An explicit `from` wins, and arguments that are not an object pass through untouched for the
  // handler to refuse. `{option: copy, name: Layout1}` gains `from: Layout1`; the leftover `name`
  // does no harm, since copy and rename don't read it.
  if (!args.is_object() || args.contains("from") || !args.contains("name")) return args;
  Json copy = args;
  copy["from"] = args["name"];
  return copy;
}

}  // namespace

// The command is looked up in the session's own catalog at each call, so a session whose catalog
// lacks it, or has it without a handler, gets the unknown-command error.
HandlerResult layout_saveas_call(Session& session, const Json& args) {
  const CommandSpec* saveas = find_command(*session.catalog, "layout.saveas");
  if (!saveas || !saveas->handler) return std::unexpected(CommandError::unknown_command("layout.saveas"));
  return saveas->handler(session, args);
}

// Each option hands over to the handler of the separate command, so errors carry that command's
// id: a bad name under `set` is reported for `layout.set`. An `option` that is absent or not a
// string means `list`. Only copy and rename get their arguments adjusted, because the others read
// `name` directly.
HandlerResult layout_api(Session& session, const Json& args) {
  std::string option = "list";
  if (auto given = arg_str(args, "option")) option = base::ascii_to_lower(*given);
  if (option == "n" || option == "new") return layout_new_api(session, args);
  if (option == "c" || option == "copy") return layout_copy_api(session, with_from(args));
  if (option == "d" || option == "delete") return layout_delete_api(session, args);
  if (option == "r" || option == "rename") return layout_rename_api(session, with_from(args));
  if (option == "s" || option == "set") return set_current_layout(session, args);
  if (option == "sa" || option == "saveas") return layout_saveas_call(session, args);
  if (option == "?" || option == "list") return layout_list_api(session, Json());
  return std::unexpected(
      invalid_params("layout", "option must be new, copy, delete, rename, saveas, set or list"));
}

HandlerResult layout_new_api(Session& session, const Json& args) {
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  std::string name;
  if (auto given = arg_str(args, "name")) {
    // No layout is exempt from the duplicate check here, unlike in a rename.
    auto valid = validate_layout_name("layout.new", doc->drawing->layouts, *given, std::nullopt);
    if (!valid) return std::unexpected(valid.error());
    name = std::move(*valid);
  } else {
    name = default_layout_name(*doc->drawing);
  }
  // The drawing is opened for writing only after the name has passed, so a refused name changes
  // nothing.
  doc::Drawing& d = doc::drawing_make_mut(doc->drawing);
  doc::DrawingLayout layout = doc::new_layout(name, std::int32_t(next_tab_order(d)));
  layout.plot_settings = default_paper_for_drawing(d);
  // The layout has to be in the drawing before the viewport step, because the two calls below are
  // given only its name. `layout` has been moved from after this line; use `name`.
  d.layouts.push_back(std::move(layout));
  Json viewport = nullptr;
  // Only a JSON `false` turns the viewport off. Zero is a number and not a boolean, so `viewport:
  // 0` still gets one.
  const bool wants_viewport = !(args.is_object() && args.contains("viewport") && args["viewport"] == false);
  if (wants_viewport) {
    auto area = layout_printable_area(session, name);
    if (!area) return std::unexpected(area.error());
    auto made = create_viewports(session, name, *area, 1, std::nullopt);
    if (!made) return std::unexpected(made.error());
    if (!made->empty()) viewport = doc::handle_hex(made->front());
  }
  return Json{{"name", name}, {"viewport", viewport}};
}

HandlerResult layout_delete_api(Session& session, const Json& args) {
  constexpr std::string_view kId = "layout.delete";
  auto given = arg_str(args, "name");
  if (!given) return std::unexpected(invalid_params(kId, "`name` is required"));
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::DrawingLayout* found = find_layout(*doc->drawing, *given);
  if (!found) return std::unexpected(no_layout(kId, *given));
  // Tested after the lookup, so an unknown name is reported as unknown even when one layout is
  // left.
  if (doc->drawing->layouts.size() == 1)
    return std::unexpected(invalid_params(kId, "a drawing must keep at least one layout"));
  // A copy, because `found` points at the very layout that is about to be erased. From here on the
  // stored spelling is compared exactly, whatever case the caller typed.
  const std::string stored = found->name;
  doc::Drawing& d = doc::drawing_make_mut(doc->drawing);
  std::erase_if(d.layouts, [&](const doc::DrawingLayout& l) { return l.name == stored; });
  std::erase_if(doc->views, [&](const SpaceView& v) { return v.layout && *v.layout == stored; });
  // An empty `current_layout` means the Model tab. The active viewport and the selection are
  // cleared with it, since they could refer to objects that went with the sheet.
  if (doc->current_layout && *doc->current_layout == stored) {
    doc->current_layout.reset();
    doc->active_viewport_handle.reset();
    doc->selection.clear();
  }
  ++doc->display_generation;
  return Json{{"deleted", stored}};
}

HandlerResult layout_rename_api(Session& session, const Json& args) {
  constexpr std::string_view kId = "layout.rename";
  DocumentSlot* doc = session.current_document();
  std::string source;
  if (auto from = arg_str(args, "from")) source = std::string(*from);
  else if (doc && doc->current_layout) source = *doc->current_layout;
  else return std::unexpected(invalid_params(kId, "`from` is required in the Model tab"));
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::DrawingLayout* found = find_layout(*doc->drawing, source);
  if (!found) return std::unexpected(no_layout(kId, source));
  auto to = arg_str(args, "to");
  if (!to) return std::unexpected(invalid_params(kId, "`to` is required"));
  // A copy, because the loop below overwrites the layout's name while the later comparisons still
  // need the old one.
  const std::string old_name = found->name;
  // The layout's own name is exempt from the duplicate check, so `Plan` can become `plan`, while
  // the name of another layout is still refused.
  auto valid = validate_layout_name(kId, doc->drawing->layouts, *to, std::string_view(old_name));
  if (!valid) return std::unexpected(valid.error());
  doc::Drawing& d = doc::drawing_make_mut(doc->drawing);
  for (doc::DrawingLayout& l : d.layouts)
    if (l.name == old_name) {
      l.name = *valid;
      break;
    }
  // The drawing records a current layout of its own, apart from the session's below. Both must
  // follow, or one would go on naming a layout that is no longer there.
  if (d.current_layout && base::ascii_iequal(*d.current_layout, old_name) && d.current_layout->size() == old_name.size())
    d.current_layout = *valid;
  // Saved views are tied to a layout by name, so without this step the renamed layout would lose
  // its view.
  for (SpaceView& v : doc->views)
    if (v.layout && *v.layout == old_name) v.layout = *valid;
  if (doc->current_layout && *doc->current_layout == old_name) doc->current_layout = *valid;
  ++doc->display_generation;
  return Json{{"from", old_name}, {"to", *valid}};
}

HandlerResult layout_copy_api(Session& session, const Json& args) {
  constexpr std::string_view kId = "layout.copy";
  auto from = arg_str(args, "from");
  if (!from) return std::unexpected(invalid_params(kId, "`from` is required"));
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::DrawingLayout* found = find_layout(*doc->drawing, *from);
  if (!found) return std::unexpected(no_layout(kId, *from));
  const std::string source = found->name;
  std::string name;
  if (auto to = arg_str(args, "to")) {
    auto valid = validate_layout_name(kId, doc->drawing->layouts, *to, std::nullopt);
    if (!valid) return std::unexpected(valid.error());
    name = std::move(*valid);
  } else if (auto free = copy_layout_name(*doc->drawing, source)) {
    name = std::move(*free);
  } else {
    return std::unexpected(invalid_params(kId, "no free name"));
  }
  doc::Drawing& d = doc::drawing_make_mut(doc->drawing);
  // Searched again because `found` was taken before the drawing was opened for writing, which may
  // have put a copy in its place.
  auto src = std::find_if(d.layouts.begin(), d.layouts.end(), [&](const auto& l) { return l.name == source; });
  if (src == d.layouts.end()) return std::unexpected(invalid_params(kId, "no such layout"));
  // Built apart and added last: `push_back` may move the list's elements and leave `src` dangling,
  // and an early return leaves no half-made layout behind.
  doc::DrawingLayout copy;
  copy.paper_view = src->paper_view;
  copy.name = name;
  copy.plot_settings = src->plot_settings;
  copy.page_setup_name = src->page_setup_name;
  copy.tab_order = std::int32_t(next_tab_order(d));
  // Every copied object gets a handle of its own; a drawing out of handles is refused
  // rather than handing one out twice. A copied viewport is clipped by the copy of its
  // boundary, not by the boundary left on the source sheet.
  std::vector<doc::Entity> entities;
  src->entities.for_each([&](const doc::Entity& e) { entities.push_back(e); });
  std::unordered_map<std::uint64_t, doc::Handle> renamed;
  // All handles are assigned before any clip is changed, because a viewport may come before its
  // boundary. If viewport 10 is clipped by 11 and they become 20 and 21, the map holds 10 to 20
  // and 11 to 21, and the second pass points viewport 20 at 21.
  for (doc::Entity& e : entities) {
    auto h = doc::take_handle(d);
    if (!h) return std::unexpected(command_error_from_display(h.error()));
    renamed[e.handle.value] = *h;
    e.handle = *h;
  }
  for (doc::Entity& e : entities) {
    // A clip handle with no entry in the map, one not found on the source sheet, is kept as it is.
    if (doc::Viewport* v = e.kind.get_if<doc::Viewport>(); v && v->clip)
      if (auto it = renamed.find(v->clip->value); it != renamed.end()) v->clip = it->second;
    doc::store_upsert_entity(copy.entities, std::move(e));
  }
  d.layouts.push_back(std::move(copy));
  return Json{{"name", name}};
}

HandlerResult layout_list_api(Session& session, const Json&) {
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  const auto sorted = layouts_by_tab_order(*doc->drawing);
  // The current layout passed on is the session's, not the one recorded in the drawing.
  return layout_list_rows(sorted, doc->current_layout);
}

}  // namespace quodra::engine
