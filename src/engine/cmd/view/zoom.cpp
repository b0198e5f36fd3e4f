// The structured zoom core and the zoom entries.
#include "engine/cmd/view/zoom.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/entity_store.h"
#include "engine/args/arg_helpers.h"
#include "engine/args/call_args.h"
#include "engine/cmd/view/view_commands.h"
#include "engine/cmd/view/zoom_command.h"
#include "engine/selection/object_selection_command.h"
#include "engine/session/document_views.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "engine/units/unit_parse.h"
#include "engine/views/view_requests.h"
#include "render/entity_extents.h"

namespace quodra::engine {

namespace {

// Turns a request with a mode into a change of the current view. The handlers of the zoom entries
// all end in zoom_with_args, most after fixing or adding the mode. There a mode either computes a
// new centre and height from the current view, or builds a box and hands it to one of the box
// zooms. Previous instead takes the last view off the document's history. parse_zoom_scale and
// zoom_args_with_mode prepare arguments in the form that this core reads.
constexpr std::string_view kZoom = "zoom";

enum class ZoomMode { All, Center, Dynamic, Extents, In, Out, Object, Previous, Realtime, Scale, Window };

// Letter case is ignored but blanks are not trimmed. In, out and realtime have no one-letter form,
// so "r" is unknown.
std::optional<ZoomMode> zoom_mode_named(std::string_view text) {
  static constexpr std::pair<std::string_view, ZoomMode> kNames[] = {
      {"a", ZoomMode::All},           {"c", ZoomMode::Center},         {"d", ZoomMode::Dynamic},
      {"e", ZoomMode::Extents},       {"o", ZoomMode::Object},         {"p", ZoomMode::Previous},
      {"s", ZoomMode::Scale},         {"w", ZoomMode::Window},         {"in", ZoomMode::In},
      {"out", ZoomMode::Out},         {"all", ZoomMode::All},          {"scale", ZoomMode::Scale},
      {"window", ZoomMode::Window},   {"center", ZoomMode::Center},    {"object", ZoomMode::Object},
      {"extents", ZoomMode::Extents}, {"dynamic", ZoomMode::Dynamic},  {"previous", ZoomMode::Previous},
      {"realtime", ZoomMode::Realtime}};
  std::string folded = base::ascii_to_lower(text);
  for (auto [name, mode] : kNames)
    if (name == folded) return mode;
  return std::nullopt;
}

// The error names zoom whichever zoom entry was called.
CommandError zoom_error(std::string message) { return CommandError::invalid_params(std::string(kZoom), std::move(message)); }

// A box grown on every side by a share of its larger side; a side that overflows
// counts as the largest finite real.
geom::Extents grown(geom::Extents box, double share) {
  auto side = [](double lo, double hi) {
    double s = hi - lo;
    return std::isinf(s) ? std::numeric_limits<double>::max() : s;
  };
  // The larger side sets the margin for both directions, so a flat box gets height too: 100 by 0
  // with a share of 0.02 becomes 104 by 4. A single point has no side and stays a point.
  double g = std::fmax(side(box.min.x, box.max.x), side(box.min.y, box.max.y)) * share;
  box.min = {box.min.x - g, box.min.y - g};
  box.max = {box.max.x + g, box.max.y + g};
  return box;
}

// Gives the new view height, not a scale. The caller must have checked that there is a current
// document. With both flags set, xp is tried first, then limits, then the height passed in.
std::expected<double, CommandError> zoom_scale_height(Session& session, const Json& args, double base_height) {
  auto factor = require_number_arg(args, "factor", kZoom);
  if (!factor) return std::unexpected(factor.error());
  // Written as a negated comparison so that NaN is refused along with zero and negative factors.
  if (!(*factor > 0)) return std::unexpected(zoom_error("factor must be positive"));
  const DocumentSlot& doc = *session.current_document();
  if (arg_bool(args, "xp", false)) {
    // xp counts only inside an unlocked viewport of real width; otherwise the flag is passed over
    // and the next rule applies. A viewport 200 high at factor 0.5 shows 400 model units.
    if (auto vp = active_viewport(doc); vp && !vp->second.locked && vp->second.width > 1e-12)
      return vp->second.height / *factor;
  }
  if (arg_bool(args, "limits", false)) {
    auto limits = drawing_limits(session);
    if (!limits) return std::unexpected(limits.error());
    double aspect = view_aspect(doc, canvas_aspect(session));
    // The height at which the limits just fit: for limits 12 by 9 and a canvas aspect of 1 it is
    // 12, as the width decides, and factor 2 then gives 6. The small floors keep a zero aspect or
    // empty limits from giving a division by zero or a zero height.
    double h = std::fmax(geom::bbox_height(*limits), geom::bbox_width(*limits) / std::fmax(aspect, 1e-6));
    return std::fmax(h, 1e-9) / *factor;
  }
  return base_height / *factor;
}

// Zooms to objects only when they are not well in view already.
void reveal_objects(Session& session, const std::vector<doc::Handle>& handles) {
  DocumentSlot& doc = *session.current_document();
  // Inside an unlocked active viewport nothing is revealed and the view stays.
  if (auto vp = active_viewport(doc); vp && !vp->second.locked && vp->second.width > 1e-12) return;
  const doc::Drawing& d = *doc.drawing;
  // Objects are looked up in one space only: the model, or the current layout when no viewport is
  // active in it. Handles from another space are not found and play no part.
  const doc::EntityStore* store = &d.model;
  if (doc.current_layout && !doc.active_viewport_handle) {
    store = doc::space_entities(d, *doc.current_layout);
    if (!store) return;
  }
  geom::Extents box;
  for (doc::Handle h : handles)
    if (const doc::SharedEntity* e = doc::store_entity_by_handle(*store, h)) {
      geom::Extents b = render::entity_extents(d, **e);
      if (!b.is_empty()) box = geom::extents_union(box, b);
    }
  if (box.is_empty()) return;
  double t = current_view_twist(doc);
  // The view is an upright rectangle only in its own turned axes, so the objects' box and the view
  // centre are both turned by the twist before they are compared.
  box = geom::rotated_extents(box, t);
  ViewState base = viewport_view_or_current(doc);
  double h = base.height, aspect = view_aspect(doc, canvas_aspect(session));
  geom::Vec2 c = geom::rotated_extents(geom::Extents{base.center, base.center}, t).min;
  // Only what the command line leaves visible counts as in view.
  const double bottom = c.y + h / 2 - h * visible_canvas_share(session, doc);
  // The hidden part is taken off the bottom: with centre y 0, height 10 and a visible share of
  // 0.8, the view runs from -3 to 5.
  geom::Extents view{{c.x - aspect * h / 2, bottom}, {c.x + aspect * h / 2, c.y + h / 2}};
  auto inside = [&](geom::Vec2 p) { return p.x >= view.min.x && p.x <= view.max.x && p.y >= view.min.y && p.y <= view.max.y; };
  double j = std::fmax(geom::bbox_width(box), geom::bbox_height(box));
  // Objects that are inside but smaller than a tenth of the view height count as too small to see.
  // At height 100 a box 5 wide is zoomed to, one 10 wide is left alone. A point inside the view is
  // also left alone.
  if (inside(box.min) && inside(box.max) && !(j > 0 && j < 0.1 * h)) return;
  // The larger side is doubled, so a box 5 wide becomes 10 wide. A single point gets a box as high
  // as the current view.
  double g = j == 0 ? h / 2 : j / 2;
  box.min = {box.min.x - g, box.min.y - g};
  box.max = {box.max.x + g, box.max.y + g};
  (void)zoom_to_view_box(session, box);
}

HandlerResult null_on_success(std::expected<void, CommandError> done) {
  if (!done) return std::unexpected(done.error());
  return Json(nullptr);
}

}  // namespace

geom::Extents handles_extents(const std::vector<doc::Handle>& handles, const doc::Drawing& drawing) {
  geom::Extents box;
  for (doc::Handle h : handles) {
    // Unlike reveal_objects, this looks in the model first and then through the layouts, stopping
    // at the first match.
    const doc::SharedEntity* e = doc::store_entity_by_handle(drawing.model, h);
    for (std::size_t i = 0; !e && i < drawing.layouts.size(); ++i)
      e = doc::store_entity_by_handle(drawing.layouts[i].entities, h);
    // Unknown handles are skipped. If none has a size to show, the result is an empty box, which
    // callers must test before zooming.
    if (!e) continue;
    geom::Extents b = render::entity_extents(drawing, **e);
    if (!b.is_empty()) box = geom::extents_union(box, b);
  }
  return box;
}

HandlerResult zoom_with_args(Session& session, const Json& args) {
  // Extents applies when the mode is absent or not a string; a string that names no mode is an
  // error.
  ZoomMode mode = ZoomMode::Extents;
  if (args.is_object() && args.contains("mode") && args["mode"].is_string()) {
    auto named = zoom_mode_named(args["mode"].get_ref<const std::string&>());
    if (!named) return std::unexpected(zoom_error("unknown mode"));
    mode = *named;
  }
  DocumentSlot* doc = session.current_document();
  // The modes below and zoom_scale_height use the current document without checking again.
  if (!doc) return std::unexpected(CommandError::no_active_document());
  ViewState base = viewport_view_or_current(*doc);
  switch (mode) {
    case ZoomMode::In:
    case ZoomMode::Out:
      // A smaller height shows less and so zooms in: from 10, In gives 5 and Out gives 20, about
      // the same centre.
      apply_view_request(*doc, ViewState{base.center, base.height / (mode == ZoomMode::In ? 2.0 : 0.5)});
      return Json(nullptr);
    case ZoomMode::Realtime: {
      auto factor = require_number_arg(args, "factor", kZoom);
      if (!factor) return std::unexpected(factor.error());
      if (!(*factor > 0)) return std::unexpected(zoom_error("factor must be positive"));
      // The clamp keeps repeated realtime steps from shrinking the height to zero or growing it
      // without bound.
      apply_view_request(*doc, ViewState{base.center, std::clamp(base.height / *factor, 1e-9, 1e12)});
      return Json(nullptr);
    }
    case ZoomMode::Scale: {
      auto h = zoom_scale_height(session, args, base.height);
      if (!h) return std::unexpected(h.error());
      apply_view_request(*doc, ViewState{base.center, *h});
      return Json(nullptr);
    }
    case ZoomMode::Center:
    case ZoomMode::Dynamic: {
      auto center = require_point_arg(args, "center", kZoom);
      if (!center) return std::unexpected(center.error());
      double h = base.height;
      // A factor wins over a height when both are given. With neither, the height stays and only
      // the centre moves.
      if (args.contains("factor")) {
        auto scaled = zoom_scale_height(session, args, base.height);
        if (!scaled) return std::unexpected(scaled.error());
        h = *scaled;
      } else {
        h = json_arg_f64_or(args, "height", base.height);
      }
      // A zero or negative height from the caller is raised to this floor.
      apply_view_request(*doc, ViewState{*center, std::fmax(h, 1e-9)});
      return Json(nullptr);
    }
    case ZoomMode::Window: {
      auto p1 = require_point_arg(args, "p1", kZoom);
      if (!p1) return std::unexpected(p1.error());
      auto p2 = require_point_arg(args, "p2", kZoom);
      if (!p2) return std::unexpected(p2.error());
      double t = current_view_twist(*doc);
      // Each corner is turned on its own and then joined, which gives the window as seen on a
      // twisted view. Turning the world box of both corners would give a larger one. The union
      // also makes the order of the corners irrelevant.
      geom::Extents box = geom::rotated_extents(geom::Extents{*p1, *p1}, t);
      box = geom::extents_union(box, geom::rotated_extents(geom::Extents{*p2, *p2}, t));
      return null_on_success(zoom_to_view_box(session, box));
    }
    case ZoomMode::Extents:
      return null_on_success(zoom_extents_view(session));
    case ZoomMode::All: {
      auto shown = current_space_extents(session);
      if (!shown) return std::unexpected(shown.error());
      auto limits = drawing_limits(session);
      if (!limits) return std::unexpected(limits.error());
      // The limits are included even where nothing is drawn. If all objects lie within limits of
      // 12 by 9, the 2 percent margin is 0.24 a side and the box becomes 12.48 by 9.48.
      geom::Extents box = geom::extents_union(*shown, *limits);
      if (box.is_empty()) return Json(nullptr);
      return null_on_success(zoom_to_world_box(session, grown(box, 0.02)));
    }
    case ZoomMode::Previous: {
      auto& history = doc->view_history.views;
      // An empty history is answered with a message and is not an error.
      if (history.empty()) return Json{{"message", "No previous view saved."}};
      // Copied before pop_back, which destroys the stored element.
      ViewState last = history.back();
      history.pop_back();
      // Set without recording, so that repeated calls walk further back through the history
      // instead of switching between two views.
      set_view_unrecorded(*doc, last);
      return Json(nullptr);
    }
    case ZoomMode::Object: {
      auto handles = args_handles(session, args.is_object() ? args : Json::object());
      if (!handles) return std::unexpected(handles.error());
      if (arg_bool(args, "reveal", false)) {
        reveal_objects(session, *handles);
        return Json(nullptr);
      }
      geom::Extents box = handles_extents(*handles, *doc->drawing);
      // Nothing to show leaves the view as it is and still succeeds.
      if (box.is_empty()) return Json(nullptr);
      return null_on_success(zoom_to_world_box(session, grown(box, 0.05)));
    }
  }
  return Json(nullptr);
}

HandlerResult zoom_handler(Session& session, const Json& args) { return zoom_with_args(session, args); }

Json zoom_args_with_mode(const Json& args, std::string_view mode, std::optional<geom::Vec2> center) {
  // Anything but an object is returned as it came, with no mode added.
  if (!args.is_object()) return args;
  Json out = args;
  // Replaces a mode the caller may have given, so an entry such as zoom.window cannot be turned
  // into another zoom by its arguments.
  out["mode"] = std::string(mode);
  if (center) {
    // JSON numbers cannot hold infinity or NaN, so such a coordinate is written as null.
    auto coord = [](double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); };
    out["center"] = Json::array({coord(center->x), coord(center->y)});
  }
  return out;
}

