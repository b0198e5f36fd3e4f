// Kind-by-kind rules of the entity transform.
#include "doc/entity/transform.h"

#include <cmath>
#include <optional>

#include "geom/ellipse.h"

namespace quodra::doc {

using geom::Affine2;
using geom::normalize_angle;

namespace {

// What every rule needs of the transform, derived once per call.
// The rotation is found only when a rule turns an angle: most entities are lines and
// polylines, and atan2 would cost more than mapping their points.
struct Frame {
  // Held by reference, so the transform must outlive the Frame.
  const Affine2& t;
  // One factor stands for both axes: scaling by 2 in x and 8 in y gives a determinant of 16 and a
  // factor of 4.
  double s;     // length factor: sqrt|det|
  bool mirror;  // det < 0 (NaN does not mirror)

  explicit Frame(const Affine2& tr) : t(tr) {
    double det = tr.det();
    s = std::sqrt(std::fabs(det));
    mirror = det < 0.0;
  }

  // Rotation of the image of the x axis, in [0, 2π).
  double theta() const {
    if (!theta_) theta_ = normalize_angle(std::atan2(t.b, t.a));
    return *theta_;
  }

  // z passes through unchanged, since the transform is planar.
  void map(Vec3& p) const {
    Vec2 q = t.apply({p.x, p.y});
    p.x = q.x;
    p.y = q.y;
  }
  Vec2 map(Vec2 p) const { return t.apply(p); }
  // A turned direction loses its z: it lies in the plane after any transform.
  void turn_flat(Vec3& v) const {
    Vec2 q = t.apply_vector({v.x, v.y});
    v = {q.x, q.y, 0.0};
  }
  double turn(double angle) const { return normalize_angle(angle + theta()); }

