// MVIEW's object, polygonal, lock, on, off and restore options.
#include "engine/cmd/layout/mview_options.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"
#include "engine/args/call_args.h"
#include "engine/cmd/layout/viewport_clip.h"
#include "engine/layouts/floating_viewports.h"
#include "engine/layouts/sheet_result_rows.h"
#include "engine/layouts/viewport_configurations.h"
#include "engine/session/current_properties.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Carries out the MVIEW options that work on existing viewports, on a boundary or on a saved
// configuration. mview_option_api normalizes the option word and hands the call to one handler, or
// returns none so that the caller creates by corners. Lock, on and off share call_viewports to
// find their targets and set_viewport_flags to change them. Object and polygonal both end in
// viewport_from_boundary. Restore maps each tile's unit square position onto a sheet area and adds
// one viewport per usable tile. Handlers check their arguments before they ask for a mutable
// drawing.
constexpr std::string_view kId = "mview";
// Bounds how many tiles one restore looks at; tiles past this index are ignored without an error,
// and skipped tiles count towards it.
constexpr std::size_t kMaxRestoredTiles = 64;
constexpr double kLargest = std::numeric_limits<double>::max();

CommandError mview_error(std::string message) { return invalid_params(kId, std::move(message)); }

struct CallViewports {
  std::string layout;
  std::vector<doc::Handle> handles;
};

// Resolves the layout first, then the handles, and keeps the viewports found for that layout.
// Success means that a document with a drawing is current and that at least one viewport was
// found, which is why the callers dereference the current document without a test of their own.
std::expected<CallViewports, CommandError> call_viewports(Session& session, const Json& args) {
  auto layout = target_layout(session, kId, args);
  if (!layout) return std::unexpected(layout.error());
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  std::vector<doc::Handle> found = viewports_by_handles(*doc->drawing, std::string_view(*layout), *handles);
  if (found.empty()) return std::unexpected(mview_error("no viewport given (pass `handles` or select viewports)"));
  // The layout text is moved only here, after the lookup above has finished with its view of it.
  return CallViewports{std::move(*layout), std::move(found)};
}

// Sets one flag of each viewport in turn; a viewport that has gone ends the walk.
template <class Set>
std::expected<void, CommandError> set_viewport_flags(DocumentSlot& doc, const std::vector<doc::Handle>& handles,
                                                     bool value, Set&& set) {
  // One mutable drawing serves the whole walk, so it is fetched once before the loop.
  doc::Drawing& d = doc::drawing_make_mut(doc.drawing);
  for (doc::Handle h : handles)
    if (auto r = set(d, h, value); !r) return std::unexpected(command_error_from_display(r.error()));
  return {};
}

// Accepts a JSON boolean or the words on and off in any letter case. Everything else, such as 1 or
// "yes", gives none, which mview_lock_api reports as a missing argument instead of assuming a
// state.
std::optional<bool> locked_arg(const Json& args) {
  if (!args.is_object()) return std::nullopt;
  auto it = args.find("locked");
  if (it == args.end()) return std::nullopt;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_string()) {
    const std::string& t = it->get_ref<const std::string&>();
    if (base::ascii_iequal(t, "on")) return true;
    if (base::ascii_iequal(t, "off")) return false;
  }
  return std::nullopt;
}

// The difference of two finite numbers can still overflow: from -1e308 to 1e308 it is infinite,
// and the largest double is returned instead. That keeps later products such as 0 * W at zero,
// where 0 times infinity would be NaN. A NaN passes through, so callers test the ends themselves.
double span_or_largest(double a, double b) {
  const double d = b - a;
  return std::isinf(d) ? kLargest : d;
}

}  // namespace

std::optional<HandlerResult> mview_option_api(Session& session, const Json& args) {
  auto given = arg_str(args, "option");
  if (!given) return std::nullopt;
  // Trimming and lowering come before the comparisons, so " LOCK " matches "lock". A blank option
  // becomes empty and counts as creation by corners.
  const std::string option = base::ascii_to_lower(base::trim_unicode(*given));
  if (option.empty() || option == "f" || option == "fit" || option == "corners") return std::nullopt;
  if (option == "l" || option == "lock") return mview_lock_api(session, args);
  if (option == "o" || option == "object") return mview_object_api(session, args);
  if (option == "p" || option == "polygonal") return mview_polygonal_api(session, args);
  if (option == "r" || option == "restore") return mview_restore_api(session, args);
  if (option == "on") return mview_on_off_api(session, args, true);
  if (option == "off") return mview_on_off_api(session, args, false);
  return std::unexpected(mview_error("option must be fit, polygonal, object, on, off, lock or restore"));
}

