// Undo modes (count, mark, back, groups, auto, control), redo, and the UNDO and MREDO
// prompts.
#include "engine/cmd/edit/undo_commands.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "engine/args/call_args.h"
#include "engine/modify/modify_helpers.h"
#include "engine/session/operations.h"
#include "engine/undo/undo_steps.h"

namespace quodra::engine {

namespace {

// Runs undo and redo for the current drawing, both for structured calls and for the typed UNDO and
// MREDO prompts. The interactive commands only gather answers, turn them into JSON arguments and
// hand them to the same handlers. undo_api and redo_steps first commit text being edited and
// cancel a running command, then work on the document's undo history. Marks in that history are
// step counts, so an open group is closed before steps are counted or undone. The stepping itself
// is left to undo_one_step and redo_one_step, whose empty result ends a loop early.
constexpr std::size_t kMaxCount = 1000;

enum class UndoMode { Count, Mark, Back, Begin, End, Auto, Control };

// Gives the spelling used in error texts, as in "UNDO Mark needs UNDO Control All."
std::string_view mode_name(UndoMode m) {
  switch (m) {
    case UndoMode::Count: return "Count";
    case UndoMode::Mark: return "Mark";
    case UndoMode::Back: return "Back";
    case UndoMode::Begin: return "Begin";
    case UndoMode::End: return "End";
    case UndoMode::Auto: return "Auto";
    case UndoMode::Control: return "Control";
  }
  return "";
}

// An empty list gives an empty string, so callers that want a message for "nothing happened" test
// the labels first.
std::string join(const std::vector<std::string>& labels) {
  std::string out;
  for (const std::string& l : labels) {
    if (!out.empty()) out += ", ";
    out += l;
  }
  return out;
}

// A non-negative JSON integer, 0 taken as 1 and capped at 1000; anything else 1.
std::size_t count_arg(const Json& args) {
  if (!args.is_object()) return 1;
  auto it = args.find("count");
  if (it == args.end()) return 1;
  std::uint64_t n = 0;
  // The library reports unsigned numbers as integers too and may hold 3 in either form, depending
  // on how the value was built. Both branches are needed: -3 fails the second and 2.5 fails both,
  // so each ends as 1.
  if (it->is_number_unsigned())
    n = it->get<std::uint64_t>();
  else if (it->is_number_integer() && it->get<std::int64_t>() >= 0)
    n = static_cast<std::uint64_t>(it->get<std::int64_t>());
  else
    return 1;
  // The clamp runs on 64 bits before the narrowing cast, so a huge count becomes 1000 and is not
  // cut to some other value.
  return static_cast<std::size_t>(std::clamp<std::uint64_t>(n, 1, kMaxCount));
}

// The commit comes first and its failure stops the caller before any step is undone or redone.
// Only then is a running command cancelled.
std::expected<void, CommandError> preamble(Session& session) {
  if (auto committed = commit_edited_text(session); !committed) return std::unexpected(committed.error());
  if (session.running) cancel_command(session);
  return {};
}

// Reads the flags and marks at the moment of the call, so it has to run after the change it
// reports. It looks the document up again and does not rely on a pointer the caller held before
// undoing.
HandlerResult undo_status_result(Session& session, std::string message) {
  const DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CommandError::no_active_document());
  return Json{{"message", std::move(message)},
              {"undoctl", undoctl_value(doc->undo)},
              {"marks", undo_marks_count(doc->undo)}};
}

std::string trimmed_lower(std::string_view s) { return base::ascii_to_lower(base::trim_ascii(s)); }

}  // namespace

// No value means "missing or not readable as a flag", which lets each caller choose its own
// fallback: undo_api takes true for confirm but refuses mode auto without a flag. The word "maybe"
// and the number 1.5 both give no value, while -1 gives true.
std::optional<bool> arg_flag(const Json& args, std::string_view key) {
  if (!args.is_object()) return std::nullopt;
  auto it = args.find(key);
  if (it == args.end()) return std::nullopt;
  if (it->is_boolean()) return it->get<bool>();
  // Unsigned has to be tested before integer, because is_number_integer also accepts unsigned
  // values. Numbers above the signed 64-bit maximum count as no flag.
  if (it->is_number_unsigned()) {
    std::uint64_t v = it->get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return v != 0;
  }
  if (it->is_number_integer()) return it->get<std::int64_t>() != 0;
  if (it->is_string()) {
    std::string w = trimmed_lower(it->get<std::string>());
    if (w == "0" || w == "n" || w == "no" || w == "off" || w == "false") return false;
    if (w == "1" || w == "y" || w == "yes" || w == "on" || w == "true") return true;
  }
  return std::nullopt;
}

