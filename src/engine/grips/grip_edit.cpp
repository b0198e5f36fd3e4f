// Stretching grips, grip menu options and the hot-grip mode transforms.
#include "engine/grips/grip_edit.h"

#include <array>
#include <cmath>

#include "doc/dim_text_metrics.h"
#include "doc/entity/transform.h"
#include "doc/entity/grips.h"
#include "engine/pick/hit_geometry.h"
#include "geom/arc.h"
#include "geom/spline_eval.h"
#include "geom/spline_fit.h"

namespace quodra::engine {

using geom::Vec2;
using doc::EntityKind;

namespace {

constexpr double kTol = 1e-9;
// Indexed by the value of GripAction and cast back to it when parsing, so the names must stay in
// the order of the enumerators.
constexpr std::array<std::string_view, 6> kActionNames = {"addVertex", "removeVertex", "toArc",
                                                          "toLine",    "lengthen",     "radius"};

// Leaves z alone, so a point dragged in plan keeps its elevation.
void set_xy(doc::Vec3& p, Vec2 q) {
  p.x = q.x;
  p.y = q.y;
}
double angle_of(Vec2 v) { return geom::normalize_angle(std::atan2(v.y, v.x)); }

std::optional<EntityKind> moved(const EntityKind& g, Vec2 delta) { return translated_geometry(g, delta.x, delta.y); }

// Rebuilds the arc through its start, middle and end with the dragged one replaced, so all of
// centre, radius and angles may change. The caller handles the centre grip, index 3, which keeps i
// inside the three points. Refused when no arc passes through them.
std::optional<EntityKind> stretch_arc(const doc::Arc& a, std::size_t i, Vec2 p) {
  double r = std::abs(a.radius);
  double s = geom::normalize_angle(a.start), e = geom::normalize_angle(a.end);
  double sweep = geom::normalize_angle(e - s);
  // Equal start and end angles mean a whole circle here, not an empty arc; otherwise the middle
  // point would fall on the start.
  if (sweep <= geom::kSweepTol) sweep = geom::kTau;
  Vec2 c = a.center.xy();
  auto at = [&](double t) { return c + Vec2{r * std::cos(t), r * std::sin(t)}; };
  std::array<Vec2, 3> pts = {at(s), at(s + sweep / 2), at(e)};
  pts[i] = p;
  auto arc = geom::arc_from_three_points(pts[0], pts[1], pts[2]);
  if (!arc) return std::nullopt;
  return doc::Arc{{arc->center.x, arc->center.y, 0.0}, arc->radius, arc->start_angle, arc->end_angle};
}

// Ellipse parameters count from the major axis. When an edit turns that axis by a quarter turn,
// they must drop by pi/2 to name the same places on the curve: a start of pi/2 becomes 0. A full
// ellipse has no ends to preserve and is left as it is.
void shift_ellipse_params(doc::Ellipse& e) {
  double diff = e.end - e.start;
  if (!std::isfinite(diff)) return;
  double sweep = geom::normalize_angle(diff);
  if (sweep <= geom::kSweepTol || std::abs(sweep - geom::kTau) <= kTol) return;
  e.start = geom::normalize_angle(e.start - geom::kPi / 2);
  e.end = geom::normalize_angle(e.end - geom::kPi / 2);
}

// Grips 1 and 3 are the ends of the major axis, 2 and 4 those of the minor one. The ratio must
// stay within (0, 1], so when the dragged axis crosses the other in length the two swap roles.
// With half-axes 5 and 2, pulling grip 1 in to distance 1 gives a major axis of length 2 at right
// angles to the drag, with ratio 0.5.
std::optional<EntityKind> stretch_ellipse(doc::Ellipse e, std::size_t i, Vec2 p) {
  Vec2 c = e.center.xy();
  Vec2 major = e.major.xy();
  double l = geom::length(major);
  if (!(l > kTol)) return std::nullopt;
  if (i == 0) return moved(e, p - c);
  double minor_len = e.ratio * l;
  if (i == 1 || i == 3) {
    // Grip 3 is the far end of the axis, so its vector is reversed to keep the major axis pointing
    // the way it did.
    Vec2 t = i == 1 ? p - c : c - p;
    double b = geom::length(t);
    if (!(b > kTol)) return std::nullopt;
    if (b >= minor_len) {
      e.major = {t.x, t.y, 0.0};
      e.ratio = std::clamp(minor_len / b, 1e-9, 1.0);
    } else {
      Vec2 perp = Vec2{-t.y, t.x} / b * minor_len;
      e.major = {perp.x, perp.y, 0.0};
      e.ratio = std::clamp(b / minor_len, 1e-9, 1.0);
      shift_ellipse_params(e);
    }
    return e;
  }
  Vec2 h = major / l;
  // The distance from the major axis line is what counts, so sliding a minor grip parallel to that
  // axis changes nothing. With a major half-length of 5 and a distance of 8 the axes swap: the new
  // major length is 8 and the ratio 0.625.
  double o = std::abs(geom::cross(p - c, h));
  if (!(o > kTol)) return std::nullopt;
  if (l >= o) {
    e.ratio = std::clamp(o / l, 1e-9, 1.0);
  } else {
    Vec2 m = Vec2{-h.y, h.x} * o;
    e.major = {m.x, m.y, 0.0};
    e.ratio = std::clamp(l / o, 1e-9, 1.0);
    shift_ellipse_params(e);
  }
  return e;
}

// A vertex grip puts its vertex on the point. A segment grip acts by shape: a straight segment
// shifts whole, keeping its length and direction while its neighbours follow, and a curved one
// keeps its ends and is bent to pass through the point.
std::optional<EntityKind> stretch_polyline(doc::LwPolyline pl, std::size_t index, Vec2 p, Vec2 delta) {
  const std::size_t n = pl.vertices.size();
  PolylineGrip g = classify_polyline_grip(pl, index);
  if (auto* v = std::get_if<PolylineGrip::Vertex>(&g.v)) {
    if (v->index >= n) return std::nullopt;
    pl.vertices[v->index].p = p;
    return pl;
  }
  if (auto* s = std::get_if<PolylineGrip::Segment>(&g.v)) {
    std::size_t a = s->index, b = (s->index + 1) % n;
    if (a >= n || b >= n) return std::nullopt;
    if (std::abs(pl.vertices[a].bulge) <= 1e-12) {
      pl.vertices[a].p = pl.vertices[a].p + delta;
      // With a single vertex both ends wrap to the same one, which must not be shifted twice.
      if (b != a) pl.vertices[b].p = pl.vertices[b].p + delta;
    } else {
      pl.vertices[a].bulge = pick::bulge_through_point(pl.vertices[a].p, p, pl.vertices[b].p);
    }
    return pl;
  }
  return std::nullopt;
}

std::optional<EntityKind> stretch_viewport(doc::Viewport v, std::size_t i, Vec2 p) {
  std::vector<Vec2> corners = doc::entity_grip_points(v);
  // The corners run round the rectangle, so flipping bit 1 of the index gives the diagonal one: 0
  // pairs with 2, and 1 with 3. That corner stays fixed during the drag.
  Vec2 opposite = corners[(i % 4) ^ 2];
  double dx = p.x - opposite.x, dy = p.y - opposite.y;
  if (!(std::abs(dx) > kTol) || !(std::abs(dy) > kTol)) return std::nullopt;
  Vec2 center = geom::point_midpoint(p, opposite);
  Vec2 old_center = v.center.xy();
  // Without a clip and with usable heights, the view grows with the frame so that its scale is
  // kept. A view height of 100 in a frame 50 high gives a factor of 2, so a frame dragged to 80
  // high shows 160. The view centre shifts by the frame centre's move times the same factor. This
  // has to come before the frame's own height and centre are overwritten, as both are read here.
  if (!v.clip && v.height > 0 && std::isfinite(v.height) && v.view_height > 0 && std::isfinite(v.view_height) &&
      std::isfinite(dy) && dy != 0) {
    double s = v.view_height / v.height;
    v.view_center = v.view_center + (center - old_center) * s;
    v.view_height = s * std::abs(dy);
  }
  if (!geom::is_finite(v.view_center) || !std::isfinite(v.view_height)) return std::nullopt;
  set_xy(v.center, center);
  v.width = std::abs(dx);
  v.height = std::abs(dy);
  return v;
}

// The index counts the leader points line after line. An index past the last of them is the
// landing, which carries the text and block along by the same shift while the leader points stay
// where they are.
std::optional<EntityKind> stretch_mleader(doc::MLeader m, std::size_t i, Vec2 p, Vec2 delta) {
  std::size_t k = 0;
  for (auto& line : m.leaders)
    for (auto& pt : line) {
      if (k++ == i) {
        set_xy(pt, p);
        return m;
      }
    }
  set_xy(m.landing, m.landing.xy() + delta);
  if (m.text) set_xy(m.text->insert, m.text->insert.xy() + delta);
  if (m.block) set_xy(m.block->insert, m.block->insert.xy() + delta);
  return m;
}

std::optional<EntityKind> stretch_dimension(doc::Dimension d, std::size_t i, Vec2 p) {
  switch (i) {
    case 0: set_xy(d.p13, p); break;
    case 1: set_xy(d.p14, p); break;
    case 2: {
      set_xy(d.defpt, p);
      // Moving this point of a radius or diameter dimension gives up a hand-placed text position,
      // whereas dragging the text, in the default case, claims one.
      bool radial = std::holds_alternative<doc::DimKind::Diameter>(d.kind.v) ||
                    std::holds_alternative<doc::DimKind::Radius>(d.kind.v);
      if (radial) d.user_text_pos = false;
      break;
    }
    default:
      set_xy(d.text_mid, p);
      d.user_text_pos = true;
      break;
  }
  // Dropped after every edit, so that a block belonging to the former points is not kept with the
  // new ones.
  d.block.reset();
  return d;
}

// A text may have its grip at the insertion or at the alignment point, so both move by the same
// shift and their offset is preserved.
void move_attrib(doc::Attrib& a, Vec2 delta) {
  set_xy(a.text.insert, a.text.insert.xy() + delta);
  if (a.text.align_pt) set_xy(*a.text.align_pt, a.text.align_pt->xy() + delta);
}

// A value is a change in arc length: 5 on a radius of 10 turns the end by 0.5 radians. The start
// turns the other way, so a positive value lengthens the arc at either end. A point sets only the
// angle of the end, since the radius stays. Without a value the point is read unchecked, so the
// caller must supply one of the two.
std::optional<EntityKind> lengthen_arc(doc::Arc a, std::size_t grip, std::optional<Vec2> point,
                                       std::optional<double> value) {
  if (value) {
    if (!(a.radius > kTol)) return std::nullopt;
    double da = *value / a.radius;
    if (grip == 2)
      a.end = geom::normalize_angle(a.end + da);
    else
      a.start = geom::normalize_angle(a.start - da);
  } else {
    Vec2 v = *point - a.center.xy();
    if (!(geom::length(v) > kTol)) return std::nullopt;
    (grip == 2 ? a.end : a.start) = angle_of(v);
  }
  // Ends that meet are taken as a full turn, which the check below then refuses: lengthening
  // cannot close an arc into a circle.
  double sweep = geom::normalize_angle(a.end - a.start);
  if (sweep <= geom::kSweepTol) sweep = geom::kTau;
  if (!(sweep > kTol && sweep < 6.283185306179586)) return std::nullopt;
  return a;
}

// Keeps the line's direction and moves one end along it. A value is added to the length, while a
// point is projected onto the line: for a line from (0, 0) to (4, 0), dragging the second end to
// (6, 3) gives a length of 6 and an end at (6, 0). A point behind the fixed end projects to a
// negative length and is refused.
std::optional<EntityKind> lengthen_line(doc::Line l, std::size_t grip, std::optional<Vec2> point,
                                        std::optional<double> value) {
  doc::Vec3& moving = grip == 0 ? l.a : l.b;
  Vec2 fixed = grip == 0 ? l.b.xy() : l.a.xy();
  Vec2 span = moving.xy() - fixed;
  double old_len = geom::length(span);
  if (!(old_len > 0)) return std::nullopt;
  Vec2 dir = span / old_len;
  double len = value ? old_len + *value : geom::dot(*point - fixed, dir);
  if (!(len > kTol) || std::isinf(len)) return std::nullopt;
  set_xy(moving, fixed + dir * len);
  return l;
}

// Expects an action that the grip's menu offers, but checks the grip and the point again for
// itself. The polyline is taken by value, so a refusal midway leaves the caller's geometry as it
// was.
std::optional<EntityKind> apply_polyline_action(doc::LwPolyline pl, std::size_t index, GripAction action,
                                                std::optional<Vec2> point) {
  const std::size_t n = pl.vertices.size();
  PolylineGrip g = classify_polyline_grip(pl, index);
  const auto* vert = std::get_if<PolylineGrip::Vertex>(&g.v);
  const auto* seg = std::get_if<PolylineGrip::Segment>(&g.v);
  switch (action) {
    case GripAction::AddVertex: {
      if (!point) return std::nullopt;
      // On a vertex grip the new vertex goes into the segment that starts there. The value n
      // stands for no segment and is refused next.
      std::size_t s = vert ? vert->index : seg ? seg->index : n;
      if (s >= n) return std::nullopt;
      // Splitting segment 1 puts the new vertex at index 2. It takes over the segment's widths,
      // and both halves become straight, because the former bulge described an arc between the
      // former ends.
      geom::PolyVertex nv{*point, 0.0, pl.vertices[s].start_width, pl.vertices[s].end_width};
      pl.vertices[s].bulge = 0.0;
      pl.vertices.insert(pl.vertices.begin() + static_cast<std::ptrdiff_t>(s) + 1, nv);
      return pl;
    }
    case GripAction::RemoveVertex: {
      // At least three vertices are needed, so that two remain after the removal.
      if (!vert || n < 3 || vert->index >= n) return std::nullopt;
      std::size_t j = vert->index;
      pl.vertices.erase(pl.vertices.begin() + static_cast<std::ptrdiff_t>(j));
      // The segment arriving at the removed vertex now runs to a different end, so its bulge is
      // cleared. For vertex 0 of a closed polyline that is the closing segment, whose bulge is on
      // the last vertex; an open one has no segment arriving there.
      if (j > 0)
        pl.vertices[j - 1].bulge = 0.0;
      else if (pl.closed)
        pl.vertices.back().bulge = 0.0;
      return pl;
    }
    case GripAction::ToArc: {
      if (!seg || !point) return std::nullopt;
      std::size_t a = seg->index, b = (seg->index + 1) % n;
      if (a >= n || b >= n) return std::nullopt;
      double bulge = pick::bulge_through_point(pl.vertices[a].p, *point, pl.vertices[b].p);
      // A bulge of about zero would leave the segment straight, so such a point is refused rather
      // than reported as an arc.
      if (!std::isfinite(bulge) || std::abs(bulge) < 1e-12) return std::nullopt;
      pl.vertices[a].bulge = bulge;
      return pl;
    }
    case GripAction::ToLine:
      if (!seg || seg->index >= n) return std::nullopt;
      pl.vertices[seg->index].bulge = 0.0;
      return pl;
    default:
      return std::nullopt;
  }
}

}  // namespace

std::string_view grip_action_name(GripAction action) { return kActionNames[static_cast<std::size_t>(action)]; }

// The match is exact, case included; an unknown name gives an empty answer.
std::optional<GripAction> parse_grip_action(std::string_view name) {
  for (std::size_t i = 0; i < kActionNames.size(); ++i)
    if (kActionNames[i] == name) return static_cast<GripAction>(i);
  return std::nullopt;
}

// Walks the vertices and mid grips in the order entity_grip_points lays them out, one mid grip
// after each vertex while any are left. With three vertices and mid segments {1}, the indices 0 to
// 3 name vertex 0, segment 1, vertex 1 and vertex 2. An index beyond the last grip gives None.
PolylineGrip classify_polyline_grip(const doc::LwPolyline& pl, std::size_t index) {
  std::vector<std::size_t> mids = doc::polyline_mid_segments(pl);
  std::size_t counter = 0;
  for (std::size_t j = 0; j < pl.vertices.size(); ++j) {
    if (counter++ == index) return {PolylineGrip::Vertex{j}};
    // The size test must come first, since the counter may step only where a mid grip exists.
    if (j < mids.size() && counter++ == index) return {PolylineGrip::Segment{mids[j]}};
  }
  return {PolylineGrip::None{}};
}

EntityKind translated_geometry(const EntityKind& geometry, double dx, double dy) {
  EntityKind copy = geometry;
  doc::transform_entity(copy, geom::Affine2::translation(dx, dy));
  return copy;
}

std::optional<EntityKind> stretch_grip(const doc::Drawing& drawing, const EntityKind& geometry, std::size_t index,
                                       Vec2 point) {
  std::optional<EntityKind> out = stretch_grip(geometry, index, point);
  // Index 3 is the text grip of a dimension. The line is adjusted after the plain stretch because
  // it follows the text's new place.
  if (out && index >= 3)
    if (auto* dim = out->get_if<doc::Dimension>()) doc::dim_line_follow_text(drawing, *dim);
  return out;
}

// Each kind either takes the point itself or shifts by the difference between the point and the
// grip's present position. The input is not modified: every branch edits a copy.
std::optional<EntityKind> stretch_grip(const EntityKind& geometry, std::size_t index, Vec2 point) {
  if (!geom::is_finite(point)) return std::nullopt;
  std::vector<Vec2> grips = doc::entity_grip_points(geometry);
  // The branches below index control points, vertices and attributes directly by the grip index,
  // relying on this bound.
  if (index >= grips.size()) return std::nullopt;
  const Vec2 delta = point - grips[index];
  const Vec2 p = point;
  const std::size_t i = index;
  return geometry.visit([&](const auto& k) -> std::optional<EntityKind> {
    using T = std::decay_t<decltype(k)>;
    // These kinds have no shape to change through a grip, so dragging one moves the whole object.
    if constexpr (std::is_same_v<T, doc::Point> || std::is_same_v<T, doc::Text> || std::is_same_v<T, doc::MText> ||
                  std::is_same_v<T, doc::AttDef> || std::is_same_v<T, doc::Image> || std::is_same_v<T, doc::Hatch> ||
                  std::is_same_v<T, doc::Region> || std::is_same_v<T, doc::Tolerance>) {
      return moved(geometry, delta);
    } else if constexpr (std::is_same_v<T, doc::Line>) {
      if (i == 1) return moved(geometry, delta);
      T l = k;
      set_xy(i == 0 ? l.a : l.b, p);
      return l;
    } else if constexpr (std::is_same_v<T, doc::Circle>) {
      if (i == 0) return moved(geometry, delta);
      // The four rim grips act alike: just the distance from the centre counts, not the direction
      // of the drag.
      double r = geom::length(p - k.center.xy());
      if (!(r > kTol)) return std::nullopt;
      T c = k;
      c.radius = r;
      return c;
    } else if constexpr (std::is_same_v<T, doc::Arc>) {
      if (i == 3) return moved(geometry, delta);
      return stretch_arc(k, i, p);
    } else if constexpr (std::is_same_v<T, doc::Ellipse>) {
      return stretch_ellipse(k, i, p);
    } else if constexpr (std::is_same_v<T, doc::LwPolyline>) {
      return stretch_polyline(k, i, p, delta);
    } else if constexpr (std::is_same_v<T, doc::Polyline3d>) {
      T pl = k;
      set_xy(pl.points[i], p);
      return pl;
    } else if constexpr (std::is_same_v<T, doc::Leader>) {
      T l = k;
      set_xy(l.vertices[i], p);
      return l;
    } else if constexpr (std::is_same_v<T, doc::Spline>) {
      // Without fit points the grips are the control points, and moving one leaves the rest of the
      // curve's data unchanged.
      if (k.fit.empty()) {
        T s = k;
        s.control[i] = p;
        return s;
      }
      // A fitted curve follows its fit points: it is fitted again through them. Too few
      // distinct places left would give a curve that nothing can evaluate.
      std::vector<Vec2> fit = k.fit;
      fit[i] = p;
      if (geom::dedupe_fit_points(fit, k.closed).first.size() < (k.closed ? 3u : 2u)) return std::nullopt;
      T s = geom::spline_through_points(fit, k.closed, k.fit_opts);
      if (!geom::spline_is_valid(s)) return std::nullopt;
      return s;
    } else if constexpr (std::is_same_v<T, doc::Helix>) {
      if (i == 0) return moved(geometry, delta);
      Vec2 v = p - k.center.xy();
      double r = geom::length(v);
      T h = k;
      // The base grip sets both the radius and the angle where the helix starts, and its radius
      // must not vanish. The top grip sets its radius alone, which may shrink to zero and make a
      // cone.
      if (i == 1) {
        if (!(r > kTol)) return std::nullopt;
        h.base_radius = r;
        h.start_angle = angle_of(v);
      } else {
        h.top_radius = r;
      }
      return h;
    } else if constexpr (std::is_same_v<T, doc::Ray> || std::is_same_v<T, doc::XLine>) {
      if (i == 0) return moved(geometry, delta);
      Vec2 v = p - k.base.xy();
      double d = geom::length(v);
      // The direction is stored with length 1, so a point on the base, which gives none, is
      // refused.
      if (!(d > kTol)) return std::nullopt;
      T r = k;
      r.dir = {v.x / d, v.y / d, 0.0};
      return r;
    } else if constexpr (std::is_same_v<T, doc::Insert>) {
      if (i == 0) return moved(geometry, delta);
      T ins = k;
      // Grip 0 is the insertion point, so attribute grips are one ahead of their place in the
      // list.
      move_attrib(ins.attribs[i - 1], delta);
      return ins;
    } else if constexpr (std::is_same_v<T, doc::Dimension>) {
      return stretch_dimension(k, i, p);
    } else if constexpr (std::is_same_v<T, doc::MLine>) {
      T m = k;
      set_xy(m.vertices[i].p, p);
      return m;
    } else if constexpr (std::is_same_v<T, doc::MLeader>) {
      return stretch_mleader(k, i, p, delta);
    } else if constexpr (std::is_same_v<T, doc::Solid> || std::is_same_v<T, doc::Trace> ||
                         std::is_same_v<T, doc::Face3d>) {
      T s = k;
      set_xy(s.corners[i], p);
      return s;
    } else if constexpr (std::is_same_v<T, doc::Viewport>) {
      return stretch_viewport(k, i, p);
    } else if constexpr (std::is_same_v<T, doc::Wipeout>) {
      T w = k;
      if (!doc::set_ring_point(w.boundary, i, p.x, p.y)) return std::nullopt;
      return w;
    } else if constexpr (std::is_same_v<T, doc::Table>) {
      if (i == 0) return moved(geometry, delta);
      if (!k.breaks) return std::nullopt;
      T t = k;
      // Grip i belongs to offset i - 1, and the list may be shorter than that. With one offset
      // stored, dragging grip 3 first adds two zero offsets and then shifts the third.
      auto& offsets = t.breaks->offsets;
      while (offsets.size() < i) offsets.push_back({0.0, 0.0});
      // An offset that is not finite never placed its fragment: the drag starts from none.
      if (!geom::is_finite(offsets[i - 1])) offsets[i - 1] = {0.0, 0.0};
      offsets[i - 1] = offsets[i - 1] + delta;
      return t;
    } else {
      return std::nullopt;
    }
  });
}

// Besides filling the menu, this decides what apply_grip_action accepts, so an option left out
// here cannot be applied either.
std::vector<GripAction> grip_menu_options(const EntityKind& geometry, std::size_t index) {
  if (geometry.is<doc::Line>()) {
    if (index == 0 || index == 2) return {GripAction::Lengthen};
    return {};
  }
  if (geometry.is<doc::Arc>()) {
    if (index == 0 || index == 2) return {GripAction::Lengthen};
    if (index == 1) return {GripAction::Radius};
    return {};
  }
  if (const auto* pl = geometry.get_if<doc::LwPolyline>()) {
    PolylineGrip g = classify_polyline_grip(*pl, index);
    if (std::holds_alternative<PolylineGrip::Vertex>(g.v)) {
      // Removal needs more than two vertices, the same limit that the removal itself enforces.
      if (pl->vertices.size() <= 2) return {GripAction::AddVertex};
      return {GripAction::AddVertex, GripAction::RemoveVertex};
    }
    if (const auto* s = std::get_if<PolylineGrip::Segment>(&g.v)) {
      bool arc = s->index < pl->vertices.size() && std::abs(pl->vertices[s->index].bulge) > 1e-12;
      return {GripAction::AddVertex, arc ? GripAction::ToLine : GripAction::ToArc};
    }
  }
  return {};
}

std::optional<EntityKind> apply_grip_action(const EntityKind& geometry, std::size_t index, GripAction action,
                                            std::optional<Vec2> point, std::optional<double> value) {
  // Checking against the menu first lets the helpers rely on the grip: lengthening an arc or a
  // line can arrive only with index 0 or 2.
  std::vector<GripAction> offered = grip_menu_options(geometry, index);
  if (std::find(offered.begin(), offered.end(), action) == offered.end()) return std::nullopt;
  if (point && !geom::is_finite(*point)) return std::nullopt;
  if (value && !std::isfinite(*value)) return std::nullopt;
  // Polylines branch off before the test for missing input, because removing a vertex and
  // straightening a segment need neither a point nor a value.
  if (const auto* pl = geometry.get_if<doc::LwPolyline>()) return apply_polyline_action(*pl, index, action, point);
  if (!point && !value) return std::nullopt;
  if (const auto* a = geometry.get_if<doc::Arc>()) {
    if (action == GripAction::Lengthen) return lengthen_arc(*a, index, point, value);
    // Here a value is the new radius itself, not a change as in lengthening. Centre and angles
    // stay, so the ends of the arc move.
    double r = value ? *value : geom::length(*point - a->center.xy());
    if (!(r > kTol) || std::isinf(r)) return std::nullopt;
    doc::Arc out = *a;
    out.radius = r;
    return out;
  }
  if (const auto* l = geometry.get_if<doc::Line>()) return lengthen_line(*l, index, point, value);
  return std::nullopt;
}

std::optional<geom::Affine2> grip_mode_transform(GripMode mode, Vec2 base, Vec2 point) {
  Vec2 d = point - base;
  switch (mode) {
    case GripMode::Stretch:
      return std::nullopt;
    case GripMode::Move:
      return geom::Affine2::translation(d.x, d.y);
    case GripMode::Rotate:
      // The angle is that of the direction from base to point, counted from the x axis, not from
      // where the drag began.
      return geom::rotation_about_point(base, angle_of(d));
    case GripMode::Scale: {
      // The distance from base to point is itself the factor. The shift keeps the base in place:
      // for base (2, 1) and a distance of 3 it is (-4, -2), and 3 * 2 - 4 gives 2 again.
      double s = geom::length(d);
      if (!(s > kTol) || !std::isfinite(s)) return std::nullopt;
      return geom::Affine2{s, 0, 0, s, base.x - s * base.x, base.y - s * base.y};
    }
    case GripMode::Mirror:
      // The mirror line runs through both points, so they must be distinct.
      if (!(geom::length(d) > kTol)) return std::nullopt;
      return geom::mirror_transform(base, point);
  }
  return std::nullopt;
}

}  // namespace quodra::engine
