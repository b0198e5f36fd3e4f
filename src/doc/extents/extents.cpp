// Entity and space extents by kind.
#include "doc/drawing_copy.h"
#include "doc/extents/extents.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/anno_scales.h"
#include "doc/drawing.h"
#include "doc/drawing_copy.h"
#include "doc/dim_overrides.h"
#include "doc/dim_text_metrics.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/entity_curves.h"
#include "doc/entity/grips.h"
#include "doc/entity/mline_geometry.h"
#include "doc/entity/table_layout.h"
#include "doc/tolerance_frame.h"
#include "doc/extents/text_boxes.h"
#include "doc/header_vars.h"
#include "geom/arc.h"
#include "geom/bulge.h"
#include "geom/curve.h"
#include "geom/ellipse.h"
#include "geom/spline_sampling.h"

namespace quodra::doc {

using geom::Extents;

// The state of each layer name (lower-cased) as its first layer of that name has it,
// and whether any layer is frozen or off at all, so that most passes never look.
struct BlockExtentsCache::LayerStates {
  struct State {
    bool on = true;
    bool frozen = false;
  };
  std::unordered_map<std::string, State> by_name;
  bool any_frozen = false;
  bool any_off = false;

  explicit LayerStates(const Drawing& d) {
    for (const Layer& l : d.layers) {
      by_name.try_emplace(base::ascii_to_lower(l.name), State{l.on, l.frozen});
      any_frozen = any_frozen || l.frozen;
      any_off = any_off || !l.on;
    }
  }
  const State* find(std::string_view name) const {
    const auto it = by_name.find(base::ascii_to_lower(name));
    return it == by_name.end() ? nullptr : &it->second;
  }
  // A layer name lets what stands on it count: "0" and unknown names always; a frozen
  // layer never; one that is off only when the pass counts off layers.
  bool counts(std::string_view name, bool include_off) const {
    if (!any_frozen && (include_off || !any_off)) return true;
    if (name == "0") return true;
    const State* s = find(name);
    return !s || (!s->frozen && (s->on || include_off));
  }
};

namespace {

using LayerStates = BlockExtentsCache::LayerStates;

const LayerStates& layer_states(const Drawing& d, BlockExtentsCache& cache) {
  if (!cache.layers) cache.layers = std::make_shared<const LayerStates>(d);
  return *cache.layers;
}

bool shown_in_space(const Drawing& d, const Entity& e, const LayerStates& layers, bool off_matters) {
  if (!e.common.visible) return false;
  if (layers.any_frozen || (off_matters && layers.any_off))
    if (const auto* s = layers.find(e.common.layer); s && (s->frozen || (off_matters && !s->on))) return false;
  return d.hidden_handles.empty() || !d.hidden_handles.contains(e.handle.value);
}

bool member_shown(const Entity& m, const LayerStates& layers, bool include_off) {
  if (const auto* a = m.kind.get_if<AttDef>(); a && (!a->constant || a->invisible)) return false;
  return m.common.visible && layers.counts(m.common.layer, include_off);
}

Vec2 rotate(Vec2 v, double c, double s) { return {v.x * c - v.y * s, v.x * s + v.y * c}; }

bool positive_finite(double x) { return std::isfinite(x) && x > 0; }

struct Measure {
  const Drawing& d;
  BlockExtentsCache& cache;
  bool include_off;

  // Grows a box by finite points only, counting those left out.
  struct Box {
    Extents e;
    std::uint64_t* left_out;
    void operator()(Vec2 p) {
      if (geom::is_finite(p)) e.add(p);
      else ++*left_out;
    }
    void operator()(const Vec3& p) { e.add(p.xy()); }
    void unite(const Extents& b) { e = geom::extents_union(e, b); }
  };

  Extents entity(const Entity& ent, std::uint64_t depth) {
    Box b{{}, &cache.left_out};
    ent.kind.visit([&](const auto& r) { kind(b, ent, r, depth); });
    return b.e;
  }

