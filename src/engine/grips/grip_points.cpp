// Grip points of every entity kind.
#include "engine/grips/grip_points.h"

#include <cmath>

#include "doc/entity/region_measures.h"
#include "geom/arc.h"
#include "geom/bulge.h"

namespace quodra::engine {

using geom::Vec2;

namespace {

Vec2 xy(const doc::Vec3& p) { return {p.x, p.y}; }

bool near_equal(Vec2 a, Vec2 b) { return std::abs(a.x - b.x) <= 1e-9 && std::abs(a.y - b.y) <= 1e-9; }

// The middle lies on the arc of a curved segment, and halfway along the chord when the bulge
// yields no arc. The next vertex wraps round, so the closing segment of a closed polyline works
// too.
Vec2 segment_mid(const doc::LwPolyline& pl, std::size_t s) {
  const std::size_t n = pl.vertices.size();
  const geom::PolyVertex& v = pl.vertices[s];
  Vec2 next = pl.vertices[(s + 1) % n].p;
  if (auto arc = geom::arc_from_bulge(v.p, next, v.bulge)) return geom::arc_midpoint(arc->arc);
  return geom::point_midpoint(v.p, next);
}

// Takes in the vertices alone; the part of an arc that swells beyond them does not widen the box.
void add_loop_points(const std::vector<doc::HatchLoop>& loops, geom::Extents& box) {
  for (const doc::HatchLoop& l : loops)
    for (const geom::PolyVertex& v : l.vertices) box.add(v.p);
}

// The fallback to the origin means that a hatch or region without extents still has one grip.
Vec2 box_center_or_origin(const geom::Extents& box) {
  if (box.is_empty()) return {0.0, 0.0};
  return geom::point_midpoint(box.min, box.max);
}

}  // namespace

// Left-baseline, aligned and fitted text is held by its insertion point. Other justifications use
// the alignment point, or the insertion point when none is set.
Vec2 text_grip_point(const doc::Text& t) {
  using doc::TextHAlign;
  bool at_insert = (t.halign == TextHAlign::Left && t.valign == doc::TextVAlign::Baseline) ||
                   t.halign == TextHAlign::Aligned || t.halign == TextHAlign::Fit;
  if (!at_insert && t.align_pt) return xy(*t.align_pt);
  return xy(t.insert);
}

// Lists the segments that get a mid grip, each named by its starting vertex. Four distinct
// vertices give 0, 1, 2 when open and 0, 1, 2, 3 when closed.
std::vector<std::size_t> polyline_mid_segments(const doc::LwPolyline& pl) {
  std::vector<std::size_t> mids;
  const std::size_t n = pl.vertices.size();
  // Must come before the count, as n - 1 would wrap round to a huge number for an open polyline
  // without vertices.
  if (n == 0) return mids;
  const std::size_t count = pl.closed ? n : n - 1;
  for (std::size_t s = 0; s < count; ++s) {
    const geom::PolyVertex& v = pl.vertices[s];
    const geom::PolyVertex& w = pl.vertices[(s + 1) % n];
    // A straight segment between coinciding vertices has no length, and its mid grip would sit on
    // top of theirs.
    if (near_equal(v.p, w.p) && std::abs(v.bulge) < 1e-12) continue;
    mids.push_back(s);
  }
  return mids;
}

// The order of the points is a contract, since editing names a grip by its index alone. Reordering
// a case means changing the code that stretches that kind as well.
std::vector<Vec2> entity_grip_points(const doc::EntityKind& geometry) {
  std::vector<Vec2> g;
  geometry.visit([&](const auto& k) {
    using T = std::decay_t<decltype(k)>;
    if constexpr (std::is_same_v<T, doc::Line>) {
      g = {xy(k.a), geom::point_midpoint(xy(k.a), xy(k.b)), xy(k.b)};
    } else if constexpr (std::is_same_v<T, doc::Point>) {
      g = {xy(k.p)};
    } else if constexpr (std::is_same_v<T, doc::Circle>) {
      Vec2 c = xy(k.center);
      double r = k.radius;
      // The centre comes first, then the rim points at 0, 90, 180 and 270 degrees.
      g = {c, c + Vec2{r, 0}, c + Vec2{0, r}, c - Vec2{r, 0}, c - Vec2{0, r}};
    } else if constexpr (std::is_same_v<T, doc::Arc>) {
      Vec2 c = xy(k.center);
      double r = std::abs(k.radius);
      double s = geom::normalize_angle(k.start);
      // Normalizing the difference handles arcs that cross angle zero: from 350 to 10 degrees the
      // sweep is 20, which puts the middle at 0 degrees.
      double sweep = geom::normalize_angle(geom::normalize_angle(k.end) - s);
      if (sweep <= geom::kSweepTol) sweep = geom::kTau;
      auto at = [&](double a) { return c + Vec2{r * std::cos(a), r * std::sin(a)}; };
      g = {at(s), at(s + sweep / 2), at(s + sweep), c};
    } else if constexpr (std::is_same_v<T, doc::Ellipse>) {
      Vec2 c = xy(k.center);
      Vec2 major = xy(k.major);
      // The minor axis is the major one turned a quarter turn counterclockwise and scaled by the
      // ratio.
      Vec2 minor = Vec2{-major.y, major.x} * k.ratio;
      g = {c, c + major, c + minor, c - major, c - minor};
    } else if constexpr (std::is_same_v<T, doc::LwPolyline>) {
      std::vector<std::size_t> mids = polyline_mid_segments(k);
      for (std::size_t j = 0; j < k.vertices.size(); ++j) {
        g.push_back(k.vertices[j].p);
        // Mid grips fill the gaps after the vertices in turn: an open polyline of three distinct
        // vertices gives vertex, middle, vertex, middle, vertex. If a segment was skipped, the
        // later middles move up a place and the last vertices follow one another directly.
        if (j < mids.size()) g.push_back(segment_mid(k, mids[j]));
      }
    } else if constexpr (std::is_same_v<T, doc::Polyline3d>) {
      for (const auto& p : k.points) g.push_back(xy(p));
    } else if constexpr (std::is_same_v<T, doc::Leader>) {
      for (const auto& p : k.vertices) g.push_back(xy(p));
    } else if constexpr (std::is_same_v<T, doc::Spline>) {
      // Fit points take precedence, so the control points of a fitted spline have no grips.
      g = k.fit.empty() ? k.control : k.fit;
    } else if constexpr (std::is_same_v<T, doc::Helix>) {
      Vec2 c = xy(k.center);
      // Clockwise turns count as negative. From start angle 0, 2.25 turns put the top grip at 90
      // degrees going counterclockwise and at 270 going clockwise.
      double turns = k.ccw ? k.turns : -k.turns;
      double a1 = k.start_angle + turns * geom::kTau;
      g = {c, c + Vec2{std::cos(k.start_angle), std::sin(k.start_angle)} * k.base_radius,
           c + Vec2{std::cos(a1), std::sin(a1)} * k.top_radius};
    } else if constexpr (std::is_same_v<T, doc::Ray> || std::is_same_v<T, doc::XLine>) {
      // The second grip shows the direction and lies one direction vector away from the base.
      g = {xy(k.base), xy(k.base) + xy(k.dir)};
    } else if constexpr (std::is_same_v<T, doc::Text>) {
      g = {text_grip_point(k)};
    } else if constexpr (std::is_same_v<T, doc::AttDef>) {
      g = {text_grip_point(k.text)};
    } else if constexpr (std::is_same_v<T, doc::MText> || std::is_same_v<T, doc::Image> ||
                         std::is_same_v<T, doc::Tolerance>) {
      g = {xy(k.insert)};
    } else if constexpr (std::is_same_v<T, doc::Insert>) {
      g.push_back(xy(k.insert));
      for (const doc::Attrib& a : k.attribs) g.push_back(text_grip_point(a.text));
    } else if constexpr (std::is_same_v<T, doc::Dimension>) {
      g = {xy(k.p13), xy(k.p14), xy(k.defpt), xy(k.text_mid)};
    } else if constexpr (std::is_same_v<T, doc::MLine>) {
      for (const auto& v : k.vertices) g.push_back(xy(v.p));
    } else if constexpr (std::is_same_v<T, doc::MLeader>) {
      for (const auto& line : k.leaders)
        for (const auto& p : line) g.push_back(xy(p));
      // The landing comes after all leader points, so its index is the total number of those
      // points.
      g.push_back(xy(k.landing));
    } else if constexpr (std::is_same_v<T, doc::Hatch>) {
      geom::Extents box;
      add_loop_points(k.loops, box);
      g = {box_center_or_origin(box)};
    } else if constexpr (std::is_same_v<T, doc::Region>) {
      g = {box_center_or_origin(doc::region_extents(k))};
    } else if constexpr (std::is_same_v<T, doc::Solid> || std::is_same_v<T, doc::Trace> ||
                         std::is_same_v<T, doc::Face3d>) {
      for (const auto& p : k.corners) g.push_back(xy(p));
    } else if constexpr (std::is_same_v<T, doc::Viewport>) {
      double hw = k.width / 2, hh = k.height / 2;
      Vec2 c = xy(k.center);
      // Counterclockwise from the lower left, which places opposite corners two indices apart.
      g = {{c.x - hw, c.y - hh}, {c.x + hw, c.y - hh}, {c.x + hw, c.y + hh}, {c.x - hw, c.y + hh}};
    } else if constexpr (std::is_same_v<T, doc::Wipeout>) {
      g = k.boundary;
      // A ring that repeats its first point at the end would otherwise show two grips on one
      // corner.
      if (g.size() >= 2 && g.back() == g.front()) g.pop_back();
    } else if constexpr (std::is_same_v<T, doc::Table>) {
      g = {xy(k.insert)};
    }
  });
  return g;
}

}  // namespace quodra::engine
