// CONVERTPSTYLES: a whole drawing switched between colour-dependent and named plot
// styles in one edit, by call and typed.
#pragma once

#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

HandlerResult convert_plot_styles(Session& session, const Json& args);

class ConvertPlotStylesCommand final : public InteractiveCommand {
 public:
  explicit ConvertPlotStylesCommand(const Session& session);
  std::string_view name() const override { return "CONVERTPSTYLES"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

 private:
  StepResult run(Session& session, const Json& args);
  bool ask_table_ = true;
};

}  // namespace quodra::engine