  // Curves and point kinds.
  void kind(Box& b, const Entity&, const Line& r, std::uint64_t) { b(r.a), b(r.b); }
  void kind(Box& b, const Entity&, const Point& r, std::uint64_t) { b(r.p); }
  void kind(Box& b, const Entity&, const Circle& r, std::uint64_t) { around(b, r.center.xy(), r.radius); }
  void kind(Box& b, const Entity&, const Arc& r, std::uint64_t) {
    b.unite(geom::arc_bounds(geom::ArcGeom{r.center.xy(), std::fabs(r.radius), r.start, r.end}));
  }
  void kind(Box& b, const Entity&, const Ellipse& r, std::uint64_t) {
    b.unite(geom::ellipse_bounds(geom::EllipseGeom{r.center.xy(), r.major.xy(), r.ratio, r.start, r.end}));
  }
  void kind(Box& b, const Entity&, const LwPolyline& r, std::uint64_t) { polyline(b, r); }
  void kind(Box& b, const Entity&, const Polyline3d& r, std::uint64_t) {
    for (const Vec3& p : r.points) b(p);
  }
  void kind(Box& b, const Entity&, const Spline& r, std::uint64_t) { b.unite(geom::spline_extents(r)); }
  void kind(Box& b, const Entity&, const Helix& r, std::uint64_t) { b.unite(geom::spline_extents(helix_spline(r))); }
  void kind(Box&, const Entity&, const Ray&, std::uint64_t) {}
  void kind(Box&, const Entity&, const XLine&, std::uint64_t) {}
  // Texts by their estimated boxes; one that follows the paper's orientation is measured
  // unturned.
  void kind(Box& b, const Entity& e, const Text& r, std::uint64_t) { text(b, e, r); }
  void kind(Box& b, const Entity& e, const MText& r, std::uint64_t) { text(b, e, r); }
  // A definition standing in a space shows its tag.
  void kind(Box& b, const Entity& e, const AttDef&, std::uint64_t) { text_box(b, text_entity_extents(e.kind)); }
  template <class T>
  void text(Box& b, const Entity& e, const T& r) {
    if (!anno_po_flag(e.common)) return text_box(b, text_entity_extents(e.kind));
    T flat = r;
    flat.rotation = 0;
    text_box(b, text_entity_extents(EntityKind(std::move(flat))));
  }
  static void text_box(Box& b, const std::optional<TextBox>& box) {
    if (box) b.unite(text_box_corners_extents(*box));
  }
  void kind(Box& b, const Entity&, const Insert& r, std::uint64_t depth) { insert(b, r, depth); }
  void kind(Box& b, const Entity& e, const Dimension& r, std::uint64_t depth) { dimension(b, e, r, depth); }
  void kind(Box& b, const Entity&, const MLine& r, std::uint64_t) { mline(b, r); }
  void kind(Box& b, const Entity&, const Leader& r, std::uint64_t) {
    for (const Vec3& p : r.vertices) b(p);
  }
  void kind(Box& b, const Entity&, const MLeader& r, std::uint64_t depth) {
    for (const auto& line : r.leaders)
      for (const Vec3& p : line) b(p);
    b(r.landing);
    if (r.text) {
      b(r.text->insert);
      if (!text_is_blank(r.text->contents))
        for (Vec2 p : estimate_mtext_box(*r.text)) b(p);
    }
    if (r.block) insert(b, *r.block, depth);
  }
  void kind(Box& b, const Entity&, const Hatch& r, std::uint64_t) {
    for (const HatchLoop& l : r.loops) loop(b, l);
  }
  void kind(Box& b, const Entity&, const Region& r, std::uint64_t) {
    for (const HatchLoop& l : r.loops) loop(b, l);
  }
  void kind(Box& b, const Entity&, const Solid& r, std::uint64_t) {
    for (const Vec3& p : r.corners) b(p);
  }
  void kind(Box& b, const Entity&, const Trace& r, std::uint64_t) {
    for (const Vec3& p : r.corners) b(p);
  }
  void kind(Box& b, const Entity&, const Face3d& r, std::uint64_t) {
    for (const Vec3& p : r.corners) b(p);
  }
  void kind(Box& b, const Entity&, const Viewport& r, std::uint64_t) {
    b(Vec2{r.center.x - r.width / 2, r.center.y - r.height / 2});
    b(Vec2{r.center.x + r.width / 2, r.center.y + r.height / 2});
  }
  // Clipping does not narrow an image's box.
  void kind(Box& b, const Entity&, const Image& r, std::uint64_t) {
    const Vec2 o = r.insert.xy(), u = r.u.xy() * r.size.x, v = r.v.xy() * r.size.y;
    b(o), b(o + u), b(o + v), b(o + u + v);
  }
  void kind(Box& b, const Entity&, const Wipeout& r, std::uint64_t) {
    for (Vec2 p : r.boundary) b(p);
  }
  // The table hangs down from its top-left insertion point; a broken one by its fragments.
  // A broken table is measured fragment by fragment; a whole one hangs down from its
  // insertion point by its sizes as stored, a sum that is not a number adding nothing.
  void kind(Box& b, const Entity&, const Table& r, std::uint64_t) {
    if (table_is_broken(r)) return b.unite(table_extents(r));
    double w = 0, h = 0;
    for (double c : r.col_widths) w += c;
    for (double rh : r.row_heights) h += rh;
    const Vec2 o = r.insert.xy();
    b(o);
    b(Vec2{std::isnan(w) ? o.x : o.x + w, std::isnan(h) ? o.y : o.y - h});
  }
  void kind(Box& b, const Entity&, const Tolerance& r, std::uint64_t) { tolerance(b, r); }
  void kind(Box&, const Entity&, const Unknown&, std::uint64_t) {}

