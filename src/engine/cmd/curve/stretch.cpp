// Stretch by region: the per-kind point rule, the structured call and STRETCH.
#include "engine/cmd/curve/stretch.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/drawing_lookup.h"
#include "doc/entity/grips.h"
#include "doc/entity/transform.h"
#include "doc/entity_edits.h"
#include "engine/args/arg_helpers.h"
#include "engine/args/call_args.h"
#include "engine/grips/transform_entities.h"
#include "engine/pick/area_select.h"
#include "engine/pick/picking.h"
#include "engine/session/document_views.h"
#include "engine/session/script_watch.h"
#include "engine/session/selection_mode.h"
#include "engine/session/session.h"
#include "engine/session/session_picks.h"
#include "engine/session/space_access.h"
#include "engine/spatial/shown.h"
#include "engine/views/view_requests.h"
#include "geom/arc.h"

namespace quodra::engine {

namespace {

using geom::Vec2;
// Upper bound on the length of one point list given to the structured call; the lower bound
// depends on the argument.
constexpr std::size_t kMaxRegionPoints = 10000;

// One region holding the point is enough, so a point where several overlap still moves once. An
// empty list holds nothing.
bool inside(const std::vector<StretchRegion>& regions, Vec2 p) {
  return std::any_of(regions.begin(), regions.end(), [&](const StretchRegion& r) { return region_contains(r, p); });
}

// Only X and Y are tested and moved; z keeps its value.
void move_if_inside(geom::Vec3& p, const std::vector<StretchRegion>& regions, Vec2 d) {
  if (inside(regions, p.xy())) {
    p.x += d.x;
    p.y += d.y;
  }
}

// The bulge that keeps a piece's height while its chord goes from `old_chord` to
// `new_chord`.
double rescaled_bulge(double b, double old_chord, double new_chord) {
  // Bulge times half the chord is the height of a piece. A half circle of bulge 1 on a chord of 2
  // is 1 high; on a chord of 4 it gets 1 * 2 / 4 = 0.5, again 1 high. A chord shrunk to nothing
  // gives a straight piece instead of a division by zero, and the negated test sends a NaN chord
  // the same way.
  if (!(new_chord > 1e-12)) return 0;
  if (!std::isfinite(old_chord)) return b;
  return b * old_chord / new_chord;
}

// With one end inside, the arc is rebuilt through the moved end and the fixed one at its old
// height. Take radius 1 about (0, 0) from 0 to 180 degrees, with the end (-1, 0) moved by (-2, 0):
// the chord grows from 2 to 4, the bulge falls from 1 to 0.5, and the new arc has centre (-1,
// -1.5) and radius 2.5.
void stretch_arc(doc::Arc& arc, const std::vector<StretchRegion>& regions, Vec2 d) {
  const Vec2 c = arc.center.xy();
  const double r = std::abs(arc.radius);
  const double s = geom::normalize_angle(arc.start), e = geom::normalize_angle(arc.end);
  const Vec2 S = c + Vec2{std::cos(s), std::sin(s)} * r, E = c + Vec2{std::cos(e), std::sin(e)} * r;
  const bool si = inside(regions, S), ei = inside(regions, E);
  // Both ends inside means a plain shift, so radius and angles are kept exactly and not
  // recomputed.
  if (si && ei) {
    arc.center.x += d.x;
    arc.center.y += d.y;
    return;
  }
  if (!si && !ei) return;
  const Vec2 S2 = si ? S + d : S, E2 = ei ? E + d : E;
  // The counter-clockwise sweep from start to end: 350 to 10 degrees gives 20. A bulge is the
  // tangent of a quarter of the sweep, and a sweep of zero is read as a full turn, whose quarter
  // is 90 degrees.
  const double m = geom::normalize_angle(e - s);
  const double t = m > 1e-14 ? std::tan(m / 4) : std::tan(geom::kPi / 2);
  const double bulge = rescaled_bulge(t, geom::length(S - E), geom::length(S2 - E2));
  std::optional<geom::ArcSegment> a = geom::arc_from_bulge(S2, E2, bulge);
  // Nothing has been written yet, so when no arc can be built the entity stays as it was.
  if (!a) return;
  // Only X and Y of the centre are replaced; its height stays.
  arc.center.x = a->arc.center.x;
  arc.center.y = a->arc.center.y;
  arc.radius = a->arc.radius;
  arc.start = a->arc.start_angle;
  arc.end = a->arc.end_angle;
}

// Works in two passes: all vertices move first, then each curved segment gets a bulge for its new
// chord. A segment's chord needs both of its ends in their final place.
void stretch_polyline(doc::LwPolyline& pl, const std::vector<StretchRegion>& regions, Vec2 d) {
  std::vector<Vec2> before;
  before.reserve(pl.vertices.size());
  for (geom::PolyVertex& v : pl.vertices) {
    // The old positions are kept because the second pass needs the old chords after the vertices
    // have moved.
    before.push_back(v.p);
    if (inside(regions, v.p)) v.p = v.p + d;
  }
  const std::size_t n = pl.vertices.size();
  // A closed polyline has one more segment, from the last vertex back to the first: four vertices
  // give 4 segments closed and 3 open. The zero test keeps n - 1 from wrapping round on an empty
  // list.
  const std::size_t segments = n == 0 ? 0 : pl.closed ? n : n - 1;
  for (std::size_t i = 0; i < segments; ++i) {
    const std::size_t j = (i + 1) % n;
    double& b = pl.vertices[i].bulge;
    // Straight segments stay straight whatever their chord does, so only curved ones are rescaled.
    if (b != 0)
      b = rescaled_bulge(b, geom::length(before[i] - before[j]), geom::length(pl.vertices[i].p - pl.vertices[j].p));
  }
}

// The rule for kinds without points of their own to stretch: the first grip decides for the whole
// object, and the other grips are not looked at. An object without grips stays put.
void move_whole_if_first_grip_inside(doc::EntityKind& g, const std::vector<StretchRegion>& regions, Vec2 d) {
  const std::vector<Vec2> grips = doc::entity_grip_points(g);
  // The matrix part is the identity, so this shifts by d without turning or scaling.
  if (!grips.empty() && inside(regions, grips.front())) doc::transform_entity(g, geom::Affine2{1, 0, 0, 1, d.x, d.y});
}

}  // namespace

// A rectangle includes its edges. A polygon goes by the even-odd rule, so an area that its outline
// winds round twice counts as outside.
bool region_contains(const StretchRegion& region, Vec2 p) {
  if (const auto* r = std::get_if<StretchRegion::Rect>(&region.v))
    return r->min.x <= p.x && p.x <= r->max.x && r->min.y <= p.y && p.y <= r->max.y;
  const std::vector<Vec2>& pts = std::get<StretchRegion::Polygon>(region.v).points;
  const std::size_t n = pts.size();
  // Fewer than three points enclose nothing, and the return also keeps n - 1 below from wrapping
  // round on an empty list.
  if (n < 3) return false;
  bool odd = false;
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const Vec2 a = pts[i], b = pts[j];
    // Counts the edges crossed by a ray from p towards larger X. In the square from (0, 0) to (4,
    // 4), the point (1, 1) crosses only the side at x = 4 and is inside, while (-1, 1) crosses two
    // and is outside. The strict comparison on both ends counts a shared vertex once, and it lets
    // no level edge through to the division by b.y - a.y.
    if ((p.y < a.y) != (p.y < b.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) odd = !odd;
  }
  return odd;
}

// Changes `g` in place by the rule of its kind and reports nothing back; callers compare it with
// the original to learn whether it changed. It has no say in locked layers or in what was
// selected, so callers settle that first.
void stretch_entity_points(doc::EntityKind& g, const std::vector<StretchRegion>& regions, Vec2 d) {
  if (auto* dim = g.get_if<doc::Dimension>()) {
    // These four points are tested one by one, so a window over the text alone moves the text and
    // leaves the measured points.
    for (geom::Vec3* p : {&dim->p13, &dim->p14, &dim->defpt, &dim->text_mid}) move_if_inside(*p, regions, d);
    // Radial, angular and arc-length dimensions also stand on p15 (the circle point, the
    // second line's start, the vertex or the centre); the two-line angular one places
    // its arc at p16. The other kinds keep those points unused.
    const auto& k = dim->kind.v;
    if (!std::holds_alternative<doc::DimKind::Linear>(k) && !std::holds_alternative<doc::DimKind::Aligned>(k) &&
        !std::holds_alternative<doc::DimKind::Ordinate>(k))
      move_if_inside(dim->p15, regions, d);
    if (std::holds_alternative<doc::DimKind::Angular>(k)) move_if_inside(dim->p16, regions, d);
    // The jog of a jogged radius or a jog line and the break marks sit on the lines drawn
    // from those points: inside the window they go with them.
    doc::DimMarks& m = dim->marks;
    if (m.jog_line) move_if_inside(*m.jog_line, regions, d);
    if (m.jogged) {
      move_if_inside(m.jogged->center, regions, d);
      move_if_inside(m.jogged->jog, regions, d);
    }
    for (doc::DimBreak& b : m.breaks) move_if_inside(b.at, regions, d);
    dim->block.reset();  // its picture is built again from the moved points
    return;
  }
  // Without a region no point can be inside, so the kinds below would come out unchanged anyway.
  if (regions.empty()) return;
  if (auto* l = g.get_if<doc::Line>()) {
    move_if_inside(l->a, regions, d);
    move_if_inside(l->b, regions, d);
  } else if (auto* a = g.get_if<doc::Arc>()) {
    stretch_arc(*a, regions, d);
  } else if (auto* pl = g.get_if<doc::LwPolyline>()) {
    stretch_polyline(*pl, regions, d);
  } else if (auto* s = g.get_if<doc::Spline>(); s && s->fit.empty()) {
    // Only a spline without fit points gets here; one with fit points fails the condition above
    // and falls through to the first-grip rule at the end.
    for (Vec2& c : s->control)
      if (inside(regions, c)) c = c + d;
  } else if (auto* m = g.get_if<doc::MLine>()) {
    for (doc::MLineVertex& v : m->vertices) move_if_inside(v.p, regions, d);
  } else if (auto* so = g.get_if<doc::Solid>()) {
    for (geom::Vec3& c : so->corners) move_if_inside(c, regions, d);
  } else if (auto* tr = g.get_if<doc::Trace>()) {
    for (geom::Vec3& c : tr->corners) move_if_inside(c, regions, d);
  } else {
    move_whole_if_first_grip_inside(g, regions, d);
  }
}

// Appends to `handles` the shown multilines with a vertex in the region that the selection did not
// bring in. What the list already holds keeps its place, and additions follow in store order.
void stretch_region_multilines(const doc::Drawing& drawing, std::optional<std::string_view> layout,
                               const StretchRegion& region, std::vector<doc::Handle>& handles) {
  const doc::EntityStore* store = doc::space_entities(drawing, layout);
  if (!store) return;
  store->for_each([&](const doc::Entity& e) {
    const auto* m = e.kind.get_if<doc::MLine>();
    // The search through `handles` keeps a multiline already selected from being listed, and later
    // stretched, a second time.
    if (!m || !entity_is_shown(drawing, e) || std::find(handles.begin(), handles.end(), e.handle) != handles.end())
      return;
    // One vertex inside is enough. A multiline that merely passes through the region has no point
    // to move and is left out.
    if (std::any_of(m->vertices.begin(), m->vertices.end(),
                    [&](const doc::MLineVertex& v) { return region_contains(region, v.p.xy()); }))
      handles.push_back(e.handle);
  });
}

namespace {

constexpr std::string_view kName = "stretch";

// A list of points under the key: none when absent or not a list of points; a refusal
// when it has too few or too many.
std::expected<std::optional<std::vector<Vec2>>, CommandError> stretch_points_arg(const Json& args, std::string_view key,
                                                                           std::size_t min) {
  // There are three outcomes for callers to tell apart: a refusal in the outer layer, an absent
  // argument as an empty inner value, and a usable list. Hence each caller tests the result first
  // and then what it holds.
  std::optional<std::vector<Vec2>> pts = arg_points(args, key);
  if (!pts) return std::nullopt;
  if (pts->size() < min || pts->size() > kMaxRegionPoints)
    return std::unexpected(
        invalid_params(kName, fmt::format("`{}` needs {} to {} finite points", key, min, kMaxRegionPoints)));
  return pts;
}

}  // namespace

// The objects of the region, stretched.
static std::expected<std::size_t, CommandError> stretch_region(Session& session, const StretchRegion& region,
                                                        std::vector<doc::Handle> handles, Vec2 delta) {
  // All objects are stretched on a working drawing, and the slot takes it only after the last one.
  // An error on the way therefore returns with the slot still holding its old drawing, unlike the
  // interactive command, which keeps what it did before the failure.
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const std::optional<std::string> layout = current_space(session);
  // Has to come before the lock filter, so that multilines added here are filtered too.
  stretch_region_multilines(*slot->drawing, layout, region, handles);
  // Locked objects are dropped without an error and do not count in the returned number.
  std::erase_if(handles, [&](doc::Handle h) { return entity_is_locked(session, h); });
  DrawingPtr working = slot->drawing;
  doc::Drawing& d = doc::drawing_make_mut(working);
  const std::vector<StretchRegion> regions{region};
  for (doc::Handle h : handles) {
    const doc::SharedEntity* e = doc::entity_by_handle(d, h);
    if (!e || !*e) return std::unexpected(CommandError::message(fmt::format("no such entity {}", doc::handle_hex(h))));
    // A copy to work on; the stored entity stays available for the comparison below.
    doc::EntityKind g = (*e)->kind;
    stretch_entity_points(g, regions, delta);
    // An object that was found but has no point to move is not written back.
    if (g == (*e)->kind) continue;
    if (auto r = doc::set_entity_geometry(d, h, std::move(g)); !r)
      return std::unexpected(command_error_from_display(r.error()));
  }
  slot->drawing = std::move(working);
  // Counts each unlocked object that was found, including those whose geometry came out unchanged.
  return handles.size();
}

// Draws what the stretch would give with the cursor at `current`, without touching the drawing.
// Objects in `whole` are shifted, the others go through the same point rules as the real stretch,
// so picture and result agree.
std::vector<doc::EntityKind> stretch_preview_geometries(const doc::Drawing& drawing,
                                                        const std::vector<doc::Handle>& selected,
                                                        const std::vector<doc::Handle>& whole,
                                                        const std::vector<StretchRegion>& regions, Vec2 base,
                                                        Vec2 current) {
  // Bounds the work done for one preview: with 2000 objects selected, the first 500 in pick order
  // are drawn. The stretch itself has no such limit.
  constexpr std::size_t kPreviewLimit = 500;
  const Vec2 d = current - base;
  std::vector<doc::EntityKind> out;
  const std::unordered_set<std::uint64_t> moved_whole = [&] {
    std::unordered_set<std::uint64_t> set;
    for (doc::Handle h : whole) set.insert(h.value);
    return set;
  }();
  for (std::size_t i = 0; i < selected.size() && i < kPreviewLimit; ++i) {
    const doc::SharedEntity* e = doc::entity_by_handle(drawing, selected[i]);
    // An object gone from the drawing is left out of the picture, though it still uses up one of
    // the places.
    if (!e || !*e) continue;
    doc::EntityKind g = (*e)->kind;
    if (moved_whole.contains(selected[i].value)) doc::transform_entity(g, geom::Affine2{1, 0, 0, 1, d.x, d.y});
    else stretch_entity_points(g, regions, d);
    out.push_back(std::move(g));
  }
  return out;
}

// The structured call looks for `fence`, then `polygon`, then `window`, and the first one present
// decides; the others are not read. A fence moves whole objects, while the other two build a
// region and hand it to stretch_region with the objects found.
HandlerResult stretch_api(Session& session, const Json& args) {
  auto disp = displacement_arg(kName, args);
  if (!disp) return std::unexpected(disp.error());
  // Any Z part is refused before objects are looked up, since the point rules work in X and Y
  // only.
  if (disp->z != 0)
    return std::unexpected(invalid_params_str(
        kName, "takes a displacement in X and Y only, not Z; to change heights use `move`, `change` with `elevation`, "
               "or `properties.set` with a point's `position` [x, y, z]"));
  const Vec2 delta{disp->x, disp->y};
  const std::optional<std::string> layout = current_space(session);
  const SpaceRef space = layout ? SpaceRef(*layout) : std::nullopt;
  auto fence = stretch_points_arg(args, "fence", 2);
  if (!fence) return std::unexpected(fence.error());
  const DocumentSlot* slot = session.current_document();
  // A fence encloses nothing, so there is no region to test points against: the objects it finds
  // are shifted whole and the point rules are not used.
  if (*fence) {
    if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
    auto moved = copy_entities_transformed(session, select_entities_by_fence(*slot->drawing, space, **fence),
                                           geom::Affine2{1, 0, 0, 1, delta.x, delta.y}, false);
    if (!moved) return std::unexpected(moved.error());
    return Json{{"stretched", moved->size()}};
  }
  auto polygon = stretch_points_arg(args, "polygon", 3);
  if (!polygon) return std::unexpected(polygon.error());
  StretchRegion region;
  std::vector<doc::Handle> handles;
  if (*polygon) {
    if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
    // The selection must come before the next line, which moves the points out of the argument.
    handles = select_by_polygon(*slot->drawing, space, **polygon, true);
    region.v = StretchRegion::Polygon{std::move(**polygon)};
  } else {
    // Two corners make the window; points after them are ignored, as select's window does.
    auto window = stretch_points_arg(args, "window", 2);
    if (!window) return std::unexpected(window.error());
    if (!*window)
      return std::unexpected(invalid_params_str(kName, "`window` [[x,y],[x,y]], `polygon` or `fence` is required"));
    // Any two opposite corners will do: (4, 3) and (1, 5) give a rectangle from (1, 3) to (4, 5).
    // region_contains relies on min being below max on both axes.
    const Vec2 a = (**window)[0], b = (**window)[1];
    const StretchRegion::Rect rect{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
    if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
    geom::Extents box;
    box.add(rect.min);
    box.add(rect.max);
    handles = select_entities_in_box(*slot->drawing, space, box, true);
    region.v = rect;
  }
  auto n = stretch_region(session, region, std::move(handles), delta);
  if (!n) return std::unexpected(n.error());
  return Json{{"stretched", *n}};
}

}  // namespace quodra::engine

namespace quodra::engine {

// Turns a finished selection shape into what STRETCH needs: the objects found, the region whose
// points move, and the objects wholly inside. Modes that enclose nothing, or that ended with too
// few points, yield handles but no region, and then `inside` is not filled here.
StretchWindow stretch_window(const SelectionModeRecord& mode, const doc::Drawing& drawing, SpaceRef space,
                             double view_twist) {
  using Mode = SelectionModeRecord::Mode;
  // A twist that is not finite is treated as none, or it would spoil each corner computed from it.
  const double a = std::isfinite(view_twist) ? view_twist : 0.0;
  StretchWindow out;
  out.handles = select_by_selection_mode(mode, drawing, space, a).value_or(std::vector<doc::Handle>{});
  const std::vector<Vec2>& pts = mode.points;
  const bool rectangle = mode.mode == Mode::Window || mode.mode == Mode::Crossing || mode.mode == Mode::Box;
  if (rectangle && pts.size() >= 2) {
    const Vec2 f = pts[0], p = pts[1], d = p - f;
    const Vec2 u{std::cos(a), -std::sin(a)}, v{std::sin(a), std::cos(a)};
    // A box is a crossing when it was drawn leftwards as seen in the view. Without twist, (4, 0)
    // to (1, 2) gives d = (-3, 2) and u = (1, 0), so -3 and a crossing. A drag straight up or down
    // gives 0 and counts as a window.
    out.crossing = mode.mode == Mode::Crossing || (mode.mode == Mode::Box && u.x * d.x + u.y * d.y < 0);
    if (a != 0.0) {
      // The diagonal is split along the view's axes to find the two missing corners. With a twist
      // of 90 degrees, u = (0, -1) and v = (1, 0); from (0, 0) to (2, 3) that gives du = -3 and dv
      // = 2, so the other corners are (0, 3) and (2, 0).
      const double du = u.x * d.x + u.y * d.y, dv = v.x * d.x + v.y * d.y;
      out.region = StretchRegion{StretchRegion::Polygon{{f, f + u * du, p, f + v * dv}}};
    } else {
      out.region = StretchRegion{StretchRegion::Rect{{std::fmin(f.x, p.x), std::fmin(f.y, p.y)},
                                                     {std::fmax(f.x, p.x), std::fmax(f.y, p.y)}}};
    }
  } else if ((mode.mode == Mode::WPolygon || mode.mode == Mode::CPolygon) && pts.size() >= 3) {
    out.crossing = mode.mode == Mode::CPolygon;
    out.region = StretchRegion{StretchRegion::Polygon{pts}};
  }
  // What lies wholly inside moves whole: a window finds only such objects, and a
  // crossing shape is asked again as a window.
  if (out.region && !out.crossing) {
    out.inside = out.handles;
  } else if (out.region) {
    SelectionModeRecord window = mode;
    // The mode is set outright and not left as a box, because a box drawn leftwards would be taken
    // as a crossing again.
    window.mode = mode.mode == Mode::CPolygon ? Mode::WPolygon : Mode::Window;
    out.inside = select_by_selection_mode(window, drawing, space, a).value_or(std::vector<doc::Handle>{});
  }
  return out;
}

// The window's sides run along the view: u = (cos a, −sin a) and v = (sin a, cos a).
std::vector<doc::EntityKind> stretch_window_preview(Vec2 second, const Session& session, Vec2 first) {
  // Without a document the outline is drawn with no twist, not refused.
  const DocumentSlot* slot = session.current_document();
  const double twist = slot ? current_view_twist(*slot) : 0.0;
  const double t = std::isfinite(twist) ? twist : 0.0;
  const Vec2 u{std::cos(t), -std::sin(t)}, v{std::sin(t), std::cos(t)};
  const Vec2 d = second - first;
  // The corners are listed in order round the rectangle, so joining each to the next gives its
  // sides and no diagonal. The order must stay this way for the loop below.
  const Vec2 corners[] = {first, first + u * (u.x * d.x + u.y * d.y), second, first + v * (v.x * d.x + v.y * d.y)};
  std::vector<doc::EntityKind> out;
  for (std::size_t i = 0; i < 4; ++i) {
    // The remainder brings the fourth side back to the first corner.
    const Vec2 a = corners[i], b = corners[(i + 1) % 4];
    out.push_back(doc::Line{{a.x, a.y, 0}, {b.x, b.y, 0}});
  }
  return out;
}

namespace {

// STRETCH: its own selection loop, which remembers the regions that selected objects
// and which objects were picked to move whole.
// STRETCH's command state: what it selected, what moves whole (both in pick order, with
// sets for membership, as picks can hold every object of a large drawing), the regions
// whose points move, and whether picks remove objects.
struct StretchState {
  // Each list and its set hold the same handles, and whatever moves whole is also in `selection`.
  // Both pairs are changed in selection_remove_picked only, which keeps them in step.
  std::vector<doc::Handle> selection, moved_whole;
  std::unordered_set<std::uint64_t> selection_set, whole_set;
  // Regions are only ever added. One whose objects were removed again does no harm, as apply goes
  // through the selected objects alone.
  std::vector<StretchRegion> regions;
  bool remove = false;
};

// Runs from Select to Base and then either to Second, after a base point, or to Displacement.
// Selecting fills state_, and the drawing is not changed until apply, which the last two phases
// call with the finished displacement. No phase leads back to an earlier one.
class StretchCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return "STRETCH"; }

