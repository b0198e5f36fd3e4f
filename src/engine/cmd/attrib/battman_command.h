// BATTMAN at the command line: choose a block, then list, sync, remove, move or edit
// its attribute definitions one property at a time; the references follow each change.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/session/command.h"

namespace quodra::engine {

class BattmanCommand : public InteractiveCommand {
 public:
  /// Starts on the block of the first selected reference that has attributes to fill.
  explicit BattmanCommand(const Session& session);
  std::string_view name() const override { return "BATTMAN"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override { return battman_input(session, input); }
  StepResult battman_input(Session& session, const CommandInput& input);
  StepResult start(Session& session) override;

 private:
  enum class State : std::uint8_t { ChooseBlock, BlockOptions, EnterTag, PropertyMenu, ValueEntry };
  enum class Action : std::uint8_t { Edit, Remove, Up, Down };
  enum class Property : std::uint8_t { Tag, Prompt, Default, Invisible, Constant, Height, Layer };
  StepResult input_step(Session& session, const CommandInput& input);
  StepResult on_whole_drawing(Session& session, const std::function<StepResult(Session&)>& step);
  StepResult list_step(Session& session);
  StepResult value_entry(Session& session, const std::string& text);

  std::string block_;
  std::string tag_;
  State state_ = State::ChooseBlock;
  Action action_ = Action::Edit;
  Property property_ = Property::Tag;
};

}  // namespace quodra::engine
