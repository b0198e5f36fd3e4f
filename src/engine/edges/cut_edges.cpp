#include "engine/edges/cut_edges.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <unordered_set>

#include "doc/entity/array_copies.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/extents/text_boxes.h"
#include "engine/edges/dimension_frame.h"
#include "engine/edges/edge_pieces.h"
#include "geom/intersect.h"
#include "engine/edges/search_region.h"
#include "engine/blocks/nested_picks.h"
#include "doc/entity/entity_curves.h"
#include "engine/pick/candidates.h"
#include "engine/pick/hit_geometry.h"
#include "engine/session/session.h"
#include "engine/spatial/shown.h"
#include "engine/spatial/spatial_cache.h"
#include "geom/ellipse.h"
#include "geom/spline_eval.h"
#include "render/entity_extents.h"

namespace quodra::engine {

namespace {

using geom::Extents;
using geom::Segment;

// Spaces below this size are scanned rather than indexed for one pick.
constexpr std::size_t kIndexedSpace = 4096;

struct HandleHash {
  std::size_t operator()(doc::Handle h) const { return std::hash<std::uint64_t>{}(h.value); }
};

SearchRegion picked_region(const doc::Drawing& drawing, const doc::Entity& picked, bool extend) {
  SearchRegion region;
  if (picked.kind.is<doc::Ray>() || picked.kind.is<doc::XLine>()) return region;
  const Extents box = render::entity_extents(drawing, picked);
  if (!box_valid(box) || !geom::is_finite(box.min) || !geom::is_finite(box.max)) return region;
  region.kind = SearchRegion::Kind::RaysUnbounded;
  region.boxes.push_back(widen_by_margin(box));
  if (!extend) return region;
  const double margin = standard_box_margin(box);
  auto add_box = [&](Extents b) {
    if (box_valid(b)) region.boxes.push_back({{b.min.x - margin, b.min.y - margin}, {b.max.x + margin, b.max.y + margin}});
  };
  if (const auto* e = picked.kind.get_if<doc::Ellipse>()) {
    add_box(geom::ellipse_bounds({e->center.xy(), e->major.xy(), e->ratio, 0.0, geom::kTau}));
  } else if (picked.kind.is<doc::Line>() || picked.kind.is<doc::Arc>() || picked.kind.is<doc::LwPolyline>()) {
    if (auto segs = extension_segments(picked)) {
      for (const Segment& s : *segs) {
        if (const auto* l = std::get_if<geom::LineGeom>(&s))
          region.segments.push_back(*l);
        else
          add_box(segment_box(s));
      }
    }
    if (const auto* pl = picked.kind.get_if<doc::LwPolyline>())
      for (const geom::LineGeom& r : polyline_end_rays(*pl)) region.segments.push_back(r);
    // A straight end grows along an unbounded ray: a boundary beyond any fixed length
    // is still ahead of it.
    auto ray_from = [&](geom::Vec2 from, geom::Vec2 end) {
      if (geom::length(end - from) > 1e-9) region.rays.push_back({end, geom::unit_or_zero(end - from)});
    };
    if (const auto* l = picked.kind.get_if<doc::Line>()) {
      ray_from(l->a.xy(), l->b.xy());
      ray_from(l->b.xy(), l->a.xy());
    } else if (const auto* pl = picked.kind.get_if<doc::LwPolyline>(); pl && !pl->closed && pl->vertices.size() >= 2) {
      const auto& v = pl->vertices;
      const std::size_t n = v.size();
      if (v[0].bulge == 0) ray_from(v[1].p, v[0].p);
      if (v[n - 2].bulge == 0) ray_from(v[n - 2].p, v[n - 1].p);
    }
  } else if (const auto* sp = picked.kind.get_if<geom::Spline>(); sp && !sp->closed && geom::spline_is_valid(*sp)) {
    const auto [t0, t1] = geom::spline_domain(*sp);
    const geom::Vec2 p1 = geom::spline_point_at(*sp, t1, t0, t1), p0 = geom::spline_point_at(*sp, t0, t0, t1);
    region.segments.push_back({p1, p1 + geom::spline_tangent_at(*sp, t1) * kExtensionLength});
    region.segments.push_back({p0, p0 - geom::spline_tangent_at(*sp, t0) * kExtensionLength});
  } else if (picked.kind.is<doc::Polyline3d>() || picked.kind.is<doc::MLine>()) {
    // Their ends grow along their end segments, which no box around them bounds.
    return SearchRegion{};
  } else if (const auto* dim = picked.kind.get_if<doc::Dimension>()) {
    if (auto rays = dimension_extension_rays(*dim))
      for (const auto& [p, v] : *rays) region.rays.push_back({p, v});
  }
  return region;
}

// The picked object's own pieces, made long at its open ends, for refining the
// crossings with sampled edge curves.
std::optional<std::vector<Segment>> picked_pieces(const doc::Entity& picked) {
  const doc::EntityKind& k = picked.kind;
  if (!(k.is<doc::Line>() || k.is<doc::Circle>() || k.is<doc::Arc>() || k.is<doc::LwPolyline>())) return std::nullopt;
  if (auto ext = extension_segments(picked)) return ext;
  std::vector<EdgePiece> own;
  flatten_entity_pieces(picked, nullptr, own);
  std::vector<Segment> out;
  for (EdgePiece& p : own) out.push_back(std::move(p.segment));
  return out;
}

double elevation_at(const PieceElevation& z, geom::Vec2 p) {
  if (const auto* f = std::get_if<ElevationFlat>(&z)) return f->z;
  const auto& s = std::get<ElevationSloped>(z);
  const geom::Vec2 d = s.to.xy() - s.from.xy();
  const double len2 = geom::dot(d, d);
  const double t = len2 <= 1e-18 ? 0.0 : geom::projection_ratio(p - s.from.xy(), d);
  return s.from.z + t * (s.to.z - s.from.z);
}

bool same_elevation(double a, double b) { return std::fabs(a - b) <= (std::max(std::fabs(a), std::fabs(b)) + 1) * 1e-6; }

// With PROJMODE 0 edges count only where they meet the picked object in space: a flat
// picked object keeps the flat edges at its own elevation; otherwise an edge is kept
// where it crosses the picked object at the same height (whole when every crossing
// agrees, as short stubs around the agreeing ones when some do not). Edges and picked
// objects of unknown elevation are kept.
void keep_same_elevation(const doc::Entity& picked, const std::vector<Segment>& picked_pieces,
                         std::vector<EdgePiece>& pieces) {
  const PieceElevation own = entity_elevation(picked);
  if (std::holds_alternative<ElevationAny>(own)) return;
  const auto* level = std::get_if<ElevationFlat>(&own);
  std::vector<EdgePiece> kept;
  for (EdgePiece& p : pieces) {
    if (std::holds_alternative<ElevationAny>(p.elevation)) {
      kept.push_back(std::move(p));
      continue;
    }
    const auto* flat = std::get_if<ElevationFlat>(&p.elevation);
    if (level && flat) {
      if (same_elevation(level->z, flat->z)) kept.push_back(std::move(p));
      continue;
    }
    std::vector<geom::Vec2> agree;
    bool disagree = false;
    for (const Segment& own_piece : picked_pieces)
      for (geom::Vec2 x : geom::segment_intersections(own_piece, p.segment, true)) {
        if (!point_on_edge(p.segment, x) || !point_on_edge(own_piece, x)) continue;
        if (same_elevation(elevation_at(own, x), elevation_at(p.elevation, x)))
          agree.push_back(x);
        else
          disagree = true;
      }
    if (agree.empty()) continue;
    if (!disagree) {
      kept.push_back(std::move(p));
      continue;
    }
    std::vector<Segment> gaps = segment_gaps_at(p.segment, agree);
    if (std::holds_alternative<geom::LineGeom>(p.segment)) {
      std::vector<geom::LineGeom> lines;
      for (const Segment& gap : gaps)
        if (const auto* l = std::get_if<geom::LineGeom>(&gap)) lines.push_back(*l);
      for (EdgePiece& e : trim_edges(lines, p.elevation)) kept.push_back(std::move(e));
    } else {
      for (Segment& gap : gaps) kept.push_back(edge_piece(std::move(gap), p.elevation));
    }
  }
  pieces = std::move(kept);
}

// Work allowed for the content of one block reference, and for all of them in one
// gathering: a unit per array cell and per block entity flattened.
constexpr std::size_t kBlockBudget = 20000;
constexpr std::size_t kAllBlocksBudget = 1000000;
// Box tests of cells and block entities, and entities measured, in one gathering.
constexpr std::size_t kBoxBudget = 8000000;
// References nested deeper than this add nothing.
constexpr int kMaxBlockDepth = 15;

Extents transform_box(const Extents& b, const geom::Affine2& t) {
  Extents out;
  if (b.is_empty()) return out;
  for (geom::Vec2 c : {b.min, geom::Vec2{b.max.x, b.min.y}, b.max, geom::Vec2{b.min.x, b.max.y}}) out.add(t.apply(c));
  return out;
}

// A block's entities measured once per gathering, so that array cells and entities far
// from the region are passed over by one box test each. An entry without a box is an
// entity with no end (a ray, a construction line, a reference to such a block), which
// makes the whole block unbounded.
struct BlockBox {
  std::vector<std::optional<Extents>> entries;  // in store order
  Extents box;
  bool unbounded = false;
};
using BlockBoxCache = std::map<std::pair<std::string, int>, std::shared_ptr<const BlockBox>>;

struct BlockEdges {
  const doc::Drawing& d;
  const SearchRegion& region;
  const std::vector<Segment>* picked;
  std::vector<EdgePiece>& out;
  std::size_t& box_budget;
  BlockBoxCache& boxes;
  std::size_t budget = 0;  // this object's
};


bool member_shown(const doc::Drawing& d, const doc::Entity& e) {
  return e.common.visible && (e.common.layer == "0" || doc::entity_is_shown(d, e)) && !e.kind.is<doc::AttDef>();
}

std::shared_ptr<const BlockBox> block_box(BlockEdges& c, const std::string& name, int depth);

std::optional<Extents> member_box(BlockEdges& c, const doc::Entity& e, int depth) {
  if (!member_shown(c.d, e)) return Extents{};
  if (e.kind.is<doc::Ray>() || e.kind.is<doc::XLine>()) return std::nullopt;
  const auto* ins = e.kind.get_if<doc::Insert>();
  if (!ins) return render::entity_extents(c.d, e);
  Extents box;
  if (depth > kMaxBlockDepth) return box;
  const doc::SharedBlock nested = doc::block_by_name(c.d, ins->block);
  if (nested && nested->entities.count() > 0) {
    const std::shared_ptr<const BlockBox> inner = block_box(c, ins->block, depth + 1);
    if (!inner || inner->unbounded) return std::nullopt;
    box = transform_box(inner->box, insert_cell_transform(*ins, nested->base_point.xy(), 0, 0));
    const doc::ArrayGrid cells = doc::array_grid(*ins);
    if (cells.cols > 1 || cells.rows > 1)
      box = geom::extents_union(
          box, transform_box(inner->box, insert_cell_transform(*ins, nested->base_point.xy(), cells.rows - 1,
                                                               cells.cols - 1)));
  }
  for (const doc::Attrib& a : ins->attribs)
    if (std::optional<doc::TextBox> t = doc::attrib_extents(a))
      for (geom::Vec2 corner : *t) box.add(corner);
  return box;
}

// None when the gathering's box budget runs out while measuring (nothing is kept then).
std::shared_ptr<const BlockBox> block_box(BlockEdges& c, const std::string& name, int depth) {
  const auto key = std::make_pair(name, depth);
  if (auto it = c.boxes.find(key); it != c.boxes.end()) return it->second;
  auto out = std::make_shared<BlockBox>();
  bool gave_up = false;
  if (const doc::SharedBlock b = doc::block_by_name(c.d, name))
    b->entities.for_each([&](const doc::Entity& e) {
      if (gave_up) return;
      if (c.box_budget == 0) return void(gave_up = true);
      --c.box_budget;
      std::optional<Extents> entry = member_box(c, e, depth);
      if (!entry) out->unbounded = true;
      else if (!entry->is_empty()) out->box = geom::extents_union(out->box, *entry);
      out->entries.push_back(std::move(entry));
    });
  if (gave_up) return nullptr;
  c.boxes.emplace(key, out);
  return out;
}

// The first and last cell (one more each side) of an array direction whose copies of
// [a, b] can reach [lo_c, hi_c]; cell i spans [a + i·s, b + i·s].
std::optional<std::pair<std::uint32_t, std::uint32_t>> array_index_range(std::uint32_t n, double s, double a,
                                                                         double b, double lo_c, double hi_c) {
  if (s == 0) {
    if (b >= lo_c && hi_c >= a) return std::make_pair(0u, n - 1);
    return std::nullopt;
  }
  double lo = (lo_c - b) / s, hi = (hi_c - a) / s;
  if (s < 0) std::swap(lo, hi);
  if (!std::isfinite(lo) || !std::isfinite(hi)) return std::make_pair(0u, n - 1);
  if (hi + 1 < 0 || lo - 1 > double(n - 1)) return std::nullopt;
  auto cell = [&](double v) { return std::uint32_t(std::clamp(v, 0.0, double(n - 1))); };
  return std::make_pair(cell(std::floor(lo) - 1), cell(std::ceil(hi) + 1));
}

void add_reference(BlockEdges& c, const doc::Insert& ins, const geom::Affine2& parent, int depth);

// The entities of one placed copy of a block as edges; with a measured block, those whose
// placed box misses the region are passed over.
void add_block_entities(BlockEdges& c, const doc::BlockDefinition& block, const BlockBox* measured,
                        const geom::Affine2& t, int depth) {
  std::size_t at = 0;
  block.entities.for_each([&](const doc::Entity& inner) {
    const std::size_t i = at++;
    if (c.budget == 0 || c.out.size() >= kMaxEdgePieces) return;
    if (measured && i < measured->entries.size() && measured->entries[i] && c.box_budget > 0) {
      --c.box_budget;
      const Extents& box = *measured->entries[i];
      if (box.is_empty() || !region_hits_box(c.region, transform_box(box, t))) return;
    }
    --c.budget;
    if (!member_shown(c.d, inner)) return;
    if (const auto* ins = inner.kind.get_if<doc::Insert>()) return add_reference(c, *ins, t, depth + 1);
    if (inner.kind.is<doc::Text>() || inner.kind.is<doc::MText>()) {
      if (std::optional<doc::TextBox> box = doc::text_entity_extents(inner.kind)) {
        for (geom::Vec2& corner : *box) corner = t.apply(corner);
        add_text_box_pieces(*box, ElevationAny{}, c.out);
      }
      return;
    }
    std::vector<geom::Curve> curves = doc::entity_curves(inner.kind);
    for (geom::Curve& curve : curves) curve = geom::transform_curve_affine(curve, t);
    flatten_curves(curves, ElevationAny{}, c.picked, c.out);
  });
}

// Each cell of a reference's array that can reach the region. A large array far from
// most of the region is narrowed to the cells around it first: visiting its cells in
// order would spend the budget before reaching them.
void add_reference(BlockEdges& c, const doc::Insert& ins, const geom::Affine2& parent, int depth) {
  if (depth > kMaxBlockDepth) return;
  const doc::SharedBlock block = doc::block_by_name(c.d, ins.block);
  if (!block || block->entities.count() == 0) return;
  const std::shared_ptr<const BlockBox> measured =
      c.region.kind != SearchRegion::Kind::None ? block_box(c, ins.block, depth + 1) : nullptr;
  const bool bounded = measured && !measured->unbounded;
  const doc::ArrayGrid cells = doc::array_grid(ins);
  std::pair<std::uint32_t, std::uint32_t> cols{0, cells.cols - 1}, rows{0, cells.rows - 1};
  const std::optional<geom::Affine2> inverse = invert_affine(parent);
  if (bounded && (cells.cols > 1 || cells.rows > 1) && inverse) {
    // Both boxes in the frame of the unrotated array, where cells step along the axes.
    const Extents target = region_bounds(c.region);
    const geom::Vec2 p = ins.insert.xy(), base = block->base_point.xy();
    const double cs = std::cos(ins.rotation), sn = std::sin(ins.rotation);
    Extents region_box, cell_box;
    for (geom::Vec2 q : {target.min, geom::Vec2{target.max.x, target.min.y}, target.max,
                         geom::Vec2{target.min.x, target.max.y}}) {
      const geom::Vec2 v = inverse->apply(q) - p;
      region_box.add({p.x + cs * v.x + sn * v.y, p.y - sn * v.x + cs * v.y});
    }
    const Extents& m = measured->box;
    for (geom::Vec2 q : {m.min, geom::Vec2{m.max.x, m.min.y}, m.max, geom::Vec2{m.min.x, m.max.y}})
      cell_box.add({p.x + ins.scale.x * (q.x - base.x), p.y + ins.scale.y * (q.y - base.y)});
    const bool finite = geom::is_finite(target.min) && geom::is_finite(target.max) && !region_box.is_empty();
    if (finite && !cell_box.is_empty()) {
      const auto c_range = array_index_range(cells.cols, ins.col_spacing, cell_box.min.x, cell_box.max.x,
                                             region_box.min.x, region_box.max.x);
      const auto r_range = array_index_range(cells.rows, ins.row_spacing, cell_box.min.y, cell_box.max.y,
                                             region_box.min.y, region_box.max.y);
      if (!c_range || !r_range) return;
      cols = *c_range;
      rows = *r_range;
    }
  }
  const geom::Vec2 base = block->base_point.xy();
  for (std::uint32_t i = rows.first; i <= rows.second; ++i)
    for (std::uint32_t j = cols.first; j <= cols.second; ++j) {
      if (c.out.size() >= kMaxEdgePieces || c.budget == 0) return;
      --c.budget;
      const geom::Affine2 t = geom::affine2_compose(parent, insert_cell_transform(ins, base, i, j));
      if (bounded && c.box_budget > 0) {
        --c.box_budget;
        if (!region_hits_box(c.region, transform_box(measured->box, t))) continue;
      }
      add_block_entities(c, *block, measured.get(), t, depth);
    }
}

// A block reference (each cell of its array) or a dimension's drawn block as edges.
void add_reference_pieces(BlockEdges c, const doc::Entity& e, std::size_t& all_blocks) {
  c.budget = std::min(all_blocks, kBlockBudget);
  const std::size_t given = c.budget;
  if (const auto* ins = e.kind.get_if<doc::Insert>()) {
    add_reference(c, *ins, geom::Affine2::identity(), 0);
    // The reference's own attributes meet trim and extend at their boxes.
    for (const doc::Attrib& a : ins->attribs) {
      if (c.budget == 0 || c.out.size() >= kMaxEdgePieces) break;
      --c.budget;
      if (std::optional<doc::TextBox> box = doc::attrib_extents(a))
        add_text_box_pieces(*box, ElevationFlat{a.text.insert.z}, c.out);
    }
  } else if (const auto* dim = e.kind.get_if<doc::Dimension>(); dim && dim->block) {
    if (const doc::SharedBlock block = doc::block_by_name(c.d, *dim->block)) {
      const std::shared_ptr<const BlockBox> measured =
          c.region.kind != SearchRegion::Kind::None ? block_box(c, *dim->block, 1) : nullptr;
      add_block_entities(c, *block, measured.get(), geom::Affine2::identity(), 0);
    }
  }
  all_blocks -= given - c.budget;
}

}  // namespace

std::expected<EdgeSegments, CommandError> gather_cut_edges(Session& session, const TrimEdges& edges,
                                                           const doc::Entity& picked, bool extend) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::Drawing& drawing = *slot->drawing;
  const std::optional<std::string> layout = current_space(session);
  const doc::EntityStore* store =
      doc::space_entities(drawing, layout ? std::optional<std::string_view>(*layout) : std::nullopt);
  if (!store) return std::unexpected(CommandError::no_active_document());
  const SpaceRef space = layout ? SpaceRef(*layout) : SpaceRef();