  StepResult start(Session& session) override {
    // Clears the session's selection, so the command begins with nothing selected, in line with
    // its own empty state.
    set_selection(session, {});
    session_echo(session, "Select objects to stretch by crossing-window or crossing-polygon...");
    return Step::Continue;
  }

  Prompt prompt(Session&) override {
    switch (phase_) {
      case Phase::Select:
        // A running mode or a waiting corner changes what the next point means, so each has its
        // own prompt ahead of the general one.
        if (mode_) {
          // STRETCH reads the mode's points itself; a word typed there ends the mode.
          Prompt p = selection_mode_prompt(*mode_);
          p.text_input = true;
          return p;
        }
        if (corner_) {
          Prompt p = new_prompt("Specify opposite corner", true, false, false, false, false);
          p.base_point = corner_;
          p.rectangle = true;
          return p;
        }
        return new_prompt(state_.remove ? "Remove objects" : "Select objects", true, false, true, false, true);
      case Phase::Base:
        return prompt_with_default(
            prompt_with_keywords(new_prompt("Specify base point", true, false, false, false, true), {"Displacement"}),
            "Displacement");
      case Phase::Displacement:
        return prompt_with_default(new_prompt("Specify displacement", true, false, false, false, true), "0,0");
      case Phase::Second: {
        Prompt p = new_prompt("Specify second point or <use first point as displacement>", true, false, false, false,
                              true);
        p.base_point = base_;
        return p;
      }
    }
    return new_prompt("", false, false, false, false, true);
  }

