// The audit family's handlers and interactive commands.
#include "engine/cmd/file/audit_commands.h"

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "engine/args/result_echo.h"
#include "engine/cmd/file/document_files.h"
#include "engine/cmd/file/file_formats.h"
#include "engine/files/autosave_files.h"
#include "engine/files/base64_text.h"
#include "engine/files/file_access.h"
#include "engine/files/guarded_files.h"
#include "engine/files/recovery_file_json.h"
#include "engine/log/engine_log.h"
#include "engine/session/operations.h"

namespace quodra::engine {

namespace fs = std::filesystem;

namespace {

// Audits the current drawing, loads damaged files as new documents, and lists, opens or discards
// autosave files. The handlers read JSON arguments through small helpers that treat a value of the
// wrong type as absent. Repairs are made on a copy of the drawing, and the document's pointer is
// swapped only when issues were found. Opening an autosave goes through `recover_handler`, and the
// two interactive commands turn typed answers into the same JSON arguments, so typed and direct
// calls share one path.
const Json* member(const Json& args, const char* key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}

// A value that is not a string counts as missing: `{"path": 5}` alone makes RECOVER answer that
// `path` or `data` is required.
std::optional<std::string> text_member(const Json& args, const char* key) {
  const Json* v = member(args, key);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

// Only the JSON value true counts; 1 and "true" both give false.
bool true_member(const Json& args, const char* key) {
  const Json* v = member(args, key);
  return v && v->is_boolean() && v->get<bool>();
}

}  // namespace

// Puts the report beside the drawing under the same base name, so plan.dxf gets plan.adt. A
// drawing without a path gets no log. A failed write is at most logged as a warning, so the
// audit's own result still reaches the caller.
void write_audit_log(Session& session, const AuditOutcome& outcome) {
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->path) return;
  fs::path log = *doc->path;
  log.replace_extension("adt");
  const std::string text = "Audit of drawing: " + base::utf8_lossy(*doc->path) + "\n\n" + audit_report_text(outcome) + "\n";
  if (auto written = write_file_atomic(log, text); !written && log_enabled(LogLevel::Warning))
    log_record(LogLevel::Warning, "vantel_engine::cmd::audit",
               "$AUDITCTL: could not write audit log " + log.string() + ": " + written.error().message);
}

HandlerResult audit_handler(Session& session, const Json& args) {
  const bool fix = true_member(args, "fix");
  DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CommandError::no_active_document());
  // The audit takes a mutable drawing, so it is given a copy. Without `fix` that copy is dropped
  // and the document keeps its drawing; the issues are reported either way.
  auto copy = std::make_shared<doc::Drawing>(*doc->drawing);
  const AuditOutcome outcome{audit_drawing(*copy), fix};
  if (fix && !outcome.issues.empty()) doc->drawing = copy;
  if (session.settings.auditctl) write_audit_log(session, outcome);
  return audit_result_json(outcome);
}

