// Typed text at a prompt: point modifiers, typed distances along tracking and angle
// overrides, transparent starts, LISP expressions, selection words, keywords, typed
// coordinates and direct distances.
#include <cmath>
#include <numbers>

#include "base/ascii.h"
#include "base/number_syntax.h"
#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "base/utf8.h"
#include "engine/session/lisp_hooks.h"
#include "engine/session/operations.h"
#include "engine/session/script_watch.h"
#include "engine/snap/ortho_grid.h"
#include "engine/snap/osnap_modes.h"
#include "engine/units/unit_parse.h"

namespace quodra::engine {

namespace {

using Kind = PointModifier::Kind;

geom::Vec2 direction_or_zero(geom::Vec2 d) {
  const double len = geom::length(d);
  return len >= 1e-9 && std::isfinite(len) ? d / len : geom::Vec2{0, 0};
}

// The modifier a word names at a prompt; none when the word is no modifier.
std::optional<PointModifier> parse_modifier(const Session& session, const Prompt& prompt, std::string_view text) {
  std::string_view t = text;
  while (!t.empty() && (t.front() == '_' || t.front() == '\'')) t.remove_prefix(1);
  if (t.starts_with("<")) {
    // "<<a" keeps its "<<" so that the angle reader ignores ANGBASE and ANGDIR.
    std::string_view rest = t.substr(1);
    std::optional<double> a = parse_angle_text(current_angle_settings(session), rest.starts_with("<") ? t : rest);
    geom::Vec2 base = prompt.base_point.value_or(geom::Vec2{session.last_point.x, session.last_point.y});
    if (!a) return std::nullopt;
    const UnitDirection u = unit_direction(*a);
    geom::Vec2 dir{u.x, u.y};
    if (!geom::is_finite(base) || !geom::is_finite(dir)) return std::nullopt;
    return PointModifier{.kind = Kind::AngleOverride, .base = base, .dir = dir};
  }
  if (auto axes = parse_point_filter(t)) return PointModifier{.kind = Kind::Filter, .filter = *axes};
  // The snap word reader drops the prefix itself: given the word whole, it keeps a blank
  // after the prefix ("_ end") as part of the word, which then names no mode.
  if (auto modes = parse_osnap_override(text)) return PointModifier{.kind = Kind::SnapOverride, .modes = *modes};
  const std::string w = base::ascii_to_lower(t);
  if (w == "tt") return PointModifier{.kind = Kind::TempTrack};
  if (w == "tk") return PointModifier{.kind = Kind::Tracking};
  if (w == "fro" || w == "from") return PointModifier{.kind = Kind::From};
  if (w == "m2p" || w == "mtp") return PointModifier{.kind = Kind::MidBetween};
  if (w.size() >= 3 && std::string_view("tracking").starts_with(w)) return PointModifier{.kind = Kind::Tracking};
  return std::nullopt;
}

// Pushes a recognised modifier; the text is consumed either way.
void push_modifier(Session& session, PointModifier m, std::string_view text) {
  std::vector<PointModifier>& stack = session.point_modifiers;
  if (stack.size() >= kMaxPointModifiers) {
    session_echo(session, "Too many point modifiers.");
    return;
  }
  if (m.kind == Kind::AngleOverride) {
    std::string_view shown = text;
    while (!shown.empty() && (shown.front() == '_' || shown.front() == '\'' || shown.front() == '<'))
      shown.remove_prefix(1);
    session_echo(session, "Angle Override: " + std::string(shown));
  }
  // A new object snap override replaces the one on top.
  if (m.kind == Kind::SnapOverride && !stack.empty() &&
      (stack.back().kind == Kind::SnapOverride || stack.back().kind == Kind::SnapSecond))
    stack.pop_back();
  stack.push_back(m);
}

// Whether typed text goes to the point modifiers of a prompt rather than straight to
// the LISP request that shows it: a modifier word that is none of its keywords, or any
// text while modifiers are stacked.
bool stacks_modifier(const Session& session, const Prompt& prompt, std::string_view text) {
  if (!point_modifiers_apply(prompt)) return false;
  if (!session.point_modifiers.empty()) return true;
  const std::string_view t = base::trim_unicode(text);
  return !match_prompt_keyword(prompt, t) && parse_modifier(session, prompt, t).has_value();
}

// The direction of a direct distance typed at a prompt with a base point.
geom::Vec2 direct_distance_direction(const Session& session, const Prompt& prompt, geom::Vec2 base) {
  const Settings settings = effective_drafting_settings(session);
  geom::Vec2 cursor = session.cursor_point;
  const bool ortho = settings.orthomode && !prompt.no_ortho;
  if (ortho) cursor = ortho_point(settings, base, cursor);
  geom::Vec2 dir = direction_or_zero(cursor - base);
  if (ortho && dir == geom::Vec2{0, 0}) {
    double a = std::isfinite(settings.snapang) ? settings.snapang : 0.0;
    if (settings.isodraft) a += (settings.isoplane == IsoPlane::Left ? 90.0 : 30.0) * std::numbers::pi / 180.0;
    dir = {std::cos(a), std::sin(a)};
    if (!geom::is_finite(dir)) dir = {1, 0};
  }
  return dir;
}

}  // namespace

bool lisp_takes_text(Session& session, std::string_view text) {
  // A point modifier at a point request, and what follows it, stack and route as at a
  // command's prompt.
  if (const std::optional<Prompt> request = lisp_point_request(session))
    if (stacks_modifier(session, *request, text)) return false;
  auto lisp = lisp_wait_hooks().take_text;
  return lisp && lisp(session, text);
}

Outcome submit_text_input(Session& session, std::string_view text, bool allow_lisp) {
  if (lisp_takes_text(session, text)) return {};
  std::optional<Prompt> prompt = active_prompt(session);
  if (!prompt) return {};
  std::string_view t = base::trim_unicode(text);
  if (t.empty()) return submit_input(session, CommandInput::enter());
  const AngleSettings angles = current_angle_settings(session);
  const geom::Vec3 last = session.last_point;

  if (point_modifiers_apply(*prompt)) {
    // A word of the prompt's own options is never taken as a modifier.
    if (!match_prompt_keyword(*prompt, t))
      if (std::optional<PointModifier> m = parse_modifier(session, *prompt, t)) {
        push_modifier(session, *m, t);
        return {};
      }
    std::vector<PointModifier>& stack = session.point_modifiers;
    const bool coordinates = is_point_text(t, last, angles);
    std::optional<double> distance = parse_distance(t);
    if (!stack.empty() && stack.back().kind == Kind::Tracking && stack.back().stored && !coordinates && distance) {
      // A distance while tracking runs along the axis the cursor lies farther along.
      const geom::Vec2 p = *stack.back().stored, c = session.cursor_point;
      const geom::Vec2 aim = std::abs(c.x - p.x) < std::abs(c.y - p.y) ? geom::Vec2{p.x, c.y} : geom::Vec2{c.x, p.y};
      geom::Vec2 dir = direction_or_zero(aim - p);
      if (dir == geom::Vec2{0, 0}) dir = {1, 0};
      const geom::Vec2 q = p + dir * *distance;
      return apply_point_modifiers(session, q.x, q.y);
    }
    if (!stack.empty() && stack.back().kind == Kind::AngleOverride) {
      if (coordinates) {
        stack.pop_back();
      } else if (distance) {
        const PointModifier m = stack.back();
        stack.pop_back();
        const geom::Vec2 q = m.base + m.dir * *distance;
        return apply_point_modifiers(session, q.x, q.y);
      }
    }
  }

  if (t.front() == '\'') return start_command(session, t);

  // Typed through point modifiers at a LISP request, an expression is not evaluated: the
  // routine is waiting, so it cannot run another.
  if (allow_lisp && !lisp_point_request(session) && !prompt->literal_text &&
      (t.front() == '(' || (t.size() >= 2 && t.front() == '!'))) {
    if (!session.lisp) {
      echo_refused_input(session, "; error: LISP is not available");
      return {};
    }
    if (auto r = session.lisp->eval_line(session, t.front() == '!' ? t.substr(1) : t, false); !r)
      echo_refused_input(session, r.error().text());
    return {};
  }

  bool selection_word = false;
  if (prompt->select) {
    std::string w = base::ascii_to_lower(t.front() == '_' ? t.substr(1) : t);
    selection_word = w == "l" || w == "p" || w == "all" || w == "last" || w == "previous";
  }
  if (!selection_word) {
    std::string_view spelled = t;
    std::optional<std::string> kw = match_prompt_keyword(*prompt, t);
    if (!kw && t.front() == '_' && !prompt->spelled_keywords) {
      spelled = t.substr(1);
      kw = match_prompt_keyword(*prompt, spelled);
    }
    if (kw && prompt->exact_keywords && !keyword_spelled_as_listed(*kw, spelled)) kw.reset();
    if (kw && !(prompt->number && base::parse_decimal_real(t))) return submit_input(session, CommandInput::keyword(*kw));
  }

  if (prompt->point) {
    if (std::optional<TypedPoint> p = parse_point_text(t, last, angles)) {
      session.point_context = *p;
      if (!std::isfinite(p->x) || !std::isfinite(p->y) || !std::isfinite(p->z)) {
        echo_refused_input(session, "Invalid point.");
        return {};
      }
      return submit_typed_point(session, p->x, p->y, p->z, p->form);
    }
    std::optional<double> distance = prompt->no_direct_distance ? std::nullopt : parse_distance(t);
    if (distance && !prompt->number && session.tracking_cursor &&
        geom::length(*session.tracking_cursor - session.cursor_point) <= 1e-9)
      if (auto path = tracking_alignment(session.tracking)) {
        const geom::Vec2 q = path->first + path->second * *distance;
        return submit_input(session, CommandInput::point(q.x, q.y));
      }
    if (distance && prompt->base_point && !prompt->number) {
      // A distance typed at a point prompt runs from the base point toward the cursor.
      const geom::Vec2 b = *prompt->base_point;
      const geom::Vec2 q = b + direct_distance_direction(session, *prompt, b) * *distance;
      return submit_typed_point(session, q.x, q.y, last.z);
    }
  }
  // A prompt that takes its answer literally gets it with its blanks.
  return submit_input(session, CommandInput::text(std::string(prompt->literal_text ? text : t)));
}

}  // namespace quodra::engine
