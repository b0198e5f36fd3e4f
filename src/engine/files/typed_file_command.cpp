/*
 * Turns a command that is really one structured call into a prompt for a file name at the command
 * line. Starting it either runs the call at once with an empty name or waits for input; typed text
 * is cleaned and handed to the call, whose result or failure is echoed and ends the command.
 */
#include "engine/files/typed_file_command.h"

#include <filesystem>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/utf8.h"
#include "engine/args/result_echo.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

std::string typed_file_name(std::string_view text) {
  std::string_view t = base::trim_unicode(text);
  // The length test keeps a lone quote from serving as both ends. Blanks inside the quotes go too:
  // `" plan.dxf "` becomes plan.dxf.
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = base::trim_unicode(t.substr(1, t.size() - 2));
  return std::string(t);
}

class FileCommand final : public InteractiveCommand {
 public:
  explicit FileCommand(const TypedFileCommand& form) : form_(form) {}

  std::string_view name() const override { return form_.name; }

  Prompt prompt(Session&) override {
    Prompt p = new_prompt(form_.prompt, false, false, true, false, true);
    p.literal_text = true;  // a file name may hold blanks
    return p;
  }

  StepResult start(Session& session) override {
    if (form_.needs_file && !form_.needs_file(session)) return run(session, "");
    return Step::Continue;
  }

  StepResult input(Session& session, const CommandInput& in) override {
    if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
    if (std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Cancel;
    const auto* t = std::get_if<CommandInput::Text>(&in.v);
    if (!t) return Step::Continue;
    std::string path = typed_file_name(t->text);
    // Blank text, or just a pair of quotes, cancels as Enter does.
    if (path.empty()) return Step::Cancel;
    return run(session, path);
  }

 private:
  Step run(Session& session, const std::string& path) {
    HandlerResult r = form_.run(session, path);
    if (!r) return finish_refused(session, r.error().typed_text());
    echo_result_message(session, *r);
    return Step::Done;
  }

  TypedFileCommand form_;
};

}  // namespace

CommandPtr new_typed_file_command(const TypedFileCommand& form) { return std::make_unique<FileCommand>(form); }

std::string typed_drawing_save_path(std::string path) {
  const std::filesystem::path p(path);
  // A path ending in a separator has no file name and is left alone; "plan." already counts as
  // having an extension.
  if (p.has_filename() && !p.has_extension()) path += ".dxf";
  return path;
}

}  // namespace quodra::engine
