// Input routing: every answer reaches the running command through submit_input, with
// the object-selection words handled for every command.
#include <cmath>

#include "base/ascii.h"
#include "engine/pick/area_select.h"
#include "engine/pick/lasso_select.h"
#include "engine/pick/picking.h"
#include "engine/session/document_views.h"
#include "engine/session/group_expansion.h"
#include "engine/session/lisp_hooks.h"
#include "engine/session/operations.h"
#include "engine/session/script_watch.h"
#include "engine/session/session_picks.h"
#include "engine/session/space_access.h"
#include "engine/snap/snap_points.h"
#include "engine/spatial/shown.h"

namespace quodra::engine {

namespace {

std::vector<doc::Handle> all_in_space(const doc::EntityStore& store) {
  std::vector<doc::Handle> out;
  out.reserve(store.count());
  store.for_each([&](const doc::Entity& e) {
    if (!is_sheet_viewport(e)) out.push_back(e.handle);
  });
  return out;
}

std::optional<doc::Handle> last_in_space(const doc::EntityStore& store) {
  const auto& chunks = store.chunks();
  for (auto c = chunks.rbegin(); c != chunks.rend(); ++c)
    for (auto e = (*c)->entities.rbegin(); e != (*c)->entities.rend(); ++e)
      if (!is_sheet_viewport(**e)) return (*e)->handle;
  return std::nullopt;
}

// What an object-selection prompt makes of a word: a selection-mode word starts that
// mode, a selection word becomes the handles it names, "single" and the like are
// consumed. Returns none when consumed.
std::expected<std::optional<CommandInput>, CommandError> selection_word(Session& session, const Prompt& prompt,
                                                                       CommandInput input) {
  std::string word;
  if (auto* k = std::get_if<CommandInput::Keyword>(&input.v)) word = k->text;
  if (auto* t = std::get_if<CommandInput::Text>(&input.v)) {
    word = std::string(base::trim_ascii(t->text));
    if (!word.empty() && word.front() == '_') word.erase(0, 1);
  }
  if (word.empty() && !std::holds_alternative<CommandInput::Keyword>(input.v) &&
      !std::holds_alternative<CommandInput::Text>(input.v))
    return input;
  if (std::optional<SelectionModeRecord> mode = parse_selection_mode(word)) {
    session.window_corner.reset();
    session.selection_mode = std::move(*mode);
    return std::optional<CommandInput>{};
  }
  std::string lower = base::ascii_to_lower(word);
  bool is_keyword = false;
  for (const std::string& k : prompt.keywords)
    if (base::ascii_iequal(k, word)) is_keyword = true;
  if (!is_keyword) {
    if (lower == "m" || lower == "multiple" || lower == "au" || lower == "auto") return std::optional<CommandInput>{};
    if (lower == "si" || lower == "single") {
      session.single_selection = true;
      return std::optional<CommandInput>{};
    }
  }
  bool previous = lower == "p" || lower == "previous";
  bool last = lower == "l" || lower == "last";
  bool all = lower == "all";
  if (!previous && !last && !all) return input;
  DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CommandError::no_active_document());
  if (previous) return CommandInput::handles(doc->previous_selection);
  const doc::EntityStore* store = current_space_store(session);
  if (!store || store->empty()) return input;
  if (all) return CommandInput::handles(all_in_space(*store));
  if (std::optional<doc::Handle> h = last_in_space(*store)) return CommandInput::handles({*h});
  return input;
}

// A point at a selection prompt: an object under it is picked; on empty space it is the
// first corner of an implied window, and the next point closes the window — a crossing
// window when it lies left of the first on the screen. None when nothing is delivered.
std::expected<std::optional<CommandInput>, CommandError> implied_window(Session& session, CommandInput::Point p) {
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  if (!session.window_corner) {
    if (auto hit = pick_object_at_point(session, p.x, p.y)) return CommandInput::handles({*hit});
    // An object picked by name that is not in this space is not there to select; the
    // point is no window's corner.
    if (const auto& named = session.pick_context; named && named->second.x == p.x && named->second.y == p.y)
      return CommandInput::handles({});
    session.window_corner = geom::Vec2{p.x, p.y};
    return std::optional<CommandInput>{};
  }
  const geom::Vec2 first = *session.window_corner;
  session.window_corner.reset();
  double a = current_view_twist(*doc);
  if (!std::isfinite(a)) a = 0.0;
  const bool crossing = std::sin(a) * (p.y - first.y) > std::cos(a) * (p.x - first.x);
  std::optional<std::string> space = doc->active_viewport_handle ? std::nullopt : doc->current_layout;
  SpaceRef ref = space ? SpaceRef(*space) : std::nullopt;
  return CommandInput::handles(select_by_window(*doc->drawing, ref, first.x, first.y, p.x, p.y, crossing, a));
}

SpaceRef selection_space(const DocumentSlot& doc) {
  return doc.active_viewport_handle || !doc.current_layout ? SpaceRef{} : SpaceRef(*doc.current_layout);
}

// An input while a selection mode collects its points or its group name. The mode is
// out of the session for the step and goes back when it is not finished. None when
// nothing is delivered.
std::expected<std::optional<CommandInput>, CommandError> selection_mode_input(Session& session, CommandInput input) {
  SelectionModeRecord mode = std::move(*session.selection_mode);
  session.selection_mode.reset();
  auto stay = [&] {
    session.selection_mode = std::move(mode);
    return std::optional<CommandInput>{};
  };
  const bool enter = std::holds_alternative<CommandInput::Enter>(input.v);
  const bool cancel = std::holds_alternative<CommandInput::Cancel>(input.v);
  if (mode.mode == SelectionModeRecord::Mode::Group) {
    std::optional<std::string> name;
    if (auto* k = std::get_if<CommandInput::Keyword>(&input.v)) name = k->text;
    if (auto* t = std::get_if<CommandInput::Text>(&input.v)) name = t->text;
    if (name) {
      DocumentSlot* doc = session.current_document();
      if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
      std::string trimmed(base::trim_ascii(*name));
      if (auto members = group_members_in_space(*doc->drawing, selection_space(*doc), trimmed))
        return CommandInput::handles(std::move(*members));
      session_echo(session, "No group named \"" + trimmed + "\".");
      return std::optional<CommandInput>{};
    }
    if (enter) return std::optional<CommandInput>{};
    if (cancel) return input;
    echo_refused_input(session, "Invalid group name.");
    return stay();
  }
  auto finish = [&]() -> std::expected<std::optional<CommandInput>, CommandError> {
    DocumentSlot* doc = session.current_document();
    if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
    auto picked = select_by_selection_mode(mode, *doc->drawing, selection_space(*doc), current_view_twist(*doc));
    if (!picked) return std::optional<CommandInput>{};
    return CommandInput::handles(std::move(*picked));
  };
  if (auto* p = std::get_if<CommandInput::Point>(&input.v)) {
    if (!add_selection_mode_point(mode, {p->x, p->y})) return stay();
    return finish();
  }
  if (auto* k = std::get_if<CommandInput::Keyword>(&input.v); k && k->text == "Undo") {
    if (!mode.points.empty()) mode.points.pop_back();
    return stay();
  }
  if (enter) return finish();
  if (cancel || std::holds_alternative<CommandInput::Handles>(input.v)) return input;
  echo_refused_input(session, "Invalid point.");
  return stay();
}

// At an object-selection prompt the session takes selection-mode words and the points
// that follow them, selection words, implied windows and lassos itself, and hands the
// command the objects they select; anything else reaches the command as it came. None
// when the input was consumed.
std::expected<std::optional<CommandInput>, CommandError> route_selection_words(Session& session, const Prompt& own,
                                                                               CommandInput input) {
  if (session.selection_mode) return selection_mode_input(session, std::move(input));
  if (std::holds_alternative<CommandInput::Cancel>(input.v)) session.window_corner.reset();
  auto replaced = selection_word(session, own, std::move(input));
  if (!replaced || !*replaced) return replaced;
  input = std::move(**replaced);
  if (auto* p = std::get_if<CommandInput::Point>(&input.v)) return implied_window(session, *p);
  if (auto* lasso = std::get_if<CommandInput::Points>(&input.v); lasso && !own.accepts_path) {
    const DocumentSlot* doc = session.current_document();
    if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
    return CommandInput::handles(
        select_by_lasso(*doc->drawing, selection_space(*doc), lasso->points, current_view_twist(*doc)));
  }
  return input;
}

}  // namespace