  static void around(Box& b, Vec2 c, double r) {
    r = std::fabs(r);
    b(Vec2{c.x - r, c.y - r}), b(Vec2{c.x + r, c.y + r});
  }

  void polyline(Box& b, const LwPolyline& r) {
    const auto& v = r.vertices;
    b.unite(geom::polyline_bounds(v, r.closed));
    const std::size_t n = v.size(), pieces = n < 2 ? 0 : r.closed ? n : n - 1;
    const auto half = [](double w) { return w > 0 && std::isfinite(w) ? w / 2 : 0.0; };
    std::vector<Vec2> pts;
    for (std::size_t i = 0; i < pieces; ++i) {
      double hs = half(v[i].start_width), he = half(v[i].end_width);
      if (r.const_width > 0) hs = he = std::isfinite(r.const_width) ? r.const_width / 2 : 0.0;
      if (hs == 0 && he == 0) continue;
      const Vec2 a = v[i].p, e = v[(i + 1) % n].p;
      const std::optional<geom::ArcSegment> arc = geom::arc_from_bulge(a, e, v[i].bulge);
      if (!arc) {
        const Vec2 d = e - a;
        const double len = geom::length(d);
        if (!(len > 1e-9)) continue;
        const Vec2 nrm = Vec2{-d.y, d.x} / len;
        b(a + nrm * hs), b(a - nrm * hs), b(e + nrm * he), b(e - nrm * he);
        continue;
      }
      // A wide arc piece: its outer and inner edges sampled along the arc, the width
      // running from the start vertex to the end vertex.
      const Vec2 c = arc->arc.center;
      const double radius = arc->arc.radius, outer = radius + std::max(hs, he), tol = outer * 1e-4;
      pts.clear();
      geom::arc_points(geom::ArcGeom{c, outer, arc->arc.start_angle, arc->arc.end_angle}, tol, pts);
      Box piece{{}, &cache.left_out};
      const std::size_t m = pts.size();
      for (std::size_t k = 0; k < m; ++k) {
        double s = double(k) / double(std::max<std::size_t>(m, 2) - 1);
        if (!arc->ccw) s = 1 - s;
        const double w = hs + s * (he - hs);
        const Vec2 u = geom::unit_or_zero(pts[k] - c);
        piece(c + u * (radius + w)), piece(c + u * (radius - w));
      }
      if (piece.e.is_empty()) continue;
      // The edges bulge past the chords between samples by at most the tolerance, and
      // never by more than the whole piece's sagitta: a nearly straight piece has a huge
      // radius, and a pad of a fraction of it would grow the box far beyond the piece.
      const double quarter = std::sin(geom::arc_sweep(arc->arc.start_angle, arc->arc.end_angle) / 4);
      const double pad = std::min(tol, 2 * outer * quarter * quarter);
      b.unite({{piece.e.min.x - pad, piece.e.min.y - pad}, {piece.e.max.x + pad, piece.e.max.y + pad}});
    }
  }