// The suffix decides what the factor relates to: "2x" is relative to the current view, "0.5xp" to
// paper space, and a bare "2" to the limits. Gives none when the number cannot be read or is not
// positive.
std::optional<Json> parse_zoom_scale(std::string_view text) {
  std::string t = base::ascii_to_lower(base::trim_ascii(text));
  bool xp = false, limits = false;
  // A view into t, cut shorter below without copying, so t must outlive it.
  std::string_view number = t;
  if (t.size() > 1 && t.ends_with("xp")) {
    xp = true;
    number.remove_suffix(2);
  } else if (t.ends_with("x")) {
    number.remove_suffix(1);
  } else {
    limits = true;
  }
  // Trimmed again because cutting the suffix can leave a blank, as in "2 x".
  auto value = parse_distance(base::trim_ascii(number));
  if (!value || !(*value > 0)) return std::nullopt;
  return Json{{"factor", *value}, {"limits", limits}, {"xp", xp}};
}

namespace {

// The mode is a template argument by reference, which needs an object with static storage; that is
// why the names below are constants and not literals at the point of use.
template <std::string_view const& Mode>
HandlerResult fixed_mode(Session& session, const Json&) {
  // The caller's arguments are dropped, which suits the entries that take none.
  return zoom_with_args(session, Json{{"mode", Mode}});
}
template <std::string_view const& Mode>
HandlerResult with_mode(Session& session, const Json& args) {
  return zoom_with_args(session, zoom_args_with_mode(args, Mode));
}

HandlerResult zoom_object_api(Session& session, const Json& args) {
  // Only the handles are passed on, so reveal has no effect through this entry. Absent handles are
  // sent as null.
  Json call{{"mode", "object"}, {"handles", args.is_object() && args.contains("handles") ? args["handles"] : Json(nullptr)}};
  return zoom_with_args(session, call);
}

// Typed, the objects are selected first (the pick-first selection at once), then zoomed to.
std::expected<CommandPtr, CommandError> new_zoom_object_command(Session&) {
  return std::make_unique<ObjectSelectionCommand>("zoom.object", "ZOOM");
}

// These must be spellings that zoom_mode_named knows; a wrong one would compile and fail only when
// the entry is run, as an unknown mode.
constexpr std::string_view kPrevious = "previous", kIn = "in", kOut = "out", kAll = "all", kExtents = "extents",
                           kRealtime = "realtime", kDynamic = "dynamic", kWindow = "window";

constexpr std::string_view kZoomArgs =
    "{mode: extents|all|window|previous|in|out|center|dynamic|scale|realtime|object, p1?, p2?, center?, height?, "
    "factor?, xp?: bool (scale relative to paper space: in a viewport, `factor` paper units per model unit), limits?: "
    "bool (scale relative to the limits), handles?, reveal?: bool (object: zoom only when the objects are not well in "
    "view)} (center/dynamic: `center` + `height`, or `factor` with `xp`/`limits`; realtime: `factor` about the view "
    "centre; typed: Enter at the first prompt starts Realtime)";

// Every zoom entry may run inside another command.
CommandSpec zoom_entry(std::string_view id, std::string_view title, std::vector<std::string_view> menu,
                       std::vector<std::string_view> aliases, std::string_view argument_text, StructuredHandler handler,
                       CommandFactory factory = nullptr) {
  return view_entry(id, title, std::move(menu), std::move(aliases), argument_text, handler, true, factory);
}

}  // namespace

