// Point input through point modifiers: the prompt shown while modifiers are stacked,
// the routing of inputs to them, and the travel of a point down the stack.
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "doc/drawing.h"
#include "engine/pick/picking.h"
#include "engine/session/lisp_hooks.h"
#include "engine/session/document_views.h"
#include "engine/session/operations.h"
#include "engine/session/script_watch.h"
#include "engine/snap/osnap_modes.h"

namespace quodra::engine {

namespace {

using Kind = PointModifier::Kind;

std::string filter_name(const FilterAxes& f) {
  std::string s = ".";
  point_filter_letters(f, true, s);
  return s;
}

std::string filter_need(const FilterAxes& f) {
  std::string s;
  point_filter_letters(f, false, s);
  return s;
}

Prompt modifier_prompt(std::string text, std::optional<geom::Vec2> base) {
  Prompt p = new_prompt(text, true, false, false, false, true);
  p.base_point = base;
  return p;
}

// Object snap at a point with an aperture of APERTURE pixels in drawing units.
double snap_aperture(const Session& session, const DocumentSlot& doc) {
  const double pixels = std::max(session.settings.aperture, 1.0);
  return pixels * current_view(doc).height / std::max(session.canvas_height, 1.0);
}

SnapViewContext snap_context(const Session& session) {
  const DocumentSlot* slot = session.current_document();
  return slot ? current_view_context(*slot) : SnapViewContext{};
}

void set_last_point(Session& session, geom::Vec2 p) { session.last_point = {p.x, p.y, 0.0}; }

// The alignment an Extension or Parallel override falls back on: a tracking path of
// the acquired points of that kind passing the point.
std::optional<geom::Vec2> alignment_point(Session& session, const doc::Drawing& drawing, std::uint32_t modes,
                                          geom::Vec2 p, double aperture) {
  std::vector<AcquiredPoint> acquired;
  for (const AcquiredPoint& a : session.tracking.acquired) {
    if ((modes & kOsnapExtension) && std::holds_alternative<AcquiredSnapPoint>(a)) acquired.push_back(a);
    if ((modes & kOsnapParallel) && std::holds_alternative<AcquiredParallel>(a)) acquired.push_back(a);
  }
  if (acquired.empty()) return std::nullopt;
  TrackingConfig config;
  config.modes = modes & (kOsnapExtension | kOsnapParallel);
  auto r = resolve_tracking(acquired, drawing, snap_context(session), p, aperture, aperture, config, std::nullopt);
  if (!r) return std::nullopt;
  return r->point;
}

}  // namespace

Prompt effective_prompt(Session& session, Prompt prompt) {
  for (const PointModifier& m : session.point_modifiers) {
    const std::optional<geom::Vec2> stored = m.stored;
    switch (m.kind) {
      case Kind::From: prompt = modifier_prompt(stored ? "<Offset>" : "Base point", stored); break;
      case Kind::MidBetween:
        prompt = modifier_prompt(stored ? "Second point of mid" : "First point of mid", stored);
        break;
      case Kind::Filter:
        prompt = modifier_prompt(stored ? "(need " + filter_need(m.filter) + ")" : filter_name(m.filter) + " of", stored);
        break;
      case Kind::AngleOverride: break;
      case Kind::SnapOverride:
        prompt = modifier_prompt(fmt::format("{} of", osnap_mode_name(m.modes)), std::nullopt);
        break;
      case Kind::SnapSecond: prompt = modifier_prompt("and", stored); break;
      case Kind::TempTrack: prompt = modifier_prompt("Specify temporary OTRACK point", std::nullopt); break;
      case Kind::Tracking:
        prompt = modifier_prompt(stored ? "Next point (Press ENTER to end tracking)" : "First tracking point", stored);
        break;
    }
  }
  return prompt;
}

Outcome route_modifier_input(Session& session, CommandInput input) {
  std::vector<PointModifier>& stack = session.point_modifiers;
  const bool is_point = std::holds_alternative<CommandInput::Point>(input.v);
  const bool is_pick = std::holds_alternative<CommandInput::Pick>(input.v);
  if (!stack.empty() && stack.back().kind == Kind::AngleOverride && !is_point && !is_pick) {
    stack.pop_back();
    return submit_input(session, std::move(input));
  }
  if (auto* p = std::get_if<CommandInput::Point>(&input.v)) return apply_point_modifiers(session, p->x, p->y);
  if (auto* k = std::get_if<CommandInput::Pick>(&input.v)) {
    if (stack.size() == 1 && stack.back().kind == Kind::SnapOverride) {
      // The pick carries its own snap.
      stack.clear();
      return submit_input(session, std::move(input));
    }
    return apply_point_modifiers(session, k->pick.point.x, k->pick.point.y);
  }
  if (std::holds_alternative<CommandInput::Enter>(input.v)) {
    if (!stack.empty() && stack.back().kind == Kind::Tracking && stack.back().stored) {
      geom::Vec2 p = *stack.back().stored;
      stack.pop_back();
      return apply_point_modifiers(session, p.x, p.y);
    }
    stack.clear();
    return {};
  }
  if (std::holds_alternative<CommandInput::Cancel>(input.v)) {
    stack.clear();
    return submit_input(session, std::move(input));
  }
  echo_refused_input(session, "Invalid point.");
  return {};
}

namespace {

// A picked point under a pending one-shot object snap override: the point moves to the
// snap; a crossing may wait for a second pick. Some outcome ends the point's handling
// there; none hands the moved point on to the modifiers below.
std::optional<Outcome> process_point_pick(Session& session, std::vector<PointModifier>& stack, const PointModifier& m,
                                          geom::Vec2& p, double& z) {
  if (m.kind == Kind::SnapSecond) {
    DocumentSlot* doc = session.current_document();
    if (!doc || !doc->drawing) return Outcome(std::unexpected(CommandError::no_active_document()));
    const double aperture = snap_aperture(session, *doc);
    auto q = m.stored ? apparent_intersection_of_picks(*doc->drawing, snap_context(session), *m.stored, p, aperture)
                      : std::nullopt;
    if (!q) {
      session_echo_string(session, fmt::format("No {} found for specified point.", osnap_mode_name(m.modes)));
      stack.push_back(m);
      return Outcome{};
    }
    p = *q;
    return std::nullopt;
  }
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return Outcome(std::unexpected(CommandError::no_active_document()));
  const double aperture = snap_aperture(session, *doc);
  // Where the prompt beneath takes deferred snaps and no modifier waits below this
  // one, a tangent or perpendicular without a base point waits for the command, as a
  // click would; otherwise they are taken from the last point.
  const std::optional<Prompt> beneath = active_prompt(session);
  const bool deferred = stack.empty() && beneath && beneath->deferred_snap;
  const bool from_last = !deferred || beneath->base_point.has_value();
  const geom::Vec2 last{session.last_point.x, session.last_point.y};
  CursorSnap snap = osnap_at_cursor(*doc->drawing, snap_context(session), nullptr, p.x, p.y, aperture, m.modes,
                                    from_last ? std::optional(last) : std::nullopt, deferred);
  if (snap.result.where != SnapWhere::None) {
    // The last modifier hands the command the snap itself, so that a deferred
    // tangent or perpendicular, or a snap through a viewport, reaches it as such.
    if (stack.empty()) return submit_snapped_point(session, p, snap.result);
    p = snap.result.point;
    z = 0;
    return std::nullopt;
  }
  if (m.modes & (kOsnapExtension | kOsnapParallel))
    if (auto q = alignment_point(session, *doc->drawing, m.modes, p, aperture)) {
      p = *q;
      return std::nullopt;
    }
  // Only a line, an arc, a circle or an infinite line can give a crossing.
  if ((m.modes & (kOsnapIntersection | kOsnapApparent)) &&
      has_reference_entity(*doc->drawing, snap_context(session), p, aperture)) {
    stack.push_back(PointModifier{.kind = Kind::SnapSecond, .modes = m.modes, .stored = p});
    return Outcome{};
  }
  session_echo_string(session, fmt::format("No {} found for specified point.", osnap_mode_name(m.modes)));
  return Outcome{};
}

}  // namespace

Outcome apply_point_modifiers(Session& session, double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) {
    echo_refused_input(session, "Invalid point.");
    return {};
  }
  geom::Vec2 p{x, y};
  // Only a typed point has a z; a picked one lies in the plane.
  double z = session.modifier_state ? session.modifier_state->z : 0.0;
  std::vector<PointModifier>& stack = session.point_modifiers;
  while (!stack.empty()) {
    PointModifier m = stack.back();
    stack.pop_back();
    switch (m.kind) {
      case Kind::From:
        if (!m.stored) {
          // The base becomes the last point, so the offset that follows is typically a
          // relative entry read from it.
          m.stored = p;
          stack.push_back(m);
          set_last_point(session, p);
          return {};
        }
        break;
      case Kind::MidBetween:
        if (!m.stored) {
          m.stored = p;
          m.stored_z = z;
          stack.push_back(m);
          set_last_point(session, p);
          return {};
        }
        p = (*m.stored + p) * 0.5;
        z = (m.stored_z + z) * 0.5;
        break;
      case Kind::Filter:
        if (!m.stored) {
          m.stored = p;
          m.stored_z = z;
          stack.push_back(m);
          return {};
        }
        if (m.filter.x) p.x = m.stored->x;
        if (m.filter.y) p.y = m.stored->y;
        if (m.filter.z) z = m.stored_z;
        break;
      case Kind::AngleOverride: {
        const double t = geom::dot(p - m.base, m.dir);
        p = m.base + m.dir * t;
        break;
      }
      case Kind::SnapOverride:
        if (m.modes == 0) break;
        [[fallthrough]];
      case Kind::SnapSecond:
        if (std::optional<Outcome> ended = process_point_pick(session, stack, m, p, z)) return std::move(*ended);
        break;
      case Kind::TempTrack:
        add_temporary_track_point(session.tracking, p.x, p.y);
        set_last_point(session, p);
        return {};
      case Kind::Tracking: {
        if (m.stored) {
          // Tracking moves along the horizontal or vertical through the last point,
          // whichever the new point lies farther along.
          const geom::Vec2 t = *m.stored;
          if (std::abs(p.x - t.x) >= std::abs(p.y - t.y))
            p.y = t.y;
          else
            p.x = t.x;
        }
        m.stored = p;
        stack.push_back(m);
        set_last_point(session, p);
        return {};
      }
    }
  }
  if (lisp_point_request(session)) {
    // A LISP request takes the finished point with its z.
    session.modifier_state = TypedPoint{p.x, p.y, z, TypedPoint::Form::Absolute, true};
    if (auto lisp = lisp_wait_hooks().take_input; lisp && lisp(session, CommandInput::point(p.x, p.y))) {
      session.modifier_state.reset();
      return {};
    }
  }
  // A command is given a point in the plane, as before the modifiers.
  session.modifier_state.reset();
  return deliver_input(session, CommandInput::point(p.x, p.y));
}

}  // namespace quodra::engine