  // Input that a phase has no use for leaves the phase as it is, and the same prompt comes again.
  StepResult input(Session& session, const CommandInput& in) override {
    const auto* point = std::get_if<CommandInput::Point>(&in.v);
    const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
    switch (phase_) {
      case Phase::Select: return select_input(session, in);
      case Phase::Base:
        if (point) {
          base_ = {point->x, point->y};
          phase_ = Phase::Second;
        } else if (enter || keyword_is(in, "Displacement")) {
          phase_ = Phase::Displacement;
        }
        return Step::Continue;
      case Phase::Displacement:
        if (point) return apply(session, {point->x, point->y});
        // Enter takes the offered displacement of 0,0: nothing moves, the command ends
        // as it would for any displacement.
        return enter ? apply(session, {0, 0}) : StepResult(Step::Continue);
      case Phase::Second:
        // The displacement runs from the base point to this one: base (1, 1) and second point (4,
        // 3) give (3, 2).
        if (point) return apply(session, Vec2{point->x, point->y} - base_);
        // Here the base point itself is the displacement, measured from the origin: a base of (3,
        // 2) moves by (3, 2).
        if (enter) return apply(session, base_);
        return Step::Continue;
    }
    return Step::Continue;
  }

  std::vector<doc::EntityKind> preview(Session& session, Vec2 c) override {
    // The cursor feeds every computed corner and shift, so one that is not finite gets no picture
    // at all.
    if (!geom::is_finite(c)) return {};
    const DocumentSlot* slot = session.current_document();
    if (!slot || !slot->drawing) return {};
    if (phase_ == Phase::Select) return selection_outline(session, c);
    // Only Second has a base point to measure from; Base and Displacement show nothing.
    if (phase_ != Phase::Second) return {};
    std::vector<doc::EntityKind> out =
        stretch_preview_geometries(*slot->drawing, state_.selection, state_.moved_whole, state_.regions, base_, c);
    // A rubber line from the base point to the cursor, on top of the stretched shapes.
    out.push_back(doc::Line{{base_.x, base_.y, 0}, {c.x, c.y, 0}});
    return out;
  }

