// Entity boxes by kind; block references and dimensions measure their block's content.
#include "render/entity_extents.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <tbb/parallel_for.h>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/table_layout.h"
#include "doc/entity/mline_geometry.h"
#include "geom/arc.h"
#include "geom/bulge.h"
#include "geom/curve_geometry.h"
#include "geom/ellipse.h"
#include "render/draw_entity.h"
#include "render/explode.h"
#include "render/text_boxes.h"
#include "render/tolerance_frame.h"

namespace quodra::render {

namespace {

using namespace quodra::doc;
using geom::Extents;
using geom::Vec2;

constexpr int kMaxContentDepth = 16;

// The names of the layers whose objects do not count in this pass, gathered once.
const std::unordered_set<std::string>& excluded_layers(const Drawing& d, ExtentsMemo& memo) {
  if (!memo.excluded_layers) {
    memo.excluded_layers.emplace();
    for (const Layer& l : d.layers)
      if (l.frozen || (!l.on && !memo.include_off_layers)) memo.excluded_layers->insert(base::ascii_to_lower(l.name));
  }
  return *memo.excluded_layers;
}

// Whether a layer lets what stands on it count: a frozen layer never, one that is off
// only when the pass counts off layers; "0" and a name the table lacks always.
bool layer_counts(const Drawing& d, std::string_view name, ExtentsMemo& memo) {
  if (name == "0") return true;
  const auto& excluded = excluded_layers(d, memo);
  return excluded.empty() || !excluded.contains(base::ascii_to_lower(name));
}

// A member of a block counts in the block's box when visible on a counting layer; an
// attribute definition only when it is constant and shown (references show the others
// as their attributes).
bool member_counts(const Drawing& d, const Entity& e, ExtentsMemo& memo) {
  if (const auto* a = e.kind.get_if<AttDef>(); a && (!a->constant || a->invisible)) return false;
  return e.common.visible && layer_counts(d, e.common.layer, memo);
}

// An elliptical arc: its ends and the points of the axis extremes inside its sweep.
Extents elliptical_arc_bounds(const geom::EllipseGeom& e) {
  if (geom::ellipse_sweep(e) >= geom::kTau) return geom::ellipse_bounds(e);
  const Vec2 u = e.major_axis, v{-u.y * e.ratio, u.x * e.ratio};
  Extents b;
  b.add(geom::ellipse_point(e, e.start_param)), b.add(geom::ellipse_point(e, e.end_param));
  const geom::ArcGeom sweep{{}, 1, e.start_param, e.end_param};
  // x(t) = u.x cos t + v.x sin t is extreme where tan t = v.x / u.x; y likewise.
  for (double t : {std::atan2(v.x, u.x), std::atan2(v.y, u.y)})
    for (double at : {t, t + geom::kPi})
      if (geom::angle_in_sweep(at, sweep)) b.add(geom::ellipse_point(e, at));
  return b;
}

// A spline: the curve lies in the box of its control points; points along it give a
// tighter box, grown by an eighth of the longest step between them (more than the
// curve strays from its chords there) and kept within the control box.
Extents spline_bounds(const geom::Spline& s) {
  Extents hull;
  for (Vec2 p : s.control) hull.add(p);
  if (!geom::spline_is_valid(s) || hull.is_empty()) return hull;
  const double size = std::max(hull.max.x - hull.min.x, hull.max.y - hull.min.y);
  const std::vector<Vec2> pts = geom::spline_to_points(s, size * 1e-4);
  Extents b;
  double step = 0;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    b.add(pts[i]);
    if (i > 0) step = std::max(step, geom::length(pts[i] - pts[i - 1]));
  }
  if (b.is_empty() || !std::isfinite(step)) return hull;
  const double pad = step / 8;
  return {{std::max(b.min.x - pad, hull.min.x), std::max(b.min.y - pad, hull.min.y)},
          {std::min(b.max.x + pad, hull.max.x), std::min(b.max.y + pad, hull.max.y)}};
}

Extents measure(const Drawing& d, const Entity& e, int depth, ExtentsMemo& memo);

// Grows a box by points without dropping infinite coordinates (NaN is still ignored by
// fmin/fmax, which is what a box can hold at most).
struct Grow {
  const Drawing& d;
  int depth;
  ExtentsMemo& memo;
  Extents box;