HandlerResult mview_object_api(Session& session, const Json& args) {
  auto layout = target_layout(session, kId, args);
  if (!layout) return std::unexpected(layout.error());
  std::optional<doc::Handle> object;
  if (args.is_object() && args.contains("object")) {
    // A handle text may carry a plus sign; a number is read as the handle's value.
    object = json_handle_plus(args["object"]);
  }
  // Covers both an absent `object` and one that can't be read as a handle.
  if (!object) return std::unexpected(mview_error("`object` (a closed object's handle) is required"));
  auto made = viewport_from_boundary(session, *layout, *object);
  if (!made) return std::unexpected(made.error());
  return Json{{"viewport", doc::handle_hex(*made)}, {"boundary", doc::handle_hex(*object)}};
}

HandlerResult mview_polygonal_api(Session& session, const Json& args) {
  auto layout = target_layout(session, kId, args);
  if (!layout) return std::unexpected(layout.error());
  auto polygon = parse_clip_polygon(kId, args);
  if (!polygon) return std::unexpected(polygon.error());
  // Tested on a temporary polyline, so a polygon refused here has added nothing to the drawing.
  if (!clip_polygon_extents(boundary_polyline(*polygon))) return std::unexpected(mview_error("the polygon has no area"));
  // The polyline has to be in the layout before the next call, because viewport_from_boundary
  // looks the boundary up by its handle.
  auto boundary = add_boundary_polyline(session, *layout, *polygon);
  if (!boundary) return std::unexpected(boundary.error());
  auto made = viewport_from_boundary(session, *layout, *boundary);
  if (!made) return std::unexpected(made.error());
  return Json{{"viewport", doc::handle_hex(*made)}, {"boundary", doc::handle_hex(*boundary)}};
}

HandlerResult mview_lock_api(Session& session, const Json& args) {
  const std::optional<bool> locked = locked_arg(args);
  // The flag is settled before any viewport is looked up, so a call lacking both is told about
  // `locked` first.
  if (!locked) return std::unexpected(mview_error("`locked` (true/false) is required"));
  auto target = call_viewports(session, args);
  if (!target) return std::unexpected(target.error());
  auto done = set_viewport_flags(*session.current_document(), target->handles, *locked, doc::set_viewport_locked);
  if (!done) return std::unexpected(done.error());
  return Json{{"viewports", handles_as_hex_json(target->handles)}, {"locked", *locked}};
}

HandlerResult mview_on_off_api(Session& session, const Json& args, bool on) {
  auto target = call_viewports(session, args);
  if (!target) return std::unexpected(target.error());
  DocumentSlot& doc = *session.current_document();
  auto done = set_viewport_flags(doc, target->handles, on, doc::set_viewport_on);
  if (!done) return std::unexpected(done.error());
  const auto& hs = target->handles;
  // A viewport that was turned off can't stay the one being worked in, so the document returns to
  // the sheet when the active viewport is among those changed. Turning viewports on leaves the
  // active one as it was.
  if (!on && doc.active_viewport_handle && std::find(hs.begin(), hs.end(), *doc.active_viewport_handle) != hs.end())
    doc.active_viewport_handle.reset();
  return Json{{"viewports", handles_as_hex_json(hs)}, {"on", on}};
}

