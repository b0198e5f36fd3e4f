#include "engine/canvas_input/cursor_point.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "doc/drawing.h"
#include "engine/canvas_input/canvas_input.h"
#include "engine/session/document_views.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "engine/snap/ortho_grid.h"
#include "engine/snap/osnap_modes.h"

namespace quodra::engine {

namespace {

using Kind = PointModifier::Kind;

// The relative angle polar tracking measures from when the input continues the last
// segment the user gave.
std::optional<double> last_segment_angle(const Session& session, const CursorContext& context) {
  if (!context.base || !session.last_segment) return std::nullopt;
  const auto [from, to] = *session.last_segment;
  const double tolerance = (std::hypot(to.x, to.y) + 1.0) * 1e-9;
  if (std::hypot(context.base->x - to.x, context.base->y - to.y) > tolerance) return std::nullopt;
  const double a = std::atan2(to.y - from.y, to.x - from.x);
  return normalize_angle(std::isfinite(a) ? a : 0.0);
}

}  // namespace

geom::Vec2 PointConstraint::apply(geom::Vec2 p) const {
  switch (type) {
    case Type::Ortho:
      return std::abs(p.x - point.x) >= std::abs(p.y - point.y) ? geom::Vec2{p.x, point.y} : geom::Vec2{point.x, p.y};
    case Type::Line: return point + dir * geom::dot(p - point, dir);
    case Type::None: break;
  }
  return p;
}

// Point modifiers are read from the top of the stack: the snap overrides there are
// skipped, and the first entry below them may hold the point to a line.
PointConstraint point_modifier_constraint(const Session& session) {
  for (auto it = session.point_modifiers.rbegin(); it != session.point_modifiers.rend(); ++it) {
    if (it->kind == Kind::SnapOverride || it->kind == Kind::SnapSecond) continue;
    if (it->kind == Kind::Tracking && it->stored) return {PointConstraint::Type::Ortho, *it->stored, {}};
    if (it->kind == Kind::AngleOverride) return {PointConstraint::Type::Line, it->base, it->dir};
    break;
  }
  return {};
}

std::optional<std::uint32_t> snap_override_modes(const Session& session) {
  if (session.point_modifiers.empty()) return std::nullopt;
  const PointModifier& top = session.point_modifiers.back();
  if (top.kind == Kind::SnapOverride || top.kind == Kind::SnapSecond) return top.modes;
  return std::nullopt;
}

geom::Vec2 grid_snap_point(geom::Vec2 p, geom::Vec2 base, double angle, geom::Vec2 unit) {
  if (!std::isfinite(angle)) angle = 0.0;
  const double c = std::cos(angle), s = std::sin(angle);
  const geom::Vec2 d = p - base;
  double u = d.x * c + d.y * s, v = d.y * c - d.x * s;
  if (unit.x > 1e-12) u = std::round(u / unit.x) * unit.x;
  if (unit.y > 1e-12) v = std::round(v / unit.y) * unit.y;
  const geom::Vec2 out = base + geom::Vec2{u * c - v * s, u * s + v * c};
  return std::isfinite(out.x) && std::isfinite(out.y) ? out : p;
}

ResolvedCursor resolve_cursor_point(Session& session, geom::Vec2 cursor, const CursorContext& context) {
  ResolvedCursor out;
  out.point = cursor;
  Settings settings = effective_drafting_settings(session);
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing || !std::isfinite(cursor.x) || !std::isfinite(cursor.y)) return out;
  const doc::Drawing& drawing = *slot->drawing;
  // The second object of an intersection override is picked where the cursor is.
  if (!session.point_modifiers.empty() && session.point_modifiers.back().kind == Kind::SnapSecond) {
    session.tracking.last_result.reset();
    return out;
  }

  // A typed one-shot snap answers the command or routine asking for a point; with
  // nothing asking, the running snaps act.
  const std::optional<Prompt> prompt = active_prompt(session);
  const std::optional<std::uint32_t> override_modes = prompt ? snap_override_modes(session) : std::nullopt;
  const std::uint32_t modes = override_modes.value_or(settings.osmode);
  const PointConstraint constraint = point_modifier_constraint(session);
  // A point that picks an area stays where it is clicked; a snap typed for it still acts.
  if (prompt && prompt->as_clicked && !override_modes && constraint.type == PointConstraint::Type::None) {
    session.tracking.last_result.reset();
    return out;
  }

