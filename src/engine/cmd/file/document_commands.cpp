// New, close, close all, switch and the script entry.
#include "engine/cmd/file/document_commands.h"

#include <nlohmann/json.hpp>

#include <exception>

#include "base/ascii.h"
#include "base/utf8.h"
#include "engine/args/call_args.h"
#include "engine/cmd/file/document_files.h"
#include "engine/cmd/file/file_formats.h"
#include "engine/cmd/file/open_drawing.h"
#include "engine/files/base64_text.h"
#include "engine/files/file_access.h"
#include "engine/files/template_new.h"
#include "engine/session/guarded_command.h"
#include "engine/session/operations.h"
#include "engine/sysvars/sysvar_tables.h"

namespace quodra::engine {

namespace {

// The caller must pass an index already in range, since the slot is read without a check.
Json index_title(const Session& session, std::size_t index) {
  Json result = Json::object();
  result["index"] = index;
  result["title"] = session.documents[index].title;
  return result;
}

}  // namespace

// A template request is tried first. Once `new_from_template` gives an answer, success or error,
// that answer is returned as it stands; only an empty optional falls through to a plain new
// drawing.
HandlerResult new_api(Session& session, const Json& args) {
  if (std::optional<HandlerResult> from_template = new_from_template(session, args)) return std::move(*from_template);
  // The session setting decides the units unless the call carries a real boolean; `"metric":
  // "yes"` or a number is passed over, not refused.
  bool metric = session.settings.measureinit;
  if (args.is_object())
    if (auto it = args.find("metric"); it != args.end() && it->is_boolean()) metric = it->get<bool>();
  // This comes before the drawing is added, so a command that can't be ended leaves the document
  // list as it was.
  if (auto ended = end_command_before_document_change(session); !ended) return std::unexpected(ended.error());
  const std::size_t index = new_drawing_document(session, metric);
  return index_title(session, index);
}

// An `index` that is missing or not an unsigned number, such as "x", means the current drawing.
// With no drawings open, `current` is 0 and the size is 0, so the range check refuses the call.
HandlerResult close_api(Session& session, const Json& args) {
  const std::size_t index = arg_unsigned(args, "index").value_or(session.current);
  if (index >= session.documents.size())
    return std::unexpected(CommandError::invalid_params("close", "no such drawing"));
  if (auto ended = end_command_before_document_change(session); !ended) return std::unexpected(ended.error());
  // The id has to be read before the erase, which destroys the slot that holds it.
  forget_document_files(session.documents[index].id);
  session.documents.erase(session.documents.begin() + static_cast<std::ptrdiff_t>(index));
  // Keeps the same drawing current when one before it goes: with `current` 1, closing index 0
  // moves it to 0. Closing the current drawing leaves the number alone, so the next drawing slides
  // into its place.
  if (index < session.current) --session.current;
  // Closing the last of three while it is current leaves `current` 2 with size 2, so it steps back
  // to 1; an empty list gives 0.
  if (session.current >= session.documents.size())
    session.current = session.documents.empty() ? 0 : session.documents.size() - 1;
  ++session.document_list_changes;
  return Json(nullptr);
}

HandlerResult closeall_api(Session& session, const Json&) {
  // The running command is cancelled outright here, so unlike `close_api` this has no error to
  // return.
  if (session.running) cancel_command(session);
  for (const DocumentSlot& doc : session.documents) forget_document_files(doc.id);
  session.documents.clear();
  session.current = 0;
  ++session.document_list_changes;
  return Json(nullptr);
}

HandlerResult switch_api(Session& session, const Json& args) {
  auto index = arg_unsigned(args, "index");
  // There is no fallback to the current drawing here: a missing index or one like 1.5 is refused.
  if (!index) return std::unexpected(CommandError::invalid_params("document.switch", "`index` is required"));
  if (*index >= session.documents.size())
    return std::unexpected(CommandError::invalid_params("document.switch", "no such drawing"));
  if (auto ended = end_command_before_document_change(session); !ended) return std::unexpected(ended.error());
  session.current = *index;
  ++session.document_list_changes;
  return Json(nullptr);
}

// Counts line feeds, plus one for a last line without its own. "a\nb" and "a\nb\n" both give 2,
// and a carriage return alone ends no line.
std::size_t script_line_count(std::string_view text) {
  if (text.empty()) return 0;
  std::size_t lines = 0;
  for (char c : text)
    if (c == '\n') ++lines;
  if (text.back() != '\n') ++lines;
  return lines;
}

// When both are strings, `path` wins and `data` is not looked at. A value of another type counts
// as absent.
HandlerResult script_api(Session& session, const Json& args) {
  std::string bytes;
  const Json* path = nullptr;
  const Json* data = nullptr;
  if (args.is_object()) {
    if (auto it = args.find("path"); it != args.end() && it->is_string()) path = &*it;
    if (auto it = args.find("data"); it != args.end() && it->is_string()) data = &*it;
  }
  if (path) {
    const std::string p = path->get<std::string>();
    auto read = read_file_unless_assistant(std::filesystem::path(p), kTextFileLimit);
    if (!read) return std::unexpected(CommandError::invalid_params("script", p + ": " + read.error().message));
    bytes = std::move(*read);
  } else if (data) {
    auto decoded = decode_base64_lenient(data->get_ref<const std::string&>());
    if (!decoded) return std::unexpected(CommandError::invalid_params("script", "invalid base64"));
    bytes = std::move(*decoded);
  } else {
    return std::unexpected(CommandError::invalid_params("script", "`path` or `data` (base64) is required"));
  }
  const std::string text = base::utf8_lossy(bytes);
  // Counted from the text before the run, so the answer gives the lines in the script, blank ones
  // included, not the commands carried out.
  const std::size_t lines = script_line_count(text);
  // An exception from a script line becomes an internal error result, so callers only have the
  // returned value to check.
  try {
    if (auto ran = run_script(session, text); !ran) return std::unexpected(ran.error());
  } catch (...) {
    return std::unexpected(
        CommandError::internal("script", failure_message(std::current_exception()).value_or("unknown failure")));
  }
  Json result = Json::object();
  result["lines"] = lines;
  return result;
}

namespace {

class ScriptCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return "SCRIPT"; }
  Prompt prompt(Session&) override {
    Prompt p = new_prompt("Enter name of script file", false, false, true, false, true);
    p.literal_text = true;  // a file name may hold blanks
    p.file_request = FileRequest{"Select Script File", "", "scr", false};
    return p;
  }
  // Enter, Cancel or a name of nothing but white space gives up; input of another kind leaves the
  // prompt waiting.
  StepResult input(Session& session, const CommandInput& input) override {
    if (std::holds_alternative<CommandInput::Enter>(input.v) || std::holds_alternative<CommandInput::Cancel>(input.v))
      return Step::Cancel;
    const auto* text = std::get_if<CommandInput::Text>(&input.v);
    if (!text) return Step::Continue;
    // Only the ends are trimmed, so "  my plan.scr " becomes "my plan.scr" with its inner blank
    // kept.
    std::string_view name = base::trim_ascii(text->text);
    if (name.empty()) return Step::Cancel;
    Json args = Json::object();
    args["path"] = std::string(name);
    // `text()` carries the command's name along with the reason, so the user sees the whole error.
    if (auto ran = script_api(session, args); !ran) return finish_refused(session, ran.error().text());
    return Step::Done;
  }
};

}  // namespace

std::expected<CommandPtr, CommandError> new_script_command(Session&) { return std::make_unique<ScriptCommand>(); }

}  // namespace quodra::engine
