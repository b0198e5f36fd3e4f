// SCALELISTEDIT and OBJECTSCALE at the command line: the drawing's scale list edited
// option by option, and named scales added to or deleted from chosen annotative objects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "doc/handle.h"
#include "engine/selection/object_selection.h"
#include "engine/session/command.h"

namespace quodra::engine {

class ScaleListEditCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "SCALELISTEDIT"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

 private:
  enum class Stage : std::uint8_t { Options, AddName, AddRatio, DeleteName, ResetConfirm };
  Stage step_ = Stage::Options;
  std::string pending_name_;
};

class ObjectScaleCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "OBJECTSCALE"; }
  Prompt prompt(Session& session) override;
  StepResult start(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

 private:
  enum class Mode : std::uint8_t { Select, Options, AddName, DeleteName };
  StepResult take_selection(Session& session, const std::vector<doc::Handle>& handles);
  void echo_object_scales(Session& session) const;

  ObjectSelection selection_;
  std::vector<doc::Handle> annotative_;
  Mode mode_ = Mode::Select;
};

}  // namespace quodra::engine
