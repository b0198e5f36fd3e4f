// -GROUP: the classic prompt form that creates, lists, edits, reorders, explodes,
// renames and toggles groups by keywords.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/selection/object_selection.h"
#include "engine/session/command.h"

namespace quodra::engine {

// Carries the dialogue's state from one input to the next: `option_` starts at Create and `stage_`
// at Option, so a new command first waits for the choice of option. Option says what is done to a
// group, Stage which answer comes next.
class DashGroupCommand : public InteractiveCommand {
 public:
  enum class Option : std::uint8_t { Create, Order, Add, Remove, Explode, Rename, Selectable };
  enum class Stage : std::uint8_t { Option, List, Name, Description, Objects, NewName, Selectable, From, To, Count };

  std::string_view name() const override { return "-GROUP"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

 private:
  StepResult option_step(Session& session, const CommandInput& input);
  StepResult name_step(Session& session, const CommandInput& input);
  StepResult objects_step(Session& session, const CommandInput& input);
  StepResult apply_objects(Session& session, const std::vector<doc::Handle>& handles);
  StepResult position_step(Session& session, const CommandInput& input);
  StepResult count_step(Session& session, const CommandInput& input);
  // Being const, it leaves the dialogue state as it was; the result must be tested before the
  // index is used.
  std::expected<std::size_t, CommandError> find_named(Session& session) const;
  std::uint64_t member_count(const Session& session) const;

  std::string description_;
  ObjectSelection selection_;
  std::optional<std::string> name_;
  // Zero is a valid position as well as the starting value, so the field alone cannot show that an
  // answer was given.
  std::uint64_t from_ = 0;
  std::uint64_t to_ = 0;
  Option option_ = Option::Create;
  Stage stage_ = Stage::Option;
};

}  // namespace quodra::engine
