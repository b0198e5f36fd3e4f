// A dimension's associations as the object-snap point references of a DIMASSOC object:
// which snap each association means on its entity, polyline vertices as segment ends.
#include <cmath>

#include "io/dxf_write/write_context.h"

namespace quodra::io {

namespace {

// Turns the associations stored on a dimension into snap references, each with an entity handle, a
// snap code and a point. dimension_assoc_refs goes through the point names that fit the
// dimension's kind, resolves the entity associated with each, and leaves lightweight polylines to
// polyline_ref, since a vertex has to be expressed through a segment. Radius and diameter
// dimensions take a path of their own that yields at most one centre. An association that can't be
// expressed is skipped, so a result may hold fewer references than the dimension has points.
const doc::Vec3* point_named(const doc::Dimension& dim, std::string_view name) {
  if (name == "p13") return &dim.p13;
  if (name == "p14") return &dim.p14;
  if (name == "p15") return &dim.p15;
  if (name == "p16") return &dim.p16;
  return nullptr;
}

// A vertex of a polyline as the end or start of a straight segment.
std::optional<OsnapPointRef> polyline_ref(const doc::LwPolyline& pl, const doc::DimSnap& snap) {
  std::int64_t n = std::int64_t(pl.vertices.size());
  std::int64_t v = 0;
  if (std::holds_alternative<doc::DimSnap::Start>(snap.v)) v = 0;
  else if (std::holds_alternative<doc::DimSnap::End>(snap.v)) {
    if (n == 0) return std::nullopt;
    v = n - 1;
  } else if (const auto* x = std::get_if<doc::DimSnap::Vertex>(&snap.v)) {
    // A larger index would turn negative in the cast and slip past the range test below.
    if (x->index > std::uint64_t(INT64_MAX)) return std::nullopt;
    v = std::int64_t(x->index);
  } else {
    return std::nullopt;
  }
  if (v >= n || n < 2) return std::nullopt;
  // A closed polyline has one more segment, from the last vertex back to the first. Segments count
  // from 1, and segment k takes its bulge from vertex k - 1.
  std::int64_t s = pl.closed ? n : n - 1;
  auto straight = [&](std::int64_t k) { return k >= 1 && k <= s && pl.vertices[std::size_t(k - 1)].bulge == 0.0; };
  struct Choice {
    std::int64_t segment, snap;
    double parameter;
  };
  std::vector<Choice> choices;
  // The segment arriving at the vertex is tried before the one leaving it. With five vertices,
  // open, index 2 gives the end of segment 2, then the start of segment 3. Index 0 has an arriving
  // segment only when the polyline is closed: the last one.
  choices.push_back(v > 0 ? Choice{v, 1, 1.0} : Choice{1, 13, 0.0});
  if (v > 0 && v < s) choices.push_back({v + 1, 13, 0.0});
  else if (v == 0 && pl.closed) choices.push_back({n, 1, 1.0});
  // If the candidates are all curved, there is no reference.
  for (const Choice& c : choices)
    if (straight(c.segment)) {
      OsnapPointRef r;
      r.snap = c.snap;
      r.segment = c.segment;
      r.parameter = c.parameter;
      return r;
    }
  return std::nullopt;
}

bool no_reference_kind(const doc::Entity& e) { return e.kind.is<doc::Polyline3d>() || e.kind.is<doc::MLine>(); }

}  // namespace

DimAssocRefs dimension_assoc_refs(const doc::Drawing& d, const ReferenceContent& refs, const doc::Dimension& dim) {
  DimAssocRefs out;
  if (std::holds_alternative<doc::DimKind::Radius>(dim.kind.v) || std::holds_alternative<doc::DimKind::Diameter>(dim.kind.v)) {
    // The first association that leads to a circle or arc with a finite centre wins, whatever
    // point it names.
    for (const doc::DimAssoc& a : dim.assoc) {
      const doc::Entity* e = refs.space_entity(d, a.handle);
      const doc::Vec3* c = nullptr;
      if (!e) continue;
      if (const auto* ci = e->kind.get_if<doc::Circle>()) c = &ci->center;
      else if (const auto* ar = e->kind.get_if<doc::Arc>()) c = &ar->center;
      if (!c || !std::isfinite(c->x) || !std::isfinite(c->y) || !std::isfinite(c->z)) continue;
      OsnapPointRef r;
      r.snap = 3;
      r.handle = a.handle.value;
      r.point = {c->x, c->y, 0.0};
      out.flags = 2;
      out.refs.push_back(r);
      break;
    }
    return out;
  }
  // The order matters: a name's index is its bit in the flags.
  std::vector<std::string_view> points = {"p13", "p14"};
  if (std::holds_alternative<doc::DimKind::Angular>(dim.kind.v)) points = {"p13", "p14", "p15", "p16"};
  else if (std::holds_alternative<doc::DimKind::Angular3P>(dim.kind.v)) points = {"p13", "p14", "p15"};
  else if (std::holds_alternative<doc::DimKind::Ordinate>(dim.kind.v)) points = {"p13"};
  for (std::size_t i = 0; i < points.size(); ++i) {
    const doc::DimAssoc* a = nullptr;
    for (const doc::DimAssoc& x : dim.assoc)
      if (x.point == points[i]) {
        a = &x;
        break;
      }
    if (!a) continue;
    const doc::Entity* e = refs.space_entity(d, a->handle);
    if (!e || no_reference_kind(*e)) continue;
    std::optional<OsnapPointRef> r;
    if (const auto* pl = e->kind.get_if<doc::LwPolyline>()) {
      r = polyline_ref(*pl, a->snap);
    } else {
      // A point entity has neither ends nor a circle's centre, so Start and Center get other codes
      // on it than on a curve.
      bool point = e->kind.is<doc::Point>();
      OsnapPointRef x;
      std::visit(
          [&](const auto& s) {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, doc::DimSnap::Start>) x.snap = point ? 1 : 13;
            else if constexpr (std::is_same_v<T, doc::DimSnap::End>) x.snap = 1, x.parameter = 1.0;
            else if constexpr (std::is_same_v<T, doc::DimSnap::Mid>) x.snap = 2;
            else if constexpr (std::is_same_v<T, doc::DimSnap::Center>) x.snap = point ? 4 : 3;
            else if constexpr (std::is_same_v<T, doc::DimSnap::OnCircle>) x.snap = 10, x.parameter = s.angle;
            else if constexpr (std::is_same_v<T, doc::DimSnap::Intersection>) x.snap = 6, x.intersection = true, x.other = s.other.value;
            else x.snap = 1;
          },
          a->snap.v);
      // An intersection needs its second entity too; if that is gone or of a kind that can't be
      // referenced, the whole association is dropped.
      if (x.intersection) {
        const doc::Entity* o = refs.space_entity(d, doc::Handle{x.other});
        if (!o || o->kind.is<doc::LwPolyline>() || no_reference_kind(*o)) continue;
      }
      r = x;
    }
    if (!r) continue;
    r->handle = a->handle.value;
    // The position comes from the dimension itself, not from the entity as on the radius path.
    if (const doc::Vec3* p = point_named(dim, points[i])) r->point = *p;
    // An angular dimension with only p13 and p15 resolved ends with flags 1 + 4 = 5 and two
    // entries in refs.
    out.flags |= std::uint32_t(1) << i;
    out.refs.push_back(*r);
  }
  return out;
}

}  // namespace quodra::io
