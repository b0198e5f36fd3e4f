// select, selectall and ai_deselect: they change the current document's selection
// only, never the drawing.
#include "engine/cmd/edit/selection_commands.h"

#include <nlohmann/json.hpp>

#include "doc/drawing_lookup.h"
#include "engine/args/call_args.h"
#include "engine/session/session.h"
#include "engine/spatial/entity_extents.h"
#include "engine/spatial/shown.h"

namespace quodra::engine {

namespace {

const doc::EntityStore* selection_space(const Session& session) {
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return nullptr;
  std::optional<std::string> layout = current_space(session);
  return doc::space_entities(*doc->drawing, layout ? std::optional<std::string_view>(*layout) : std::nullopt);
}

// Window: the shown objects whose box lies inside; crossing: whose box meets it.
std::vector<doc::Handle> objects_in_box(const doc::Drawing& d, const doc::EntityStore& store, geom::Extents box,
                                        bool crossing) {
  std::vector<doc::Handle> out;
  store.for_each([&](const doc::Entity& e) {
    if (!entity_is_shown(d, e)) return;
    geom::Extents x = entity_extents(d, e);
    if (x.is_empty()) return;
    bool inside = x.min.x >= box.min.x && x.max.x <= box.max.x && x.min.y >= box.min.y && x.max.y <= box.max.y;
    bool meets = x.min.x <= box.max.x && x.max.x >= box.min.x && x.min.y <= box.max.y && x.max.y >= box.min.y;
    if (crossing ? meets : inside) out.push_back(e.handle);
  });
  return out;
}

Json selection_result(const Session& session) {
  Json handles = Json::array();
  for (doc::Handle h : selection_handles(session)) handles.push_back(doc::handle_hex(h));
  std::size_t n = handles.size();
  return Json{{"handles", std::move(handles)}, {"selected", n}};
}

}  // namespace

HandlerResult select_api(Session& session, const Json& args) {
  if (args.is_object() && args.contains("clear") && args["clear"].is_boolean() && args["clear"].get<bool>()) {
    set_selection(session, {});
    return Json{{"selected", 0}};
  }
  const bool add = arg_bool(args, "add", false);
  std::vector<doc::Handle> found;
  if (auto window = arg_points(args, "window")) {
    if (window->size() < 2) return std::unexpected(invalid_params_str("select", "window needs 2 corners"));
    const doc::EntityStore* store = selection_space(session);
    if (!session.has_document()) return std::unexpected(CommandError::no_active_document());
    geom::Extents box;
    box.add((*window)[0]);
    box.add((*window)[1]);
    if (store) found = objects_in_box(*session.current_document()->drawing, *store, box, arg_bool(args, "crossing", false));
  } else if (arg_point(args, "at") || arg_points(args, "fence")) {
    // Picking at a point and along a fence measure each object as drawn; those tests
    // come with the picking library.
    return std::unexpected(invalid_params_str("select", "selecting by `at` or `fence` is not available in this build"));
  } else {
    auto handles = args_handles(session, args);
    if (!handles) return std::unexpected(handles.error());
    found = std::move(*handles);
  }
  std::vector<doc::Handle> next = add ? selection_handles(session) : std::vector<doc::Handle>{};
  next.insert(next.end(), found.begin(), found.end());
  set_selection(session, std::move(next));
  return selection_result(session);
}

HandlerResult selectall_api(Session& session, const Json&) {
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::Drawing& d = *doc->drawing;
  std::vector<doc::Handle> all;
  if (const doc::EntityStore* store = selection_space(session))
    store->for_each([&](const doc::Entity& e) {
      if (!entity_is_shown(d, e)) return;
      const doc::Layer* layer = doc::layer_by_name(d, e.common.layer);
      if (layer && layer->locked) return;
      all.push_back(e.handle);
    });
  std::size_t n = all.size();
  set_selection(session, std::move(all));
  return Json{{"selected", n}};
}

HandlerResult deselect_all_api(Session& session, const Json&) {
  set_selection(session, {});
  return Json{{"selected", 0}};
}

}  // namespace quodra::engine
