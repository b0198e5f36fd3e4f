// VPLAYER: layer freeze, colour and plot style settings that hold in single floating
// viewports of the current layout, and the viewport visibility defaults of layers. The
// command changes nothing itself: each change is one request to the call that owns it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "doc/handle.h"
#include "doc/properties.h"
#include "engine/session/command.h"

namespace quodra::engine {

class VplayerCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return "VPLAYER"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  StepResult start(Session& session) override;

  enum class Step : std::uint8_t {
    MainOption, PickListViewport, ColorEntry, TrueColorEntry, PlotStyleEntry, LayerNames, ViewportScope,
    PickViewports, NewFrozenNames, DefaultVisibilityNames, DefaultVisibilityOption,
  };
  enum class Action : std::uint8_t { Freeze, Thaw, Reset, Color, PlotStyle };

 private:
  StepResult main_option(Session& session, const std::string& word);
  StepResult scope(Session& session, const std::string& option);
  void back_to_main();

  Step step_ = Step::MainOption;
  Action action_ = Action::Freeze;
  doc::Color color_;
  std::string plot_style_;
  std::vector<std::string> layers_;
  std::vector<doc::Handle> picked_;
};

}  // namespace quodra::engine