 private:
  enum class Phase : std::uint8_t { Select, Base, Displacement, Second };

  // STRETCH collects its windows and polygons itself, so it draws them while they grow:
  // the window from its first corner to the cursor (turned with the view, as its region
  // is), or the fence or polygon so far with its line to the cursor.
  std::vector<doc::EntityKind> selection_outline(const Session& session, Vec2 c) const {
    std::vector<doc::EntityKind> out;
    auto line = [&](Vec2 a, Vec2 b) { out.push_back(doc::Line{{a.x, a.y, 0}, {b.x, b.y, 0}}); };
    if (corner_) {
      out = stretch_window_preview(c, session, *corner_);
    } else if (mode_ && !mode_->points.empty()) {
      using Mode = SelectionModeRecord::Mode;
      const std::vector<Vec2>& pts = mode_->points;
      if (mode_->mode == Mode::Window || mode_->mode == Mode::Crossing || mode_->mode == Mode::Box) {
        out = stretch_window_preview(c, session, pts.front());
      } else {
        // A fence or polygon shows the segments fixed so far and one to the cursor; a polygon with
        // two or more points also gets the side that would close it.
        for (std::size_t i = 1; i < pts.size(); ++i) line(pts[i - 1], pts[i]);
        line(pts.back(), c);
        if ((mode_->mode == Mode::WPolygon || mode_->mode == Mode::CPolygon) && pts.size() >= 2) line(c, pts.front());
      }
    }
    return out;
  }

