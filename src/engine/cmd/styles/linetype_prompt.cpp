// The -LINETYPE dialogue. Every load and setting is made at once, so what was done
// stays when the dialogue is cancelled later.
#include "engine/cmd/styles/linetype_prompt.h"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/cmd/styles/linetype_load.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Runs the linetype dialogue as a state machine: step_ selects both the question that prompt()
// builds and the way input() reads the answer, and go() moves it on. A load passes from the option
// to the names and then to the source; an empty source answer means the library, anything else a
// path. names_ carries the patterns between those answers, and pending_ holds file definitions
// whose names are taken until confirm_reload has asked about each. Refused names are echoed rather
// than returned, so the dialogue goes on. text_prompt gives the questions their common settings.
Prompt text_prompt(std::string_view text, const std::vector<std::string>& keywords) {
  Prompt p = prompt_with_keywords(new_prompt(text, false, false, true, false, true), keywords);
  p.literal_text = true;
  // The dialogue reads the answers itself: "lo" is no Load, only "load" and "l" are.
  p.whole_keywords = true;
  return p;
}

class LinetypePromptCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return "-LINETYPE"; }

  StepResult start(Session& session) override {
    const DocumentSlot* slot = session.current_document();
    if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
    session_echo_string(session, fmt::format("Current linetype: \"{}\"", current_linetype(session)));
    return Step::Continue;
  }

  Prompt prompt(Session& session) override {
    switch (step_) {
      case Stage::ChooseOption: return text_prompt("Enter an option", {"?", "Load", "Set"});
      case Stage::EnterNames: return text_prompt("Enter linetype(s) to load", {});
      case Stage::EnterFile:
        // The default is only display text. input() chooses the library on an empty answer and
        // takes typed text as a path.
        return prompt_with_default_string(text_prompt("Enter name of linetype file", {}), "built-in library");
      case Stage::ConfirmReload:
        return prompt_with_default(
            text_prompt(fmt::format("Linetype {} is already loaded. Reload it?",
                                    pending_.empty() ? std::string() : pending_.back().name),
                        {"Yes", "No"}),
            "Yes");
      case Stage::SetCurrent:
        // Enter at this prompt leaves the setting alone and returns to the options; it does not
        // write the shown name again.
        return prompt_with_default_string(text_prompt("Specify linetype name", {"?"}), current_linetype(session));
    }
    return text_prompt("", {});
  }

  StepResult input(Session& session, const CommandInput& in) override {
    if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
    std::string text;
    // Keyword and text answers are trimmed and then read alike, so an answer of blanks equals
    // Enter. Other kinds of input are ignored and the same question stands.
    if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) text = base::trim_unicode(k->text);
    else if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) text = base::trim_unicode(t->text);
    else if (!std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Continue;

    switch (step_) {
      case Stage::ChooseOption: {
        if (text.empty()) return Step::Done;
        const std::string option = base::ascii_to_lower(text);
        if (option == "load" || option == "l") return go(Stage::EnterNames);
        if (option == "set" || option == "s") return go(Stage::SetCurrent);
        if (option == "?") {
          list_loaded_linetypes(session);
          return Step::Continue;
        }
        // step_ has not moved, so the option is asked again after the error.
        return std::unexpected(CommandError::message("Invalid option keyword."));
      }
      case Stage::EnterNames:
        if (text.empty()) return go(Stage::ChooseOption);
        // Kept unsplit, since the two sources read it differently: the library takes exact names
        // or "*", a file takes wildcard patterns.
        names_ = text;
        return go(Stage::EnterFile);
      case Stage::EnterFile: return text.empty() ? load_from_library(session) : load_from_file(session, text);
      case Stage::ConfirmReload: return confirm_reload(session, text);
      case Stage::SetCurrent: {
        if (text.empty()) return go(Stage::ChooseOption);
        if (text == "?") {
          list_loaded_linetypes(session);
          return Step::Continue;
        }
        // Going through the call applies its check that the linetype is loaded. A refusal is
        // echoed and leads back to the options.
        if (HandlerResult r = linetype_api(session, Json{{"current", text}}); !r)
          session_echo(session, command_error_text(r.error()));
        return go(Stage::ChooseOption);
      }
    }
    return Step::Continue;
  }

 private:
  enum class Stage : std::uint8_t { ChooseOption, EnterNames, EnterFile, ConfirmReload, SetCurrent };

  StepResult go(Stage s) {
    step_ = s;
    return Step::Continue;
  }

  static std::string current_linetype(const Session& session) {
    const DocumentSlot* slot = session.current_document();
    if (!slot || !slot->drawing) return {};
    return doc::header_text_or(slot->drawing->header, "CELTYPE", "ByLayer");
  }

  // Sends each name as a call of its own, so one unknown name does not stop the rest: "DASHED,
  // DASH*" can report the first as already loaded and the second as not found.
  StepResult load_from_library(Session& session) {
    for (std::size_t start = 0;;) {
      const std::size_t comma = names_.find(',', start);
      const std::string piece(base::trim_unicode(
          std::string_view(names_).substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
      if (!piece.empty()) {
        const DocumentSlot* slot = session.current_document();
        if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
        // The answer to a library load does not tell whether anything was added, so the record
        // count before and after decides which message is shown.
        const std::size_t before = slot->drawing->linetypes.size();
        if (HandlerResult r = linetype_api(session, Json{{"load", piece}}); !r)
          session_echo(session, command_error_text(r.error()));
        else if (session.current_document()->drawing->linetypes.size() > before)
          session_echo_string(session, fmt::format("Linetype(s) {} loaded.", piece));
        else
          session_echo_string(session, fmt::format("Linetype {} is already loaded.", piece));
      }
      // Must leave before the next line: npos + 1 wraps to 0 and the scan would start over for
      // ever.
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    return go(Stage::ChooseOption);
  }

  StepResult load_from_file(Session& session, const std::string& path) {
    std::expected<std::optional<TextSource>, CommandError> source =
        text_arg_or_file("linetype", Json{{"file", path}}, "text", "file");
    // The stage stays at EnterFile, so after a failed read another path can be typed with the same
    // names.
    if (!source || !*source) {
      if (!source) session_echo(session, command_error_text(source.error()));
      return Step::Continue;
    }
    LinetypeLoadReport report;
    std::vector<doc::Linetype> chosen = select_file_linetypes((*source)->text, names_, report);
    for (const std::string& w : report.warnings) session_echo(session, w);
    // These warnings have just been echoed; clearing them lets the later echo show only what
    // apply_linetype adds.
    report.warnings.clear();
    if (chosen.empty()) {
      session_echo_string(session, fmt::format("No linetype matching {} in {}.", names_, path));
      return go(Stage::ChooseOption);
    }
    DocumentSlot* slot = session.current_document();
    if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
    doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
    // New names are added at once and taken ones wait for an answer. The lookup sees the drawing
    // as it grows, so a name added earlier in this loop counts as taken.
    for (doc::Linetype& l : chosen) {
      if (find_linetype(d, l.name)) pending_.push_back(std::move(l));
      else apply_linetype(d, l, false, report);
    }
    for (const std::string& w : report.warnings) session_echo(session, w);
    for (const std::string& name : report.added) session_echo_string(session, fmt::format("Linetype {} loaded.", name));
    // confirm_reload takes from the back, so the reversal gives file order: B and C are stored as
    // C, B, and B is asked first.
    std::reverse(pending_.begin(), pending_.end());
    return go(pending_.empty() ? Stage::ChooseOption : Stage::ConfirmReload);
  }

  // Only an answer that starts with "n" in either case keeps the old definition. Enter, or any
  // other text, reloads it.
  StepResult confirm_reload(Session& session, const std::string& text) {
    const bool no = !text.empty() && base::ascii_to_lower(text.substr(0, 1)) == "n";
    if (pending_.empty()) return go(Stage::ChooseOption);
    doc::Linetype record = std::move(pending_.back());
    pending_.pop_back();
    if (!no) {
      DocumentSlot* slot = session.current_document();
      if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
      LinetypeLoadReport ignored;
      apply_linetype(doc::drawing_make_mut(slot->drawing), record, true, ignored);
      session_echo_string(session, fmt::format("Linetype {} reloaded.", record.name));
    }
    return go(pending_.empty() ? Stage::ChooseOption : Stage::ConfirmReload);
  }

  std::string names_;
  // Empty whenever the stage is not ConfirmReload: confirm_reload returns to the options only
  // after the last element is taken, so a new file load starts with an empty queue.
  std::vector<doc::Linetype> pending_;
  Stage step_ = Stage::ChooseOption;
};

}  // namespace

// Cannot fail by itself; a missing drawing is reported by start().
std::expected<CommandPtr, CommandError> new_linetype_prompt_command(Session&) {
  return CommandPtr(std::make_unique<LinetypePromptCommand>());
}

}  // namespace quodra::engine
