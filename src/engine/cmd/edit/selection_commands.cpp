// select, selectall and ai_deselect: they change the current document's selection
// only, never the drawing.
#include "engine/cmd/edit/selection_commands.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "doc/drawing_lookup.h"
#include "engine/args/call_args.h"
#include "engine/args/arg_helpers.h"
#include "engine/session/session.h"
#include "engine/pick/area_select.h"
#include "engine/pick/picking.h"
#include "engine/session/operations.h"
#include "engine/spatial/shown.h"

namespace quodra::engine {

namespace {

// Replaces or extends the selection of the current document from a window, a point, a fence, a
// list of handles or the whole current space. The helpers settle which space is meant, the
// searches collect handles from it, and set_selection stores the result. The entity store found
// here tells whether that space can be searched at all, and space_ref names the same space for the
// pick functions. Callers must have checked for an open drawing before they use space_ref.
const doc::EntityStore* selection_space(const Session& session) {
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return nullptr;
  std::optional<std::string> layout = current_space(session);
  return doc::space_entities(*doc->drawing, layout ? std::optional<std::string_view>(*layout) : std::nullopt);
}

SpaceRef space_ref(const Session& session) {
  const DocumentSlot* doc = session.current_document();
  std::optional<std::string> layout = current_space(session);
  if (!layout) return std::nullopt;
  // The layout's own stored name, which outlives this call.
  for (const doc::DrawingLayout& l : doc->drawing->layouts)
    if (l.name == *layout) return std::string_view(l.name);
  // None also stands for model space, so a layout name that is not found looks the same to the
  // caller.
  return std::nullopt;
}

Json selection_result(const Session& session) {
  Json handles = Json::array();
  for (doc::Handle h : selection_handles(session)) handles.push_back(doc::handle_hex(h));
  // The count has to be taken before the list is moved into the reply. It covers the whole
  // selection as the session now holds it, including what was there before an add.
  std::size_t n = handles.size();
  return Json{{"handles", std::move(handles)}, {"selected", n}};
}

}  // namespace

// The first form present wins, in the order clear, window, at, fence, then handles; the others are
// then ignored.
HandlerResult select_api(Session& session, const Json& args) {
  // Only a boolean true clears; any other value falls through to the forms below.
  if (args.is_object() && args.contains("clear") && args["clear"].is_boolean() && args["clear"].get<bool>()) {
    set_selection(session, {});
    return Json{{"selected", 0}};
  }
  const bool add = arg_bool(args, "add", false);
  std::vector<doc::Handle> found;
  if (auto window = arg_points(args, "window")) {
    // Two opposite corners in any order make the box, and points after the second are not used.
    if (window->size() < 2) return std::unexpected(invalid_params_str("select", "window needs 2 corners"));
    const DocumentSlot* doc = session.current_document();
    if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
    geom::Extents box;
    box.add((*window)[0]);
    box.add((*window)[1]);
    // Without this test, an unknown layout would come out of space_ref as none and model space
    // would be searched in its place.
    if (selection_space(session))
      found = select_entities_in_box(*doc->drawing, space_ref(session), box, arg_bool(args, "crossing", false));
  } else if (auto at = arg_point(args, "at")) {
    const DocumentSlot* doc = session.current_document();
    if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
    double aperture = json_arg_f64_or(args, "aperture", std::numeric_limits<double>::quiet_NaN());
    // NaN marks a missing aperture. The default is the pick box turned into drawing units, half as
    // large again: a view 300 high on a canvas of 600 with a pick box of 4 gives 0.5 * 4 * 1.5 =
    // 3. The floor of 1 avoids dividing by zero.
    if (!std::isfinite(aperture))
      aperture = current_view(*doc).height / std::max(session.canvas_height, 1.0) * session.settings.pickbox * 1.5;
    if (selection_space(session))
      if (auto h = hit_test_point(*doc->drawing, space_ref(session), at->x, at->y, aperture)) found = {*h};
  } else if (auto fence = arg_points(args, "fence")) {
    const DocumentSlot* doc = session.current_document();
    if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
    if (selection_space(session)) found = select_entities_by_fence(*doc->drawing, space_ref(session), *fence);
  } else {
    auto handles = args_handles(session, args);
    if (!handles) return std::unexpected(handles.error());
    found = std::move(*handles);
  }
  // Without add, a search that finds nothing empties the selection. With it, the old handles come
  // first and the new ones follow.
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
      if (!entity_is_selectable(d, e)) return;
      const doc::Layer* layer = doc::layer_by_name(d, e.common.layer);
      // Objects on locked layers are left out, while one whose layer is not in the drawing counts
      // as unlocked.
      if (layer && layer->locked) return;
      all.push_back(e.handle);
    });
  // Read before the move below, which gives the list away.
  std::size_t n = all.size();
  set_selection(session, std::move(all));
  return Json{{"selected", n}};
}

HandlerResult deselect_all_api(Session& session, const Json&) {
  set_selection(session, {});
  return Json{{"selected", 0}};
}

}  // namespace quodra::engine