 private:
  // Filled on the first call of theta(); mutable because the rules see the Frame as const. This
  // makes a Frame unfit for sharing between threads, and each transform call builds its own.
  mutable std::optional<double> theta_;
};

void map_loops(std::vector<HatchLoop>& loops, const Frame& f) {
  for (HatchLoop& loop : loops)
    for (PolyVertex& v : loop.vertices) {
      v.p = f.map(v.p);
      // The sign of a bulge tells on which side of its segment the arc lies, and mirroring swaps
      // the sides.
      if (f.mirror) v.bulge = -v.bulge;
    }
}

// With follow_mirror set, a mirroring transform leaves the angle as it was, so 0.5 stays 0.5; in
// the other cases theta is added. The points and the height change either way.
void transform_text(Text& text, const Frame& f, bool follow_mirror) {
  f.map(text.insert);
  if (text.align_pt) f.map(*text.align_pt);
  text.height *= f.s;
  // A mirrored text keeps reading left to right: its rotation is kept, not reflected.
  text.rotation = (f.mirror && follow_mirror) ? normalize_angle(text.rotation) : f.turn(text.rotation);
}

// Column count and flags are not lengths and stay as they are; an MText without columns is left
// alone.
void scale_columns(MText& m, const Frame& f) {
  if (!m.columns) return;
  m.columns->gutter *= f.s;
  m.columns->height *= f.s;
  for (double& h : m.columns->heights) h *= f.s;
}

void transform_mtext(MText& m, const Frame& f) {
  f.map(m.insert);
  m.height *= f.s;
  m.width *= f.s;
  scale_columns(m, f);
  m.rotation = f.turn(m.rotation);
}

void transform_insert(Insert& ins, const Frame& f) {
  f.map(ins.insert);
  ins.scale.x *= f.s;
  ins.scale.y *= f.s;
  ins.scale.z *= f.s;
  double turned = f.turn(ins.rotation);
  if (f.mirror) {
    // A mirrored reference is written as a negated y scale plus a rotation, and both must change
    // together.
    ins.scale.y = -ins.scale.y;
    // The inner difference is the old rotation again, so the result is theta minus that rotation.
    // Mirroring x to -x has theta 180°, which takes a rotation of 30° to 150°.
    ins.rotation = normalize_angle(f.theta() - (turned - f.theta()));
  } else {
    ins.rotation = turned;
  }
  for (Attrib& a : ins.attribs) {
    // Attributes stay in their reference's frame: they turn with it even when mirrored,
    // so they keep the place and angle their definitions have in the mirrored block.
    transform_text(a.text, f, /*follow_mirror=*/false);
    if (a.multiline) a.multiline = transform_multiline_attrib(*a.multiline, f.t);
  }
  ins.col_spacing *= f.s;
  ins.row_spacing *= f.s;
}

void transform_arc(Arc& arc, const Frame& f) {
  Vec2 c{arc.center.x, arc.center.y};
  // Both end points are mapped from the old centre and radius, so this has to come before either
  // is overwritten; the new angles are then read off the mapped points.
  Vec2 p0 = f.map(c + Vec2{std::cos(arc.start), std::sin(arc.start)} * arc.radius);
  Vec2 p1 = f.map(c + Vec2{std::cos(arc.end), std::sin(arc.end)} * arc.radius);
  f.map(arc.center);
  arc.radius *= f.s;
  Vec2 nc{arc.center.x, arc.center.y};
  auto angle_of = [&](Vec2 p) { return normalize_angle(std::atan2(p.y - nc.y, p.x - nc.x)); };
  // A mirrored arc swaps its ends so that it still runs counter-clockwise.
  arc.start = angle_of(f.mirror ? p1 : p0);
  // Example: an arc from 0° to 90° mirrored from x to -x has its ends at 180° and 90°, and is
  // stored as 90° to 180°.
  arc.end = angle_of(f.mirror ? p0 : p1);
}

void transform_ellipse(Ellipse& el, const Frame& f) {
  // The old centre, axis and parameters are saved because the entity's own are overwritten before
  // the end points are worked out.
  Vec2 c{el.center.x, el.center.y};
  Vec2 m{el.major.x, el.major.y};
  double r = el.ratio, t0 = el.start, t1 = el.end;
  f.map(el.center);
  f.turn_flat(el.major);
  double span = t1 - t0;
  // With a non-finite parameter only the centre and the major axis are transformed.
  if (!std::isfinite(span)) return;
  // Normalizing takes a span of a full turn to 0 or, through rounding, to just under a full turn,
  // so the test below looks near both ends.
  double w = normalize_angle(span);
  if (w <= 1e-14 || std::fabs(w - geom::kTau) < 1e-9) return;  // a full ellipse keeps its parameters
  // The minor axis is the major one turned a quarter left and scaled by the ratio.
  Vec2 n{-m.y * r, m.x * r};
  Vec2 p0 = f.map(c + m * std::cos(t0) + n * std::sin(t0));
  Vec2 p1 = f.map(c + m * std::cos(t1) + n * std::sin(t1));
  geom::EllipseGeom mapped{{el.center.x, el.center.y}, {el.major.x, el.major.y}, r, 0.0, geom::kTau};
  // The ends are found again as parameters on the mapped axes, and swapped under mirroring so that
  // the curve still runs from start to end in the same sense.
  double a0 = geom::ellipse_parameter_at(mapped, p0);
  double a1 = geom::ellipse_parameter_at(mapped, p1);
  el.start = f.mirror ? a1 : a0;
  el.end = f.mirror ? a0 : a1;
}

void transform_ray(RayLine& r, const Frame& f) {
  f.map(r.base);
  f.turn_flat(r.dir);
  double len = std::hypot(r.dir.x, r.dir.y);
  // The direction is brought back to unit length, so (1, 0) scaled by 3 is stored as (1, 0) again.
  // A length that is tiny or NaN fails this test and gives the zero vector instead of a division.
  if (len > 1e-9) {
    r.dir.x /= len;
    r.dir.y /= len;
  } else {
    r.dir = {0.0, 0.0, 0.0};
  }
}

void transform_dimension(Dimension& d, const Frame& f) {
  for (Vec3* p : {&d.defpt, &d.text_mid, &d.p13, &d.p14, &d.p15, &d.p16}) f.map(*p);
  // Only the linear kind has a rotation turned here; for other kinds the mapped points carry the
  // change.
  if (auto* lin = std::get_if<DimKind::Linear>(&d.kind.v)) lin->rotation = f.turn(lin->rotation);
  if (d.marks.oblique) {
    double o = *d.marks.oblique;
    d.marks.oblique = f.mirror ? normalize_angle(2 * f.theta() - o) : normalize_angle(o + f.theta());
  }
  if (d.marks.jog_line) f.map(*d.marks.jog_line);
  if (d.marks.jogged) {
    f.map(d.marks.jogged->center);
    f.map(d.marks.jogged->jog);
  }
  for (DimBreak& b : d.marks.breaks) {
    f.map(b.at);
    b.size *= f.s;
  }
  d.block.reset();  // the graphics block no longer matches
}

void transform_mleader(MLeader& ml, const Frame& f) {
  for (auto& leader : ml.leaders)
    for (Vec3& p : leader) f.map(p);
  f.map(ml.landing);
  // The dogleg, like the arrow, is an annotation size of the style: it keeps its length.
  if (ml.text) {
    // These steps are written out instead of calling transform_mtext, which would also turn the
    // rotation.
    MText& m = *ml.text;
    f.map(m.insert);
    m.height *= f.s;
    m.width *= f.s;
    scale_columns(m, f);  // the content's rotation follows the landing, not the transform
  }
  if (ml.block) {
    // Wrapping the block in a temporary EntityKind sends it through the Insert rule, attributes
    // included.
    EntityKind temp{*ml.block};
    transform_entity(temp, f.t);
    // get_if finds the Insert because the rule edits the record in place and does not change the
    // kind held.
    ml.block = std::move(*temp.get_if<Insert>());
  }
}

void transform_table(Table& tb, const Frame& f) {
  f.map(tb.insert);
  for (double& w : tb.col_widths) w *= f.s;
  for (double& h : tb.row_heights) h *= f.s;
  tb.text_height *= f.s;
  if (tb.breaks) {
    for (double& h : tb.breaks->heights) h *= f.s;
    // An offset is a displacement from the computed corner, so it is mapped as a vector, while
    // heights and spacing are plain lengths.
    for (Vec2& o : tb.breaks->offsets) o = f.t.apply_vector(o);
    tb.breaks->height *= f.s;
    tb.breaks->spacing *= f.s;
  }
}

void transform_tolerance(Tolerance& tol, const Frame& f) {
  f.map(tol.insert);
  // A direction that is not finite or has almost no length counts as pointing along x.
  double a = 0.0;
  if (std::isfinite(tol.dir.x) && std::isfinite(tol.dir.y) && std::hypot(tol.dir.x, tol.dir.y) > 1e-12)
    a = normalize_angle(std::atan2(tol.dir.y, tol.dir.x));
  // As with text, mirroring keeps the direction instead of reflecting it.
  double na = f.mirror ? normalize_angle(a) : normalize_angle(a + f.theta());
  // Built from the angle, so the old length is not kept: (3, 0) under a quarter turn becomes (0,
  // 1).
  tol.dir = {std::cos(na), std::sin(na), 0.0};
}

// Visitor whose overload is picked by the kind held, editing the record in place. It refers to the
// Frame and must not outlive it.
struct Rules {
  const Frame& f;

