// The interactive multileader edits.
#include "engine/cmd/mleader/mleader_edit_commands.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/cmd/mleader/mleader_edit.h"
#include "engine/cmd/mleader/mleader_internal.h"
#include "engine/session/script_watch.h"
#include "engine/session/session.h"
#include "engine/session/session_picks.h"
#include "engine/units/unit_parse.h"

namespace quodra::engine {

namespace {

using mleader_detail::is_enter;
using mleader_detail::typed_text;

// Three interactive commands run here as small state machines: prompt() reads the member fields to
// decide what to ask, and input() tests the same fields in the same order to decide what the
// answer means. Each first completes an object selection, then takes points and keywords, and
// hands the actual change to the shared multileader operations. Align and collect both gather
// their objects through MleaderSelection, whose `selected` flag moves them on to their own
// questions. A branch added to prompt() therefore needs its counterpart in input(), or an answer
// will be read as the reply to another question.
std::optional<geom::Vec2> point_input(const CommandInput& input) {
  if (const auto* p = std::get_if<CommandInput::Point>(&input.v)) return geom::Vec2{p->x, p->y};
  return std::nullopt;
}
// A keyword the session matched, or typed text it did not: both are answers.
const std::string* answer_of(const CommandInput& input) {
  if (const auto* k = std::get_if<CommandInput::Keyword>(&input.v)) return &k->text;
  if (const auto* t = std::get_if<CommandInput::Text>(&input.v)) return &t->text;
  return nullptr;
}

Prompt point_prompt(std::string_view text, std::vector<std::string> keywords = {},
                    std::optional<geom::Vec2> base = std::nullopt) {
  Prompt p = prompt_with_keywords(new_prompt(text, true, false, false, false, true), keywords);
  // An empty base leaves the prompt without a base point; align passes its first point here when
  // it asks for the second.
  p.base_point = base;
  return p;
}
Prompt pick_prompt(std::string_view text, std::vector<std::string> keywords = {}) {
  return prompt_with_keywords(new_prompt(text, true, false, false, true, true), keywords);
}

// A typed length for a waiting prompt: the value, or none after echoing the message
// when the text is no such length (other inputs are ignored without one).
std::optional<double> typed_length(Session& session, const CommandInput& input, bool zero_allowed,
                                   std::string_view message) {
  const std::string* t = typed_text(input);
  // Input that is not typed text returns no value silently, so the caller just keeps waiting; only
  // text that fails the test below gets the message.
  if (!t) return std::nullopt;
  const std::optional<double> v = parse_distance(*t);
  // Zero is the one value on which the callers differ: align accepts a spacing of 0, while collect
  // refuses a width of 0. Infinite, NaN and negative lengths are refused for both.
  if (!v || !std::isfinite(*v) || *v < 0 || (!zero_allowed && *v == 0)) {
    echo_refused_input(session, message);
    return std::nullopt;
  }
  return *v;
}

std::optional<doc::Handle> first_mleader_among(const Session& session, const std::vector<doc::Handle>& handles) {
  // List order decides: for a line, multileader A and multileader B, the result is A, and the
  // others are ignored.
  for (const doc::Handle h : handles)
    if (find_current_mleader(session, h)) return h;
  return std::nullopt;
}

// Aligning needs a multileader whose leader data can be read among the picked objects.
bool any_alignable_multileader(const Session& session, const std::vector<doc::Handle>& handles) {
  return std::any_of(handles.begin(), handles.end(), [&](doc::Handle h) { return find_current_mleader(session, h); });
}

}  // namespace

// MLEADEREDIT.

Prompt MleaderEditCommand::prompt(Session&) {
  // The empty handle marks the selection stage; once it is set, the prompt depends only on the
  // mode and on whether that mode is fixed.
  if (!handle_) return pick_prompt("Select a multileader");
  if (remove_) return fixed_ ? point_prompt("Specify leaders to remove")
                             : point_prompt("Specify leaders to remove", {"Add leaders"});
  return fixed_ ? point_prompt("Specify leader arrowhead location")
                : point_prompt("Specify leader arrowhead location", {"Remove leaders"});
}

StepResult MleaderEditCommand::input(Session& session, const CommandInput& input) {
  if (!handle_) {
    SelectionStep step = select_objects_step(selection_, session, input);
    // A selection that ends with nothing chosen finishes the command without an error.
    if (std::holds_alternative<SelectionStep::Nothing>(step.v)) return Step::Done;
    const auto* done = std::get_if<SelectionStep::Done>(&step.v);
    if (!done) return Step::Continue;
    // The picked objects are dropped from the session's selection, since the command keeps the one
    // handle it needs.
    set_selection(session, {});
    handle_ = first_mleader_among(session, done->handles);
    if (!handle_) {
      echo_refused_input(session, "Select a multileader.");
      // The finished selection cannot take another pick, so a fresh one is started and the same
      // prompt appears again.
      selection_ = new_single_object_selection();
    }
    return Step::Continue;
  }
  if (const std::optional<geom::Vec2> p = point_input(input)) return edit_at(session, *p);
  if (const std::string* a = answer_of(input)) {
    const bool to_remove = keyword_matches(*a, "Remove leaders");
    // A prefix is enough, so "r" switches to removing and "a" to adding. In a fixed mode, and for
    // other text, the answer is swallowed and the mode stays.
    if (!fixed_ && (to_remove || keyword_matches(*a, "Add leaders"))) remove_ = to_remove;
    return Step::Continue;
  }
  if (is_enter(input)) {
    session_echo_string(session, fmt::format("{} leader(s) {}.", count_, remove_ ? "removed" : "added"));
    return Step::Done;
  }
  return Step::Continue;
}

StepResult MleaderEditCommand::edit_at(Session& session, geom::Vec2 p) {
  if (remove_) {
    // Looked up again for every point, because each edit can replace the stored entity and the
    // leader positions shift after a removal. If the multileader is no longer there, the command
    // cancels.
    const doc::MLeader* m = find_current_mleader(session, *handle_);
    if (!m) return Step::Cancel;
    const std::optional<std::size_t> i = nearest_leader_index(*m, p);
    if (!i) {
      // Nothing there to take away is no failure: the user simply picks again.
      session_echo(session, "No leader to remove.");
      return Step::Continue;
    }
    if (auto r = remove_leaders_from_mleader(session, *handle_, {*i}); !r) return std::unexpected(r.error());
  } else if (auto r = add_leaders_to_mleader(session, *handle_, {p}); !r) {
    return std::unexpected(r.error());
  }
  // Reached only after a successful edit; a failure or a pick that finds no leader returns earlier
  // and is not counted.
  ++count_;
  return Step::Continue;
}

void MleaderSelection::start(Session& session) {
  selection = new_object_selection(session);
  // A selection that is complete from the start, as with pre-selected objects, skips the picking
  // stage, so the first prompt is already the command's own.
  if (selection.done) {
    handles = selection.selected;
    selected = true;
  }
}

Step MleaderSelection::input(Session& session, const CommandInput& input) {
  SelectionStep step = select_objects_step(selection, session, input);
  if (std::holds_alternative<SelectionStep::Nothing>(step.v)) return Step::Done;
  // Finishing the selection still returns Continue: the `selected` flag makes the owning command
  // treat the next input as an answer to its own prompt. Done is kept for a selection that ends
  // with nothing, which closes the command.
  if (const auto* done = std::get_if<SelectionStep::Done>(&step.v)) {
    handles = done->handles;
    selected = true;
  }
  return Step::Continue;
}

// MLEADERALIGN.

StepResult MleaderAlignCommand::start(Session& session) {
  aligned_.start(session);
  reference_selection_ = new_single_object_selection();
  return Step::Continue;
}

Prompt MleaderAlignCommand::prompt(Session&) {
  // The order of these tests must match input(): objects first, then a pending spacing, then
  // Distribute, which asks for two points and no reference, then the reference and the direction.
  if (!aligned_.selected) return object_selection_prompt(aligned_.selection);
  if (waiting_for_spacing_) return new_prompt("Specify spacing", false, true, false, false, false);
  if (option() == MleaderAlignOption::Distribute)
    return first_ ? point_prompt("Specify second point", {}, first_) : point_prompt("Specify first point", {"Options"});
  if (!reference_) {
    // A pick passed whole rather than an object-selection prompt: there, "p" would be
    // read as the previous selection instead of the Parallel option.
    Prompt p = point_prompt("Select multileader to align to", {"Options"});
    p.accepts_pick = true;
    return p;
  }
  if (option() == MleaderAlignOption::Parallel) return point_prompt("Specify direction");
  return first_ ? point_prompt("Specify direction (second point)", {}, first_)
                : point_prompt("Specify direction (first point)");
}

// Typed answers are checked in this order, so "p" reaches Parallel and "m" the longer
// name of the same option.
bool MleaderAlignCommand::choose_option(Session& session, std::string_view answer) {
  // Returns whether the answer was understood; the caller passes an unknown answer on to the
  // current stage. "Options" only lists the choices and changes nothing.
  if (keyword_matches(answer, "Options")) {
    session_echo(session,
                 "Enter an option [Distribute/make segments Parallel/Specify spacing/Use current spacing]: type D, "
                 "P, S or U.");
  } else if (keyword_matches(answer, "Distribute")) {
    option_ = MleaderAlignOption::Distribute;
  } else if (keyword_matches(answer, "make segments Parallel") || keyword_matches(answer, "Parallel")) {
    option_ = MleaderAlignOption::Parallel;
  } else if (keyword_matches(answer, "Specify spacing")) {
    // The option itself is left alone until a valid number arrives, so refused text cannot leave
    // Spacing chosen without a spacing.
    waiting_for_spacing_ = true;
  } else if (keyword_matches(answer, "Use current spacing")) {
    option_ = MleaderAlignOption::Current;
  } else {
    return false;
  }
  return true;
}

StepResult MleaderAlignCommand::input(Session& session, const CommandInput& input) {
  if (!aligned_.selected) return aligned_.input(session, input);
  if (waiting_for_spacing_) {
    // Option and spacing are set together. After "s", the text "-1" is refused and the prompt
    // stays; "2.5" then selects Spacing with 2.5 and returns to the step that was interrupted.
    if (const std::optional<double> v = typed_length(session, input, true, "Requires a non-negative number.")) {
      option_ = MleaderAlignOption::Spacing;
      spacing_ = *v;
      waiting_for_spacing_ = false;
    }
    return Step::Continue;
  }
  // Keywords are tried before the reference selection, which would otherwise take "p" for the
  // previous selection. This also lets the option be changed at any later point prompt.
  if (const std::string* a = answer_of(input); a && choose_option(session, *a)) return Step::Continue;
  if (option() != MleaderAlignOption::Distribute && !reference_) {
    // A typed point (a script, LISP or the keyboard) picks what lies under it, as a
    // click would; the prompt is no object-selection prompt, so nobody else does.
    CommandInput pick = input;
    if (const auto* p = std::get_if<CommandInput::Point>(&input.v)) {
      const std::optional<doc::Handle> hit = pick_object_at_point(session, p->x, p->y);
      // A point with nothing under it becomes an empty handle list, so the selection step receives
      // a pick that missed rather than a raw point.
      pick = CommandInput::handles(hit ? std::vector<doc::Handle>{*hit} : std::vector<doc::Handle>{});
    }
    SelectionStep step = select_objects_step(reference_selection_, session, pick);
    if (const auto* done = std::get_if<SelectionStep::Done>(&step.v)) {
      set_selection(session, {});
      // Picking something other than a multileader leaves the reference empty, which leads to the
      // message and a fresh selection below.
      if (any_alignable_multileader(session, done->handles)) reference_ = first_mleader_among(session, done->handles);
      if (!reference_) {
        echo_refused_input(session, "Select a multileader.");
        reference_selection_ = new_single_object_selection();
      }
    }
    return Step::Continue;
  }
  const std::optional<geom::Vec2> p = point_input(input);
  if (!p) return Step::Continue;
  // Every option but Parallel needs two points, so the first is stored and the command waits. With
  // Distribute, (0,0) is kept and (10,0) then completes the pair; with Parallel, the first point
  // given finishes the command at once.
  if (option() != MleaderAlignOption::Parallel && !first_) {
    first_ = *p;
    return Step::Continue;
  }
  return finish_mleader_align(session, *p);
}

StepResult MleaderAlignCommand::finish_mleader_align(Session& session, geom::Vec2 last) {
  // Parallel needs no direction; the other options align along first point to last.
  std::optional<std::pair<geom::Vec2, geom::Vec2>> pair;
  if (option() != MleaderAlignOption::Parallel && first_) pair = std::pair{*first_, last};
  // Cleared only after the pair has copied it, and before the operation can fail, so no old first
  // point survives an error.
  first_.reset();
  // The reference can be empty here only for Distribute, since input() does not let the other
  // options reach a point before one is picked.
  std::expected<std::size_t, CommandError> n = align_mleaders(session, aligned_.handles, reference_, option(), spacing_, pair);
  if (!n) return std::unexpected(n.error());
  // The session's selection is cleared only on success; an error returns before this and leaves it
  // in place.
  set_selection(session, {});
  session_echo_string(session, fmt::format("{} multileader(s) aligned.", *n));
  return Step::Done;
}

// MLEADERCOLLECT.

StepResult MleaderCollectCommand::start(Session& session) {
  collected_.start(session);
  return Step::Continue;
}

Prompt MleaderCollectCommand::prompt(Session&) {
  if (!collected_.selected) return object_selection_prompt(collected_.selection);
  if (waiting_for_width_) return new_prompt("Specify width", false, true, false, false, false);
  // The default shown agrees with the initial value of mode_, so giving a location without any
  // keyword collects horizontally.
  return prompt_with_default(point_prompt("Specify collected multileader location", {"Vertical", "Horizontal", "Wrap"}),
                             "Horizontal");
}

StepResult MleaderCollectCommand::input(Session& session, const CommandInput& input) {
  if (!collected_.selected) return collected_.input(session, input);
  if (waiting_for_width_) {
    // Mode and width change together, so Wrap is never active without a positive width. Until a
    // valid number arrives, the earlier mode stays and the width prompt repeats.
    if (const std::optional<double> v = typed_length(session, input, false, "Requires a positive number.")) {
      mode_ = MleaderCollectMode::Wrap;
      width_ = *v;
      waiting_for_width_ = false;
    }
    return Step::Continue;
  }
  // The location is the final answer: it runs the collection with the mode and width chosen so
  // far. Keywords therefore have to come first, as in "v" followed by a point for a vertical
  // arrangement.
  if (const std::optional<geom::Vec2> p = point_input(input)) {
    HandlerResult r = collect_mleaders(session, collected_.handles, *p, mode_, width_, std::nullopt);
    if (!r) return std::unexpected(r.error());
    set_selection(session, {});
    const Json& n = (*r)["collected"];
    // The count comes from the reply of the structured operation; if it is not an unsigned number,
    // the message shows 0 instead of the conversion throwing.
    session_echo_string(session, fmt::format("{} multileader(s) collected.", n.is_number_unsigned() ? n.get<std::uint64_t>() : 0));
    return Step::Done;
  }
  if (const std::string* a = answer_of(input)) {
    // A keyword only records a choice, and a later one replaces it. Wrap differs in that it opens
    // the width prompt first and takes effect when the width is accepted.
    if (keyword_matches(*a, "Vertical")) mode_ = MleaderCollectMode::Vertical;
    else if (keyword_matches(*a, "Horizontal")) mode_ = MleaderCollectMode::Horizontal;
    else if (keyword_matches(*a, "Wrap")) waiting_for_width_ = true;
  }
  return Step::Continue;
}

}  // namespace quodra::engine
