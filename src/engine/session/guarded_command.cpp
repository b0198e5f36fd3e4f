// The fault guard around every installed command object.
#include <exception>

#include "base/ascii.h"
#include "engine/session/command.h"
#include "engine/session/guarded_command.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Built without calling the wrapped command, so it still works after that command's own prompt has
// thrown.
Prompt fallback_prompt() {
  return new_prompt("Internal error; press Enter to end the command", false, false, true, false, true);
}

// After a fault in drawing or prompting the command is effectively over: the faulty
// operations are not called again, and the next input ends it with an Internal error.
class GuardedCommand final : public InteractiveCommand {
 public:
  // Takes ownership; inner must not be null, since the methods dereference it unchecked.
  explicit GuardedCommand(CommandPtr inner) : inner_(std::move(inner)) {}

  std::string_view name() const override { return inner_->name(); }
  // Borrowed pointer, valid only as long as this guard lives.
  InteractiveCommand* inner() const { return inner_.get(); }
  bool faulted() const { return fault_ != nullptr; }
  std::optional<std::string> label() const override {
    try {
      return inner_->label();
    } catch (...) {
      // A throw here costs only the label; no fault is recorded and the command carries on.
      return std::nullopt;
    }
  }
  Prompt prompt(Session& s) override {
    if (fault_) return fallback_prompt();
    try {
      return inner_->prompt(s);
    } catch (...) {
      fault_ = kPromptFault;
      return fallback_prompt();
    }
  }
  // An earlier drawing or prompt fault is reported here instead of passing the input on. An
  // exception thrown by the input itself becomes the error result directly and leaves fault_
  // unset.
  StepResult input(Session& s, const CommandInput& in) override {
    if (fault_) return std::unexpected(CommandError::internal(command_name(), fault_));
    return guarded([&] { return inner_->input(s, in); });
  }
  StepResult start(Session& s) override {
    return guarded([&] { return inner_->start(s); });
  }
  StepResult text_input(Session& s, std::string_view text, std::optional<double> height) override {
    if (fault_) return std::unexpected(CommandError::internal(command_name(), fault_));
    return guarded([&] { return inner_->text_input(s, text, height); });
  }
  // Like the other drawing queries, returns an empty result on a throw, because it has no error
  // channel; the fault surfaces at the next input.
  std::vector<doc::EntityKind> preview(Session& s, geom::Vec2 p) override {
    return recorded(kPreviewFault, [&] { return inner_->preview(s, p); });
  }
  std::vector<doc::Entity> preview_entities(Session& s, geom::Vec2 p) override {
    return recorded(kPreviewFault, [&] { return inner_->preview_entities(s, p); });
  }
  std::optional<DragTransform> drag_transform(Session& s) override {
    return recorded(kPreviewFault, [&] { return inner_->drag_transform(s); });
  }
  std::vector<doc::EntityKind> hover_preview(Session& s) override {
    return recorded(kPreviewFault, [&] { return inner_->hover_preview(s); });
  }
  std::vector<doc::Handle> highlighted(Session& s) override {
    return recorded(kPreviewFault, [&] { return inner_->highlighted(s); });
  }
  std::optional<TextFrame> text_frame(Session& s) override {
    return recorded(kPromptFault, [&] { return inner_->text_frame(s); });
  }
  std::optional<TextEditorState> text_editor(Session& s) override {
    return recorded(kPromptFault, [&] { return inner_->text_editor(s); });
  }

 private:
  // fault_ points at these literals, so they need static lifetime and no ownership.
  static constexpr const char* kPreviewFault = "panic in preview";
  static constexpr const char* kPromptFault = "panic in prompt";

  std::string command_name() const { return base::ascii_to_lower(inner_->name()); }

  template <class F>
  StepResult guarded(F&& f) {
    try {
      return f();
    } catch (...) {
      // current_exception is only meaningful inside the handler, so the text is taken here.
      return std::unexpected(CommandError::internal(command_name(), panic_message(std::current_exception())));
    }
  }
  // The return type follows the callable, so {} means an empty vector or an empty optional
  // depending on the caller.
  template <class F>
  auto recorded(const char* fault, F&& f) -> decltype(f()) {
    if (fault_) return {};
    try {
      return f();
    } catch (...) {
      fault_ = fault;
      return {};
    }
  }

  CommandPtr inner_;
  // Null until the first fault, then never reset; later faults cannot replace it because the
  // guarded calls return early.
  const char* fault_ = nullptr;
};

}  // namespace

CommandPtr guard_command(CommandPtr inner) { return std::make_unique<GuardedCommand>(std::move(inner)); }

// Loops so that nested guards are all peeled off. Null comes back as null, since the cast then
// yields null.
InteractiveCommand* unguarded_command(InteractiveCommand* command) {
  while (auto* guard = dynamic_cast<GuardedCommand*>(command)) command = guard->inner();
  return command;
}

// Looks at the outermost guard only; null or an unguarded command gives false.
bool command_faulted(const InteractiveCommand* command) {
  const auto* guard = dynamic_cast<const GuardedCommand*>(command);
  return guard && guard->faulted();
}

// An exception_ptr can be inspected only by rethrowing it, so each handler covers one kind of
// thrown value. Other types, and a null pointer, end in nullopt.
std::optional<std::string> failure_message(std::exception_ptr failure) {
  if (!failure) return std::nullopt;
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (const char* text) {
    // A thrown null char pointer must not reach the string constructor; it falls through to
    // nullopt.
    if (text) return std::string(text);
  } catch (const std::string& text) {
    return text;
  } catch (...) {
  }
  return std::nullopt;
}

std::string panic_message(std::exception_ptr failure) { return failure_message(std::move(failure)).value_or("panic"); }

CommandError publish_panic_error(std::exception_ptr failure) {
  return CommandError::internal("publish", panic_message(std::move(failure)));
}

StepResult text_input_default() { return std::unexpected(CommandError::message("This command takes no text.")); }

StepResult start_clearing_selection(Session& session) {
  set_selection(session, {});
  return Step::Continue;
}

// The results are views into line, so its text must outlive them. Leading '!' marks are skipped
// only to find the parenthesis and stay in the word: "!(+ 1 2) x" splits into "!(+ 1 2)" and "x".
CommandWord split_command_word(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] == '!') ++i;
  if (i < line.size() && line[i] == '(') {
    int depth = 0;
    bool in_string = false;
    for (std::size_t j = i; j < line.size(); ++j) {
      char c = line[j];
      if (in_string) {
        // Skips the escaped character, so \" does not close the string.
        if (c == '\\') ++j;
        else if (c == '"') in_string = false;
        continue;
      }
      if (c == '"') {
        in_string = true;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')' && --depth == 0) {
        std::string_view word = line.substr(0, j + 1);
        // No rest at all, unlike "(a) ", whose rest is present but empty.
        if (j + 1 >= line.size()) return {word, std::nullopt};
        char next = line[j + 1];
        if (next == ' ' || next == '\t') return {word, line.substr(j + 2)};
        // Text directly behind the parenthesis is kept whole: "(a)b" gives "(a)" and "b".
        return {word, line.substr(j + 1)};
      }
    }
    // The parentheses never balanced, so the whole line is the word.
    return {line, std::nullopt};
  }
  std::size_t end = line.find_first_of(" \t");
  if (end == std::string_view::npos) return {line, std::nullopt};
  // Drops one separator only: two blanks leave one at the front of the rest, and a leading blank
  // gives an empty word.
  return {line.substr(0, end), line.substr(end + 1)};
}

}  // namespace quodra::engine
