// PSETUPIN: named page setups taken over from another drawing file, with the plot style
// tables they need, by call and typed.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "engine/files/page_setup_source.h"
#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

struct PageSetupChoice {
  std::size_t index = 0;  // into the source's setups
  bool replace = false;
};

/// Merges the chosen setups into the current drawing and reports what happened.
HandlerResult import_page_setups(Session& session, const PageSetupSource& source,
                                 const std::vector<PageSetupChoice>& choices);
HandlerResult psetupin_api(Session& session, const Json& args);

/// The PSETUPIN command with nothing chosen and no source loaded yet.
std::expected<CommandPtr, CommandError> new_page_setup_import_command(Session& session);

class PsetupinCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return "PSETUPIN"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

 private:
  StepResult finish(Session& session);

  std::optional<PageSetupSource> source_;
  std::vector<PageSetupChoice> chosen_;
  std::vector<std::size_t> pending_;
};

}  // namespace quodra::engine