// Closes an open group, picks the step count to return to, and undoes until the history is that
// short. The mark it returns to is used up, so a second call goes to the mark before it.
HandlerResult undo_back(Session& session, bool confirm) {
  DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CommandError::no_active_document());
  UndoHistory& h = doc->undo;
  // Closing the group can shorten the step list, so it comes before the size is read and the marks
  // are compared with it.
  label_undo_step(h, "Group");
  const std::size_t n = h.steps.size();
  // A mark larger than the number of steps lies ahead of the current position and cannot be gone
  // back to. With 4 steps and marks 2 and 5, the 5 is dropped and 2 becomes the target.
  std::erase_if(h.marks, [n](std::size_t m) { return m > n; });
  // Zero stands for the start of the history, so a confirmed call without marks undoes every step.
  std::size_t target = 0;
  if (!h.marks.empty()) {
    target = h.marks.back();
    h.marks.pop_back();
  } else if (!confirm) {
    return undo_status_result(session, "Nothing undone");
  }
  std::vector<std::string> labels;
  // The document is fetched anew on each pass, since undo_one_step works on the whole session.
  // With 4 steps and target 2 the loop runs twice and collects the newest label first.
  while (session.current_document() && session.current_document()->undo.steps.size() > target) {
    auto r = undo_one_step(session);
    if (!r) return std::unexpected(r.error());
    if (!*r) break;
    labels.push_back(std::move(**r));
  }
  // No labels with a target above zero means the drawing already stood at the mark. A mark at 0
  // reads the same as having no mark.
  std::string message = !labels.empty() ? join(labels) : target > 0 ? "Back at the mark" : "Everything has been undone";
  auto result = undo_status_result(session, std::move(message));
  if (result) (*result)["undone"] = labels;
  return result;
}

