// PLOTTERMANAGER at the command line: lists the plot devices, or creates, deletes and
// adds papers to plotter configurations step by step, each change made by the
// structured plotter manager.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/session/command.h"

namespace quodra::engine {

/// The trimmed keyword or text of a typed answer; none for any other input or a blank one.
std::optional<std::string> typed_answer_text(const CommandInput& in);

class PlotterManagerCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return "PLOTTERMANAGER"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

 private:
  enum class State : std::uint8_t { Menu, NewName, NewOutput, DeleteName, PaperPlotter, PaperName, PaperSize };
  State state_ = State::Menu;
  std::string plotter_;
  std::string paper_;
};

}  // namespace quodra::engine
