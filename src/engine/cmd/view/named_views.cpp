// Named views: saved centres and sizes of a space, with an optional snapshot of every
// layer, kept in the drawing's views table.
#include "engine/cmd/view/named_views.h"

#include <cmath>
#include <limits>
#include <unordered_set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/args/call_args.h"
#include "engine/args/list_arg_readers.h"
#include "engine/args/result_listings.h"
#include "engine/cmd/view/view_command.h"
#include "engine/cmd/view/view_internal.h"
#include "engine/names/wildcard.h"
#include "engine/session/document_views.h"
#include "engine/session/operations.h"
#include "engine/views/layout_switch.h"
#include "engine/views/view_requests.h"

namespace quodra::engine {

// Saves, lists, deletes and restores named views. A structured call enters at view_api, which
// reads the option, settles defaults and hands over to one function for each job. A view and its
// layer snapshot are separate records of the drawing, tied by a name built here: the view "Plan"
// keeps its layers in the state "*VIEW Plan". Saving, deleting and restoring must therefore keep
// both lists in step. Changes to those records go through drawing_make_mut, and a successful save,
// delete or restore raises the document's change_counter.
std::vector<std::string> view_snapshot_state_names(std::span<const std::string> views) {
  std::vector<std::string> out;
  out.reserve(views.size());
  for (const std::string& v : views) out.push_back("*VIEW " + v);
  return out;
}

namespace {

using view_detail::finite_or_null;

// The layer state that keeps one view's layer snapshot.
std::string snapshot_name(std::string_view view) {
  const std::string one[] = {std::string(view)};
  return view_snapshot_state_names(one).front();
}

// A difference of finite values that overflows counts as the largest real.
double span(double lo, double hi) {
  const double d = hi - lo;
  // Corners at -1.7e308 and 1.7e308 subtract to infinity, which becomes the largest double. When a
  // corner is itself not finite, the raw result passes through.
  return std::isinf(d) && std::isfinite(lo) && std::isfinite(hi) ? std::numeric_limits<double>::max() : d;
}

// An empty pattern list matches nothing, so callers that mean every view must pass "*", as
// parse_view_names does.
bool matches_any(const std::vector<std::string>& patterns, std::string_view name) {
  for (const std::string& p : patterns)
    if (wildcard_match(p, name)) return true;
  return false;
}

// Drops the first state of this name, ignoring ASCII case, and does nothing when there is none, so
// callers need not check first.
void erase_layer_state(doc::Drawing& d, std::string_view name) {
  auto it = std::find_if(d.layer_states.begin(), d.layer_states.end(),
                         [&](const doc::LayerState& s) { return base::ascii_iequal(s.name, name); });
  if (it != d.layer_states.end()) d.layer_states.erase(it);
}

// The layout a paper-space view with an empty layout name belongs to: the one shown,
// else the first by tab order.
std::string default_paper_layout(const DocumentSlot& doc) {
  if (doc.current_layout) return *doc.current_layout;
  const doc::DrawingLayout* best = nullptr;
  // The strict comparison keeps the earlier layout when two share a tab order.
  for (const doc::DrawingLayout& l : doc.drawing->layouts)
    if (!best || l.tab_order < best->tab_order) best = &l;
  return best ? best->name : std::string();
}

}  // namespace

bool is_valid_view_name(std::string_view name) {
  // The limit counts bytes, not characters: 200 letters "ü" take 400 bytes in UTF-8 and are
  // refused.
  if (name.empty() || name.size() > 255 || name.front() == '*') return false;
  return name.find_first_of("\"*,/:;<=>?\\`|") == std::string_view::npos;
}

std::vector<std::string> parse_view_names(const Json& args) {
  std::vector<std::string> names = names_argument(args);
  // The fallback makes a plain list call show every view. It applies to delete as well, which is
  // why view_api insists on a name key there before calling this.
  if (names.empty()) names.push_back("*");
  return names;
}

HandlerResult list_named_views(Session& session, const std::vector<std::string>& patterns) {
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  // These pointers reach into the drawing's own list, so the drawing must not be changed until the
  // reply is built.
  std::vector<const doc::NamedView*> views;
  std::string message = "Saved views:";
  for (const doc::NamedView& v : doc->drawing->views) {
    if (!matches_any(patterns, v.name)) continue;
    views.push_back(&v);
    message += fmt::format("\n  {:<31} {}", v.name, view_space_label(v));
  }
  // No match is an ordinary answer here, whereas delete_named_views and restore_named_view report
  // an error.
  if (views.empty()) message += "\n  (none)";
  return Json{{"views", named_views_json(views)}, {"message", message}};
}

HandlerResult save_named_view(Session& session, std::string_view name, std::optional<geom::Extents> window,
                              bool layer_snapshot) {
  // The name is checked exactly as given, and before the document is touched, so a refused name
  // changes nothing. view_api trims it beforehand.
  if (!is_valid_view_name(name))
    return std::unexpected(CommandError::message(fmt::format("\"{}\" is not a valid view name.", name)));
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());

