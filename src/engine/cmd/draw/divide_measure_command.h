// DIVIDE and MEASURE: marks (points or block references) along a curve in equal parts
// or every given length; the interactive command builds the structured call's
// arguments and runs its handler, so both roads share checks and messages.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "doc/handle.h"
#include "engine/curves/curve_helpers.h"
#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

CurvePath reversed_path(const CurvePath& path);

/// {handle, segments, block?, align?} → {"handles": [...]}.
HandlerResult divide_api(Session& session, const Json& args);
/// {handle, length, block?, align?, from?} → {"handles": [...]}.
HandlerResult measure_api(Session& session, const Json& args);

class DivideMeasureCommand : public InteractiveCommand {
 public:
  enum class StepKind : std::uint8_t { SelectObject, Amount, BlockName, AlignBlock };
  explicit DivideMeasureCommand(bool measure) : measure_(measure) {}
  std::string_view name() const override { return measure_ ? "MEASURE" : "DIVIDE"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

 private:
  StepResult run(Session& session, double amount);

  bool measure_;
  StepKind step_ = StepKind::SelectObject;
  std::optional<std::pair<doc::Handle, geom::Vec2>> picked_;
  std::optional<std::string> block_name_;
  bool align_ = true;
};

}  // namespace quodra::engine