HandlerResult mview_restore_api(Session& session, const Json& args) {
  auto layout = target_layout(session, kId, args);
  if (!layout) return std::unexpected(layout.error());
  // The name used when none is given, or when the given one is blank after trimming.
  std::string name = "*Active";
  if (auto given = arg_str(args, "name"); given && !base::trim_unicode(*given).empty())
    name = std::string(base::trim_unicode(*given));
  auto tiles = viewport_configuration_by_name(session, name);
  if (!tiles)
    return std::unexpected(CommandError::message(
        fmt::format("Could not find viewport configuration \"{}\".", base::first_chars(name, 64))));
  PaperRect area;
  std::optional<geom::Vec2> p1 = arg_point(args, "p1"), p2 = arg_point(args, "p2");
  // Both corners are needed; with just one the layout's printable area is used. The corners may
  // come in either order: (200, 0) and (0, 100) give the area 0, 0 to 200, 100.
  if (p1 && p2) {
    area = {std::min(p1->x, p2->x), std::min(p1->y, p2->y), std::max(p1->x, p2->x), std::max(p1->y, p2->y)};
  } else {
    auto printable = layout_printable_area(session, *layout);
    if (!printable) return std::unexpected(printable.error());
    area = *printable;
  }
  // Kept apart from the size tests below because comparisons with NaN are false, so a NaN span
  // would pass each of them.
  const bool finite = std::isfinite(area.x0) && std::isfinite(area.y0) && std::isfinite(area.x1) && std::isfinite(area.y1);
  const double w = span_or_largest(area.x0, area.x1), h = span_or_largest(area.y0, area.y1);
  if (!finite || area.x1 < area.x0 || area.y1 < area.y0 || w < 1e-6 || h < 1e-6)
    return std::unexpected(mview_error("the viewport has no area"));
  if (w > 1e7 || h > 1e7) return std::unexpected(mview_error("the viewport is too large"));
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  // The properties are read before the drawing is opened for change and are shared by all the
  // viewports added below.
  const doc::Common common = current_properties(session);
  doc::Drawing& d = doc::drawing_make_mut(doc->drawing);
  std::vector<doc::Handle> made;
  for (std::size_t i = 0; i < std::min(tiles->size(), kMaxRestoredTiles); ++i) {
    const doc::VportTile& tile = (*tiles)[i];
    auto box = tile_rect_in_area(tile, area);
    // A tile without a usable box is skipped, and the others are still restored.
    if (!box) continue;
    // The next id is asked for inside the loop, so it is worked out from a drawing that already
    // holds the viewports added for earlier tiles.
    doc::Viewport v = new_viewport_record(d, *box, next_viewport_id(d));
    // When the tile gives no usable view, the record keeps the view that new_viewport_record gave
    // it.
    if (auto view = tile_view_for_rect(tile, *box)) {
      v.view_center = view->center;
      v.view_height = view->height;
    }
    auto added = doc::add_entity(d, doc::Space::paper(*layout), common, std::move(v));
    if (!added) return std::unexpected(command_error_from_display(added.error()));
    made.push_back(*added);
  }
  // Reached with no tiles at all or with every examined tile skipped; in both cases nothing was
  // added.
  if (made.empty())
    return std::unexpected(
        CommandError::message(fmt::format("Viewport configuration \"{}\" has no viewports to restore.", name)));
  return Json{{"configuration", name}, {"viewports", handles_as_hex_json(made)}};
}

// Reads the tile's corners as fractions of the area. A tile from (0.5, 0) to (1, 1) in an area of
// 200 by 100 at the origin gets W = 200 and H = 100, so its box runs from (100, 0) to (200, 100).
std::optional<geom::Extents> tile_rect_in_area(const doc::VportTile& t, PaperRect area) {
  const double v[4] = {t.lower_left.x, t.lower_left.y, t.upper_right.x, t.upper_right.y};
  // Has to come before clamping, since clamp would turn an infinite corner into 0 or 1 and hide
  // it.
  for (double c : v)
    if (!std::isfinite(c)) return std::nullopt;
  auto clamp01 = [](double c) { return std::clamp(c, 0.0, 1.0); };
  const double lx = clamp01(v[0]), ly = clamp01(v[1]), ux = clamp01(v[2]), uy = clamp01(v[3]);
  // Measured after clamping, so a tile lying wholly outside the unit square is dropped too: x from
  // 1.2 to 1.5 clamps to 1 and 1, which leaves no width.
  if (ux - lx < 1e-6 || uy - ly < 1e-6) return std::nullopt;
  const double W = span_or_largest(area.x0, area.x1), H = span_or_largest(area.y0, area.y1);
  const double xa = area.x0 + lx * W, xb = area.x0 + ux * W, ya = area.y0 + ly * H, yb = area.y0 + uy * H;
  geom::Extents box;
  box.min = {std::min(xa, xb), std::min(ya, yb)};
  box.max = {std::max(xa, xb), std::max(ya, yb)};
  return box;
}

// Picks a view height that keeps the tile's full width visible in a box of another shape. With
// aspect 2 and height 10 the tile is 20 wide; a square box has a = 1, so the height grows to 2 *
// 10 / 1 = 20. A box of 300 by 100 has a = 3, the fitted height is about 6.7, and the original 10
// stays.
std::optional<TileView> tile_view_for_rect(const doc::VportTile& t, const geom::Extents& box) {
  const double h = t.height;
  // Written as !(h > 0) so that a NaN height is refused along with zero and negative ones.
  if (!std::isfinite(t.center.x) || !std::isfinite(t.center.y) || !(h > 0) || !std::isfinite(h)) return std::nullopt;
  const double a = box_width(box) / std::max(box_height(box), 1e-12);
  double height = h;
  const double r = t.aspect;
  if (r > 0 && std::isfinite(r)) {
    const double fitted = r * h / a;
    // The height only ever grows, because a smaller one would cut off the top and bottom of the
    // tile's view.
    if (a > 0 && !std::isnan(fitted) && fitted >= h) height = fitted;
  }
  // The fitted height can overflow to infinity for a very narrow box, and then no view is given.
  if (!std::isfinite(height)) return std::nullopt;
  return TileView{t.center, height};
}

}  // namespace quodra::engine