  std::optional<std::string> layout;
  const SpaceView shown = current_view(*doc);
  ViewState view{shown.center, shown.height};
  double aspect = canvas_aspect(session);
  // Through an active viewport the saved view is the viewport's, with the viewport's aspect, and
  // layout stays unset, which marks a model view. Otherwise the layout shown is recorded, if there
  // is one.
  if (active_viewport(*doc)) {
    view = viewport_view_or_current(*doc);
    aspect = view_aspect(*doc, aspect);
  } else {
    layout = doc->current_layout;
  }
  geom::Vec2 center = view.center;
  double height = view.height, width = view.height * aspect;
  // A window replaces only the centre and size; the space recorded above still follows what is
  // shown.
  if (window) {
    const double w = span(window->min.x, window->max.x), h = span(window->min.y, window->max.y);
    // Written as a negated comparison so that a NaN span is refused too.
    if (!(w > 1e-12) || !(h > 1e-12)) return std::unexpected(CommandError::message("The window has no area."));
    // Each corner is halved before adding, so two very large coordinates cannot overflow: 0 and
    // 100 give 0 + 50 = 50.
    center = {window->min.x / 2 + window->max.x / 2, window->min.y / 2 + window->max.y / 2};
    height = h;
    width = w;
  }

  const std::string_view trimmed = base::trim_unicode(name);
  doc::Drawing& d = doc::drawing_make_mut(doc->drawing);
  auto old = std::find_if(d.views.begin(), d.views.end(),
                          [&](const doc::NamedView& v) { return base::ascii_iequal(v.name, trimmed); });
  // Remembered as a flag because the iterator is no longer valid once the old view is erased, and
  // the reply still needs the answer.
  const bool replaced = old != d.views.end();
  const std::string snapshot = snapshot_name(name);
  if (layer_snapshot) {
    // An earlier state of this name goes first, so the new snapshot takes its place instead of
    // joining it.
    erase_layer_state(d, snapshot);
    d.layer_states.push_back(doc::LayerState{snapshot, d.layers});
  }
  if (replaced) {
    const std::string own = snapshot_name(old->name);
    // Replacing "Plan" by "PLAN" with a snapshot has already swapped the states above, and both
    // names compare equal, so erasing again would remove the new snapshot. Without a snapshot the
    // old view's state must go, or it would outlive its view.
    if (!(layer_snapshot && base::ascii_iequal(own, snapshot))) erase_layer_state(d, own);
    d.views.erase(old);
  }
  // A replaced view is erased and appended, so it moves to the end of the list instead of keeping
  // its place.
  d.views.push_back(doc::NamedView{std::string(name), layer_snapshot ? std::optional(snapshot) : std::nullopt, layout,
                                   center, height, width, 0.0});
  ++doc->change_counter;
  // JSON has no infinity or NaN, so numbers that are not finite are reported as null.
  return Json{{"name", std::string(name)},
              {"center", Json::array({finite_or_null(center.x), finite_or_null(center.y)})},
              {"height", finite_or_null(height)},
              {"width", finite_or_null(width)},
              {"message", fmt::format(fmt::runtime(replaced ? "View \"{}\" replaced." : "View \"{}\" saved."), name)}};
}