  std::optional<std::unordered_set<doc::Handle, HandleHash>> allowed;
  if (edges.edges && !edges.edges->empty()) allowed.emplace(edges.edges->begin(), edges.edges->end());

  SharedSpatialIndex index = cached_index_if_current(drawing, space);
  if (!index && store->count() >= kIndexedSpace) index = spatial_index_if_large(drawing, space);

  SearchRegion region = picked_region(drawing, picked, extend);
  if (index && region.kind != SearchRegion::Kind::None) {
    region.kind = SearchRegion::Kind::RaysBounded;
    region.bounds = indexed_extents(*index);
  }
  const std::optional<std::vector<Segment>> own = picked_pieces(picked);
  const std::vector<Segment>* refine = own ? &*own : nullptr;

  std::vector<EdgePiece> pieces;
  std::unordered_set<doc::Handle, HandleHash> gathered;
  auto admitted = [&](const doc::Entity& e) {
    return e.handle != picked.handle && doc::entity_is_shown(drawing, e) && (!allowed || allowed->contains(e.handle));
  };

  if (edges.extend_edges) {
    store->for_each([&](const doc::Entity& e) {
      if (!admitted(e) || pieces.size() >= kMaxEdgePieces) return;
      std::optional<std::vector<Segment>> ext = extension_segments(e);
      if (!ext) return;
      gathered.insert(e.handle);
      const PieceElevation z = entity_elevation(e);
      for (Segment& s : *ext)
        if (pieces.size() < kMaxEdgePieces && region_hits_segment(region, s)) pieces.push_back(edge_piece(std::move(s), z));
    });
  }

