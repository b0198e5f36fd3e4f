// Typed text at a prompt: transparent starts, LISP expressions, selection words,
// keywords, typed coordinates and direct distances.
#include <cmath>
#include <numbers>

#include "base/ascii.h"
#include "doc/header_vars.h"
#include "engine/session/operations.h"
#include "engine/session/typed_point.h"

namespace quodra::engine {

Outcome submit_text_input(Session& session, std::string_view text, bool allow_lisp) {
  std::optional<Prompt> prompt = active_prompt(session);
  if (!prompt) return {};
  std::string_view t = base::trim_ascii(text);
  if (t.empty()) return submit_input(session, CommandInput::enter());

  if (t.front() == '\'') return start_command(session, t);

  if (allow_lisp && !prompt->literal_text && (t.front() == '(' || (t.size() >= 2 && t.front() == '!'))) {
    if (!session.lisp) {
      session_echo(session, "; error: LISP is not available");
      return {};
    }
    if (auto r = session.lisp->eval_line(session, t.front() == '!' ? t.substr(1) : t, false); !r)
      session_echo(session, r.error().text());
    return {};
  }

  bool selection_word = false;
  if (prompt->select) {
    std::string w = base::ascii_to_lower(t.front() == '_' ? t.substr(1) : t);
    selection_word = w == "l" || w == "p" || w == "all" || w == "last" || w == "previous";
  }
  if (!selection_word) {
    std::optional<std::string> kw = match_prompt_keyword(*prompt, t);
    if (!kw && t.front() == '_') kw = match_prompt_keyword(*prompt, t.substr(1));
    if (kw && !(prompt->number && doc::parse_strict_real(t))) return submit_input(session, CommandInput::keyword(*kw));
  }

  if (prompt->point) {
    if (std::optional<TypedPoint> p = parse_point_text(t, session.last_point)) {
      if (!std::isfinite(p->x) || !std::isfinite(p->y) || !std::isfinite(p->z)) {
        session_echo(session, "Invalid point.");
        return {};
      }
      return submit_typed_point(session, p->x, p->y, p->z);
    }
    std::optional<double> distance = doc::parse_strict_real(t);
    if (distance && prompt->base_point && !prompt->number) {
      // A distance typed at a point prompt runs from the base point toward the cursor.
      geom::Vec2 b = *prompt->base_point;
      geom::Vec2 d = session.cursor_point - b;
      double len = geom::length(d);
      geom::Vec2 dir = len > 1e-9 && std::isfinite(len) ? d / len : geom::Vec2{1, 0};
      geom::Vec2 q = b + dir * *distance;
      return submit_typed_point(session, q.x, q.y, session.last_point.z);
    }
  }
  return submit_input(session, CommandInput::text(std::string(t)));
}

}  // namespace quodra::engine