HandlerResult delete_named_views(Session& session, const std::vector<std::string>& patterns) {
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  // The names are copied out before drawing_make_mut, so nothing here still points into the
  // drawing when it is made writable. They also become the reply, in drawing order.
  std::vector<std::string> names;
  for (const doc::NamedView& v : doc->drawing->views)
    if (matches_any(patterns, v.name)) names.push_back(v.name);
  if (names.empty()) return std::unexpected(CommandError::message("No matching views found."));
  // The names folded once into sets: deleting every view of a drawing takes one lookup a
  // view and a layer state, not a pass over the names for each.
  std::unordered_set<std::string> views, snapshots;
  for (const std::string& x : names) views.insert(base::ascii_to_lower(x));
  for (const std::string& x : view_snapshot_state_names(names)) snapshots.insert(base::ascii_to_lower(x));
  doc::Drawing& d = doc::drawing_make_mut(doc->drawing);
  std::erase_if(d.views, [&](const doc::NamedView& v) { return views.contains(base::ascii_to_lower(v.name)); });
  // Snapshots are found by their built name, not by the view's layer_state field. States with
  // other names stay.
  std::erase_if(d.layer_states,
                [&](const doc::LayerState& s) { return snapshots.contains(base::ascii_to_lower(s.name)); });
  ++doc->change_counter;
  // Counted before the names are moved into the reply, which leaves the vector without a
  // dependable size.
  const std::size_t count = names.size();
  return Json{{"deleted", std::move(names)}, {"message", fmt::format("{} view(s) deleted.", count)}};
}

// Finds the view, switches to its space if needed, fits the view to the canvas, and puts the
// layers back last. The lookup and the size check come before any switch, so a view that fails
// them leaves the display alone.
HandlerResult restore_named_view(Session& session, std::string_view name) {
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  const std::string_view wanted = base::trim_unicode(name);
  const doc::NamedView* found = nullptr;
  for (const doc::NamedView& v : doc->drawing->views)
    if (base::ascii_iequal(v.name, wanted)) {
      found = &v;
      break;
    }
  if (!found) return std::unexpected(CommandError::message(fmt::format("Could not find view \"{}\".", wanted)));
  const doc::NamedView view = *found;  // the drawing may be copied below
  // The height must be above zero, while the width need only be finite: a width of 0 simply lets
  // the height decide in height_to_show.
  if (!std::isfinite(view.center.x) || !std::isfinite(view.center.y) || !std::isfinite(view.height) ||
      !(view.height > 0) || !std::isfinite(view.width))
    return std::unexpected(CommandError::message(fmt::format("View \"{}\" has no area.", view.name)));

  // A view keeps its whole saved width visible on a canvas of another shape.
  auto height_to_show = [&](double aspect) {
    // The larger of the saved height and the height that the width needs. A view 20 wide and 10
    // high needs 20 on a canvas of aspect 1, but stays at 10 on aspect 4, where the width needs
    // only 5. The floor of 1e-9 keeps a zero aspect from dividing.
    const double h = std::max(view.height, view.width / std::max(aspect, 1e-9));
    return std::isnan(h) ? view.height : h;
  };
  if (!view.layout) {
    // A model view shown through an active viewport stays on the layout and is applied there, with
    // the viewport's aspect. Only a layout without an active viewport has to give way to Model.
    if (doc->current_layout && !active_viewport(*doc)) {
      if (auto r = set_current_layout(session, Json{{"name", "Model"}}); !r) return std::unexpected(r.error());
      // Fetched again after the switch, so the code below does not rely on the earlier pointer.
      doc = session.current_document();
    }
    (void)apply_view_request(*doc, ViewState{view.center, height_to_show(view_aspect(*doc, canvas_aspect(session)))});
  } else {
    const std::string target = view.layout->empty() ? default_paper_layout(*doc) : *view.layout;
    const doc::DrawingLayout* layout = doc::layout_by_name(*doc->drawing, target);
    if (!layout)
      return std::unexpected(CommandError::message(
          fmt::format("View \"{}\" belongs to layout \"{}\", which does not exist.", view.name, target)));
    // Copied out because layout points into the drawing, and the name is still needed for the
    // switch.
    const std::string layout_name = layout->name;
    if (doc->current_layout != layout_name) {
      if (auto r = set_current_layout(session, Json{{"name", layout_name}}); !r) return std::unexpected(r.error());
      doc = session.current_document();
    }
    // The view belongs to the paper itself, so no viewport may stay active when the zoom is
    // applied.
    doc->active_viewport_handle.reset();
    (void)zoom_to_view(*doc, doc->view_history, ViewState{view.center, height_to_show(canvas_aspect(session))});
  }
  std::string message = fmt::format("View \"{}\" restored.", view.name);
  if (view.layer_state) {
    doc::Drawing& d = doc::drawing_make_mut(doc->drawing);
    auto state = std::find_if(d.layer_states.begin(), d.layer_states.end(),
                              [&](const doc::LayerState& s) { return base::ascii_iequal(s.name, *view.layer_state); });
    if (state == d.layer_states.end()) {
      // The view is already on screen by now, so a missing snapshot adds a sentence to the message
      // and the call still succeeds.
      message += fmt::format(" Its layer snapshot \"{}\" is missing.", *view.layer_state);
    } else {
      const doc::LayerState saved = *state;
      // Layers are paired by name, ignoring ASCII case, and the whole saved record overwrites the
      // present one. A saved layer that the drawing no longer has is skipped, and a layer added
      // since the save keeps its state.
      for (const doc::Layer& l : saved.layers)
        for (doc::Layer& mine : d.layers)
          if (base::ascii_iequal(mine.name, l.name)) {
            mine = l;
            break;
          }
    }
  }
  ++doc->change_counter;
  return Json{{"name", view.name}, {"message", message}};
}