  // A loop by its vertices with their bulges; by the edges a file gave only when it
  // has no vertices.
  void loop(Box& b, const HatchLoop& l) {
    b.unite(geom::polyline_bounds(l.vertices, true));
    if (!l.vertices.empty()) return;
    for (const HatchEdge& e : l.edges) {
      if (const auto* s = std::get_if<HatchEdge::Line>(&e.v)) {
        b(s->a), b(s->b);
      } else if (const auto* a = std::get_if<HatchEdge::Arc>(&e.v)) {
        around(b, a->center, a->radius);
      } else if (const auto* el = std::get_if<HatchEdge::EllipseArc>(&e.v)) {
        b.unite(geom::ellipse_bounds(geom::EllipseGeom{el->center, el->major, el->ratio}));
      } else if (const auto* sp = std::get_if<geom::Spline>(&e.v)) {
        b.unite(geom::spline_extents(*sp));
      }
    }
  }

  // The element lines, caps and joints as drawn; the path itself draws nothing, so a
  // style whose elements all lie to one side of it leaves it out of the box.
  void mline(Box& b, const MLine& ml) {
    for (const geom::Segment& s : mline_curves(ml)) {
      if (const auto* l = std::get_if<geom::LineGeom>(&s)) b(l->start), b(l->end);
      else b.unite(geom::arc_bounds(std::get<geom::ArcSegment>(s).arc));
    }
  }

  // The shown members of a block in block coordinates, once per block and depth.
  // `attdefs_by_value`: block references measure a constant attribute definition by
  // its value; a dimension's block measures every member as it stands.
  Extents members(const BlockDefinition& block, std::uint64_t depth, bool attdefs_by_value) {
    if (cache.empty_blocks && cache.empty_blocks->contains(&block)) return {};
    const BlockExtentsCache::Key key{&block, depth};
    if (const auto it = cache.blocks.find(key); it != cache.blocks.end()) return it->second;
    const LayerStates& layers = layer_states(d, cache);
    Box box{{}, &cache.left_out};
    block.entities.for_each([&](const Entity& m) {
      if (!member_shown(m, layers, include_off)) return;
      if (const auto* a = m.kind.get_if<AttDef>(); a && attdefs_by_value) {
        if (const auto corners = attrib_extents(*a)) box.unite(text_box_corners_extents(*corners));
        return;
      }
      box.unite(entity(m, depth + 1));
    });
    cache.blocks.emplace(key, box.e);
    return box.e;
  }

  // An attribute's layer: its own override, else that of the first definition of its
  // tag in the block, else "0".
  static std::string_view attrib_layer(const Attrib& a, const BlockDefinition* block) {
    if (a.props.layer) return *a.props.layer;
    if (!block) return "0";
    for (const SharedChunk& c : block->entities.chunks())
      for (const SharedEntity& e : c->entities)
        if (const auto* def = e->kind.get_if<AttDef>(); def && base::ascii_iequal(def->tag, a.tag)) return e->common.layer;
    return "0";
  }

