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
#include "doc/tolerance_frame.h"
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

class ToleranceCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "TOLERANCE"; }
  StepResult start(Session& session) override;
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;

 private:
  enum class Stage : std::uint8_t { Symbol, Tolerance1, Tolerance2, Datums, Location };
  nlohmann::json call_args(std::optional<geom::Vec2> at) const;
  StepResult finish_datums(Session& session);
  std::optional<doc::Tolerance> frame_at(geom::Vec2 at) const;

  Stage stage_ = Stage::Symbol;
  std::optional<doc::GdtSymbol> symbol_ = doc::GdtSymbol::Position;
  std::optional<std::string> tolerance1_;
  std::optional<std::string> tolerance2_;
  std::vector<std::string> datums_;
  std::string style_ = "Standard";
};

}  // namespace quodra::engine
