// GROUP, UNGROUP and GROUPEDIT at the command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "doc/handle.h"
#include "engine/selection/object_selection.h"
#include "engine/session/command.h"

namespace quodra::engine {

/// Makes GROUP's group from the chosen objects and says so; a failure is echoed. The
/// command ends either way.
Step finish_group(Session& session, const std::optional<std::string>& name, const std::string& description,
                  const std::vector<doc::Handle>& handles);

// Objects selected beforehand let the command finish without a question. Otherwise mode_ says
// whether the next answer is an object, the name or the description.
class GroupCommand : public InteractiveCommand {
 public:
  enum class Mode : std::uint8_t { Select, Name, Description };
  std::string_view name() const override { return "GROUP"; }
  StepResult start(Session& session) override;
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

 private:
  std::string description_;
  ObjectSelection selection_;
  // Left empty, it makes finish_group create an unnamed group, which gets a name such as *A1.
  std::optional<std::string> name_;
  Mode mode_ = Mode::Select;
};

class UngroupCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "UNGROUP"; }
  StepResult start(Session& session) override;
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

 private:
  // False at first, so a picked object decides the group.
  bool by_name_ = false;
};

// There is no start override here, so a selection made beforehand is not handled at that point.
// Select or Name settles group_ first, and the later modes act on it.
class GroupeditCommand : public InteractiveCommand {
 public:
  enum class Mode : std::uint8_t { Select, Name, Option, Add, Remove, Rename };
  std::string_view name() const override { return "GROUPEDIT"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

 private:
  StepResult apply_objects(Session& session, const CommandInput& input);

  // A name stays usable when an index would shift after an earlier group is deleted.
  std::string group_;  // the chosen group's stored name
  ObjectSelection selection_;
  Mode mode_ = Mode::Select;
};

}  // namespace quodra::engine