  // An exact comparison, case included, unlike the selection words, which go through word() first.
  static bool keyword_is(const CommandInput& in, std::string_view word) {
    const auto* k = std::get_if<CommandInput::Keyword>(&in.v);
    return k && k->text == word;
  }

  bool whole(doc::Handle h) const { return state_.whole_set.contains(h.value); }

  // The echo counts every handle of the pick, as other selection prompts do; an object
  // picked again by a pick that moves objects whole is moved whole. `whole_ones` names
  // the objects to move whole when the pick does not move them all whole.
  void selection_remove_picked(Session& session, const std::vector<doc::Handle>& handles, bool all_whole,
                               const std::vector<doc::Handle>& whole_ones = {}) {
    // Picks can hold every object of a large drawing: membership goes through the sets.
    if (state_.remove) {
      // The sets are emptied first and the lists then filtered against them in one pass each,
      // which keeps pick order and avoids a search of the list for each handle.
      for (doc::Handle h : handles) state_.selection_set.erase(h.value), state_.whole_set.erase(h.value);
      std::erase_if(state_.selection, [&](doc::Handle h) { return !state_.selection_set.contains(h.value); });
      std::erase_if(state_.moved_whole, [&](doc::Handle h) { return !state_.whole_set.contains(h.value); });
    } else {
      std::unordered_set<std::uint64_t> marked;
      for (doc::Handle h : whole_ones) marked.insert(h.value);
      for (doc::Handle h : handles) {
        // The insertion reports whether the handle is new, so an object picked twice is listed
        // once.
        if (state_.selection_set.insert(h.value).second) state_.selection.push_back(h);
        // The mark only goes on: an object once set to move whole stays so when a later crossing
        // finds it again, until it is removed from the selection.
        if ((all_whole || marked.contains(h.value)) && state_.whole_set.insert(h.value).second) state_.moved_whole.push_back(h);
      }
    }
    // With two objects selected, a pick of three that includes one of them says "3 found, 4
    // total". When removing, the total is what remains.
    session_echo(session, handles.empty() ? std::string("0 found")
                                          : fmt::format("{} found, {} total", handles.size(), state_.selection.size()));
    set_selection(session, state_.selection);
  }