  void insert(Box& b, const Insert& ins, std::uint64_t depth) {
    if (depth >= kMaxExtentsDepth) return;
    const SharedBlock block = block_by_name(d, ins.block);
    if (block) {
      const Extents inner = members(*block, depth, true);
      if (!inner.is_empty()) {
        const double c = std::cos(ins.rotation), s = std::sin(ins.rotation);
        const Vec2 base = block->base_point.xy(), at = ins.insert.xy();
        // The block's box, scaled about its base point, then turned and placed.
        auto scaled = [&](Vec2 p) { return Vec2{ins.scale.x * (p.x - base.x), ins.scale.y * (p.y - base.y)}; };
        const std::array<Vec2, 4> corners = transform_box_corners(
            {scaled(inner.min), scaled({inner.max.x, inner.min.y}), scaled(inner.max), scaled({inner.min.x, inner.max.y})},
            geom::Affine2{c, s, -s, c, at.x, at.y});
        for (Vec2 p : corners)
          if (!geom::is_finite(p)) ++cache.left_out;
        Extents cell = quad_bounds(corners[0], corners[1], corners[2], corners[3]);
        if ((ins.cols >= 2 || ins.rows >= 2) && !cell.is_empty()) {
          // Spacings are in drawing units, turned with the reference but not scaled; the
          // last column and row give the box, whatever the count.
          const Vec2 vc = ins.cols > 1 ? rotate({(ins.cols - 1.0) * ins.col_spacing, 0}, c, s) : Vec2{};
          const Vec2 vr = ins.rows > 1 ? rotate({0, (ins.rows - 1.0) * ins.row_spacing}, c, s) : Vec2{};
          const std::array<Vec2, 4> box_corners{cell.min, Vec2{cell.max.x, cell.min.y}, cell.max,
                                                Vec2{cell.min.x, cell.max.y}};
          const std::vector<Vec2> offsets{Vec2{}, vc, vr, vc + vr};
          cell = geom::array_corner_extents(box_corners, offsets);
          // The copies that overflow are left out of the box; the pass counts them.
          for (Vec2 o : offsets)
            for (Vec2 p : box_corners)
              if (!geom::is_finite(p + o)) ++cache.left_out;
        }
        b.unite(cell);
      }
    }
    const LayerStates& layers = layer_states(d, cache);
    for (const Attrib& a : ins.attribs) {
      if (a.invisible) continue;
      if (!layers.counts(layers.any_frozen || layers.any_off ? attrib_layer(a, block.get()) : "0", include_off)) continue;
      // No blank test here: a placed attribute keeps its one-character box.
      if (const std::optional<MText> m = attrib_mtext(a)) b.unite(mtext_box_extents(*m));
      else b.unite(text_box_extents(a.text, text_char_count(a.text.value)));
    }
  }

