// MLINE: a multiline picked vertex by vertex, with justification, scale and style
// settable before the first vertex and kept in CMLJUST, CMLSCALE and CMLSTYLE.
#pragma once

#include <cstdint>
#include <vector>

#include "doc/mline_style.h"
#include "engine/session/command.h"

namespace quodra::engine {

/// What MLINE asks for: vertices, or one of its three sub-prompts.
enum class MLineMode : std::uint8_t { Points = 0, Justification = 1, Scale = 2, Style = 3 };

class MLineCommand : public InteractiveCommand {
 public:

  explicit MLineCommand(const Session& session);

  std::string_view name() const override { return "MLINE"; }
  StepResult start(Session& session) override;
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;

  MLineMode mode() const { return mode_; }
  double scale() const { return scale_; }
  doc::MLineJustification justification() const { return justification_; }
  const doc::MLineStyle& style() const { return style_; }
  const std::vector<geom::Vec2>& vertices() const { return vertices_; }

 private:
  StepResult points_input(Session& session, const CommandInput& input);
  StepResult finish_mline(Session& session, bool closed);
  StepResult back_to_points(Session& session);

  std::vector<geom::Vec2> vertices_;
  doc::MLineStyle style_;
  double scale_ = 1.0;
  doc::MLineJustification justification_ = doc::MLineJustification::Top;
  MLineMode mode_ = MLineMode::Points;
};

/// MLINE with no vertices, the remembered scale and justification and the current
/// style: the factory of `mline`.
std::expected<CommandPtr, CommandError> new_mline_command(Session& session);

}  // namespace quodra::engine
