// Plot style names of objects and of new objects: the `plotstyle` call and the typed
// PLOTSTYLE command that hands every change to it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "doc/drawing.h"
#include "doc/handle.h"
#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

/// CPLOTSTYLE when it holds text, else "ByLayer".
std::string current_plot_style(const Session& session);
/// The named table of the current layout's page setup; on the Model tab, or when the
/// layout has none, the first named table of the layouts in tab order.
std::optional<doc::PlotStyleTable> current_layout_plot_style_table(const Session& session);

/// {name, handles?} sets the objects' plot style, or CPLOTSTYLE when none are given.
HandlerResult plotstyle_handler(Session& session, const Json& args);

class PlotStyleCommand final : public InteractiveCommand {
 public:
  explicit PlotStyleCommand(const Session& session);
  std::string_view name() const override { return "PLOTSTYLE"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  StepResult start(Session& session) override;

 private:
  std::string common_style(const Session& session) const;
  StepResult apply(Session& session, std::string_view name);

  std::vector<doc::Handle> selected_;
  bool set_current_ = false;
};

}  // namespace quodra::engine
