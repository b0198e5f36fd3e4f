// The typed LAYOUT command with its option and name prompts, and the one-prompt command
// of the New Layout menu entry.
#pragma once

#include <cstdint>
#include <string>

#include "engine/session/command.h"

namespace quodra::engine {

class LayoutCommand : public InteractiveCommand {
 public:
  enum class State : std::uint8_t {
    ChooseOption,
    CopySource,
    CopyTarget,
    DeleteName,
    NewName,
    RenameSource,
    RenameTarget,
    SetCurrent,
    SaveAsLayout,
    SaveAsPath,
    ListPattern,
  };

  std::string_view name() const override { return "LAYOUT"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

 private:
  StepResult option_keyword(const std::string& keyword);
  StepResult list(Session& session, const std::string& patterns);

  State state_ = State::ChooseOption;
  std::string source_;  // the stored name the second prompt works on
};

class NewLayoutCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "LAYOUT"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
};

}  // namespace quodra::engine
