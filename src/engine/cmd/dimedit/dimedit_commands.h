// The typed forms of the dimension text edits: DIMEDIT (home, new text, text angle,
// oblique extension lines), DIMTEDIT (drag, justify or turn one dimension's text) and
// DIMOVERRIDE (variable and value pairs, or clear, then the dimensions). Each gathers
// its answers and hands them to the structured call of the same command.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/json_value.h"
#include "doc/handle.h"
#include "engine/selection/object_selection.h"
#include "engine/session/command.h"

namespace quodra::engine {

class DimEditCommand : public InteractiveCommand {
 public:
  enum class Mode : std::uint8_t { Home, New, Rotate, Oblique };

  explicit DimEditCommand(std::optional<Mode> mode = std::nullopt) : mode_(mode) {}

  std::string_view name() const override { return "DIMEDIT"; }
  Prompt prompt(Session& session) override;
  StepResult start(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

  std::optional<Mode> mode() const { return mode_; }

 private:
  StepResult begin_selection(Session& session);
  StepResult take_selection(Session& session, const std::vector<doc::Handle>& handles);
  StepResult run_edit(Session& session, const std::vector<doc::Handle>& dimensions, std::optional<double> angle);

  std::optional<Mode> mode_;
  std::optional<double> rotation_;
  std::optional<std::string> new_text_;
  std::vector<doc::Handle> oblique_dimensions_;
  bool oblique_chosen_ = false;
  std::optional<ObjectSelection> selection_;
};

class DimTextEditCommand : public InteractiveCommand {
 public:
  explicit DimTextEditCommand(bool angle_entry = false) : angle_entry_(angle_entry) {}

  std::string_view name() const override { return "DIMTEDIT"; }
  Prompt prompt(Session& session) override;
  StepResult start(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;

  std::optional<doc::Handle> dimension() const { return dimension_; }

 private:
  StepResult run_change(Session& session, nlohmann::json args);

  std::optional<doc::Handle> dimension_;
  bool angle_entry_ = false;
};

class DimOverrideCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "DIMOVERRIDE"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

  const std::map<std::string, base::JsonValue>& overrides() const { return overrides_; }

 private:
  std::optional<std::string> pending_name_;
  std::optional<ObjectSelection> selection_;
  std::map<std::string, base::JsonValue> overrides_;
  bool clear_ = false;
};

}  // namespace quodra::engine
