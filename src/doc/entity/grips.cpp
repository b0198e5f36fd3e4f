// Grip points and stored z values of every kind, four-corner bounds, text width
// estimates and point rings.
#include "doc/entity/grips.h"

#include <cmath>

#include "base/utf8.h"
#include "doc/entity/region_measures.h"
#include "doc/entity/table_layout.h"
#include "geom/bulge.h"

namespace quodra::doc {

namespace {

// Reads and rewrites entity geometry by kind: two visitors branch at compile time on the held
// type, one collecting 2D grip points, the other passing stored z values through a caller's
// function. One point rule serves texts, attribute definitions and the attributes of an insert,
// and the elevation walk shares its attribute and insert helpers in the same way. The other
// functions work on plain corners, strings and point lists, where a ring may or may not repeat its
// first point at the end. No state is kept between calls.
Vec2 xy(const Vec3& p) { return {p.x, p.y}; }

// An empty box has no usable corners, so the origin stands in and the caller still gets exactly
// one grip.
Vec2 box_center_or_origin(const geom::Extents& box) {
  if (box.is_empty()) return {0.0, 0.0};
  return geom::point_midpoint(box.min, box.max);
}

// Calls f once per stored z: insertion point, then alignment point, then the multiline text. A
// callback that records its input sees this order. Attribute definitions come through here too.
template <class F>
void attrib_elevations(Attrib& a, const F& f) {
  a.text.insert.z = f(a.text.insert.z);
  if (a.text.align_pt) a.text.align_pt->z = f(a.text.align_pt->z);
  if (a.multiline) a.multiline->mtext.insert.z = f(a.multiline->mtext.insert.z);
}

// The insert's own z goes first, then its attributes in list order. The z scale is a factor, not a
// position, and stays as it is.
template <class F>
void insert_elevations(Insert& ins, const F& f) {
  ins.insert.z = f(ins.insert.z);
  for (Attrib& a : ins.attribs) attrib_elevations(a, f);
}

}  // namespace

Vec2 text_grip_point(const Text& t) {
  const bool at_insert = (t.halign == TextHAlign::Left && t.valign == TextVAlign::Baseline) ||
                         t.halign == TextHAlign::Aligned || t.halign == TextHAlign::Fit;
  if (!at_insert && t.align_pt) return xy(*t.align_pt);
  return xy(t.insert);
}

std::vector<std::size_t> polyline_mid_segments(const LwPolyline& pl) {
  std::vector<std::size_t> mids;
  const std::size_t n = pl.vertices.size();
  // Without this return, n - 1 would wrap round to a huge count for an open polyline without
  // vertices.
  if (n == 0) return mids;
  const std::size_t count = pl.closed ? n : n - 1;
  for (std::size_t s = 0; s < count; ++s) {
    const geom::PolyVertex& v = pl.vertices[s];
    // The modulo joins the last vertex back to the first on a closed polyline. The length test
    // below is negated so that a NaN length counts as short as well.
    const geom::PolyVertex& w = pl.vertices[(s + 1) % n];
    // The same test by which polyline_segments drops a piece.
    if (!(geom::length(v.p - w.p) > geom::kLengthTol) && std::abs(v.bulge) < geom::kBulgeTol) continue;
    // Stores the index of the vertex the piece starts at, not the piece's own running number; the
    // two differ once a piece has been dropped.
    mids.push_back(s);
  }
  return mids;
}

std::vector<Vec2> entity_grip_points(const EntityKind& geometry) {
  std::vector<Vec2> g;
  geometry.visit([&](const auto& k) {
    using T = std::decay_t<decltype(k)>;
    if constexpr (std::is_same_v<T, Line>) {
      g = {xy(k.a), geom::point_midpoint(xy(k.a), xy(k.b)), xy(k.b)};
    } else if constexpr (std::is_same_v<T, Point>) {
      g = {xy(k.p)};
    } else if constexpr (std::is_same_v<T, Circle>) {
      const Vec2 c = xy(k.center);
      const double r = k.radius;
      // The sign of the radius is kept, unlike for arcs: with radius -1 about the origin the
      // second grip is (-1, 0) and the fourth (1, 0).
      g = {c, c + Vec2{r, 0}, c + Vec2{0, r}, c - Vec2{r, 0}, c - Vec2{0, r}};
    } else if constexpr (std::is_same_v<T, Arc>) {
      const Vec2 c = xy(k.center);
      const double r = std::abs(k.radius);
      const double s = geom::normalize_angle(k.start), e = geom::normalize_angle(k.end);
      // The counter-clockwise sweep from start to end. From 350° to 10° it is 20°, so the middle
      // lies at 360°, not at the plain average of 180°. A sweep of about zero is read as a full
      // circle, whose middle is opposite the start.
      const double w = geom::normalize_angle(e - s);
      const double m = w > geom::kSweepTol ? s + w / 2 : s + geom::kPi;
      auto at = [&](double a) { return c + Vec2{r * std::cos(a), r * std::sin(a)}; };
      g = {at(s), at(m), at(e), c};
    } else if constexpr (std::is_same_v<T, Ellipse>) {
      const Vec2 c = xy(k.center), major = xy(k.major);
      // The major axis turned a quarter counter-clockwise and scaled: (2, 0) with ratio 0.5 gives
      // (0, 1).
      const Vec2 minor = Vec2{-major.y, major.x} * k.ratio;
      g = {c, c + major, c + minor, c - major, c - minor};
    } else if constexpr (std::is_same_v<T, LwPolyline>) {
      const std::vector<geom::Segment> segs = geom::polyline_segments({k.vertices, k.closed});
      for (std::size_t i = 0; i < k.vertices.size(); ++i) {
        g.push_back(k.vertices[i].p);
        // Pairs vertex i with the i-th kept piece, so after a dropped piece a midpoint no longer
        // follows the vertex its piece starts at. To trace a midpoint grip back to its piece, use
        // polyline_mid_segments, which lists the kept pieces in the same order.
        if (i < segs.size()) g.push_back(geom::segment_midpoint(segs[i]));
      }
    } else if constexpr (std::is_same_v<T, Polyline3d>) {
      for (const Vec3& p : k.points) g.push_back(xy(p));
    } else if constexpr (std::is_same_v<T, Spline>) {
      // Fit points, when there are any, replace the control points entirely; the two are never
      // mixed.
      g = k.fit.empty() ? k.control : k.fit;
    } else if constexpr (std::is_same_v<T, Helix>) {
      const Vec2 c = xy(k.center);
      // The angle at the top end: turns may be fractional, so a quarter turn counter-clockwise
      // from 0 ends at π/2, and a clockwise helix subtracts instead.
      const double a1 = k.start_angle + k.turns * (k.ccw ? geom::kTau : -geom::kTau);
      g = {c, c + Vec2{std::cos(k.start_angle), std::sin(k.start_angle)} * k.base_radius,
           c + Vec2{std::cos(a1), std::sin(a1)} * k.top_radius};
    } else if constexpr (std::is_same_v<T, Ray> || std::is_same_v<T, XLine>) {
      g = {xy(k.base), xy(k.base) + xy(k.dir)};
    } else if constexpr (std::is_same_v<T, Text>) {
      g = {text_grip_point(k)};
    } else if constexpr (std::is_same_v<T, AttDef>) {
      g = {text_grip_point(k.text)};
    } else if constexpr (std::is_same_v<T, MText> || std::is_same_v<T, Image> || std::is_same_v<T, Tolerance>) {
      g = {xy(k.insert)};
    } else if constexpr (std::is_same_v<T, Insert>) {
      g.push_back(xy(k.insert));
      for (const Attrib& a : k.attribs) g.push_back(text_grip_point(a.text));
    } else if constexpr (std::is_same_v<T, Dimension>) {
      g = {xy(k.p13), xy(k.p14), xy(k.defpt), xy(k.text_mid)};
    } else if constexpr (std::is_same_v<T, MLine>) {
      for (const MLineVertex& v : k.vertices) g.push_back(xy(v.p));
    } else if constexpr (std::is_same_v<T, Leader>) {
      for (const Vec3& p : k.vertices) g.push_back(xy(p));
    } else if constexpr (std::is_same_v<T, MLeader>) {
      for (const auto& line : k.leaders)
        for (const Vec3& p : line) g.push_back(xy(p));
      // The landing comes after all leader points, so its grip index depends on how many there
      // are.
      g.push_back(xy(k.landing));
    } else if constexpr (std::is_same_v<T, Hatch>) {
      geom::Extents box;
      // Only vertices enter the box; an arc that bulges past them does not shift the centre.
      for (const HatchLoop& l : k.loops)
        for (const geom::PolyVertex& v : l.vertices) box.add(v.p);
      g = {box_center_or_origin(box)};
    } else if constexpr (std::is_same_v<T, Region>) {
      g = {box_center_or_origin(region_extents(k))};
    } else if constexpr (std::is_same_v<T, Solid> || std::is_same_v<T, Trace> || std::is_same_v<T, Face3d>) {
      for (const Vec3& p : k.corners) g.push_back(xy(p));
    } else if constexpr (std::is_same_v<T, Viewport>) {
      const Vec2 c = xy(k.center), half = Vec2{k.width, k.height} * 0.5;
      const Vec2 a = c - half, b = c + half;
      // A negative width or height swaps a and b on that axis. Sorting them keeps the corners
      // running counter-clockwise from the lower left: size -4 by 2 about the origin still starts
      // at (-2, -1).
      const Vec2 lo{std::min(a.x, b.x), std::min(a.y, b.y)}, hi{std::max(a.x, b.x), std::max(a.y, b.y)};
      g = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
    } else if constexpr (std::is_same_v<T, Wipeout>) {
      g = k.boundary;
      // Drops the closing duplicate so that one corner does not get two grips.
      if (g.size() >= 2 && g.back() == g.front()) g.pop_back();
    } else if constexpr (std::is_same_v<T, Table>) {
      g = {xy(k.insert)};
      if (table_is_broken(k)) {
        const std::vector<TableFragment> f = table_fragments(k);
        // Starts at 1 because the insertion point already stands for the first fragment.
        for (std::size_t i = 1; i < f.size(); ++i) g.push_back(f[i].origin);
      }
    }
  });
  return g;
}

void map_entity_elevations(EntityKind& geometry, const std::function<double(double)>& f) {
  auto z = [&](Vec3& p) { p.z = f(p.z); };
  geometry.visit([&](auto& k) {
    using T = std::decay_t<decltype(k)>;
    if constexpr (std::is_same_v<T, Line>) {
      z(k.a), z(k.b);
    } else if constexpr (std::is_same_v<T, Point>) {
      z(k.p);
    } else if constexpr (std::is_same_v<T, Circle> || std::is_same_v<T, Arc> || std::is_same_v<T, Ellipse> ||
                         std::is_same_v<T, Helix>) {
      z(k.center);  // an ellipse's major axis is a direction, not a position
    } else if constexpr (std::is_same_v<T, Ray> || std::is_same_v<T, XLine>) {
      z(k.base);
    } else if constexpr (std::is_same_v<T, LwPolyline> || std::is_same_v<T, Hatch>) {
      // One elevation serves all vertices, so f runs once here, however many there are.
      k.elevation = f(k.elevation);
    } else if constexpr (std::is_same_v<T, Polyline3d>) {
      for (Vec3& p : k.points) z(p);
    } else if constexpr (std::is_same_v<T, Leader>) {
      for (Vec3& p : k.vertices) z(p);
    } else if constexpr (std::is_same_v<T, MLine>) {
      for (MLineVertex& v : k.vertices) z(v.p);
    } else if constexpr (std::is_same_v<T, Text>) {
      z(k.insert);
      if (k.align_pt) z(*k.align_pt);
    } else if constexpr (std::is_same_v<T, MText> || std::is_same_v<T, Image> || std::is_same_v<T, Table> ||
                         std::is_same_v<T, Tolerance>) {
      z(k.insert);
    } else if constexpr (std::is_same_v<T, AttDef>) {
      attrib_elevations(k, f);
    } else if constexpr (std::is_same_v<T, Insert>) {
      insert_elevations(k, f);
    } else if constexpr (std::is_same_v<T, Dimension>) {
      // Goes through pointers so that f's results land in the dimension itself; a list of Vec3
      // values would only change copies.
      for (Vec3* p : {&k.defpt, &k.text_mid, &k.p13, &k.p14, &k.p15, &k.p16}) z(*p);
      if (k.marks.jog_line) z(*k.marks.jog_line);
      if (k.marks.jogged) z(k.marks.jogged->center), z(k.marks.jogged->jog);
      for (DimBreak& b : k.marks.breaks) z(b.at);
      k.block.reset();  // the graphics block no longer matches
    } else if constexpr (std::is_same_v<T, MLeader>) {
      for (auto& line : k.leaders)
        for (Vec3& p : line) z(p);
      z(k.landing);
      if (k.text) z(k.text->insert);
      if (k.block) insert_elevations(*k.block, f);
    } else if constexpr (std::is_same_v<T, Solid> || std::is_same_v<T, Trace> || std::is_same_v<T, Face3d>) {
      for (Vec3& c : k.corners) z(c);
    } else if constexpr (std::is_same_v<T, Viewport>) {
      z(k.center);
    }
    // Splines, regions, wipeouts and unknown entities store no z.
  });
}

// The offset is captured by value, so the returned function may outlive this call.
std::function<double(double)> shift_elevation(double dz) {
  return [dz](double z) { return z + dz; };
}

std::function<double(double)> scale_elevation(double base, double factor) {
  return [base, factor](double z) { return base + (z - base) * factor; };
}

geom::Extents quad_bounds(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
  geom::Extents box;
  for (Vec2 p : {a, b, c, d})
    if (geom::is_finite(p)) box.add(p);
  return box;
}

std::array<Vec2, 4> transform_box_corners(const std::array<Vec2, 4>& corners, const geom::Affine2& t) {
  return {t.apply(corners[0]), t.apply(corners[1]), t.apply(corners[2]), t.apply(corners[3])};
}

double estimate_text_width(std::string_view text, double height) {
  std::size_t chars = 0;
  // The decoder advances i itself; the loop header only counts characters.
  for (std::size_t i = 0; i < text.size(); ++chars) base::next_code_point(text, i);
  return static_cast<double>(chars) * height * 0.9;
}

namespace {
// Compares exactly, without a tolerance. The size check keeps a single point from counting as its
// own duplicate and an empty list from being read.
bool repeats_first(const std::vector<Vec2>& pts) { return pts.size() >= 2 && pts.back() == pts.front(); }
}  // namespace

std::vector<Vec2> close_point_ring(std::vector<Vec2> points) {
  // The size is tested again because repeats_first is also false for a single point, which must
  // not be doubled.
  if (points.size() >= 2 && !repeats_first(points)) points.push_back(points.front());
  return points;
}

bool set_ring_point(std::vector<Vec2>& pts, std::size_t index, double x, double y) {
  const std::size_t n = pts.size();
  // Taken before the write, since the edit itself can make the last point equal the first.
  const bool closed = repeats_first(pts);
  const std::size_t corners = closed ? n - 1 : n;
  if (index >= corners || index >= n || !std::isfinite(x) || !std::isfinite(y)) return false;
  pts[index] = {x, y};
  // A closed ring's duplicate follows corner 0. If an edit of an open ring puts its last corner on
  // its first, the list would now read as closed and lose a corner, so a real duplicate is
  // appended: three corners become four points.
  if (closed && index == 0) pts.back() = pts.front();
  else if (!closed && repeats_first(pts)) pts.push_back(pts.front());
  return true;
}

Entity new_entity_with_defaults(EntityKind geometry, Handle handle) {
  return Entity{handle, default_common(), std::move(geometry)};
}

}  // namespace quodra::doc
