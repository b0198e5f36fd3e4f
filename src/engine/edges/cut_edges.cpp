#include "engine/edges/cut_edges.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/extents/text_boxes.h"
#include "engine/edges/dimension_frame.h"
#include "engine/edges/edge_pieces.h"
#include "geom/intersect.h"
#include "engine/edges/search_region.h"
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
  const double t = len2 <= 1e-18 ? 0.0 : geom::dot(p - s.from.xy(), d) / len2;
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
        if (!point_on_segment(p.segment, x) || !point_on_segment(own_piece, x)) continue;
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
    for (Segment& gap : segment_gaps_at(p.segment, agree)) kept.push_back({std::move(gap), p.elevation});
  }
  pieces = std::move(kept);
}

// Work allowed for the content of one block reference, and for all of them in one
// gathering: a unit per array cell and per block entity flattened.
constexpr std::size_t kBlockBudget = 20000;
constexpr std::size_t kAllBlocksBudget = 1000000;
constexpr int kMaxBlockDepth = 16;

Extents transform_box(const Extents& b, const geom::Affine2& t) {
  Extents out;
  if (b.is_empty()) return out;
  for (geom::Vec2 c : {b.min, geom::Vec2{b.max.x, b.min.y}, b.max, geom::Vec2{b.min.x, b.max.y}}) out.add(t.apply(c));
  return out;
}

// The block's entities placed by `t` as edges, nested references expanded; entities
// whose placed box misses the region are passed over.
void add_block_pieces(const doc::Drawing& d, const doc::SharedBlock& block, const geom::Affine2& t, int depth,
                      const SearchRegion& region, const std::vector<Segment>* picked, std::size_t& budget,
                      std::vector<EdgePiece>& out) {
  if (!block || depth >= kMaxBlockDepth) return;
  block->entities.for_each([&](const doc::Entity& inner) {
    if (budget == 0 || out.size() >= kMaxEdgePieces) return;
    if (inner.kind.is<doc::AttDef>() || !inner.common.visible) return;
    if (inner.common.layer != "0" && !doc::entity_is_shown(d, inner)) return;
    if (const auto* ins = inner.kind.get_if<doc::Insert>()) {
      const doc::SharedBlock nested = doc::block_by_name(d, ins->block);
      for_each_insert_transform(d, *ins, [&](const geom::Affine2& cell) {
        if (budget == 0) return false;
        --budget;
        add_block_pieces(d, nested, geom::affine2_compose(t, cell), depth + 1, region, picked, budget, out);
        return true;
      });
      return;
    }
    if (region.kind != SearchRegion::Kind::None && !region_hits_box(region, transform_box(render::entity_extents(d, inner), t)))
      return;
    --budget;
    if (inner.kind.is<doc::Text>() || inner.kind.is<doc::MText>()) {
      if (std::optional<doc::TextBox> box = doc::text_entity_extents(inner.kind)) {
        for (geom::Vec2& corner : *box) corner = t.apply(corner);
        add_text_box_pieces(*box, ElevationAny{}, out);
      }
      return;
    }
    std::vector<geom::Curve> curves = doc::entity_curves(inner.kind);
    for (geom::Curve& c : curves) c = geom::transform_curve_affine(c, t);
    flatten_curves(curves, ElevationAny{}, picked, out);
  });
}

// A block reference (each cell of its array) or a dimension's drawn block as edges.
void add_reference_pieces(const doc::Drawing& d, const doc::Entity& e, const SearchRegion& region,
                          const std::vector<Segment>* picked, std::size_t& all_blocks, std::vector<EdgePiece>& out) {
  std::size_t budget = std::min(all_blocks, kBlockBudget);
  const std::size_t given = budget;
  if (const auto* ins = e.kind.get_if<doc::Insert>()) {
    const doc::SharedBlock block = doc::block_by_name(d, ins->block);
    for_each_insert_transform(d, *ins, [&](const geom::Affine2& cell) {
      if (budget == 0 || out.size() >= kMaxEdgePieces) return false;
      --budget;
      add_block_pieces(d, block, cell, 0, region, picked, budget, out);
      return true;
    });
    // The reference's own attributes meet trim and extend at their boxes.
    for (const doc::Attrib& a : ins->attribs) {
      if (budget == 0 || out.size() >= kMaxEdgePieces) break;
      --budget;
      if (std::optional<doc::TextBox> box = doc::attrib_extents(a))
        add_text_box_pieces(*box, ElevationFlat{a.text.insert.z}, out);
    }
  } else if (const auto* dim = e.kind.get_if<doc::Dimension>(); dim && dim->block) {
    add_block_pieces(d, doc::block_by_name(d, *dim->block), geom::Affine2::identity(), 0, region, picked, budget, out);
  }
  all_blocks -= given - budget;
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
        if (pieces.size() < kMaxEdgePieces && region_hits_segment(region, s)) pieces.push_back({std::move(s), z});
    });
  }

  std::size_t all_blocks = kAllBlocksBudget;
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
      add_reference_pieces(drawing, e, region, refine, all_blocks, pieces);
    } else {
      flatten_entity_pieces(e, refine, pieces);
      // A multileader's block content is an edge as a block reference is.
      if (const auto* ml = e.kind.get_if<doc::MLeader>(); ml && ml->block)
        add_reference_pieces(drawing, doc::Entity{e.handle, e.common, doc::EntityKind{*ml->block}}, region, refine,
                             all_blocks, pieces);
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