  // A finished window or polygon: in add mode its region is kept for the stretch when
  // it selected objects; the objects wholly inside it, and those found without a region
  // (a fence), move whole. One that selected nothing keeps no region, or the points it
  // happens to hold of objects picked earlier would move.
  StepResult stretch_window_step(Session& session, const SelectionModeRecord& window) {
    const DocumentSlot* slot = session.current_document();
    if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
    const StretchWindow w = stretch_window(window, *slot->drawing, selection_space(session), current_view_twist(*slot));
    // A copy, since multilines may be added to it below.
    std::vector<doc::Handle> handles = w.handles;
    if (w.region && !state_.remove && !handles.empty()) {
      // Only crossings look for more multilines; a plain window takes just what lies wholly inside
      // it.
      if (w.crossing) stretch_region_multilines(*slot->drawing, current_space(session), *w.region, handles);
      state_.regions.push_back(*w.region);
    }
    // The handles go through in remove mode as well, where the two arguments about moving whole
    // have no effect.
    selection_remove_picked(session, handles, !w.region, w.inside);
    return Step::Continue;
  }

  StepResult finish_mode(Session& session) {
    // The mode is taken out and cleared before the step runs, so the command is back at plain
    // selection even when the step returns an error.
    SelectionModeRecord mode = std::move(*mode_);
    mode_.reset();
    return stretch_window_step(session, mode);
  }