// Settles the mode, checks it against the control setting, then acts. Bad mode values are refused
// before the history is touched, though text editing has already been committed and a running
// command cancelled by then.
HandlerResult undo_api(Session& session, const Json& args) {
  if (auto p = preamble(session); !p) return std::unexpected(p.error());
  UndoMode mode = UndoMode::Count;
  // The contains test is required: operator[] on a const JSON object must not be given a missing
  // key. A null mode falls through both branches below and stays Count.
  if (args.is_object() && args.contains("mode")) {
    const Json& m = args["mode"];
    constexpr std::string_view kModeError = "mode: count, mark, back, begin, end, auto or control";
    if (m.is_string()) {
      std::string w = trimmed_lower(m.get<std::string>());
      if (w == "count") mode = UndoMode::Count;
      else if (w == "mark") mode = UndoMode::Mark;
      else if (w == "back") mode = UndoMode::Back;
      else if (w == "begin" || w == "group") mode = UndoMode::Begin;
      else if (w == "end") mode = UndoMode::End;
      else if (w == "auto") mode = UndoMode::Auto;
      else if (w == "control") mode = UndoMode::Control;
      else return std::unexpected(invalid_params_str("undo", kModeError));
    } else if (!m.is_null()) {
      return std::unexpected(invalid_params_str("undo", kModeError));
    }
  }
  DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CommandError::no_active_document());
  UndoHistory& h = doc->undo;
  // Marks and groups need a full history, so these four modes are refused under One and None.
  // Control is not in the list, which keeps the way back to All open.
  const bool needs_all =
      mode == UndoMode::Mark || mode == UndoMode::Back || mode == UndoMode::Begin || mode == UndoMode::End;
  if (needs_all && h.control != UndoControl::All)
    return std::unexpected(CommandError::message(fmt::format("UNDO {} needs UNDO Control All.", mode_name(mode))));

  switch (mode) {
    case UndoMode::Count: {
      if (h.control == UndoControl::None)
        return std::unexpected(
            CommandError::message("Undo is turned off (UNDO Control None); UNDO Control All turns it on."));
      const std::size_t n = count_arg(args);
      // An open group is closed first, so that a count of 1 takes back the whole group and not
      // just its last step.
      label_undo_step(h, "Group");
      std::vector<std::string> labels;
      for (std::size_t i = 0; i < n; ++i) {
        auto r = undo_one_step(session);
        // An error ends the call at once; steps undone in earlier passes stay undone and their
        // labels are not reported.
        if (!r) return std::unexpected(r.error());
        if (!*r) break;
        labels.push_back(std::move(**r));
      }
      // This answer has no "undone" list, so callers have to check for the key before reading it.
      if (labels.empty()) return Json{{"message", "Everything has been undone"}};
      return Json{{"message", join(labels)}, {"undone", labels}};
    }
    case UndoMode::Mark:
      add_undo_mark(h);
      return undo_status_result(session, "Mark set");
    case UndoMode::Back:
      return undo_back(session, arg_flag(args, "confirm").value_or(true));
    // Groups do not nest: beginning one closes the group that is open. The new group starts at the
    // current step count, so after 1 step open_group is 1 and the steps pushed from there on
    // belong to it.
    case UndoMode::Begin: {
      bool was_open = label_undo_step(h, "Group");
      h.open_group = h.steps.size();
      return undo_status_result(session, was_open ? "Group ended; new group begun" : "Group begun");
    }
    case UndoMode::End:
      return undo_status_result(session, label_undo_step(h, "Group") ? "Group ended" : "No group to end");
    // The flag has no fallback here, unlike in the control options below, because a call that
    // leaves it out does not say which way to switch.
    case UndoMode::Auto: {
      auto on = arg_flag(args, "on");
      if (!on) return std::unexpected(invalid_params_str("undo", "`on` (true/false) is required for mode auto"));
      h.auto_group = *on;
      return undo_status_result(session, fmt::format("UNDO Auto {}", *on ? "on" : "off"));
    }
    // Without a control argument this means All, so the bare mode turns full undo back on.
    case UndoMode::Control: {
      std::string c = "all";
      if (auto s = arg_str(args, "control")) c = trimmed_lower(*s);
      if (c == "all") {
        h.control = UndoControl::All;
        return undo_status_result(session, "UNDO Control All");
      }
      // One and None go through set_undo_control and not a plain assignment, because the stored
      // history has to follow the setting; choosing One, for instance, empties the redo list.
      if (c == "one") {
        set_undo_control(h, UndoControl::One);
        return undo_status_result(session, "UNDO Control One: only the last step can be undone");
      }
      if (c == "none") {
        set_undo_control(h, UndoControl::None);
        return undo_status_result(session, "UNDO Control None: undo is off");
      }
      // Layer and combine are separate switches that leave h.control alone. A missing or
      // unreadable flag turns them on.
      if (c == "layer") {
        h.layer = arg_flag(args, "on").value_or(true);
        return undo_status_result(session, "UNDO Control Layer set");
      }
      if (c == "combine") {
        h.combine = arg_flag(args, "on").value_or(true);
        return undo_status_result(session, "UNDO Control Combine set");
      }
      return std::unexpected(invalid_params_str("undo", "control: all, none, one, combine or layer"));
    }
  }
  // Each case above returns, so this only serves a mode value outside the enumerators.
  return Json::object();
}

// Ignores its arguments: with an empty object the mode is Count and the count 1.
HandlerResult u_api(Session& session, const Json&) { return undo_api(session, Json::object()); }

// Puts no cap of its own on count; the loop stops when the redo list runs out. Labels come in the
// order the steps are redone, and "redone" is present even when it is empty, unlike "undone" in
// undo_api.
HandlerResult redo_steps(Session& session, std::size_t count) {
  if (auto p = preamble(session); !p) return std::unexpected(p.error());
  std::vector<std::string> labels;
  for (std::size_t i = 0; i < count; ++i) {
    auto r = redo_one_step(session);
    if (!r) return std::unexpected(r.error());
    if (!*r) break;
    labels.push_back(std::move(**r));
  }
  std::string message = labels.empty() ? "Nothing to redo" : join(labels);
  return Json{{"message", std::move(message)}, {"redone", labels}};
}

HandlerResult redo_api(Session& session, const Json& args) { return redo_steps(session, count_arg(args)); }

// Only the JSON value true asks for everything; the text "yes" is passed over and the count
// applies. The whole redo list may exceed 1000 steps, since its size does not pass through
// count_arg.
HandlerResult mredo_api(Session& session, const Json& args) {
  std::size_t n = count_arg(args);
  if (args.is_object() && args.contains("all") && args["all"].is_boolean() && args["all"].get<bool>()) {
    const DocumentSlot* doc = session.current_document();
    if (!doc) return std::unexpected(CommandError::no_active_document());
    n = std::max<std::size_t>(doc->undo.redo.size(), 1);
  }
  return redo_steps(session, n);
}

