// view.set, view.get, pan and its quarter steps, regen, regenall and redraw.
#include "engine/cmd/view/view_commands.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/args/call_args.h"
#include "engine/cmd/view/pan_command.h"
#include "engine/cmd/view/view_internal.h"
#include "engine/entities/table_recalculation.h"
#include "engine/session/document_views.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "engine/views/view_requests.h"

namespace quodra::engine {

// JSON has no way to write NaN or infinity, so such values are sent as null.
Json view_detail::finite_or_null(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

namespace {

using view_detail::finite_or_null;

// Moves the drawing's display counter on by one; without an open drawing it does nothing.
void bump_display(Session& session) {
  if (DocumentSlot* doc = session.current_document()) ++doc->display_generation;
}

HandlerResult regen_api(Session& session, const Json&) {
  // The tables' formula cells are brought up to date before the drawing is redrawn.
  if (auto r = recalculate_tables(session, std::nullopt); !r) return std::unexpected(r.error());
  // A failed recalculation has already returned, so the counter moves only when the tables were
  // brought up to date.
  bump_display(session);
  return Json{{"message", "Regenerating model."}};
}
// Unlike regen, this leaves table formulas alone and only moves the display counter.
HandlerResult regenall_api(Session& session, const Json&) {
  bump_display(session);
  return Json{{"message", "Regenerating all viewports."}};
}
// The null result carries no message, so a redraw reports nothing.
HandlerResult redraw_api(Session& session, const Json&) {
  bump_display(session);
  return Json(nullptr);
}

// The direction is a template argument, so each instance is a plain function that fits a catalog
// entry's handler. pan_step<-1, 0> asks for -0.25 of the width, a quarter view to the left.
template <int Fx, int Fy>
HandlerResult pan_step(Session& session, const Json&) {
  return pan_by_view_fraction(session, Fx * 0.25, Fy * 0.25);
}

}  // namespace

// The arguments are checked before the drawing is looked up, so a bad call is reported as such
// even when no drawing is open, and nothing changes before both checks pass.
HandlerResult view_set_api(Session& session, const Json& args) {
  auto center = require_point_arg(args, "center", "view.set");
  if (!center) return std::unexpected(center.error());
  auto height = require_number_arg(args, "height", "view.set");
  if (!height) return std::unexpected(height.error());
  // Written as "not greater than zero" so that NaN, which fails every comparison, is refused along
  // with zero and negative heights.
  if (!(*height > 0)) return std::unexpected(CommandError::invalid_params("view.set", "height must be positive"));
  DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CommandError::no_active_document());
  // The history is handed over with the new view so that zoom.previous can come back to the old
  // one. A false result means the view was not taken, and it becomes the error below.
  if (!zoom_to_view(*doc, doc->view_history, ViewState{*center, *height}))
    return std::unexpected(
        CommandError::invalid_params("view.set", "the view is too large to show. Nothing was changed"));
  return Json(nullptr);
}

HandlerResult view_get_api(Session& session, const Json&) {
  const DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CommandError::no_active_document());
  ViewState v = current_working_view(*doc);
  return Json{{"center", Json::array({finite_or_null(v.center.x), finite_or_null(v.center.y)})},
              {"height", finite_or_null(v.height)},
              {"viewportPx", Json::array({finite_or_null(session.canvas_width), finite_or_null(session.canvas_height)})}};
}

// Takes the target in one of three forms, tried in the order center, delta, then from and to. The
// height stays as it is in all of them.
HandlerResult pan_api(Session& session, const Json& args) {
  DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CommandError::no_active_document());
  ViewState v = current_working_view(*doc);
  std::optional<geom::Vec2> center;
  if (args.is_object() && !args.empty()) {
    // The drawing follows the hand, so the view's center moves the opposite way: a delta of (5, 0)
    // from center (0, 0) gives (-5, 0).
    if (auto c = arg_point(args, "center"))
      center = *c;
    else if (auto d = arg_point(args, "delta"))
      center = v.center - *d;
  }
  // Arguments that are null, empty or hold neither earlier form end here, so the error names the
  // missing `from` or `to`.
  if (!center) {
    auto from = require_point_arg(args, "from", "pan");
    if (!from) return std::unexpected(from.error());
    auto to = require_point_arg(args, "to", "pan");
    if (!to) return std::unexpected(to.error());
    center = v.center - (*to - *from);
  }
  zoom_to_view(*doc, doc->view_history, ViewState{*center, v.height});
  return Json(nullptr);
}

// The step is measured along the screen's axes and then turned into drawing axes, so "right" stays
// right on screen in a twisted view.
HandlerResult pan_by_view_fraction(Session& session, double fx, double fy) {
  DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CommandError::no_active_document());
  ViewState v = current_working_view(*doc);
  // The view stores only its height, so the width comes from the canvas shape: height 10 on a 1000
  // by 500 canvas is 20 wide, and a quarter step is 5.
  double width = v.height * canvas_aspect(session);
  double dx = fx * width, dy = fy * v.height;
  double t = current_view_twist(*doc);
  // This rotates the step by minus the twist. With a twist of 90 degrees, a step of 5 to the right
  // becomes (0, -5) in the drawing.
  geom::Vec2 step{dx * std::cos(t) + dy * std::sin(t), dy * std::cos(t) - dx * std::sin(t)};
  zoom_to_view(*doc, doc->view_history, ViewState{v.center + step, v.height});
  return Json(nullptr);
}

CommandSpec view_entry(std::string_view id, std::string_view title, std::vector<std::string_view> menu,
                       std::vector<std::string_view> aliases, std::string_view argument_text, StructuredHandler handler,
                       bool transparent, CommandFactory factory) {
  // The transparent flag is set on the finished entry; it marks commands that may run while
  // another one is waiting at its prompt.
  CommandSpec e = command_entry(id, title, std::move(menu), std::move(aliases), argument_text, factory, handler, false);
  e.transparent = transparent;
  return e;
}

// Of these entries only pan has a factory, so it can ask for its points when typed, while
// structured calls go to pan_api. The others have just their handler.
QUODRA_CATALOG_LIST std::vector<CommandSpec> pan_and_view_command_specs() {
  auto pan_menu = [](std::string_view item) { return std::vector<std::string_view>{"View", "Pan", item}; };
  return {
      view_entry("pan", "Pan", pan_menu("Realtime"), {"p"}, "{delta: [dx,dy]} | {from, to} | {center}", pan_api, true,
                 new_realtime_pan_command),
      view_entry("pan.left", "Pan Left", pan_menu("Left"), {}, "", pan_step<-1, 0>, true),
      view_entry("pan.right", "Pan Right", pan_menu("Right"), {}, "", pan_step<1, 0>, true),
      view_entry("pan.up", "Pan Up", pan_menu("Up"), {}, "", pan_step<0, 1>, true),
      view_entry("pan.down", "Pan Down", pan_menu("Down"), {}, "", pan_step<0, -1>, true),
      view_entry("regen", "Regen", {"View", "Regen"}, {"re"}, "", regen_api, false),
      view_entry("regenall", "Regen All", {"View", "Regen All"}, {"rea"}, "", regenall_api, false),
      view_entry("redraw", "Redraw", {"View", "Redraw"}, {"r"}, "", redraw_api, true),
      view_entry("view.set", "Set View", {}, {}, "{center: [x,y], height}", view_set_api, false),
      view_entry("view.get", "Get View", {}, {}, "", view_get_api, false),
  };
}

}  // namespace quodra::engine
