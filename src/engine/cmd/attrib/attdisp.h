// ATTDISP: which attributes the drawing shows (ATTMODE 0 none, 1 the visible ones,
// 2 all of them).
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

/// "n"/"normal" 1, "on" 2, "off" 0 (trimmed, ASCII case ignored); none otherwise.
std::optional<int> parse_attdisp_mode(std::string_view text);

HandlerResult attdisp_api(Session& session, const Json& args);
/// The one-click entries attdisp.normal, attdisp.on and attdisp.off.
std::vector<CommandSpec> attdisp_command_specs();

class AttdispCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "ATTDISP"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
};

}  // namespace quodra::engine
