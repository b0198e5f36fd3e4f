// The fillet or chamfer of two picked objects: polylines go to the polyline corner, two
// lines meet here, and every other fillet goes to the fillet of curves.
#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/args/arg_helpers.h"
#include "engine/cmd/fillet/fillet_internal.h"
#include "engine/cmd/fillet/fillet_ops.h"
#include "engine/entities/current_space_edits.h"
#include "engine/modify/modify_helpers.h"
#include "engine/selection/object_lookup.h"
#include "engine/session/session.h"
#include "geom/intersect.h"

namespace quodra::engine {

namespace {

using fillet_detail::xy;
using geom::Vec2;

// A line with a length: a zero-length one has no direction to keep and is refused as
// an object of the wrong kind.
const doc::Line* as_line(const std::optional<doc::Entity>& e) {
  const doc::Line* l = e ? e->kind.get_if<doc::Line>() : nullptr;
  return l && geom::length(xy(l->b) - xy(l->a)) > 1e-9 ? l : nullptr;
}

struct LineCorner {
  Vec2 corner;
  Vec2 kept1, kept2;  // the ends on the picks' sides
  Vec2 u1, u2;        // unit directions from the corner toward them
};

Vec2 kept_end(Vec2 c, const doc::Line& l, Vec2 pick) {
  return geom::dot(pick - c, xy(l.b) - c) > geom::dot(pick - c, xy(l.a) - c) ? xy(l.b) : xy(l.a);
}

std::expected<LineCorner, CommandError> line_corner(const doc::Line& l1, Vec2 p1, const doc::Line& l2, Vec2 p2) {
  auto hit = geom::line_intersection(xy(l1.a), xy(l1.b), xy(l2.a), xy(l2.b));
  if (!hit || !geom::is_finite(hit->point)) return std::unexpected(lines_parallel_error());
  LineCorner lc{hit->point, {}, {}, {}, {}};
  lc.kept1 = kept_end(lc.corner, l1, p1);
  lc.kept2 = kept_end(lc.corner, l2, p2);
  lc.u1 = direction_toward_pick(lc.corner, xy(l1.a), xy(l1.b), p1);
  lc.u2 = direction_toward_pick(lc.corner, xy(l2.a), xy(l2.b), p2);
  return lc;
}

// A cut point must stay on the kept part of its line; past the kept end the line would
// turn round and the arc or bevel would sit on the wrong side.
bool fits(const LineCorner& lc, double a, double b) {
  return a <= geom::length(lc.kept1 - lc.corner) + 1e-9 && b <= geom::length(lc.kept2 - lc.corner) + 1e-9;
}

}  // namespace

std::expected<std::optional<doc::Handle>, CommandError> fillet_or_chamfer_pair(
    Session& session, doc::Handle h1, Vec2 p1, doc::Handle h2, Vec2 p2, double radius,
    const std::optional<ChamferSpec>& chamfer, bool trim) {
  if (auto r = fillet_chamfer_polyline(session, h1, p1, h2, p2, radius, chamfer, trim)) return *r;
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  auto snapshot = [&](doc::Handle h) -> std::optional<doc::Entity> {
    auto e = require_current_entity(session, h);
    return e ? std::optional<doc::Entity>(*e) : std::nullopt;
  };
  const std::optional<doc::Entity> e1 = snapshot(h1), e2 = snapshot(h2);

  std::optional<LineCorner> chamfer_corner;
  double a = 0, b = 0;
  if (chamfer) {
    if (!as_line(e1) || !as_line(e2))
      return std::unexpected(CommandError::message(
          "CHAMFER works on lines (and polylines with the Polyline option); it cannot chamfer arcs, circles, "
          "ellipses or splines."));
    auto lc = line_corner(*as_line(e1), p1, *as_line(e2), p2);
    if (!lc) return std::unexpected(lc.error());
    auto d = chamfer_angle_distances(*chamfer, lc->u1, lc->u2);
    if (!d) return std::unexpected(d.error());
    std::tie(a, b) = *d;
    chamfer_corner = *lc;
  }
  if (entity_is_locked(session, h1) || entity_is_locked(session, h2)) return std::unexpected(locked_object_error());
  if (!e1 || !e2) return std::unexpected(CommandError::message("no such object"));

  std::expected<std::optional<doc::Handle>, CommandError> made;
  if (!as_line(e1) || !as_line(e2)) {
    made = fillet_two_objects(session, h1, p1, h2, p2, radius);
  } else {
    if (h1 == h2) return std::unexpected(CommandError::message("Cannot fillet an object to itself."));
    if (!chamfer && (!std::isfinite(radius) || radius < 0))
      return std::unexpected(CommandError::message("The fillet radius must be zero or more."));
    LineCorner lc;
    if (chamfer_corner) {
      lc = *chamfer_corner;
    } else {
      auto found = line_corner(*as_line(e1), p1, *as_line(e2), p2);
      if (!found) return std::unexpected(found.error());
      lc = *found;
    }
    const bool with_arc = !chamfer && radius > 1e-12;
    std::optional<doc::EntityKind> piece;
    Vec2 t1 = lc.corner, t2 = lc.corner;
    if (chamfer) {
      if (!fits(lc, a, b)) return std::unexpected(CommandError::message("The chamfer distances are too large."));
      t1 = lc.corner + lc.u1 * a;
      t2 = lc.corner + lc.u2 * b;
      if (geom::length(t1 - t2) > 1e-12) piece = doc::Line{{t1.x, t1.y, 0}, {t2.x, t2.y, 0}};
    } else if (with_arc) {
      const double h = std::acos(std::clamp(geom::dot(lc.u1, lc.u2), -1.0, 1.0)) / 2;
      if (std::abs(std::sin(h)) < 1e-12) return std::unexpected(lines_parallel_error());
      const double d = radius / std::tan(h);
      if (!fits(lc, d, d)) return std::unexpected(CommandError::message("Radius is too large."));
      t1 = lc.corner + lc.u1 * d;
      t2 = lc.corner + lc.u2 * d;
      const Vec2 w = geom::unit_or_zero(lc.u1 + lc.u2);
      const Vec2 m = lc.corner + w * (radius / std::sin(h));
      piece = fillet_arc_from_tangent_points(t1, t2, m, std::nullopt, std::nullopt, radius);
    }
    // The kept end of a line on the corner leaves nothing of that line to keep.
    if (geom::length(lc.kept1 - t1) <= 1e-9 || geom::length(lc.kept2 - t2) <= 1e-9)
      return std::unexpected(CommandError::message("The segments meet at a kept end; nothing to cut."));
    for (auto [h, k, t] : {std::tuple{h1, lc.kept1, t1}, std::tuple{h2, lc.kept2, t2}})
      if (auto r = active_doc_set_entity_geometry(session, h, doc::Line{{k.x, k.y, 0}, {t.x, t.y, 0}}); !r)
        return std::unexpected(r.error());
    if (!piece) {
      made = std::optional<doc::Handle>{};
    } else if (auto added = add_piece_like(session, *e1, std::move(*piece)); added) {
      made = std::optional<doc::Handle>{*added};
    } else {
      return std::unexpected(added.error());
    }
  }
  if (!made || trim) return made;
  for (const doc::Entity* e : {&*e1, &*e2})
    if (auto r = active_doc_set_entity_geometry(session, e->handle, e->kind); !r) return std::unexpected(r.error());
  return made;
}

}  // namespace quodra::engine
