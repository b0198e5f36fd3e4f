// DRAWORDER at the command line: the objects to move, where they go, and for above and
// under the reference objects; and TEXTTOFRONT, which asks which annotations to raise.
#pragma once

#include <optional>
#include <vector>

#include "doc/handle.h"
#include "engine/cmd/order/draw_order.h"
#include "engine/selection/object_selection.h"
#include "engine/session/command.h"

namespace quodra::engine {

class DrawOrderCommand : public InteractiveCommand {
 public:
  /// A preset order skips the order question.
  explicit DrawOrderCommand(std::optional<DrawOrder> preset = std::nullopt)
      : order_(preset.value_or(DrawOrder::Back)), preset_(preset) {}
  std::string_view name() const override { return "DRAWORDER"; }
  Prompt prompt(Session& session) override;
  StepResult start(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

 private:
  enum class Phase : std::uint8_t { Objects, Order, References };
  StepResult objects_chosen(Session& session, std::vector<doc::Handle> handles);
  StepResult choose(Session& session, DrawOrder order);
  StepResult finish(Session& session, const std::vector<doc::Handle>& references);

  ObjectSelection selection_;
  std::vector<doc::Handle> objects_;
  Phase phase_ = Phase::Objects;
  DrawOrder order_;
  std::optional<DrawOrder> preset_;
};

class TextToFrontCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "TEXTTOFRONT"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
};

}  // namespace quodra::engine