  void dimension(Box& b, const Entity& e, const Dimension& dim, std::uint64_t depth) {
    const double dimscale = header_dimscale(d);
    double t = 0.18 * std::max(dimscale, 1e-9), ext = 0, dle = 0;
    if (const DimStyle* stored = dim_style_by_name(d, dim.style)) {
      // Most dimensions carry no overrides: only those pay for a copy of their style.
      std::optional<DimStyle> overridden;
      if (dim.overrides) overridden = dim_style_with_overrides(*stored, *dim.overrides);
      const DimStyle& style = overridden ? *overridden : *stored;
      const double k = positive_finite(style.scale) ? style.scale : positive_finite(dimscale) ? dimscale : 1.0;
      t = k * style.text_height;
      ext = std::fabs(k * style.ext_extend);
      dle = std::fabs(k * style.dim_line_extend);
      if (!std::isfinite(ext)) ext = 0;
      if (!std::isfinite(dle)) dle = 0;
    }
    Box pts{{}, &cache.left_out};
    std::vector<Vec2> overshoots;
    std::visit([&](const auto& k) {
      using K = std::decay_t<decltype(k)>;
      if constexpr (std::is_same_v<K, DimKind::Ordinate>) {
        pts(dim.p13), pts(dim.p14);
      } else if constexpr (std::is_same_v<K, DimKind::Diameter> || std::is_same_v<K, DimKind::Radius>) {
        pts(dim.defpt), pts(dim.p15);
      } else if constexpr (std::is_same_v<K, DimKind::Angular>) {
        pts(dim.defpt), pts(dim.p13), pts(dim.p14), pts(dim.p15), pts(dim.p16);
      } else if constexpr (std::is_same_v<K, DimKind::Angular3P>) {
        pts(dim.defpt), pts(dim.p13), pts(dim.p14), pts(dim.p15);
      } else {
        pts(dim.defpt), pts(dim.p13), pts(dim.p14);
        Vec2 u;
        if constexpr (std::is_same_v<K, DimKind::Linear>) u = {std::cos(k.rotation), std::sin(k.rotation)};
        else if constexpr (std::is_same_v<K, DimKind::Aligned>) u = geom::unit_or_zero(dim.p14.xy() - dim.p13.xy());
        else return;  // an arc-length dimension has no feet
        if (!geom::is_finite(u) || u == Vec2{}) return;
        const Vec2 o0 = dim.defpt.xy();
        const auto foot = [&](Vec2 p) {
          if (dim.marks.oblique) {
            const Vec2 o{std::cos(*dim.marks.oblique), std::sin(*dim.marks.oblique)};
            const double den = o.x * u.y - o.y * u.x;
            if (geom::is_finite(o) && std::fabs(den) > 1e-6) return p + o * ((u.y * (o0.x - p.x) - u.x * (o0.y - p.y)) / den);
          }
          return o0 + u * geom::dot(p - o0, u);
        };
        const Vec2 p13 = dim.p13.xy(), p14 = dim.p14.xy(), f13 = foot(p13), f14 = foot(p14);
        pts(f13), pts(f14);
        overshoots = {f13 + geom::unit_or_zero(f13 - p13) * ext, f14 + geom::unit_or_zero(f14 - p14) * ext,
                      f13 + geom::unit_or_zero(f13 - f14) * dle, f14 + geom::unit_or_zero(f14 - f13) * dle};
      }
    }, dim.kind.v);
    if (dim.user_text_pos) pts(dim.text_mid);
    if (!pts.e.is_empty()) {
      const double m = 2.5 * t;
      Extents grown{{pts.e.min.x - m, pts.e.min.y - m}, {pts.e.max.x + m, pts.e.max.y + m}};
      // A margin that is not a number leaves the points' own box.
      b.unite(grown.is_empty() ? pts.e : grown);
    }
    for (Vec2 p : overshoots) b(p);
    if (depth >= kMaxExtentsDepth) return;
    if (cache.dimension_blocks)
      if (const auto it = cache.dimension_blocks->find(e.handle.value); it != cache.dimension_blocks->end())
        return b.unite(members(*it->second, depth, false));
    if (!dim.block) return;
    if (const SharedBlock block = block_by_name(d, *dim.block)) b.unite(members(*block, depth, false));
  }

