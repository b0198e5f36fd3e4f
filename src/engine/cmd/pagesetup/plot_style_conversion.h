// CONVERTPSTYLES: a whole drawing switched between colour-dependent and named plot
// styles in one edit, by call and typed.
#pragma once

#include <string>
#include <vector>

#include "doc/plot_style_table.h"
#include "doc/properties.h"
#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

/// The named style the objects of colour n get: the target style of the name `map` gives
/// the colour when it plots like the source's style n, else the first target style that
/// does, else "Normal".
std::string named_style_for_color(std::size_t n, const doc::PlotStyleTable& source, const std::vector<std::string>& map,
                                  const doc::PlotStyleTable& target);
/// The plot style every object gets when a drawing changes to colour-dependent styles.
std::string bylayer_style_name();

/// The named plot style an entity of this colour gets: ByLayer and ByBlock as they are,
/// else the name the list holds for the colour's index (a true colour's nearest index),
/// entry k naming index k + 1; "ByLayer" for index 0 or an index past the list.
std::string plot_style_name_for_color(const std::vector<std::string>& names, const doc::Color& color);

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