namespace {

// Runs the handler and ends the command with its message echoed, or its error's text.
StepResult finish_with_result(Session& session, const HandlerResult& result) {
  // An error is echoed here and the command ends. Where input returns an error instead, the
  // command keeps running and the same question can be answered again.
  if (!result)
    session_echo(session, result.error().text());
  else if (result->is_object() && result->contains("message") && (*result)["message"].is_string())
    session_echo(session, (*result)["message"].get<std::string>());
  return Step::Done;
}

// The pointer refers into the given input and is valid only as long as that is. Null means the
// input was neither a keyword nor text.
const std::string* input_word(const CommandInput& in) {
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) return &k->text;
  if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) return &t->text;
  return nullptr;
}

Json count_json(std::uint64_t n) { return Json{{"count", n}}; }

// Asks one question per stage and ends by calling undo_api. Main takes a number or an option;
// Auto, Control and Back may lead to a further question, with stage_ remembering which one is
// open.
class UndoCommand : public InteractiveCommand {
 public:
  enum class Stage : std::uint8_t { Main, Auto, Control, Combine, Layer, BackConfirm };

  std::string_view name() const override { return "UNDO"; }

  Prompt prompt(Session& session) override {
    const DocumentSlot* doc = session.current_document();
    UndoHistory shown;  // without a drawing the flags show as on
    const UndoHistory& h = doc ? doc->undo : shown;
    // With undo off there is nothing to count, so the control question replaces the main one. The
    // stage is worked out locally here; input stores the same choice before it matches an answer.
    Stage stage = stage_ == Stage::Main && h.control == UndoControl::None ? Stage::Control : stage_;
    auto yes_no = [](bool on) { return on ? "Yes" : "No"; };
    switch (stage) {
      case Stage::Main: {
        std::vector<std::string> kw = {"Auto", "Control", "BEgin", "End", "Mark", "Back"};
        // Under One the group and mark options are not offered, in line with the modes undo_api
        // would refuse.
        if (h.control == UndoControl::One) kw = {"Control"};
        return prompt_with_default(
            prompt_with_keywords(new_prompt("Enter the number of operations to undo", false, true, false, false, true),
                                 kw),
            "1");
      }
      case Stage::Auto:
        return keywords_prompt("Enter UNDO Auto mode", {"ON", "OFF"}, h.auto_group ? "ON" : "OFF");
      case Stage::Control:
        return keywords_prompt("Enter an UNDO control option", {"All", "None", "One", "Combine", "Layer"}, "All");
      case Stage::Combine:
        return keywords_prompt("Combine zooms and pans into one undo step?", {"Yes", "No"}, yes_no(h.combine));
      case Stage::Layer:
        return keywords_prompt("Combine layer property changes into one undo step?", {"Yes", "No"}, yes_no(h.layer));
      case Stage::BackConfirm:
        return keywords_prompt("No mark: undo everything?", {"Yes", "No"}, "Yes");
    }
    return new_prompt("", false, false, false, false, true);
  }

  // Rebuilds the prompt for the current stage and matches the answer against that prompt's
  // keywords, so prompt and input must agree on the stage.
  StepResult input(Session& session, const CommandInput& in) override {
    DocumentSlot* doc = session.current_document();
    if (!doc) return std::unexpected(CommandError::no_active_document());
    if (stage_ == Stage::Main && doc->undo.control == UndoControl::None) stage_ = Stage::Control;
    Prompt p = prompt(session);
    std::optional<std::string> typed;
    // Enter answers with the shown default. At the main prompt that is "1", which matches no
    // keyword and goes on as a number, undoing one step.
    if (std::holds_alternative<CommandInput::Enter>(in.v))
      typed = p.default_keyword;
    else if (const std::string* w = input_word(in))
      typed = *w;
    else
      return Step::Continue;
    if (!typed) return Step::Continue;
    std::optional<std::string> kw = match_prompt_keyword(p, *typed);
    switch (stage_) {
      case Stage::Main:
        return main_input(session, kw, *typed);
      case Stage::Auto:
        if (!kw) return std::unexpected(CommandError::message("Enter ON or OFF."));
        return finish_with_result(session, undo_api(session, {{"mode", "auto"}, {"on", *kw == "ON"}}));
      case Stage::Control:
        if (!kw) return std::unexpected(CommandError::message("Enter All, None, One, Combine or Layer."));
        // These two need a yes or no as well, so they move to a further stage; All, None and One
        // are carried out at once.
        if (*kw == "Layer" || *kw == "Combine") {
          stage_ = *kw == "Layer" ? Stage::Layer : Stage::Combine;
          return Step::Continue;
        }
        return finish_with_result(session,
                                  undo_api(session, {{"mode", "control"}, {"control", base::ascii_to_lower(*kw)}}));
      case Stage::Combine:
      case Stage::Layer:
        if (!kw) return std::unexpected(CommandError::message("Answer Yes or No."));
        return finish_with_result(
            session, undo_api(session, {{"mode", "control"},
                                        {"control", stage_ == Stage::Combine ? "combine" : "layer"},
                                        {"on", *kw == "Yes"}}));
      case Stage::BackConfirm:
        if (!kw) return std::unexpected(CommandError::message("Answer Yes or No."));
        return finish_with_result(session, undo_api(session, {{"mode", "back"}, {"confirm", *kw == "Yes"}}));
    }
    return Step::Continue;
  }