  StepResult mode_input(Session& session, const CommandInput& in) {
    if (const auto* point = std::get_if<CommandInput::Point>(&in.v)) {
      // A true result means the mode has all the points it needs, as when a window gets its second
      // corner.
      if (add_selection_mode_point(*mode_, {point->x, point->y})) return finish_mode(session);
      return Step::Continue;
    }
    // Enter closes the shape with the points it has; a polygon with fewer than three then yields
    // no region.
    if (std::holds_alternative<CommandInput::Enter>(in.v)) return finish_mode(session);
    const std::string w = word(in);
    if (w == "u" || w == "undo") {
      // Takes back the last point only and stays in the mode; with no points left it does nothing.
      if (!mode_->points.empty()) mode_->points.pop_back();
      return Step::Continue;
    }
    // The mode must be cleared before the word is handed on, or select_input would send it
    // straight back here without end. Points given so far are dropped.
    mode_.reset();
    return select_input(session, in);
  }

  static SpaceRef selection_space(Session& session) {
    const std::optional<std::string> layout = current_space(session);
    return layout ? SpaceRef(*layout) : std::nullopt;
  }

  StepResult select_input(Session& session, const CommandInput& in) {
    // A running mode gets every input first, so its points are not taken for picks or corners.
    if (mode_) return mode_input(session, in);
    const DocumentSlot* slot = session.current_document();
    const auto* point = std::get_if<CommandInput::Point>(&in.v);
    if (point) {
      if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
      const Vec2 p{point->x, point->y};
      // With a corner waiting, the point finishes the box even when it falls on an object. Box
      // leaves it to the drag direction whether this is a window or a crossing.
      if (corner_) {
        SelectionModeRecord box{SelectionModeRecord::Mode::Box, {*corner_, p}};
        corner_.reset();
        return stretch_window_step(session, box);
      }
      // A point on an object picks it to move whole; a point on empty ground becomes the first
      // corner of a box.
      if (std::optional<doc::Handle> h = pick_object_at_point(session, p.x, p.y)) selection_remove_picked(session, {*h}, true);
      else corner_ = p;
      return Step::Continue;
    }
    if (const auto* hs = std::get_if<CommandInput::Handles>(&in.v)) {
      selection_remove_picked(session, hs->handles, true);
      return Step::Continue;
    }
    if (std::holds_alternative<CommandInput::Enter>(in.v)) {
      // Enter with a corner waiting only gives up that corner; it takes another Enter to leave the
      // selection.
      if (corner_) {
        corner_.reset();
        return Step::Continue;
      }
      // With nothing selected the command ends here and the drawing is unchanged.
      if (state_.selection.empty()) return Step::Done;
      // Kept on the document so that a later "previous" can call these objects up again.
      if (DocumentSlot* doc = session.current_document()) doc->previous_selection = state_.selection;
      phase_ = Phase::Base;
      return Step::Continue;
    }
    const std::string w = word(in);
    if (w.empty()) return Step::Continue;
    // Group is not taken as a mode here, so its word goes on to the tests below.
    if (std::optional<SelectionModeRecord> mode = parse_selection_mode(w);
        mode && mode->mode != SelectionModeRecord::Mode::Group) {
      // Keeps a waiting corner and a running mode from existing together, which the prompts and
      // the outline count on.
      corner_.reset();
      mode_ = std::move(*mode);
    } else if (w == "a" || w == "add") {
      state_.remove = false;
    } else if (w == "r" || w == "remove") {
      state_.remove = true;
    } else if (w == "l" || w == "last" || w == "all") {
      std::vector<doc::Handle> found;
      if (const doc::EntityStore* store = current_space_store(session)) {
        // The last object is the final entry of the final chunk, that is, the last in store order.
        // The empty test guards the two back() calls.
        if (w == "all") store->for_each([&](const doc::Entity& e) { found.push_back(e.handle); });
        else if (!store->empty()) found.push_back(store->chunks().back()->entities.back()->handle);
      }
      selection_remove_picked(session, found, true);
    } else if (w == "p" || w == "previous") {
      // Without a document, or with no earlier selection, the list is empty and the echo says "0
      // found".
      selection_remove_picked(session, slot ? slot->previous_selection : std::vector<doc::Handle>{}, true);
    } else {
      echo_refused_input(session, "*Invalid selection*");
    }
    return Step::Continue;
  }