  const std::optional<double> relative = last_segment_angle(session, context);
  TrackingConfig config = tracking_config(settings, angbase_value(session) * std::numbers::pi / 180.0,
                                          relative.has_value(), relative.value_or(0.0));
  const std::uint32_t aligned_only = override_modes ? (*override_modes & (kOsnapExtension | kOsnapParallel)) : 0;
  if (aligned_only) {
    config.otrack = false;
    config.polar_angles.clear();
  }
  config.modes = modes;
  // A one-shot snap with no modes snaps to nothing, hatches included.
  const bool no_modes = override_modes && *override_modes == 0;
  const std::uint32_t snap_modes = no_modes ? 0u : modes | (settings.osnaphatch ? kOsnapHatch : 0u);

  const SnapViewContext view = current_view_context(*slot);
  const geom::Vec2 last{session.last_point.x, session.last_point.y};
  CursorSnap snap = cursor_osnap(drawing, view, cursor.x, cursor.y, context.aperture, snap_modes,
                                 context.base ? std::optional(last) : std::nullopt, prompt && prompt->deferred_snap);
  const bool snapped = snap.result.where != SnapWhere::None;

  // Extension, parallel and apparent-intersection points are acquired whenever one of
  // those modes is asked for, by a running snap or a typed override, AutoTrack or not.
  if (std::isfinite(context.aperture) && context.aperture > 0) {
    const bool deferred_modes = (modes & (kOsnapApparent | kOsnapExtension | kOsnapParallel)) != 0 &&
                                (modes & kOsnapSuspended) == 0;
    const std::optional<SnapResult> found = snapped ? std::optional(snap.result) : std::nullopt;
    std::optional<AcquiredPoint> candidate;
    if (!snap.curves || settings.osnaphatch)
      candidate = acquisition_candidate_near_cursor(drawing, view, cursor, found, context.aperture, config,
                                                    context.base.has_value());
    else if (config.otrack || deferred_modes)
      candidate = acquisition_candidate(cursor, found, context.aperture, config, context.base.has_value(), *snap.curves);
    out.acquiring = update_acquisition(session.tracking, candidate, context.time, config.shift_acquire, context.acquire);
  }

  if (snapped) {
    session.tracking.last_result.reset();
    out.snap = snap.result;
    out.point = constraint.apply(snap.result.point);
    return out;
  }

  geom::Vec2 p = cursor;
  if (settings.snapmode && !settings.polarsnap) {
    if (settings.isodraft) {
      p = iso_grid_snap(drawing, settings, p).first;
    } else {
      const auto [snap_base, angle] = snap_base_angle(drawing);
      p = grid_snap_point(p, snap_base, angle, settings.snapunit);
    }
  }
  if (constraint.type != PointConstraint::Type::None) {
    session.tracking.last_result.reset();
    out.point = constraint.apply(p);
    return out;
  }
  std::optional<TrackingResult> aligned =
      track_cursor(session.tracking, drawing, view, p, context.aperture, context.track_size, config, context.base);
  if (aligned && aligned_only) {
    // The tracked point stands only when one of its paths is of the kind the one-shot
    // override asks for.
    const PathKind wanted = (aligned_only & kOsnapExtension) ? PathKind::Extension : PathKind::Parallel;
    if (!first_projection(aligned->paths, path_kind_bit(wanted), p, std::max(context.aperture, context.track_size))) {
      session.tracking.last_result.reset();
      aligned.reset();
    }
  }
  if (!aligned) {
    if (context.base && settings.orthomode && !context.no_ortho) p = ortho_point_with_iso_step(settings, *context.base, p);
    out.point = p;
    return out;
  }
  if (settings.snapmode && settings.polarsnap) {
    const double step = settings.polardist > 0 ? settings.polardist : settings.snapunit.x;
    if (std::optional<TrackingResult> stepped = polar_snap_on_path(*aligned, step)) {
      aligned = std::move(stepped);
      session.tracking.last_result = aligned;
    }
  }
  out.point = aligned->point;
  out.alignment = std::move(aligned);
  return out;
}

}  // namespace quodra::engine
