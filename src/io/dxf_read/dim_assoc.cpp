// DIMASSOC objects: point slots by dimension kind, one snap per point reference, the
// circle rule for radius and diameter dimensions.
#include "io/dxf_read/dim_assoc.h"

#include <cmath>

#include "base/ascii.h"
#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"
#include "io/dxf_read/pair_values.h"
#include "io/dxf_read/read_context.h"
#include "io/entity_lookup.h"

namespace quodra::io {

namespace {

// Takes the first pair with the code and looks at no later one, so the span passed in must already
// be narrowed to the part where that code has the wanted meaning.
std::optional<doc::Handle> handle_of(DxfPairs pairs, std::int32_t code) {
  std::string scratch;
  const dxf::DxfPair* p = first_pair(pairs, code);
  if (!p) return std::nullopt;
  return doc::parse_hex_handle(base::trim_ascii(pair_text(*p, scratch)));
}

// The references: each group-1 pair (with the given text, when one is given) starts one
// and runs to the next; at most eight.
std::vector<DxfPairs> references(DxfPairs body, std::string_view only) {
  // Only the starts are capped at eight; the search for each end still runs over the whole body,
  // so the eighth reference stops at a ninth start instead of taking in everything behind it. With
  // a text given, a group-1 pair with other text neither starts nor ends a reference.
  std::vector<std::size_t> starts;
  std::string scratch;
  for (std::size_t i = 0; i < body.size() && starts.size() < 8; ++i)
    if (body[i].code == 1 && (only.empty() || pair_text(body[i], scratch) == only)) starts.push_back(i);
  std::vector<DxfPairs> out;
  for (std::size_t k = 0; k < starts.size(); ++k) {
    std::size_t end = body.size();
    for (std::size_t i = starts[k] + 1; i < body.size(); ++i)
      if (body[i].code == 1 && (only.empty() || pair_text(body[i], scratch) == only)) {
        end = i;
        break;
      }
    // The group-1 pair itself is left out: a start at 5 and an end at 11 give the five pairs 6 to
    // 10.
    out.push_back(body.subspan(starts[k] + 1, end - starts[k] - 1));
  }
  return out;
}

double dist2(doc::Vec2 a, double x, double y) { return (a.x - x) * (a.x - x) + (a.y - y) * (a.y - y); }

// The other entity must exist in the drawing, though only its handle is stored.
std::optional<doc::DimSnap> intersection(const doc::Drawing& d, DxfPairs ref) {
  auto other = handle_of(ref, 332);
  if (!other || !doc::entity_by_handle(d, *other)) return std::nullopt;
  return doc::DimSnap{doc::DimSnap::Intersection{*other}};
}

std::optional<doc::DimSnap> snap_of(const doc::Drawing& d, const doc::Entity& e, DxfPairs ref) {
  double x = pair_real_or(ref, 10, 0.0), y = pair_real_or(ref, 20, 0.0);
  std::int64_t g = pair_int_or(ref, 91, 0);
  // Group 91 counts as a segment number, from 1, only when it is positive and group 73 is 2;
  // otherwise a polyline vertex is picked by distance to the point.
  bool edge = has_code(ref, 91) && g > 0 && pair_int_or(ref, 73, 0) == 2;
  std::int64_t type = pair_int_or(ref, 72, 0);
  using S = doc::DimSnap;
  if (const auto* pl = e.kind.get_if<doc::LwPolyline>(); pl && edge) {
    std::int64_t n = std::int64_t(pl->vertices.size());
    // Four vertices make four segments when closed and three when open; the max keeps an empty
    // open polyline at 0.
    std::int64_t s = pl->closed ? n : std::max<std::int64_t>(n - 1, 0);
    if (type == 1 || type == 13) {
      // Since g is at least 1, this also turns away a polyline without vertices before g % n could
      // divide by zero.
      if (g > s) return std::nullopt;
      // Segment g runs from vertex g - 1 to vertex g. In a closed polyline of four, segment 4
      // starts at vertex 3 and its end wraps to 4 % 4 = 0.
      return S{S::Vertex{std::uint64_t(type == 13 ? g - 1 : g % n)}};
    }
    if (type == 2) return S{S::Mid{}};
    if (type == 3 || type == 4) return S{S::Center{}};
    if (type == 6) return intersection(d, ref);
    return std::nullopt;
  }
  switch (type) {
    case 1:
    case 13:
      if (const auto* l = e.kind.get_if<doc::Line>()) {
        if (type == 13) return S{S::Start{}};
        // Missing 10 and 20 groups also read as 0, so the origin counts as no point and type 1
        // means the line's end.
        if (x == 0.0 && y == 0.0) return S{S::End{}};
        double da = dist2({l->a.x, l->a.y}, x, y), db = dist2({l->b.x, l->b.y}, x, y);
        return da <= db ? S{S::Start{}} : S{S::End{}};
      }
      if (e.kind.is<doc::Point>()) return S{S::Start{}};
      if (e.kind.is<doc::Arc>()) return type == 1 ? S{S::End{}} : S{S::Start{}};
      if (const auto* pl = e.kind.get_if<doc::LwPolyline>()) {
        if (pl->vertices.empty()) return std::nullopt;
        std::size_t best = 0;
        // The strict comparison keeps the lowest index when two vertices are equally near.
        for (std::size_t i = 1; i < pl->vertices.size(); ++i)
          if (dist2(pl->vertices[i].p, x, y) < dist2(pl->vertices[best].p, x, y)) best = i;
        return S{S::Vertex{best}};
      }
      return std::nullopt;
    case 2: return S{S::Mid{}};
    case 3:
    case 4: return S{S::Center{}};
    case 5:
    case 10: {
      const doc::Vec3* c = nullptr;
      if (const auto* ci = e.kind.get_if<doc::Circle>()) c = &ci->center;
      else if (const auto* a = e.kind.get_if<doc::Arc>()) c = &a->center;
      if (!c) return std::nullopt;
      // The angle stays as atan2 gives it, between -pi and pi, without norm_2pi.
      return S{S::OnCircle{std::atan2(y - c->y, x - c->x)}};
    }
    case 6: return intersection(d, ref);
    default: return std::nullopt;
  }
}

// Result lies in [0, 2 pi), with 0 for infinities and NaN. fmod keeps the sign, hence the added
// turn; a tiny negative angle can round up to exactly 2 pi there, which the last line turns into
// 0.
double norm_2pi(double a) {
  if (!std::isfinite(a)) return 0.0;
  double r = std::fmod(a, 2 * M_PI);
  if (r < 0) r += 2 * M_PI;
  return r < 2 * M_PI ? r : 0.0;
}

// The reference supplies only the circle or arc; the angles come from the dimension's own points.
// The first centre reference whose entity is found and is a circle or arc settles both
// associations.
std::vector<doc::DimAssoc> circle_dim_assoc(const doc::Drawing& d, const doc::Dimension& dim, DxfPairs body) {
  bool radius = std::holds_alternative<doc::DimKind::Radius>(dim.kind.v);
  for (DxfPairs ref : references(body, "AcDbOsnapPointRef")) {
    std::int64_t type = pair_int_or(ref, 72, 0);
    if (type != 3 && type != 4) continue;
    auto h = handle_of(ref, 331);
    if (!h) continue;
    const doc::Entity* e = find_in_spaces(d, *h);
    if (!e) continue;
    const doc::Vec3* c = nullptr;
    if (const auto* ci = e->kind.get_if<doc::Circle>()) c = &ci->center;
    else if (const auto* a = e->kind.get_if<doc::Arc>()) c = &a->center;
    if (!c) continue;
    auto ang = [&](const doc::Vec3& p) { return norm_2pi(std::atan2(p.y - c->y, p.x - c->x)); };
    using S = doc::DimSnap;
    doc::DimAssoc first{"defpt", *h, radius ? S{S::Center{}} : S{S::OnCircle{ang(dim.defpt)}}};
    return {first, doc::DimAssoc{"p15", *h, S{S::OnCircle{ang(dim.p15)}}}};
  }
  return {};
}

// The order matters: position i in the list is bit i of the flags in group 90.
std::vector<std::string_view> slots(const doc::DimKind& k) {
  if (std::holds_alternative<doc::DimKind::Angular>(k.v)) return {"p13", "p14", "p15", "p16"};
  if (std::holds_alternative<doc::DimKind::Angular3P>(k.v)) return {"p13", "p14", "p15"};
  if (std::holds_alternative<doc::DimKind::Ordinate>(k.v)) return {"p13"};
  return {"p13", "p14"};
}

}  // namespace

void apply_dim_assoc(doc::Drawing& d, DxfPairs pairs) {
  std::string scratch;
  // Pairs ahead of the subclass marker are skipped because a 330 there is not the dimension's
  // handle.
  std::size_t at = pairs.size();
  for (std::size_t i = 0; i < pairs.size(); ++i)
    if (pairs[i].code == 100 && pair_text(pairs[i], scratch) == "AcDbDimAssoc") {
      at = i;
      break;
    }
  if (at == pairs.size()) return;
  DxfPairs body = pairs.subspan(at);
  auto dim_handle = handle_of(body, 330);
  if (!dim_handle) return;
  const doc::Entity* e = find_in_spaces(d, *dim_handle);
  const doc::Dimension* dim = e ? e->kind.get_if<doc::Dimension>() : nullptr;
  if (!dim || !dim->assoc.empty()) return;

  std::vector<doc::DimAssoc> list;
  if (std::holds_alternative<doc::DimKind::Radius>(dim->kind.v) || std::holds_alternative<doc::DimKind::Diameter>(dim->kind.v)) {
    list = circle_dim_assoc(d, *dim, body);
  } else {
    // Flags 5 on an angular dimension set bits 0 and 2, which keeps p13 and p15; flags 0 keep
    // nothing.
    std::vector<std::string_view> kept;
    std::int64_t flags = pair_int_or(body, 90, 0);
    std::vector<std::string_view> all = slots(dim->kind);
    for (std::size_t i = 0; i < all.size(); ++i)
      if (flags & (std::int64_t(1) << i)) kept.push_back(all[i]);
    std::vector<DxfPairs> refs = references(body, "");
    // References pair with the kept slots by position. One that is passed over still uses up its
    // slot, so those behind it do not shift.
    for (std::size_t k = 0; k < refs.size() && k < kept.size(); ++k) {
      auto main = handle_of(refs[k], 331);
      if (!main) continue;
      const doc::Entity* target = find_in_spaces(d, *main);
      if (!target) continue;
      if (auto snap = snap_of(d, *target, refs[k])) list.push_back({std::string(kept[k]), *main, *snap});
    }
  }
  // An empty list leaves the dimension untouched and open to a later object.
  if (!list.empty()) (void)doc::set_dimension_assoc(d, *dim_handle, std::move(list));
}

// The counter moves only on DIMASSOC records, so other objects do not use up the limit.
void apply_dim_assoc_objects(DxfPairs objects_pairs, doc::Drawing& d) {
  std::size_t n = 0;
  for (const PositionedRecord& r : split_records_with_positions(objects_pairs))
    if (r.type == "DIMASSOC" && n++ < 1'000'000) apply_dim_assoc(d, r.pairs);
}

}  // namespace quodra::io
