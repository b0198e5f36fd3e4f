#include "engine/lisp/appload_command.h"

#include "base/utf8.h"
#include "engine/lisp/session_lisp.h"
#include "engine/lisp/source_files.h"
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
    // The file's own code runs while this command is the running one: what its COMMAND
    // calls hand on arrives here and is refused, never read as another file name.
    if (loading_) return std::unexpected(engine::CommandError::message("Commands can't run while APPLOAD loads a file."));
    if (std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Cancel;
    const auto* typed = std::get_if<CommandInput::Text>(&in.v);
    if (!typed) return Step::Continue;
    std::string_view name = base::trim_unicode(typed->text);
    while (!name.empty() && name.front() == '"') name.remove_prefix(1);
    while (!name.empty() && name.back() == '"') name.remove_suffix(1);
    const std::string path(name);
    if (!is_lsp_file_name(path)) {
      engine::session_echo(session, path + ": not an AutoLISP file (APPLOAD loads .lsp files)");
      return Step::Done;
    }
    std::optional<std::string> source = read_lisp_source(path);
    if (!source) return std::unexpected(engine::CommandError::message(path + ": can't read the file"));
    LispHost& host = lisp_host();
    host.keep_text(path, *source);
    loading_ = true;
    auto loaded = host.run_text(session, *source, std::deque<LispValue>{});
    loading_ = false;
    if (!loaded)
      engine::session_echo(session, loaded.error());
    else if (!loaded->error)  // a failing load has already said why
      engine::session_echo(session, path + " successfully loaded.");
    return Step::Done;
  }

 private:
  bool loading_ = false;
};

}  // namespace

std::expected<engine::CommandPtr, engine::CommandError> new_appload_command(engine::Session&) {
  return std::make_unique<AppLoadCommand>();
}

}  // namespace quodra::lisp
