// After an edit: constraints inferred between the new or changed geometry and its
// neighbours (when inference is on), constraints of erased objects removed, and the
// constrained geometry solved again around what the user edited.
#include "engine/cmd/constraint/constraint_upkeep_pass.h"

#include <algorithm>
#include <cmath>

#include "constraints/entity_kinds.h"
#include "constraints/inference.h"
#include "constraints/kinds.h"
#include "constraints/queries.h"
#include "constraints/system.h"
#include "constraints/upkeep.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/entity.h"
#include "doc/extents/extents.h"
#include "engine/cmd/constraint/constraint_refs.h"
#include "engine/session/session.h"
#include "engine/curves/segment_checks.h"

namespace quodra::engine {

namespace {

using geom::Vec2;
// Bounds on the work done after an edit. More than kMaxChanged changed objects switch inference
// off for that edit, while the other limits cut a list or a scan short and go on with what was
// found. kMaxAnchors counts for each changed object.
constexpr std::size_t kMaxChanged = 50, kMaxAnchors = 1000, kMaxVisited = 50000, kMaxNeighbours = 150;
constexpr std::size_t kMaxOffered = 200;

bool constrainable(const doc::Entity& e) { return constraints::is_constrainable(e.kind.tag()); }

double distance_to_segment(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 d = b - a;
  const double dd = geom::dot(d, d);
  // Both ends practically coincide, so the distance to one of them is the answer and the division
  // is avoided.
  if (dd <= 1e-18) return geom::length(p - a);
  const double t = std::clamp(geom::projection_ratio(p - a, d), 0.0, 1.0);
  return geom::length(p - (a + d * t));
}

// Gathers the changed objects, then the neighbours that touch them, and offers the constraints
// inferred between the two to the solver. The caller must have checked that there is a current
// document. Its drawing is replaced in the last step if a constraint was accepted and is otherwise
// left alone.
void infer_after_edit(Session& session, const doc::Drawing& before) {
  DocumentSlot* slot = session.current_document();
  const doc::Drawing& d = *slot->drawing;
  // An edit that itself changed the constraints gets no inferred ones on top.
  if (!d.parametric.settings.infer || d.constraints != before.constraints) return;
  const std::optional<std::string_view> layout =
      slot->active_viewport_handle || !slot->current_layout ? std::nullopt : std::optional<std::string_view>(*slot->current_layout);
  const doc::EntityStore* space = doc::space_entities(d, layout);
  if (!space) return;
  std::vector<doc::Handle> changed;
  space->for_each([&](const doc::Entity& e) {
    // Collecting goes on to one past the limit, so the check after the loop can tell 50 changed
    // objects from too many.
    if (changed.size() > kMaxChanged || !constrainable(e)) return;
    const doc::SharedEntity* old = doc::entity_by_handle(before, e.handle);
    if (!old || !*old || !(**old == e)) changed.push_back(e.handle);
  });
  if (changed.empty() || changed.size() > kMaxChanged) return;
  // Only the kinds the settings name are inferred: an empty list names none.
  using K = constraints::ConstraintKind;
  static constexpr K kInferable[] = {K::Coincident, K::Tangent, K::Perpendicular, K::Parallel, K::Horizontal, K::Vertical};
  const std::vector<std::string>& auto_types = d.parametric.settings.auto_types;
  std::vector<std::string> names;
  for (const K& k : kInferable)
    if (first_enabled_kind(std::span(&k, 1), auto_types))
      names.emplace_back(constraints::kind_display_name(k));
  if (names.empty()) return;
  std::vector<Vec2> points, directions;
  for (doc::Handle h : changed) {
    const doc::SharedEntity* e = doc::entity_by_handle(d, h);
    if (!e || !*e) continue;
    std::size_t taken = 0;
    for (const AnchorPoint& a : constraint_anchor_points(d, **e))
      if (geom::is_finite(a.p) && taken < kMaxAnchors) points.push_back(a.p), ++taken;
    if (const auto* l = (*e)->kind.get_if<doc::Line>()) {
      const Vec2 v = l->b.xy() - l->a.xy();
      const double len = geom::length(v);
      // Keeps unit directions of slanted lines: (3, 4) gives (0.6, 0.8), while (5, 0) and (0, 5)
      // are left out, as are lines too short to have a direction.
      if (len > 1e-9 && std::abs(v.x / len) > 1e-9 && std::abs(v.y / len) > 1e-9) directions.push_back(v / len);
    }
  }
  // The rounding error of coordinates grows with their size, so the tolerance does too: it is 1e-9
  // up to coordinate 1 and 1e-3 at 1,000,000.
  double s = 1.0;
  for (Vec2 p : points) s = std::max({s, std::abs(p.x), std::abs(p.y)});
  const double eps = 1e-9 * s;
  const Vec2 reference = points.empty() ? Vec2{} : points.front();
  std::vector<doc::Handle> neighbours;
  std::optional<std::pair<double, doc::Handle>> parallel;
  std::size_t visited = 0;
  auto visit = [&](const doc::Entity& e) {
    if (std::find(changed.begin(), changed.end(), e.handle) != changed.end() || !constrainable(e) ||
        !doc::entity_is_shown(d, e))
      return;
    geom::Extents box = doc::entity_extents(d, e);
    if (box.min.x <= box.max.x && box.min.y <= box.max.y) {
      // A level or upright line has a box without height or width; the margin lets points that
      // miss it by a rounding error still count.
      box.min = box.min - Vec2{eps, eps};
      box.max = box.max + Vec2{eps, eps};
      const bool near = std::any_of(points.begin(), points.end(), [&](Vec2 p) {
        return p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y;
      });
      if (near) {
        if (neighbours.size() < kMaxNeighbours) neighbours.push_back(e.handle);
        // A touching object is done here even when the list is full, so it is not taken a second
        // time as the nearest parallel line.
        return;
      }
    }
    // A slanted new line also looks for the nearest line parallel to it.
    const auto* l = e.kind.get_if<doc::Line>();
    if (!l) return;
    if (!any_direction_parallel(l->a.xy(), l->b.xy(), directions)) return;
    const double dist = distance_to_segment(reference, l->a.xy(), l->b.xy());
    if (std::isfinite(dist) && (!parallel || dist < parallel->first)) parallel = {dist, e.handle};
  };
  for (const doc::SharedChunk& chunk : space->chunks()) {
    for (const doc::SharedEntity& held : chunk->entities) {
      if (++visited > kMaxVisited) break;
      visit(*held);
    }
    // The inner break leaves one chunk only, so the limit is tested again to end the scan.
    if (visited > kMaxVisited) break;
  }
  // Added after the scan and outside kMaxNeighbours, so a full list cannot crowd the parallel line
  // out.
  if (parallel) neighbours.push_back(parallel->second);
  const auto proposals =
      constraints::infer_constraints_after_edit(d, changed, neighbours, {names, eps, 1e-7});
  if (proposals.empty()) return;
  // The constraints are tried on a copy, since the drawing in the slot is shared and constant.
  doc::Drawing copy = d;
  constraints::SolveOptions request;
  // The neighbours are given as still and the edited objects as movable, so what was just edited
  // is to adapt to its surroundings.
  request.still = neighbours;
  request.movable = changed;
  if (constraints::try_candidate_constraints(copy, proposals, request, kMaxOffered) > 0) slot->drawing = std::make_shared<const doc::Drawing>(std::move(copy));
}

}  // namespace

void constraint_upkeep(Session& session, const DrawingPtr& before, bool infer) {
  DocumentSlot* slot = session.current_document();
  // The same pointer before and after means that no new drawing was made, so there is nothing to
  // keep up.
  if (!slot || !before || slot->drawing == before) return;
  // Inference comes before the repair, which then reads the slot again and so sees the constraints
  // just added.
  if (infer) infer_after_edit(session, *before);
  if (slot->drawing->constraints.empty()) return;
  constraints::RepairOutcome r = constraints::repair_after_edit(*slot->drawing, *before);
  // The repair hands back a drawing when it has one to put in place; its messages are shown in
  // either case.
  if (r.drawing) slot->drawing = std::make_shared<const doc::Drawing>(std::move(*r.drawing));
  for (const std::string& m : r.messages) session_echo(session, m);
}

ConstraintRefPoints constraint_ref_points(const doc::Drawing& d, doc::Handle h) {
  const constraints::SnapSubs subs = constraints::entity_snap_subs(d, h);
  ConstraintRefPoints out;
  for (const constraints::AnchorEntry& a : subs.points) out.points.push_back({a.sub, a.p});
  // std::get throws for a part of another sort, so this relies on each listed segment carrying a
  // segment index.
  for (const constraints::SegmentEntry& s : subs.segments)
    out.segments.push_back({std::get<doc::Sub::Segment>(s.sub.v).index, s.p0, s.p1});
  return out;
}

ConstraintQueries constraint_model_queries() { return {&constraint_ref_points, &constraints::violated_constraints}; }

}  // namespace quodra::engine