HandlerResult view_api(Session& session, const Json& args) {
  const Json none = Json::object();
  // Arguments that are not an object act as an empty one, so the call lists all views. A missing
  // or non-string option does the same, but an empty string is refused at the end.
  const Json& a = args.is_object() ? args : none;
  std::string option = "list";
  if (auto it = a.find("option"); it != a.end() && it->is_string())
    option = base::ascii_to_lower(base::trim_unicode(it->get_ref<const std::string&>()));
  auto bad = [](std::string_view m) { return std::unexpected(CommandError::invalid_params("view", std::string(m))); };
  const auto name_it = a.find("name");
  const bool has_name = name_it != a.end() && name_it->is_string();
  if (option == "save" || option == "s" || option == "window" || option == "w") {
    if (!has_name) return bad("`name` is required");
    std::optional<geom::Vec2> p1, p2;
    if (auto it = a.find("p1"); it != a.end()) p1 = json_point2(*it);
    if (auto it = a.find("p2"); it != a.end()) p2 = json_point2(*it);
    std::optional<geom::Extents> window;
    // The points may come in any order: 20,10 and 0,0 give the minimum 0,0 and the maximum 20,10.
    // A plain save uses the window when both points are given and ignores a single one.
    if (p1 && p2)
      window = geom::Extents{{std::min(p1->x, p2->x), std::min(p1->y, p2->y)}, {std::max(p1->x, p2->x), std::max(p1->y, p2->y)}};
    if (option.front() == 'w' && !window) return bad("`p1` and `p2` (the window) are required");
    bool snapshot = session.settings.viewLayerSnapshot;
    // A boolean in the call overrides the session setting for this save only; any other type
    // leaves the setting in force.
    if (auto it = a.find("layerSnapshot"); it != a.end() && it->is_boolean()) snapshot = it->get<bool>();
    return save_named_view(session, base::trim_unicode(name_it->get_ref<const std::string&>()), window, snapshot);
  }
  if (option == "restore" || option == "r") {
    if (!has_name) return bad("`name` is required");
    // Passed on untrimmed, since restore_named_view trims the name itself.
    return restore_named_view(session, name_it->get_ref<const std::string&>());
  }
  if (option == "delete" || option == "d") {
    if (!a.contains("names") && !a.contains("name")) return bad("`names` is required");
    return delete_named_views(session, parse_view_names(a));
  }
  if (option == "list" || option == "?") return list_named_views(session, parse_view_names(a));
  if (option == "settings" || option == "e") {
    // Without a boolean the setting is left alone and the reply just reports it.
    if (auto it = a.find("layerSnapshot"); it != a.end() && it->is_boolean())
      session.settings.viewLayerSnapshot = it->get<bool>();
    return Json{{"layerSnapshot", session.settings.viewLayerSnapshot}};
  }
  if (option == "orthographic" || option == "o")
    return std::unexpected(CommandError::message("Orthographic views are not available yet: Quodra views are 2D."));
  return bad("option must be save, window, restore, delete, list or settings");
}

// One entry serves both ways in: typed VIEW gets its prompts from the factory's command, and
// structured calls go to view_api.
QUODRA_CATALOG_LIST CommandSpec named_views_command_spec() {
  return CommandSpec{
      .id = "view",
      .title = "Named Views...",
      .menu_path = {"View", "Named Views..."},
      .aliases = {"v"},
      .argument_text = "{option: save|window|restore|delete|list|settings, name? (save/window/restore), names?: "
                       "\"a,b*\" | [names] (delete/list; wildcards), p1?, p2? (window), layerSnapshot?: bool (save: "
                       "default the Layer snapshot setting; settings: change it)} (typed VIEW / -VIEW: option prompts)",
      .factory = new_view_command,
      .precondition = require_document,
      .handler = view_api,
      .edits_drawing = true,
  };
}

}  // namespace quodra::engine