  std::size_t all_blocks = kAllBlocksBudget;
  std::size_t box_budget = kBoxBudget;
  BlockBoxCache boxes;
  const BlockEdges blocks{drawing, region, refine, pieces, box_budget, boxes};
  const std::vector<Candidate> candidates =
      space_candidates(*store, index.get(), region_bounds(region), true, false);
  for (const Candidate& c : candidates) {
    if (pieces.size() >= kMaxEdgePieces) break;
    const doc::Entity& e = *c.entity;
    if (!admitted(e) || gathered.contains(e.handle)) continue;
    if (region.kind != SearchRegion::Kind::None) {
      if (e.kind.is<doc::Ray>() || e.kind.is<doc::XLine>()) {
        std::vector<EdgePiece> line;
        flatten_entity_pieces(e, nullptr, line);
        if (std::ranges::none_of(line, [&](const EdgePiece& p) { return region_hits_segment(region, p.segment); }))
          continue;
      } else {
        const Extents box = c.raw ? index_box_extents(*c.raw) : render::entity_extents(drawing, e);
        if (!region_hits_box(region, box)) continue;
      }
    }
    if (e.kind.is<doc::Insert>() || e.kind.is<doc::Dimension>()) {
      add_reference_pieces(blocks, e, all_blocks);
    } else {
      flatten_entity_pieces(e, refine, pieces);
      // A multileader's block content is an edge as a block reference is.
      if (const auto* ml = e.kind.get_if<doc::MLeader>(); ml && ml->block)
        add_reference_pieces(blocks, doc::Entity{e.handle, e.common, doc::EntityKind{*ml->block}}, all_blocks);
    }
  }

  if (session.settings.projmode == 0) {
    std::vector<EdgePiece> own_pieces;
    flatten_entity_pieces(picked, nullptr, own_pieces);
    std::vector<Segment> own_segments;
    for (EdgePiece& p : own_pieces) own_segments.push_back(std::move(p.segment));
    keep_same_elevation(picked, own ? *own : own_segments, pieces);
  }
  EdgeSegments out;
  out.reserve(pieces.size());
  for (EdgePiece& p : pieces) out.push_back(std::move(p.segment));
  return out;
}

}  // namespace quodra::engine