// The entries that use fixed_mode take no arguments and name no factory. The others pair a handler
// for structured calls with a command that asks for the same values, so a changed argument has to
// be carried through both.
QUODRA_CATALOG_LIST std::vector<CommandSpec> zoom_command_specs() {
  auto menu = [](std::string_view item) { return std::vector<std::string_view>{"View", "Zoom", item}; };
  return {
      zoom_entry("zoom", "Zoom", {}, {"z"}, kZoomArgs, zoom_handler, new_zoom_command),
      zoom_entry("zoom.realtime", "Zoom Realtime", menu("Realtime"), {},
                 "{factor} (> 1 zooms in, about the view centre); interactive: drag up to zoom in, down to zoom out, "
                 "Esc or Enter ends",
                 with_mode<kRealtime>, new_zoom_realtime_command),
      zoom_entry("zoom.dynamic", "Zoom Dynamic", menu("Dynamic"), {},
                 "{center, height}; interactive: a view box over the drawing extents, a point places it, the next "
                 "sizes it, Enter accepts",
                 with_mode<kDynamic>, new_zoom_dynamic_command),
      zoom_entry("zoom.previous", "Zoom Previous", menu("Previous"), {}, "", fixed_mode<kPrevious>),
      zoom_entry("zoom.window", "Zoom Window", menu("Window"), {}, "{p1, p2}", with_mode<kWindow>, new_zoom_window_command),
      zoom_entry("zoom.in", "Zoom In", menu("In"), {}, "", fixed_mode<kIn>),
      zoom_entry("zoom.out", "Zoom Out", menu("Out"), {}, "", fixed_mode<kOut>),
      zoom_entry("zoom.all", "Zoom All", menu("All"), {}, "", fixed_mode<kAll>),
      zoom_entry("zoom.extents", "Zoom Extents", menu("Extents"), {}, "", fixed_mode<kExtents>),
      zoom_entry("zoom.object", "Zoom Object", menu("Object"), {}, "{handles?}", zoom_object_api,
                 new_zoom_object_command),
  };
}

}  // namespace quodra::engine
