// PLOTTERMANAGER at the command line: lists the plot devices, or creates, deletes and
// adds papers to plotter configurations step by step, each change made by the
// structured plotter manager.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "engine/session/command.h"

namespace quodra::engine {

/// The trimmed keyword or text of a typed answer; none for any other input or a blank one.
std::optional<std::string> typed_answer_text(const CommandInput& in);

/// Where the typed plotter manager stands, with what it has gathered so far.
struct PlotterManagerState {
  struct Menu {};
  struct NewName {};
  struct NewOutput {
    std::string plotter;
  };
  struct DeleteName {};
  struct PaperPlotter {};
  struct PaperName {
    std::string plotter;
  };
  struct PaperSize {
    std::string plotter, paper;
  };
  std::variant<Menu, NewName, NewOutput, DeleteName, PaperPlotter, PaperName, PaperSize> v;
};

class PlotterManagerCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return "PLOTTERMANAGER"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

 private:
  PlotterManagerState state_;
};

}  // namespace quodra::engine