  // A typed keyword or text, trimmed, lower-cased and without one leading "_".
  static std::string word(const CommandInput& in) {
    std::string t;
    if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) t = k->text;
    else if (const auto* x = std::get_if<CommandInput::Text>(&in.v)) t = x->text;
    const auto first = t.find_first_not_of(" \t"), last = t.find_last_not_of(" \t");
    // Blank text has no first character to cut from and becomes empty, which select_input ignores.
    // For example, " _CP " is cut to "_CP", lowered to "_cp" and ends as "cp".
    t = first == std::string::npos ? "" : t.substr(first, last - first + 1);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // char may hold for bytes beyond ASCII.
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!t.empty() && t.front() == '_') t.erase(0, 1);
    return t;
  }

  // Carries out the stretch in two parts: objects marked whole are shifted in one call, then the
  // rest are stretched point by point on a working drawing. The selection is cleared only on full
  // success, so after an error it still stands.
  StepResult apply(Session& session, Vec2 d) {
    DocumentSlot* slot = session.current_document();
    if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
    // What lies wholly inside moves first, by the road every move takes: an object gone
    // since it was picked, or one on a locked layer, is passed over.
    std::vector<doc::Handle> inside;
    for (doc::Handle h : state_.selection)
      if (whole(h)) inside.push_back(h);
    if (!inside.empty())
      if (auto moved = copy_entities_transformed(session, inside, geom::Affine2{1, 0, 0, 1, d.x, d.y}, false); !moved)
        return std::unexpected(moved.error());
    // Must be read after the whole objects have moved: a drawing taken earlier would put them back
    // when it is stored at the end.
    DrawingPtr working = slot->drawing;
    doc::Drawing& dr = doc::drawing_make_mut(working);
    for (doc::Handle h : state_.selection) {
      // Whole objects are done already and would move twice; locked ones are skipped without an
      // error.
      if (whole(h) || entity_is_locked(session, h)) continue;
      // An object gone since it was picked, or one that cannot take its new geometry,
      // ends the stretch there; what was moved or stretched before it stays.
      const doc::SharedEntity* e = doc::entity_by_handle(dr, h);
      std::optional<doc::DocError> failed;
      if (!e || !*e) {
        failed = doc::DocError::no_such_entity(h);
      } else {
        doc::EntityKind g = (*e)->kind;
        stretch_entity_points(g, state_.regions, d);
        // Nothing inside a region, nothing to store; this is no failure, and the loop goes on.
        if (g == (*e)->kind) continue;
        if (auto r = doc::set_entity_geometry(dr, h, std::move(g)); !r) failed = r.error();
      }
      if (failed) {
        // Stores the objects stretched so far before the error is returned.
        slot->drawing = std::move(working);
        return std::unexpected(command_error_from_display(*failed));
      }
    }
    slot->drawing = std::move(working);
    set_selection(session, {});
    return Step::Done;
  }

  // First corner of a box waiting for its opposite; empty while a mode runs.
  std::optional<Vec2> corner_;
  // Meaningful from the step to Second onwards; no earlier phase reads it.
  Vec2 base_;
  StretchState state_;
  // The mode started by a typed word, with the points given so far; empty during plain picking.
  std::optional<SelectionModeRecord> mode_;
  Phase phase_ = Phase::Select;
};

}  // namespace

// Each run gets a fresh command, so no regions or picks carry over from the run before.
std::expected<CommandPtr, CommandError> stretch_command_factory(Session&) { return std::make_unique<StretchCommand>(); }

}  // namespace quodra::engine
