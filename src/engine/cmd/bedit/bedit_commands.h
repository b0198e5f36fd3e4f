// BEDIT, BSAVEAS and BCLOSE at the command line: the dialogue only; the work is done by
// the Block Editor's operations (bedit_calls.h).
#pragma once

#include <optional>
#include <string>

#include "engine/session/command.h"

namespace quodra::engine {

// Try it through the tests: "?" lists block names and leaves the command waiting, so the next
// typed line is still taken as the block to open.
class BeditCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "BEDIT"; }
  Prompt prompt(Session& session) override;
  StepResult start(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

 private:
  StepResult try_open(Session& session, const std::string& name, bool create);
  std::optional<std::string> pending_;
  bool pending_create_ = false;
};

// A refused name does not end the dialogue: after "Site" is turned down the next line is still
// read as a name. The name of the block being edited is saved without a further question.
class BsaveasCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "BSAVEAS"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

 private:
  StepResult perform(Session& session, const std::string& name, bool replace);
  std::optional<std::string> pending_;
};

// Keeps no fields, so nothing carries over from one answer to the next.
class BcloseCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "BCLOSE"; }
  Prompt prompt(Session& session) override;
  StepResult start(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
};

}  // namespace quodra::engine
