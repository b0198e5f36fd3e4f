// TEXT typed at the command line or written in the in-place editor: a start point, a
// height and a rotation, then one line after another, each below the previous one.
#pragma once

#include <cstdint>
#include <optional>

#include "doc/entity/text_kinds.h"
#include "engine/session/command.h"
#include "geom/types.h"

namespace quodra::engine {

class TextCommand : public InteractiveCommand {
 public:
  explicit TextCommand(const Session& session);
  std::string_view name() const override { return "TEXT"; }
  StepResult start(Session& session) override;
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::optional<TextEditorState> text_editor(Session& session) override;
  StepResult text_input(Session& session, std::string_view text, std::optional<double> height) override;

 private:
  bool entering_text() const { return start_ && height_ && rotation_ && !justify_mode_; }
  geom::Vec2 line_position() const;
  doc::Text line_geometry(const Session& session, std::string contents, double height) const;
  StepResult place_line(Session& session, std::string contents, double height);

  std::optional<geom::Vec2> start_;
  std::optional<double> height_;
  std::optional<double> rotation_;
  std::uint64_t lines_ = 0;
  doc::TextHAlign halign_ = doc::TextHAlign::Left;
  doc::TextVAlign valign_ = doc::TextVAlign::Baseline;
  bool justify_mode_ = false;
  bool end_after_line_ = false;
};

/// TEXT with nothing set, ending after its first line when LISP drives it: the factory
/// of `text`.
std::expected<CommandPtr, CommandError> new_text_command(Session& session);

}  // namespace quodra::engine
