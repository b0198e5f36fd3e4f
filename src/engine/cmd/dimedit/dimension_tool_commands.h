// The typed forms of the dimension tools: DIMSPACE (a base, the dimensions to space and
// a spacing or Auto), BREAKLINE (two points and the symbol's place, with the symbol
// block, size and extension kept for the rest of the program run) and TOLERANCE (one
// feature control frame row, then its location).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/handle.h"
#include "doc/tolerance_text.h"
#include "engine/selection/object_selection.h"
#include "engine/session/command.h"

namespace quodra::doc {
struct Tolerance;
}

namespace quodra::engine {

class DimSpaceCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "DIMSPACE"; }
  Prompt prompt(Session& session) override;
  StepResult start(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

 private:
  StepResult run_spacing(Session& session, std::optional<double> spacing);

  std::optional<doc::Handle> base_;
  ObjectSelection selection_ = new_single_object_selection();
  std::vector<doc::Handle> to_space_;
  bool value_entry_ = false;
};

class BreaklineCommand : public InteractiveCommand {
 public:
  enum class Option : std::uint8_t { Points, Block, Size, Extension };

  std::string_view name() const override { return "BREAKLINE"; }
  Prompt prompt(Session& session) override;
  StepResult start(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;

 private:
  StepResult step(Session& session, const CommandInput& input);
  StepResult commit(Session& session, std::optional<geom::Vec2> at);

  std::optional<geom::Vec2> first_;
  std::optional<geom::Vec2> second_;
  BreaklineSettings settings_;
  Option option_ = Option::Points;
};

/// TOLERANCE: the characteristic, two tolerance values and up to three datums, asked in
/// turn (`question` 0, 1, 2, 3 to 5), then the location (6).
class ToleranceCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "TOLERANCE"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;

  std::vector<doc::Datum> datums;
  std::optional<doc::ToleranceValue> tol1;
  std::optional<doc::ToleranceValue> tol2;
  std::optional<doc::GdtSymbol> symbol = doc::GdtSymbol::Position;
  std::string style = "Standard";
  std::uint8_t question = 0;
};

/// TOLERANCE in its first state, keeping the dimension style current at its start.
std::expected<CommandPtr, CommandError> new_tolerance_command(Session& session);

Prompt tolerance_prompt(const ToleranceCommand& command);
StepResult tolerance_input(ToleranceCommand& command, Session& session, const CommandInput& input);
/// The frame at the cursor while the location is asked; nothing before.
std::vector<doc::EntityKind> tolerance_preview(const ToleranceCommand& command, geom::Vec2 cursor);
/// Ends the datums: asks for the location when the frame shows something, else echoes
/// that it is empty and cancels.
StepResult finish_tolerance_datums(ToleranceCommand& command, Session& session);

}  // namespace quodra::engine
