// ATTDEF at the command line: the modes, the tag, prompt and default value, then the
// placement (or Enter: under the previous attribute definition), height and rotation.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/cmd/attrib/attdef_settings.h"
#include "engine/session/command.h"
#include "engine/session/operations.h"
#include "geom/types.h"

namespace quodra::engine {

class AttdefCommand : public InteractiveCommand {
 public:
  explicit AttdefCommand(const Session& session) : setup_(attdef_defaults(session)) {}
  /// Settings given ready-made: only the point(s) are asked for.
  AttdefCommand(AttdefSettings setup, bool preset) : setup_(std::move(setup)), preset_(preset), step_(preset ? 4 : 0) {}
  std::string_view name() const override { return "ATTDEF"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  StepResult start(Session& session) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;

 private:
  StepResult after_point(Session& session);
  StepResult finish(Session& session);
  StepResult mode_keyword(Session& session, std::string_view word);

  std::optional<geom::Vec2> first_;
  std::optional<geom::Vec2> second_;
  AttdefSettings setup_;
  bool preset_ = false;
  std::uint8_t step_ = 0;
};

/// ATTDEF with its settings given ready-made (as a dialog gives them): the running
/// command is cancelled and the new one asks only for the placement.
Outcome start_attdef_preset(Session& session, const Json& args);

}  // namespace quodra::engine