  void operator()(Line& l) const {
    f.map(l.a);
    f.map(l.b);
  }
  void operator()(Point& p) const { f.map(p.p); }
  void operator()(Circle& c) const {
    f.map(c.center);
    c.radius *= f.s;
  }
  void operator()(Arc& a) const { transform_arc(a, f); }
  void operator()(Ellipse& e) const { transform_ellipse(e, f); }
  void operator()(LwPolyline& pl) const {
    for (PolyVertex& v : pl.vertices) {
      v.p = f.map(v.p);
      v.start_width *= f.s;
      v.end_width *= f.s;
      // The negation goes with the mapped points: without it a mirrored arc segment would bend to
      // the wrong side.
      if (f.mirror) v.bulge = -v.bulge;
    }
    pl.const_width *= f.s;
  }
  void operator()(Polyline3d& pl) const {
    for (Vec3& p : pl.points) f.map(p);
  }
  // The spline code gets the whole transform, not the single length factor.
  void operator()(Spline& s) const { geom::transform_spline(s, f.t); }
  void operator()(Helix& h) const {
    // The start point must be taken before the centre and radius change, because the new start
    // angle is measured from the mapped centre to the mapped point.
    Vec2 start = Vec2{h.center.x, h.center.y} + Vec2{std::cos(h.start_angle), std::sin(h.start_angle)} * h.base_radius;
    Vec2 ps = f.map(start);
    f.map(h.center);
    h.base_radius *= f.s;
    h.top_radius *= f.s;
    h.height *= f.s;
    h.start_angle = normalize_angle(std::atan2(ps.y - h.center.y, ps.x - h.center.x));
    // Mirroring reverses the sense in which the helix winds.
    if (f.mirror) h.ccw = !h.ccw;
  }
  void operator()(Ray& r) const { transform_ray(r, f); }
  void operator()(XLine& r) const { transform_ray(r, f); }
  void operator()(Text& t) const { transform_text(t, f, /*follow_mirror=*/true); }
  void operator()(MText& m) const { transform_mtext(m, f); }
  void operator()(AttDef& a) const {
    transform_text(a.text, f, /*follow_mirror=*/true);
    if (a.multiline) a.multiline = transform_multiline_attrib(*a.multiline, f.t);
  }
  void operator()(Insert& i) const { transform_insert(i, f); }
  void operator()(Dimension& d) const { transform_dimension(d, f); }
  void operator()(MLine& ml) const {
    for (MLineVertex& v : ml.vertices) {
      f.map(v.p);
      for (MLineCut& c : v.cuts) {
        c.start *= f.s;
        c.end *= f.s;
      }
    }
    ml.scale *= f.s;
    if (f.mirror) ml.scale = -ml.scale;  // the elements change side
  }
  void operator()(Leader& l) const {
    for (Vec3& p : l.vertices) f.map(p);
  }
  void operator()(MLeader& ml) const { transform_mleader(ml, f); }
  void operator()(Hatch& h) const {
    map_loops(h.loops, f);
    h.scale *= f.s;
    h.angle = f.turn(h.angle);
    h.origin = f.map(h.origin);
  }
  void operator()(Solid& s) const {
    for (Vec3& c : s.corners) f.map(c);
  }
  void operator()(Trace& s) const {
    for (Vec3& c : s.corners) f.map(c);
  }
  void operator()(Face3d& s) const {
    for (Vec3& c : s.corners) f.map(c);
  }
  void operator()(Region& r) const { map_loops(r.loops, f); }
  // Only the frame moves and resizes; view_center, view_height and the clip handle keep their
  // values.
  void operator()(Viewport& v) const {
    f.map(v.center);
    v.width *= f.s;
    v.height *= f.s;
  }
  // u and v each span one pixel, so they carry the scaling and turning while size remains a pixel
  // count.
  void operator()(Image& im) const {
    f.map(im.insert);
    f.turn_flat(im.u);
    f.turn_flat(im.v);
  }
  void operator()(Wipeout& w) const {
    for (Vec2& p : w.boundary) p = f.map(p);
  }
  void operator()(Table& t) const { transform_table(t, f); }
  void operator()(Tolerance& t) const { transform_tolerance(t, f); }
  // The raw groups are not interpreted, so such an entity stays exactly where it was.
  void operator()(Unknown&) const {}
};

}  // namespace

void transform_entity(EntityKind& kind, const Affine2& t) {
  Frame f(t);
  kind.visit(Rules{f});
}

// Works on a copy and leaves read_as alone, so a transform does not make the attribute's value
// look edited to attrib_mtext.
MultilineAttrib transform_multiline_attrib(const MultilineAttrib& m, const Affine2& t) {
  MultilineAttrib out = m;
  transform_mtext(out.mtext, Frame(t));
  return out;
}

// Scales, then rotates, then moves so that base_point lands on the insertion point. With scale 2,
// no rotation, base (1, 1) and insertion (10, 5), the translation is (8, 3) and the base maps to
// (10, 5). Column and row spacing play no part.
Affine2 insert_transform(const Insert& ref, Vec2 base_point) {
  double c = std::cos(ref.rotation), s = std::sin(ref.rotation);
  double sx = ref.scale.x, sy = ref.scale.y;
  Affine2 l{c * sx, s * sx, -s * sy, c * sy, 0.0, 0.0};
  // Taken while the translation is still zero, so lb is the base point after scaling and rotation
  // alone.
  Vec2 lb = l.apply_vector(base_point);
  l.e = ref.insert.x - lb.x;
  l.f = ref.insert.y - lb.y;
  return l;
}

}  // namespace quodra::doc
