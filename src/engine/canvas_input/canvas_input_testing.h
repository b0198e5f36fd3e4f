// For the tests of canvas input: a running command that only shows a given prompt, so
// that a test can put the session at any prompt without a real command's steps.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "engine/session/operations.h"

namespace quodra::engine::testing {

class PromptOnly : public InteractiveCommand {
 public:
  explicit PromptOnly(Prompt p) : prompt_(std::move(p)) {}
  std::string_view name() const override { return "TEST"; }
  Prompt prompt(Session&) override { return prompt_; }
  StepResult input(Session&, const CommandInput&) override { return Step::Continue; }

 private:
  Prompt prompt_;
};

/// Makes the command `name` showing `prompt` the session's running command.
inline void run_prompt(Session& session, const DocumentSlot& doc, std::string name, Prompt prompt) {
  session.running = RunningCommand{std::move(name), {}, std::make_unique<PromptOnly>(std::move(prompt)), doc.drawing};
}

}  // namespace quodra::engine::testing
