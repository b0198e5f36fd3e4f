/*
 * Walks a routine's asks at the command line, turns each input into a JSON value, appends it to
 * one list of answers and hands that list to run_routine. The length of the list is the cursor:
 * the ask at index answers.size() is the current one, and prompt, input and advance_routine_run
 * all find it that way. start and answer both go through advance_routine_run, which settles
 * objects asks from the earlier selection where it can, stops at the first ask that needs the
 * user, and runs the routine when none is left.
 */
#include "engine/lisp/routine_run_command.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "base/number_syntax.h"
#include "base/utf8.h"
#include "doc/handle.h"
#include "engine/files/routine_files.h"
#include "engine/lisp/printer.h"
#include "engine/lisp/routine_commands.h"
#include "engine/session/prompt.h"
#include "engine/session/session.h"

namespace quodra::lisp {

namespace {

using engine::CommandError;
using engine::CommandInput;
using engine::Json;
using engine::Step;
using engine::StepResult;

// The two are kept apart because a long text is shortened for the prompt while the routine still
// gets it whole.
struct DefaultAnswer {
  Json value;
  std::string shown;
};

// The stored default of an ask, when it fits the ask's kind: the answer Enter gives and
// the text the prompt shows for it. A default of another kind is no default at all, so
// Enter never hands the routine a value its ask would refuse.
std::optional<DefaultAnswer> routine_ask_default(const RoutineInput& in) {
  if (!in.default_json) return std::nullopt;
  // With exceptions turned off, malformed JSON comes back as a discarded value, so it counts as no
  // default, just as a stored null does.
  Json v = Json::parse(*in.default_json, nullptr, false);
  if (v.is_discarded() || v.is_null()) return std::nullopt;
  switch (in.kind) {
    case RoutineInputKind::Integer: {
      if (!v.is_number()) return std::nullopt;
      // Reading as double lets a stored 3.0 pass as 3 while 3.5 is refused. The range test has to
      // come before the cast, since converting an out-of-range double to a 32-bit integer is
      // undefined.
      const double d = v.get<double>();
      if (!std::isfinite(d) || d != std::floor(d) || d < INT32_MIN || d > INT32_MAX) return std::nullopt;
      const auto n = static_cast<std::int32_t>(d);
      return DefaultAnswer{Json(n), std::to_string(n)};
    }
    case RoutineInputKind::Number:
      if (!v.is_number() || !std::isfinite(v.get<double>())) return std::nullopt;
      return DefaultAnswer{v, v.dump()};
    case RoutineInputKind::Text:
      if (!v.is_string()) return std::nullopt;
      return DefaultAnswer{v, engine::truncate_with_ellipsis(v.get_ref<const std::string&>(), 60)};
    case RoutineInputKind::Point: {
      // Two or three numbers fit: [1,2.5] is shown as 1,2.5. One coordinate that is not a number
      // rejects the whole default.
      if (!v.is_array() || v.size() < 2 || v.size() > 3) return std::nullopt;
      std::string shown;
      for (const Json& c : v) {
        if (!c.is_number()) return std::nullopt;
        shown += (shown.empty() ? "" : ",") + c.dump();
      }
      return DefaultAnswer{v, shown};
    }
    case RoutineInputKind::Objects: return std::nullopt;
  }
  return std::nullopt;
}

Json handles_json(const std::vector<doc::Handle>& handles) {
  Json out = Json::array();
  for (doc::Handle h : handles) out.push_back(doc::handle_hex(h));
  return out;
}

// Reads an optional sign and decimal digits, blanks around them ignored: " -12 " gives -12, while
// "+", "1.5" and "1e3" give nothing.
std::optional<std::int32_t> read_integer(std::string_view text) {
  std::string_view t = base::trim_unicode(text);
  bool negative = false;
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  // from_chars accepts a minus sign itself, so without the digits-only test "+-5" would read as
  // -5.
  if (t.empty() || t.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  // The magnitude is read in 64 bits so that -2147483648 works: 2147483648 fits here, and only the
  // signed value meets the 32-bit range test.
  std::int64_t v = 0;
  auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || ptr != t.data() + t.size()) return std::nullopt;
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

const std::string* typed_text(const CommandInput& in) {
  if (auto* t = std::get_if<CommandInput::Text>(&in.v)) return &t->text;
  return nullptr;
}

// Answers the objects asks that the pre-selected objects settle, and runs the routine
// once every ask has its answer; true when it has run.
bool advance_routine_run(RoutineRun& run, engine::Session& session) {
  while (run.answers.size() < run.routine.asks.size()) {
    if (run.routine.asks[run.answers.size()].kind != RoutineInputKind::Objects) return false;
    run.selection = run.take_preselection ? engine::new_object_selection(session) : engine::ObjectSelection{};
    // Cleared at the first objects ask reached, whether or not the selection settles it, so a
    // later objects ask starts from an empty selection instead of the same objects.
    run.take_preselection = false;
    if (!run.selection.done) return false;
    run.answers.push_back(handles_json(run.selection.selected));
  }
  // A long routine may go on in later frames after this command has ended; its value
  // is shown when it ends.
  auto ran = run_routine(session, run.routine, run.answers, true, [](engine::Session& s, const LispRunReport& report) {
    // The callback captures nothing and works from its parameters alone, because the command and
    // its RoutineRun may be gone when it is called.
    if (report.value)
      if (std::string shown = lisp_value_to_text(*report.value, true); !shown.empty()) engine::session_echo(s, shown);
  });
  // An error from run_routine is echoed and still reported as finished, so the command ends
  // instead of waiting with no ask left; the use is not noted then.
  if (!ran) {
    engine::session_echo(session, ran.error().text());
    return true;
  }
  note_routine_use(session, run.routine.name);
  return true;
}

class RoutineRunCommand final : public engine::InteractiveCommand {
 public:
  explicit RoutineRunCommand(RoutineRun run) : run_(std::move(run)) {}

  std::string_view name() const override { return "ROUTINE"; }
  std::optional<std::string> label() const override { return run_.routine.name; }

  engine::Prompt prompt(engine::Session&) override {
    const std::size_t n = run_.answers.size();
    if (n >= run_.routine.asks.size()) return engine::new_prompt("", false, false, true, false, true);
    const RoutineInput& in = run_.routine.asks[n];
    std::string text = in.label.empty() ? std::string(routine_kind_word(in.kind)) : in.label;
    if (in.kind == RoutineInputKind::Objects) {
      engine::Prompt p = engine::object_selection_prompt(run_.selection);
      // The routine's own label replaces the standard wording, except in Remove mode, where the
      // standard prompt stays so the user can see that picks now take objects away.
      if (run_.selection.mode != engine::SelectionMode::Remove) p.text = text;
      return p;
    }
    if (auto d = routine_ask_default(in)) text += " <" + d->shown + ">";
    switch (in.kind) {
      case RoutineInputKind::Text: {
        engine::Prompt p = engine::new_prompt(text, false, false, true, false, true);
        p.literal_text = true;  // the answer is the text as typed, blanks included
        return p;
      }
      case RoutineInputKind::Point: return engine::new_prompt(text, true, false, false, false, true);
      default: return engine::new_prompt(text, false, true, false, false, true);
    }
  }

  // Ends at once for a routine without asks, or when the earlier selection settles the only one.
  StepResult start(engine::Session& session) override {
    run_.started = false;
    return advance_routine_run(run_, session) ? Step::Done : Step::Continue;
  }

  StepResult input(engine::Session& session, const CommandInput& in) override {
    const std::size_t n = run_.answers.size();
    if (n >= run_.routine.asks.size()) return Step::Done;
    const RoutineInput& ask = run_.routine.asks[n];
    if (ask.kind == RoutineInputKind::Objects) {
      // The step works on run_.selection, which carries the objects gathered so far from one input
      // to the next while the step is pending. Enter on an objects ask is handled here too, not by
      // the default branch below.
      engine::SelectionStep step = engine::select_objects_step(run_.selection, session, in);
      if (std::holds_alternative<engine::SelectionStep::Pending>(step.v)) return Step::Continue;
      // Ending here drops the answers given to earlier asks, and the routine does not run.
      if (std::holds_alternative<engine::SelectionStep::Nothing>(step.v)) {
        engine::session_echo(session, "Nothing selected.");
        return Step::Done;
      }
      return answer(session, handles_json(std::get<engine::SelectionStep::Done>(step.v).handles));
    }
    // Enter takes the fitting default; without one a text ask gets the empty string, and the other
    // kinds stay on the same ask.
    if (std::holds_alternative<CommandInput::Enter>(in.v)) {
      if (auto d = routine_ask_default(ask)) return answer(session, std::move(d->value));
      if (ask.kind == RoutineInputKind::Text) return answer(session, "");
      return Step::Continue;
    }
    const std::string* text = typed_text(in);
    switch (ask.kind) {
      case RoutineInputKind::Integer: {
        if (!text) return Step::Continue;
        auto v = read_integer(*text);
        // Errors return before answer is called, so the list is unchanged and the same ask is
        // still the current one.
        if (!v) return std::unexpected(CommandError::message("Requires an integer."));
        return answer(session, *v);
      }
      case RoutineInputKind::Number: {
        if (!text) return Step::Continue;
        auto v = base::parse_decimal_real(base::trim_unicode(*text));
        if (!v || !std::isfinite(*v)) return std::unexpected(CommandError::message("Requires a number."));
        return answer(session, *v);
      }
      case RoutineInputKind::Text:
        if (!text) return Step::Continue;
        return answer(session, *text);
      case RoutineInputKind::Point:
        if (auto* p = std::get_if<CommandInput::Point>(&in.v); p && std::isfinite(p->x) && std::isfinite(p->y))
          return answer(session, Json::array({p->x, p->y}));
        if (text) return std::unexpected(CommandError::message("Invalid point."));
        return Step::Continue;
      case RoutineInputKind::Objects: break;
    }
    return Step::Continue;
  }

 private:
  // The value must already fit the current ask: it is stored unchecked, and storing it is what
  // moves the run to the next ask.
  StepResult answer(engine::Session& session, Json value) {
    run_.answers.push_back(std::move(value));
    return advance_routine_run(run_, session) ? Step::Done : Step::Continue;
  }

  RoutineRun run_;
};

}  // namespace

RoutineRun new_routine_run(Routine routine) {
  RoutineRun run;
  // The size is read before the move below, which would leave routine.asks in an unspecified
  // state.
  run.answers.reserve(routine.asks.size());
  run.routine = std::move(routine);
  run.started = true;
  return run;
}

engine::CommandPtr build_routine_run_command(Routine routine) {
  return std::make_unique<RoutineRunCommand>(new_routine_run(std::move(routine)));
}

}  // namespace quodra::lisp