  void operator()(Vec2 p) {
    box.min = {std::fmin(box.min.x, p.x), std::fmin(box.min.y, p.y)};
    box.max = {std::fmax(box.max.x, p.x), std::fmax(box.max.y, p.y)};
  }
  void operator()(const geom::Vec3& p) { (*this)(p.xy()); }
  void operator()(const geom::PolyVertex& v) { (*this)(v.p); }
  template <class T>
  void operator()(const std::vector<T>& list) {
    for (const T& x : list) (*this)(x);
  }
  template <class T>
  void operator()(const std::optional<T>& o) {
    if (o) (*this)(*o);
  }
  void box_of(const Extents& e) {
    if (e.is_empty()) return;
    (*this)(e.min), (*this)(e.max);
  }
  // A square of half-size r around c.
  void around(Vec2 c, double r) {
    r = std::fabs(r);
    (*this)(Vec2{c.x - r, c.y - r}), (*this)(Vec2{c.x + r, c.y + r});
  }
  void corners(const std::optional<TextCorners>& c) {
    if (c)
      for (Vec2 p : *c) (*this)(p);
  }
  // Texts by their laid-out frames; a blank text covers nothing.
  void text(const Text& t) { corners(text_corners(d, t)); }
  void mtext(const MText& m) { corners(mtext_corners(d, m)); }
  // A placed attribute shows its value, a definition standing in a space its tag.
  void attrib(const Attrib& a) {
    if (a.multiline) mtext(a.multiline->mtext);
    else text(a.text);
  }
  void attdef(const AttDef& a, bool in_block) {
    if (in_block) return attrib(a);
    Text tag = a.text;
    tag.value = a.tag.empty() ? std::string(" ") : a.tag;
    text(tag);
  }
  void polyline(const LwPolyline& r) {
    const auto& v = r.vertices;
    box_of(geom::polyline_bounds(geom::BulgePolyline{v, r.closed}));
    const std::size_t n = v.size(), pieces = n < 2 ? 0 : r.closed ? n : n - 1;
    const auto half = [](double w) { return w > 0 && std::isfinite(w) ? w / 2 : 0.0; };
    for (std::size_t i = 0; i < pieces; ++i) {
      double hs = half(v[i].start_width), he = half(v[i].end_width);
      if (r.const_width > 0) hs = he = std::isfinite(r.const_width) ? r.const_width / 2 : 0.0;
      if (hs == 0 && he == 0) continue;
      const geom::PolyVertex& a = v[i];
      const geom::PolyVertex& b = v[(i + 1) % n];
      if (a.bulge == 0) {
        // A straight wide piece: its four corners.
        const Vec2 dir = geom::unit_or_zero(b.p - a.p), nrm{-dir.y, dir.x};
        (*this)(a.p + nrm * hs), (*this)(a.p - nrm * hs), (*this)(b.p + nrm * he), (*this)(b.p - nrm * he);
      } else {
        // A wide arc piece: the arc's box grown by the wider half.
        const Extents arc = geom::polyline_bounds(geom::BulgePolyline{{a, geom::PolyVertex{b.p}}, false});
        if (!arc.is_empty()) around(arc.min, std::max(hs, he)), around(arc.max, std::max(hs, he));
      }
    }
  }
  // A loop by its vertices with their bulges; the edges a file gave only when there are
  // no vertices (the reader keeps both, the vertices made from the edges).
  void loop(const HatchLoop& l) {
    box_of(geom::polyline_bounds(geom::BulgePolyline{l.vertices, true}));
    if (!l.vertices.empty()) return;
    for (const HatchEdge& e : l.edges) {
      if (const auto* s = std::get_if<HatchEdge::Line>(&e.v)) {
        (*this)(s->a), (*this)(s->b);
      } else if (const auto* a = std::get_if<HatchEdge::Arc>(&e.v)) {
        around(a->center, a->radius);
      } else if (const auto* el = std::get_if<HatchEdge::EllipseArc>(&e.v)) {
        box_of(geom::ellipse_bounds(geom::EllipseGeom{el->center, el->major, el->ratio}));
      } else if (const auto* sp = std::get_if<geom::Spline>(&e.v)) {
        box_of(spline_bounds(*sp));
      }
    }
  }
  // The block's content in the block's own coordinates, measured once per block.
  Extents content(const BlockDefinition& block) {
    if (auto it = memo.content.find(&block); it != memo.content.end()) return it->second;
    Extents out;
    if (!memo.open.insert(&block).second) return out;  // a block inside itself adds nothing more
    block.entities.for_each([&](const Entity& inner) {
      if (!member_counts(d, inner, memo)) return;
      Extents b = measure(d, inner, depth + 1, memo);
      if (!b.is_empty()) out = geom::extents_union(out, b);
    });
    memo.open.erase(&block);
    memo.content.emplace(&block, out);
    return out;
  }
  void insert(const Insert& ins) {
    if (depth >= kMaxContentDepth) return;
    SharedBlock block = block_by_name(d, ins.block);
    const bool every_layer_counts = excluded_layers(d, memo).empty();
    for (const Attrib& a : ins.attribs)
      if (!a.invisible && (every_layer_counts || layer_counts(d, attrib_layer(a, block.get()), memo))) attrib(a);
    if (!block) return;
    const Extents inner = content(*block);
    if (inner.is_empty()) return;
    const double c = std::cos(ins.rotation), s = std::sin(ins.rotation);
    const Vec2 base = block->base_point.xy();
    const std::uint32_t cols = std::max<std::uint32_t>(ins.cols, 1), rows = std::max<std::uint32_t>(ins.rows, 1);
    // The array's far cell: the box of the first and last cells bounds every cell.
    for (std::uint32_t ci : {0u, cols - 1})
      for (std::uint32_t ri : {0u, rows - 1})
        for (Vec2 corner : {inner.min, inner.max, Vec2{inner.min.x, inner.max.y}, Vec2{inner.max.x, inner.min.y}}) {
          double x = (corner.x - base.x) * ins.scale.x + ci * ins.col_spacing;
          double y = (corner.y - base.y) * ins.scale.y + ri * ins.row_spacing;
          (*this)(Vec2{ins.insert.x + c * x - s * y, ins.insert.y + s * x + c * y});
        }
  }
  // An attribute's layer: its own override, else that of its definition in the block.
  static std::string_view attrib_layer(const Attrib& a, const BlockDefinition* block) {
    if (a.props.layer) return *a.props.layer;
    std::string_view layer = "0";
    bool found = false;
    if (block)
      block->entities.for_each([&](const Entity& e) {
        const auto* def = e.kind.get_if<AttDef>();
        if (!found && def && base::ascii_iequal(def->tag, a.tag)) layer = e.common.layer, found = true;
      });
    return layer;
  }
  // A dimension by its graphics block; one whose block is missing by the graphics it
  // would be drawn with.
  void dimension(const Entity& e, const Dimension& r) {
    std::visit([&](const auto& k) {
      using K = std::decay_t<decltype(k)>;
      if constexpr (std::is_same_v<K, DimKind::Ordinate>) (*this)(r.p13), (*this)(r.p14);
      else if constexpr (std::is_same_v<K, DimKind::Diameter> || std::is_same_v<K, DimKind::Radius>) (*this)(r.defpt), (*this)(r.p15);
      else if constexpr (std::is_same_v<K, DimKind::Angular>) (*this)(r.defpt), (*this)(r.p13), (*this)(r.p14), (*this)(r.p15), (*this)(r.p16);
      else if constexpr (std::is_same_v<K, DimKind::Angular3P>) (*this)(r.defpt), (*this)(r.p13), (*this)(r.p14), (*this)(r.p15);
      else (*this)(r.defpt), (*this)(r.p13), (*this)(r.p14);
    }, r.kind.v);
    if (r.user_text_pos) (*this)(r.text_mid);
    if (depth >= kMaxContentDepth) return;
    if (SharedBlock block = r.block ? block_by_name(d, *r.block) : nullptr) return box_of(content(*block));
    for (const Entity& piece : explode_dimension(d, e)) box_of(measure(d, piece, depth + 1, memo));
  }
};

Extents measure(const Drawing& d, const Entity& e, int depth, ExtentsMemo& memo) {
  Grow g{d, depth, memo, {}};
  e.kind.visit([&](const auto& r) {
    using T = std::decay_t<decltype(r)>;
    if constexpr (std::is_same_v<T, Line>) {
      g(r.a), g(r.b);
    } else if constexpr (std::is_same_v<T, Point>) {
      g(r.p);
    } else if constexpr (std::is_same_v<T, Circle>) {
      g.around(r.center.xy(), r.radius);
    } else if constexpr (std::is_same_v<T, Arc>) {
      g.box_of(geom::arc_bounds(geom::ArcGeom{r.center.xy(), std::fabs(r.radius), r.start, r.end}));
      if (!std::isfinite(r.radius)) g.around(r.center.xy(), r.radius);
    } else if constexpr (std::is_same_v<T, Ellipse>) {
      const Extents b = elliptical_arc_bounds(geom::EllipseGeom{r.center.xy(), r.major.xy(), r.ratio, r.start, r.end});
      if (b.is_empty()) g.around(r.center.xy(), std::hypot(r.major.x, r.major.y));
      else g.box_of(b);
    } else if constexpr (std::is_same_v<T, LwPolyline>) {
      g.polyline(r);
    } else if constexpr (std::is_same_v<T, Polyline3d>) {
      g(r.points);
    } else if constexpr (std::is_same_v<T, Spline>) {
      g.box_of(spline_bounds(r));
      if (r.control.empty()) g(r.fit);
    } else if constexpr (std::is_same_v<T, Helix>) {
      g.around(r.center.xy(), std::max(std::fabs(r.base_radius), std::fabs(r.top_radius)));
    } else if constexpr (std::is_same_v<T, Text>) {
      g.text(r);
    } else if constexpr (std::is_same_v<T, AttDef>) {
      g.attdef(r, depth > 0);
    } else if constexpr (std::is_same_v<T, MText>) {
      g.mtext(r);
    } else if constexpr (std::is_same_v<T, Insert>) {
      g.insert(r);
    } else if constexpr (std::is_same_v<T, Dimension>) {
      g.dimension(e, r);
    } else if constexpr (std::is_same_v<T, MLine>) {
      for (const geom::Segment& s : mline_curves(r)) {
        if (const auto* l = std::get_if<geom::LineGeom>(&s)) g(l->start), g(l->end);
        else g.box_of(geom::arc_bounds(std::get<geom::ArcSegment>(s).arc));
      }
      for (const MLineVertex& v : r.vertices) g(v.p);
    } else if constexpr (std::is_same_v<T, Leader>) {
      g(r.vertices);
    } else if constexpr (std::is_same_v<T, MLeader>) {
      for (const auto& l : r.leaders) g(l);
      g(r.landing);
      if (r.text) g(r.text->insert), g.mtext(*r.text);
      if (r.block) g.insert(*r.block);
    } else if constexpr (std::is_same_v<T, Hatch> || std::is_same_v<T, Region>) {
      for (const HatchLoop& l : r.loops) g.loop(l);
    } else if constexpr (std::is_same_v<T, Solid> || std::is_same_v<T, Trace> || std::is_same_v<T, Face3d>) {
      for (const geom::Vec3& c : r.corners) g(c);
    } else if constexpr (std::is_same_v<T, Viewport>) {
      g(Vec2{r.center.x - r.width / 2, r.center.y - r.height / 2});
      g(Vec2{r.center.x + r.width / 2, r.center.y + r.height / 2});
    } else if constexpr (std::is_same_v<T, Image>) {
      const Vec2 o = r.insert.xy(), u{r.u.x * r.size.x, r.u.y * r.size.x}, v{r.v.x * r.size.y, r.v.y * r.size.y};
      g(o), g(o + u), g(o + v), g(o + u + v);
    } else if constexpr (std::is_same_v<T, Wipeout>) {
      g(r.boundary);
    } else if constexpr (std::is_same_v<T, Table>) {
      g.box = geom::extents_union(g.box, table_extents(r));
    } else if constexpr (std::is_same_v<T, Tolerance>) {
      const Extents frame = place_tolerance_frame(d, r).layout.extents;
      g(frame.min), g(frame.max);
    }
  });
  return g.box;
}

}  // namespace