 private:
  static Prompt keywords_prompt(std::string_view text, const std::vector<std::string>& kw, std::string_view def) {
    return prompt_with_default(prompt_with_keywords(new_prompt(text, false, false, false, false, true), kw), def);
  }

  // Expects a current document, which input has checked. An option wins over a number, and only
  // text that matches no option is parsed as a count.
  StepResult main_input(Session& session, const std::optional<std::string>& kw, const std::string& typed) {
    if (kw == "Auto") {
      stage_ = Stage::Auto;
      return Step::Continue;
    }
    if (kw == "Control") {
      stage_ = Stage::Control;
      return Step::Continue;
    }
    if (kw == "Back") {
      const UndoHistory& h = session.current_document()->undo;
      // Only marks within the current step count are of use, since undo_back drops the others.
      // With 4 steps and a lone mark at 5, the question about undoing everything is asked.
      bool mark = std::any_of(h.marks.begin(), h.marks.end(), [&](std::size_t m) { return m <= h.steps.size(); });
      if (mark) return finish_with_result(session, undo_api(session, {{"mode", "back"}}));
      stage_ = Stage::BackConfirm;
      return Step::Continue;
    }
    // Mark, BEgin and End remain here, and their lowercase forms are the mode words undo_api
    // accepts.
    if (kw) return finish_with_result(session, undo_api(session, {{"mode", base::ascii_to_lower(*kw)}}));
    auto n = parse_unsigned_decimal(base::trim_ascii(typed));
    // A typed 0 is refused, while the structured call takes 0 as 1. Larger numbers pass and are
    // capped by count_arg.
    if (!n || *n == 0) return std::unexpected(CommandError::message("Requires a positive integer."));
    return finish_with_result(session, undo_api(session, count_json(*n)));
  }

  Stage stage_ = Stage::Main;
};

// Needs no stages, because a single answer settles the call.
class MredoCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "MREDO"; }
  Prompt prompt(Session&) override {
    return prompt_with_keywords(new_prompt("Enter number of actions", false, true, false, false, true),
                                {"All", "Last"});
  }
  StepResult input(Session& session, const CommandInput& in) override {
    // The prompt has no default, so Enter leaves without redoing anything.
    if (std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Done;
    const std::string* w = input_word(in);
    if (!w) return Step::Continue;
    Prompt p = prompt(session);
    std::optional<std::string> kw = match_prompt_keyword(p, *w);
    Json args;
    if (kw == "All") {
      // This has to be the boolean true, the one form mredo_api takes as "all".
      args = {{"all", true}};
    } else if (kw == "Last") {
      args = count_json(1);
    } else {
      auto n = parse_unsigned_decimal(base::trim_ascii(*w));
      if (!n || *n == 0) return std::unexpected(CommandError::message("Requires a positive integer."));
      args = count_json(*n);
    }
    HandlerResult r = mredo_api(session, args);
    if (!r) return std::unexpected(r.error());
    if (r->is_object() && r->contains("message") && (*r)["message"].is_string())
      session_echo(session, (*r)["message"].get<std::string>());
    return Step::Done;
  }
};

}  // namespace

std::expected<CommandPtr, CommandError> new_undo_command(Session&) { return std::make_unique<UndoCommand>(); }
std::expected<CommandPtr, CommandError> new_mredo_command(Session&) { return std::make_unique<MredoCommand>(); }

}  // namespace quodra::engine