Outcome deliver_input(Session& session, std::optional<CommandInput> input) {
  std::optional<geom::Vec2> base;
  if (input && std::holds_alternative<CommandInput::Point>(input->v))
    if (std::optional<Prompt> p = active_prompt(session)) base = p->base_point;
  if (!session.running) return {};
  RunningCommand rc = std::move(*session.running);
  session.running.reset();
  StepResult result = Step::Continue;
  if (!input) {
    session.point_modifiers.clear();
    result = rc.command->start(session);
  } else if (std::holds_alternative<CommandInput::Cancel>(input->v)) {
    result = Step::Cancel;
  } else {
    if (auto* p = std::get_if<CommandInput::Point>(&input->v)) {
      // A typed point keeps its z; any other point lies in the plane.
      session.last_point = {p->x, p->y, session.modifier_state ? session.modifier_state->z : 0.0};
      clear_temporary_track_points(session.tracking);
      geom::Vec2 q{p->x, p->y};
      if (base && std::isfinite(base->x) && std::isfinite(base->y) && std::isfinite(q.x) && std::isfinite(q.y) &&
          geom::length(q - *base) > 1e-12)
        session.last_segment = {{*base, q}};
    }
    result = rc.command->input(session, *input);
  }
  return apply_step_result(session, std::move(rc), result);
}