Extents entity_extents(const Drawing& drawing, const Entity& entity, ExtentsMemo& memo) {
  return measure(drawing, entity, 0, memo);
}

Extents entity_extents(const Drawing& drawing, const Entity& entity) {
  ExtentsMemo memo;
  return measure(drawing, entity, 0, memo);
}

Extents space_extents(const Drawing& drawing, std::optional<std::string_view> layout) {
  const EntityStore* store = space_entities(drawing, layout);
  if (!store) return {};
  const auto& chunks = store->chunks();
  Extents total;
  std::mutex mu;
  tbb::parallel_for(std::size_t{0}, chunks.size(), [&](std::size_t i) {
    // A space counts what stands on layers that are off, never what is frozen, hidden
    // or invisible.
    ExtentsMemo memo;
    memo.include_off_layers = true;
    Extents box;
    for (const SharedEntity& e : chunks[i]->entities) {
      if (!e->common.visible || !layer_counts(drawing, e->common.layer, memo) ||
          drawing.hidden_handles.contains(e->handle.value))
        continue;
      const Extents b = measure(drawing, *e, 0, memo);
      box.add(b.min), box.add(b.max);
    }
    if (box.is_empty()) return;
    std::lock_guard lock(mu);
    total = geom::extents_union(total, box);
  });
  return total;
}

}  // namespace quodra::render
