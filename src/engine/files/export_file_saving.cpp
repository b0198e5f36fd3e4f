// Saving an exported text at a typed path.
#include "engine/files/export_file_saving.h"

#include <fmt/format.h>

#include "base/ascii.h"
#include "engine/files/file_access.h"
#include "engine/files/guarded_files.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Gives the words of a typed answer or a picked keyword alike, so "Yes" counts the same either
// way. Enter and other kinds of input give nothing, which callers must handle apart.
std::optional<std::string> typed_text(const CommandInput& input) {
  if (const auto* t = std::get_if<CommandInput::Text>(&input.v)) return t->text;
  if (const auto* k = std::get_if<CommandInput::Keyword>(&input.v)) return k->text;
  return std::nullopt;
}

StepResult write_and_report(Session& session, const std::filesystem::path& path, std::string_view content,
                            std::string_view label) {
  if (auto ok = write_file_or_message(path, content); !ok) return std::unexpected(ok.error());
  session_echo(session, std::string(label) + " " + path.string());
  return Step::Done;
}

// The name the prompt proposes: beside the drawing, after it.
std::string proposed_file_name(const Session& session, std::string_view part, std::string_view extension) {
  const DocumentSlot* doc = session.current_document();
  // A document without a file leaves the stem empty. For "/work/site.dwg", part "report" and
  // extension "csv" the proposal is "site-report.csv"; without a file it is "report.csv".
  const std::string stem = doc && doc->path ? std::filesystem::path(*doc->path).stem().string() : std::string();
  return stem.empty() ? fmt::format("{}.{}", part, extension) : fmt::format("{}-{}.{}", stem, part, extension);
}

}  // namespace

// `shown` changes only the path named in the message; the bytes go to `path` in either case.
std::expected<void, CommandError> write_file_or_message(const std::filesystem::path& path, std::string_view bytes,
                                                        std::optional<std::string_view> shown) {
  auto ok = write_file_atomic(path, bytes);
  if (!ok)
    return std::unexpected(CommandError::message(
        fmt::format("Can't write {}: {}", shown ? std::string(*shown) : path.string(), ok.error().message)));
  return {};
}

Prompt export_file_prompt(const std::optional<std::filesystem::path>& pending_overwrite, const Session& session,
                        std::string_view title, std::string_view part, std::string_view extension) {
  if (pending_overwrite) {
    // The default "No" must agree with save_export_file, which handles a bare Enter here as a
    // refusal.
    Prompt p = prompt_with_default(
        prompt_with_keywords(new_prompt("Replace it?", false, false, true, false, true), {"Yes", "No"}), "No");
    p.confirms_file = true;
    return p;
  }
  // No default answer: the proposed name is only for the save dialog, and Enter saves nothing.
  Prompt p = new_prompt("Enter file name", false, false, true, false, true);
  p.literal_text = true;  // file names may hold blanks
  p.file_request = FileRequest{std::string(title), proposed_file_name(session, part, extension),
                               std::string(extension), true};
  return p;
}

// Runs as a two-state step: while `pending_overwrite` is empty the input is a file name, otherwise
// it is the answer for that path. `content` is not kept between calls, so the text written after a
// Yes is the one passed along with that Yes.
StepResult save_export_file(std::optional<std::filesystem::path>& pending_overwrite, Session& session,
                            const CommandInput& input, std::string_view default_extension,
                            std::string_view content, std::string_view label) {
  bool enter = std::holds_alternative<CommandInput::Enter>(input.v);
  std::optional<std::string> text = typed_text(input);
  if (pending_overwrite) {
    if (enter) {
      // Clearing the path brings back the file name prompt, so a refusal lets the user enter
      // another name instead of ending the command.
      pending_overwrite.reset();
      return Step::Continue;
    }
    if (!text) return Step::Continue;
    std::string answer = base::ascii_to_lower(base::trim_ascii(*text));
    if (answer == "yes" || answer == "y") {
      // Copied out first, because the reset destroys the stored path.
      std::filesystem::path path = *pending_overwrite;
      pending_overwrite.reset();
      return write_and_report(session, path, content, label);
    }
    if (answer == "no" || answer == "n") {
      pending_overwrite.reset();
      return Step::Continue;
    }
    // The path stays pending, so the next input is again read as Yes or No and not as a file name.
    return std::unexpected(CommandError::message("Enter Yes or No."));
  }
  // Enter becomes an empty name and so ends below with "Nothing saved.", while other input without
  // text leaves the step waiting.
  if (enter) text = std::string();
  if (!text) return Step::Continue;
  std::string_view name = base::trim_ascii(*text);
  // An answer of nothing but quotes and blanks names no file, however the quotes and
  // blanks are mixed: without this, `" " "` would save a file called `".txt`.
  if (name.find_first_not_of("\" \t\r\n\v\f") == std::string_view::npos) name = {};
  while (!name.empty() && name.front() == '"') name.remove_prefix(1);
  while (!name.empty() && name.back() == '"') name.remove_suffix(1);
  // Removing the quotes can bare blanks that were inside them: `" a "` becomes `a` only after this
  // second trim.
  name = base::trim_ascii(name);
  if (name.empty()) {
    session_echo(session, "Nothing saved.");
    return Step::Done;
  }
  std::filesystem::path path{std::string(name)};
  // Only a name with no extension gets the default: with "txt", "notes" becomes "notes.txt", but
  // "v1.2" already has "2" and "notes." has an empty one, so both stay as typed.
  if (!path_extension(path)) path += "." + std::string(default_extension);
  path = absolute_path(session, path);
  if (!assistant_file_flag()) {
    std::error_code ec;
    // The link itself is looked at, not its target, so a link leading nowhere still counts as
    // existing and raises the question. If the look fails, the write goes ahead and reports its
    // own error.
    auto status = std::filesystem::symlink_status(path, ec);
    if (!ec && status.type() != std::filesystem::file_type::not_found) {
      session_echo(session, path.string() + " already exists.");
      pending_overwrite = path;
      return Step::Continue;
    }
  }
  return write_and_report(session, path, content, label);
}

}  // namespace quodra::engine
