// The fault guard around every installed command object.
#include <exception>

#include "base/ascii.h"
#include "engine/session/command.h"

namespace quodra::engine {

namespace {

std::string fault_text(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return "panic";
  }
}

class GuardedCommand final : public InteractiveCommand {
 public:
  explicit GuardedCommand(CommandPtr inner) : inner_(std::move(inner)) {}

  std::string_view name() const override { return inner_->name(); }
  std::optional<std::string> label() const override {
    try {
      return inner_->label();
    } catch (...) {
      return std::nullopt;
    }
  }
  Prompt prompt(Session& s) override {
    try {
      return inner_->prompt(s);
    } catch (...) {
      return new_prompt("Internal error; press Enter to end the command", false, false, true, false, true);
    }
  }
  StepResult input(Session& s, const CommandInput& in) override {
    return guarded([&] { return inner_->input(s, in); });
  }
  StepResult start(Session& s) override {
    return guarded([&] { return inner_->start(s); });
  }
  StepResult text_input(Session& s, std::string_view text, std::optional<double> height) override {
    return guarded([&] { return inner_->text_input(s, text, height); });
  }
  std::vector<doc::EntityKind> preview(Session& s, geom::Vec2 p) override {
    return quiet([&] { return inner_->preview(s, p); });
  }
  std::vector<doc::Entity> preview_entities(Session& s, geom::Vec2 p) override {
    return quiet([&] { return inner_->preview_entities(s, p); });
  }
  std::optional<DragTransform> drag_transform(Session& s) override {
    return quiet([&] { return inner_->drag_transform(s); });
  }
  std::vector<doc::EntityKind> hover_preview(Session& s) override {
    return quiet([&] { return inner_->hover_preview(s); });
  }
  std::vector<doc::Handle> highlighted(Session& s) override {
    return quiet([&] { return inner_->highlighted(s); });
  }
  std::optional<TextFrame> text_frame(Session& s) override {
    return quiet([&] { return inner_->text_frame(s); });
  }
  std::optional<TextEditorState> text_editor(Session& s) override {
    return quiet([&] { return inner_->text_editor(s); });
  }

 private:
  template <class F>
  StepResult guarded(F&& f) {
    try {
      return f();
    } catch (...) {
      return std::unexpected(CommandError::internal(base::ascii_to_lower(inner_->name()), fault_text(std::current_exception())));
    }
  }
  template <class F>
  auto quiet(F&& f) -> decltype(f()) {
    try {
      return f();
    } catch (...) {
      return {};
    }
  }

  CommandPtr inner_;
};

}  // namespace

CommandPtr guard_command(CommandPtr inner) { return std::make_unique<GuardedCommand>(std::move(inner)); }

}  // namespace quodra::engine