  // The frame text laid out at 0.9 × height per character: rows at "^J", cells at
  // "%%v", each cell padded by the gap on both sides, the first row centred on the
  // insertion point's line and later rows below it.
  // The frame laid out as drawn, each run estimated 0.9 × height per character.
  void tolerance(Box& b, const Tolerance& tol) {
    const DimTextMetrics m = dim_text_metrics(tol.style, d);
    double angle = 0;
    const Vec2 dir = tol.dir.xy();
    if (geom::is_finite(dir) && geom::length(dir) > 1e-12) {
      angle = std::atan2(dir.y, dir.x);
      if (angle < 0) angle += geom::kTau;
      if (!(angle < geom::kTau)) angle = 0;
    }
    b.unite(layout_tolerance_frame(tol.text, tol.insert.xy(), angle, m.height, m.gap,
                                    estimate_text_width)
                .extents);
  }
};

}  // namespace

Extents accumulate_entity_extents(const Drawing& d, const Entity& e, std::uint64_t depth, BlockExtentsCache& cache,
                                  bool include_off_layers) {
  return Measure{d, cache, include_off_layers}.entity(e, depth);
}

Extents entity_extents_at_scale(const Drawing& d, const Entity& e, std::uint64_t depth, bool include_off_layers,
                                BlockExtentsCache& cache) {
  if (depth != 0 || e.common.anno_scales().empty()) return accumulate_entity_extents(d, e, depth, cache, include_off_layers);
  const AnnoVisibility shown = shown_at_anno_scale(d, e);
  switch (shown.kind) {
    case AnnoVisibility::Kind::Plain: return accumulate_entity_extents(d, e, 0, cache, include_off_layers);
    case AnnoVisibility::Kind::Hidden: return {};
    case AnnoVisibility::Kind::Scaled:
      if (shown.factor == 1.0) return accumulate_entity_extents(d, e, 0, cache, include_off_layers);
      return accumulate_entity_extents(d, entity_at_anno_ratio(e, shown.factor), 0, cache, include_off_layers);
  }
  return {};
}

Extents entity_extents(const Drawing& d, const Entity& e, std::uint64_t depth) {
  BlockExtentsCache cache;
  return entity_extents_at_scale(d, e, depth, false, cache);
}

Extents space_extents(const Drawing& d, std::optional<std::string_view> layout, const ExtentsSubstitutes& substitutes) {
  const EntityStore* store = space_entities(d, layout);
  return store ? store_extents(d, *store, substitutes) : Extents{};
}

namespace {

// off_matters: a layer that is off hides what is on it, the entity's own layer and the
// layers of its block members alike.
Extents store_box(const Drawing& d, const EntityStore& store, const ExtentsSubstitutes& substitutes, bool off_matters) {
  const auto& chunks = store.chunks();
  const auto layers = std::make_shared<const LayerStates>(d);
  // One pass state per worker thread; each shares the layer states read once.
  tbb::enumerable_thread_specific<BlockExtentsCache> caches([&] {
    BlockExtentsCache c;
    c.layers = layers;
    c.empty_blocks = substitutes.empty_blocks;
    c.dimension_blocks = substitutes.dimension_blocks;
    return c;
  });
  Extents total;
  std::mutex mu;
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, chunks.size()), [&](const tbb::blocked_range<std::size_t>& range) {
    BlockExtentsCache& cache = caches.local();
    Extents box;
    for (std::size_t i = range.begin(); i != range.end(); ++i)
      for (const SharedEntity& shared : chunks[i]->entities) {
        const Entity* e = substitutes.spaces ? substitutes.spaces->as_was(store, *shared) : shared.get();
        if (e && shown_in_space(d, *e, *layers, off_matters))
          box = geom::extents_union(box, entity_extents_at_scale(d, *e, 0, !off_matters, cache));
      }
    if (box.is_empty()) return;
    std::lock_guard lock(mu);
    total = geom::extents_union(total, box);
  });
  return total;
}

}  // namespace

Extents store_extents(const Drawing& d, const EntityStore& store, const ExtentsSubstitutes& substitutes) {
  return store_box(d, store, substitutes, false);
}

Extents store_shown_extents(const Drawing& d, const EntityStore& store) { return store_box(d, store, {}, true); }

// One entity at a time: the layer table is searched, not gathered.
bool entity_is_shown(const Drawing& d, const Entity& e) {
  if (!e.common.visible) return false;
  if (const Layer* l = layer_by_name(d, e.common.layer); l && (!l->on || l->frozen)) return false;
  return d.hidden_handles.empty() || !d.hidden_handles.contains(e.handle.value);
}

bool entity_shown_for_extents(const Drawing& d, const Entity& e) {
  if (!e.common.visible) return false;
  if (const Layer* l = layer_by_name(d, e.common.layer); l && l->frozen) return false;
  return d.hidden_handles.empty() || !d.hidden_handles.contains(e.handle.value);
}

bool block_member_shown(const Drawing& d, bool include_off_layers, const Entity& m) {
  if (const auto* a = m.kind.get_if<AttDef>(); a && (!a->constant || a->invisible)) return false;
  if (!m.common.visible) return false;
  if (m.common.layer == "0") return true;
  const Layer* l = layer_by_name(d, m.common.layer);
  return !l || (!l->frozen && (l->on || include_off_layers));
}

}  // namespace quodra::doc
