// -PLOT at the command line: the sheet, the plot device and, for a device that writes a
// file, the file name, each asked in turn; the plot itself is the structured `plot`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/session/command.h"

namespace quodra::engine {

class PlotCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return "-PLOT"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

 private:
  enum class State : std::uint8_t { Layout, Device, File };
  StepResult plot(Session& session, const std::optional<std::string>& path);
  State state_ = State::Layout;
  std::string layout_;
  std::string device_;
};

}  // namespace quodra::engine
