// MTEXT at the command line: a box from two corners (options on the way), then the
// text typed line by line or written in the in-place editor over the box.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/cmd/text/mtext_call.h"
#include "engine/session/command.h"

namespace quodra::engine {

class MTextCommand : public InteractiveCommand {
 public:
  MTextCommand() = default;
  std::string_view name() const override { return "MTEXT"; }
  StepResult start(Session& session) override;
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;
  std::optional<TextFrame> text_frame(Session& session) override;
  std::optional<TextEditorState> text_editor(Session& session) override;
  StepResult text_input(Session& session, std::string_view text, std::optional<double> height) override;

 private:
  bool has_box() const { return opposite_ || (settings_.width && *settings_.width > 0.0); }
  bool taking_text() const { return first_ && has_box() && !option_step_; }
  // The display factor of an annotative text under the current annotation scale, 1 for
  // any other: the dragged box is the size the text shows at, its sizes are kept in
  // paper units.
  double factor() const;
  // A box of a few pixels was a click: with MTEXTFIT on, the text grows with what is
  // typed rather than breaking each word onto a line of its own.
  bool measures_width(const Session& session) const;
  doc::MText build(std::string contents) const;

  std::optional<geom::Vec2> first_;
  std::optional<geom::Vec2> opposite_;
  MTextSettings settings_;
  std::optional<double> defined_height_;  // in paper units
  std::optional<double> annotation_factor_;
  std::vector<std::string> lines_;
  std::optional<std::uint8_t> option_step_;
  bool explicit_size_ = false;  // a Height, Width or Columns step was answered
  bool small_box_ = false;      // the dragged box is under 10 pixels across on screen
};

}  // namespace quodra::engine
