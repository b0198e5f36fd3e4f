// The typed forms of the dimension marks: DIMJOGLINE (a jog added to or removed from a
// linear or aligned dimension), DIMBREAK (breaks found, placed by two points or removed)
// and DIMINSPECT (the inspection frame set or removed).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/handle.h"
#include "engine/selection/object_selection.h"
#include "engine/session/command.h"

namespace quodra::engine {

class JogLineCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "DIMJOGLINE"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

 private:
  std::optional<doc::Handle> dimension_;
  bool remove_ = false;
};

/// Runs DIMBREAK's structured call on the dimensions (their handles replace the
/// arguments' own), echoes how many changed, clears the selection and ends.
StepResult run_dimbreak_on_selection(const std::vector<doc::Handle>& handles, Session& session, nlohmann::json args);

class DimBreakCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "DIMBREAK"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

  const std::vector<doc::Handle>& dimensions() const { return dimensions_; }
  const std::vector<doc::Handle>& breaking_objects() const { return breaking_objects_; }

 private:
  StepResult run_break(Session& session, nlohmann::json args);

  std::vector<doc::Handle> dimensions_;
  std::vector<doc::Handle> breaking_objects_;
  std::optional<geom::Vec2> first_point_;
  std::optional<ObjectSelection> selection_;
  bool manual_ = false;
};

class DimInspectCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "DIMINSPECT"; }
  Prompt prompt(Session& session) override;
  StepResult start(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

 private:
  StepResult run_inspect(Session& session, nlohmann::json args);

  std::vector<doc::Handle> dimensions_;
  std::optional<ObjectSelection> selection_;
  std::optional<std::string> label_;
  std::optional<std::string> shape_;
};

}  // namespace quodra::engine