// When both `path` and `data` are given, `path` is used and `data` is ignored. The document is
// added only after the bytes have been read and parsed, so a failure up to there leaves the
// session's documents as they were.
HandlerResult recover_handler(Session& session, const Json& args) {
  const auto path = text_member(args, "path");
  const auto data = text_member(args, "data");
  if (!path && !data)
    return std::unexpected(CommandError::invalid_params("recover", "`path` or `data` (base64) is required"));
  std::string bytes, name;
  if (path) {
    auto read = read_file_unless_assistant(fs::path(*path), kDrawingFileLimit);
    if (!read) return std::unexpected(CommandError::invalid_params("recover", *path + ": " + read.error().message));
    bytes = std::move(*read);
    name = *path;
  } else {
    auto decoded = decode_base64_lenient(*data);
    if (!decoded) return std::unexpected(CommandError::invalid_params("recover", "invalid base64"));
    bytes = std::move(*decoded);
    // The name is handed to the reader along with the bytes and also supplies the title when none
    // is given, so raw data needs a fallback.
    name = text_member(args, "name").value_or("Drawing.dxf");
  }
  const FileFormatHooks* hooks = file_hooks();
  if (!hooks || !hooks->read_drawing)
    return std::unexpected(CommandError::invalid_params("recover", std::string(kNoFileFormats)));
  auto drawing = hooks->read_drawing(bytes, name);
  if (!drawing) return std::unexpected(CommandError::invalid_params("recover", name + " can't be read: " + drawing.error()));
  const std::string title = text_member(args, "title").value_or(document_title_from_path(name));
  const bool copy = true_member(args, "copy");
  // Comes after parsing, so an unreadable file does not end a running command, and before
  // `add_document`, which changes the documents.
  if (auto ended = end_command_before_document_change(session); !ended) return std::unexpected(ended.error());
  std::optional<std::string> file;
  // The file name is passed on only for a plain `path` call. Data and copies are added without
  // one.
  if (path && !copy) file = *path;
  auto loaded = std::make_shared<const doc::Drawing>(std::move(*drawing));
  const std::size_t index = add_document(session, loaded, title, file);
  set_document_binary_flag(session.documents[index].id, starts_with_binary_sentinel(bytes));
  // Relies on the document just added being the current one; the repair below is applied to this
  // slot.
  DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CommandError::no_active_document());
  // `loaded` is const and was handed to the document, so repairs go into a second copy, which
  // replaces it only if the audit found something.
  auto repaired = std::make_shared<doc::Drawing>(*loaded);
  const AuditOutcome outcome{audit_drawing(*repaired), true};
  if (!outcome.issues.empty()) doc->drawing = repaired;
  // Gives `saved_drawing` an object of its own with equal content, so the two pointers differ. It
  // runs after the repair so that it copies the drawing the document ends up with.
  if (copy && !doc->modified())
    doc->saved_drawing = std::make_shared<const doc::Drawing>(*doc->drawing);
  if (session.settings.auditctl) write_audit_log(session, outcome);
  Json result = audit_result_json(outcome);
  result["index"] = index;
  result["uid"] = doc->id;
  return result;
}

namespace {

Json files_json(const std::vector<RecoverableAutosave>& files) {
  return Json{{"files", recovery_files_to_json_value(files)}};
}

// With no save folder set the result is an empty list, not an error, so a plain listing answers
// `{"files": []}`.
std::expected<std::vector<RecoverableAutosave>, CommandError> recoverable_files() {
  const std::string folder = save_file_path();
  if (folder.empty()) return std::vector<RecoverableAutosave>{};
  auto files = list_recoverable_autosaves(folder, "");
  if (!files) return std::unexpected(CommandError::invalid_params("drawingrecovery", files.error()));
  return std::move(*files);
}

// The path must equal a listed one character for character, so opening and discarding reach only
// files that the listing itself returned.
std::expected<RecoverableAutosave, CommandError> pick_recoverable_file(const Json& args,
                                                                const std::vector<RecoverableAutosave>& files) {
  const auto path = text_member(args, "path");
  if (!path) return std::unexpected(CommandError::invalid_params("drawingrecovery", "`path` is required"));
  for (const RecoverableAutosave& f : files)
    if (f.path == *path) return f;
  return std::unexpected(CommandError::invalid_params("drawingrecovery", *path + " is not a recoverable autosave file"));
}

}  // namespace

HandlerResult drawing_recovery_handler(Session& session, const Json& args) {
  // The action is taken in any letter case, and a refusal quotes it as it was taken.
  std::string action = text_member(args, "action").value_or("list");
  for (char& c : action)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // The folder is read before the action is looked at, so a failed listing is reported even when
  // the action is unknown.
  const auto files = recoverable_files();
  if (!files) return std::unexpected(files.error());
  if (action == "list") return files_json(*files);
  if (action == "open") {
    auto file = pick_recoverable_file(args, *files);
    if (!file) return std::unexpected(file.error());
    // `copy` keeps the autosave's path from becoming the new document's file name, and the title
    // comes from the drawing the autosave belongs to.
    return recover_handler(session, Json{{"copy", true}, {"path", file->path}, {"title", file->drawing}});
  }
  if (action == "discard") {
    auto file = pick_recoverable_file(args, *files);
    if (!file) return std::unexpected(file.error());
    delete_autosave_file(file->path);
    // The folder is read again instead of dropping the entry from the earlier list, so the reply
    // shows what is there after the deletion.
    auto left = recoverable_files();
    if (!left) return std::unexpected(left.error());
    return files_json(*left);
  }
  return std::unexpected(
      CommandError::invalid_params("drawingrecovery", "unknown action `" + action + "` (list, open or discard)"));
}

