#include "engine/lisp/appload_command.h"

#include <nlohmann/json.hpp>

#include "base/utf8.h"
#include "engine/lisp/session_lisp.h"
#include "engine/lisp/source_files.h"
#include "engine/session/command.h"
#include "engine/session/prompt.h"
#include "engine/session/session.h"

namespace quodra::lisp {

namespace {

using engine::CommandInput;
using engine::Step;
using engine::StepResult;

class AppLoadCommand final : public engine::InteractiveCommand {
 public:
  std::string_view name() const override { return "APPLOAD"; }

  engine::Prompt prompt(engine::Session&) override {
    engine::Prompt p = engine::new_prompt("Enter name of LISP file to load", false, false, true, false, true);
    p.literal_text = true;  // a path may hold blanks
    return p;
  }

  StepResult input(engine::Session& session, const CommandInput& in) override {
    if (std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Cancel;
    const auto* typed = std::get_if<CommandInput::Text>(&in.v);
    if (!typed) return Step::Continue;
    std::string_view name = base::trim_unicode(typed->text);
    while (!name.empty() && name.front() == '"') name.remove_prefix(1);
    while (!name.empty() && name.back() == '"') name.remove_suffix(1);
    auto read = read_lisp_file_args(engine::Json{{"path", std::string(name)}});
    if (!read) return std::unexpected(read.error());
    // A file that cannot be loaded is refused input, so a script that loads it fails there.
    if (const std::string* refusal = std::get_if<std::string>(&*read)) return engine::finish_refused(session, *refusal);
    const auto& [path, source] = std::get<LispFileText>(*read);
    // The file's code may ask the user for input, and a long one goes on in later frames;
    // it is loaded as soon as it runs.
    auto loaded = load_lisp_file(session, path, source, false);
    if (!loaded) return engine::finish_refused(session, loaded.error().text());
    // Done whatever the file's code left running: the session holds this command apart
    // while its input runs, so that code's COMMAND calls start commands of their own.
    return Step::Done;
  }
};

}  // namespace

std::expected<engine::CommandPtr, engine::CommandError> new_appload_command(engine::Session&) {
  return std::make_unique<AppLoadCommand>();
}

}  // namespace quodra::lisp