Outcome submit_input(Session& session, CommandInput input) {
  // Point modifiers stacked at a LISP point request take the input first; the point
  // they finish answers the request.
  if (!session.point_modifiers.empty() && lisp_point_request(session))
    return route_modifier_input(session, std::move(input));
  if (auto lisp = lisp_wait_hooks().take_input; lisp && lisp(session, input)) return {};
  if (session.running) {
    if (std::holds_alternative<CommandInput::Enter>(input.v)) {
      // Enter while zooming over a text typed in place ends the zoom and commits the text.
      end_transparent_over_editor(session);
      auto committed = commit_edited_text(session);
      if (!committed) {
        session_echo(session, committed.error().text());
        return {};
      }
      if (*committed) return {};
    }
    if (!session.point_modifiers.empty()) return route_modifier_input(session, std::move(input));
    std::optional<Prompt> prompt = active_prompt(session);
    // A prompt that reads no picks gets the pick's point, and whatever looks for the
    // object there finds the one picked, as with an object chosen from the cycling list.
    struct NamedPick {
      Session& s;
      std::optional<std::optional<std::pair<doc::Handle, geom::Vec2>>> was;
      ~NamedPick() {
        if (was) s.pick_context = *was;
      }
    } named{session, std::nullopt};
    if (auto* pick = std::get_if<CommandInput::Pick>(&input.v); pick && !(prompt && prompt->accepts_pick)) {
      named.was = session.pick_context;
      session.pick_context = {pick->pick.handle, pick->pick.point};
      input = CommandInput::point(pick->pick.point.x, pick->pick.point.y);
    }
    std::optional<Prompt> own = session.running->command->prompt(session);
    const bool given_handles = std::holds_alternative<CommandInput::Handles>(input.v);
    if (own && own->select) {
      auto replaced = route_selection_words(session, *own, std::move(input));
      if (!replaced) return std::unexpected(replaced.error());
      if (!*replaced) return {};
      input = std::move(**replaced);
    }
    // What the selection prompt picked itself takes whole groups along.
    if (auto* h = std::get_if<CommandInput::Handles>(&input.v); h && own && own->select && !given_handles)
      h->handles = expand_selection_to_groups(session, std::move(h->handles));
    bool handles = false;
    if (auto* h = std::get_if<CommandInput::Handles>(&input.v)) handles = !h->handles.empty();
    if (auto r = deliver_input(session, std::move(input)); !r) return r;
    if (session.single_selection && handles) {
      session.single_selection = false;
      std::optional<Prompt> after = active_prompt(session);
      if (after && after->select) return deliver_input(session, CommandInput::enter());
    }
    return {};
  }
  if (std::holds_alternative<CommandInput::Enter>(input.v) && session.repeat_command) {
    std::string repeat = *session.repeat_command;
    return start_command(session, repeat);
  }
  return {};
}

Outcome submit_typed_point(Session& session, double x, double y, double z, TypedPoint::Form form) {
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
    echo_refused_input(session, "Invalid point.");
    return {};
  }
  // The typed z travels with the point to the command or, through point modifiers, to
  // the filter that may take it.
  session.modifier_state = TypedPoint{x, y, z, form, true};
  if (session.point_modifiers.empty()) {
    // "@length<angle" also offers its length and direction, for a command that can
    // place the segment by them rather than by the point (LINE from a deferred tangent).
    const geom::Vec2 d{x - session.last_point.x, y - session.last_point.y};
    if (form == TypedPoint::Form::RelativePolar && geom::length(d) > 1e-12 && geom::is_finite(d))
      session.point_length_angle = {geom::length(d), std::atan2(d.y, d.x)};
  }
  Outcome r = submit_input(session, CommandInput::point(x, y));
  session.modifier_state.reset();
  session.point_length_angle.reset();
  return r;
}

Outcome submit_snapped_point(Session& session, geom::Vec2 cursor, const SnapResult& snap) {
  if (std::optional<DeferredSnap> deferred = deferred_end_of(snap)) {
    std::optional<Prompt> prompt = active_prompt(session);
    if (prompt && prompt->deferred_snap) return submit_input(session, CommandInput::deferred(std::move(*deferred)));
  }
  const geom::Vec2 p = snap.where == SnapWhere::None ? cursor : snap.point;
  // A command measuring in model space reads what lies behind a snap through a
  // viewport; through point modifiers the point becomes a different one.
  if (snap.where == SnapWhere::ThroughViewport && session.point_modifiers.empty())
    session.viewport_snap = Session::ViewportSnap{snap.model_point, snap.viewport, snap.scale};
  if (snap.where == SnapWhere::Here && session.point_modifiers.empty()) session.snapped_z = snap.z;
  Outcome r = submit_input(session, CommandInput::point(p.x, p.y));
  session.viewport_snap.reset();
  session.snapped_z.reset();
  return r;
}

}  // namespace quodra::engine