namespace {

// Asks one question and runs `audit_handler` with the answer. It keeps no state between inputs.
class AuditCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return "AUDIT"; }
  Prompt prompt(Session&) override {
    Prompt p = new_prompt("Fix any errors detected?", false, false, true, false, true);
    p.keywords = {"Yes", "No"};
    p.default_keyword = "N";
    return p;
  }
  StepResult input(Session& session, const CommandInput& input) override {
    std::optional<bool> fix;
    if (std::holds_alternative<CommandInput::Cancel>(input.v)) return Step::Cancel;
    // Enter has to agree with the default "N" shown in the prompt: audit without fixing.
    if (std::holds_alternative<CommandInput::Enter>(input.v)) fix = false;
    std::optional<std::string> typed;
    if (const auto* t = std::get_if<CommandInput::Text>(&input.v)) typed = t->text;
    if (const auto* k = std::get_if<CommandInput::Keyword>(&input.v)) typed = k->text;
    if (typed) {
      // The prompt is built anew so that the answer is matched against the very keywords that were
      // shown.
      auto keyword = match_prompt_keyword(prompt(session), *typed);
      if (!keyword) return std::unexpected(CommandError::invalid_params("audit", "answer Yes or No"));
      fix = *keyword == "Yes";
    }
    // Input that is neither Enter, text nor a keyword, such as a click, leaves `fix` unset and the
    // question stays open.
    if (!fix) return Step::Continue;
    auto result = audit_handler(session, Json{{"fix", *fix}});
    if (!result) return std::unexpected(result.error());
    echo_result_message(session, *result);
    return Step::Done;
  }
};

// Takes a typed file name and passes it to `recover_handler` as `path`, with neither `copy` nor
// `title`, so the document keeps that file name.
class RecoverCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return "RECOVER"; }
  Prompt prompt(Session&) override {
    Prompt p = new_prompt("Enter name of drawing file to recover", false, false, true, false, true);
    p.literal_text = true;  // a file name may hold blanks
    return p;
  }
  StepResult input(Session& session, const CommandInput& input) override {
    if (std::holds_alternative<CommandInput::Cancel>(input.v) || std::holds_alternative<CommandInput::Enter>(input.v))
      return Step::Cancel;
    const auto* t = std::get_if<CommandInput::Text>(&input.v);
    if (!t) return Step::Continue;
    // Blanks go first, then quotes, so ` "my plan.dxf" ` becomes `my plan.dxf`; blanks inside the
    // quotes stay. The view points into the input's text, and a string is made from it for the
    // call.
    std::string_view name = t->text;
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
    // A path pasted in quotes is taken without them.
    while (!name.empty() && name.front() == '"') name.remove_prefix(1);
    while (!name.empty() && name.back() == '"') name.remove_suffix(1);
    // Nothing but blanks or quotes was typed, which ends the command just as Enter does.
    if (name.empty()) return Step::Cancel;
    auto result = recover_handler(session, Json{{"path", std::string(name)}});
    if (!result) return std::unexpected(result.error());
    echo_result_message(session, *result);
    return Step::Done;
  }
};

}  // namespace

std::expected<CommandPtr, CommandError> make_audit_command(Session&) { return std::make_unique<AuditCommand>(); }
std::expected<CommandPtr, CommandError> make_recover_command(Session&) { return std::make_unique<RecoverCommand>(); }

}  // namespace quodra::engine
