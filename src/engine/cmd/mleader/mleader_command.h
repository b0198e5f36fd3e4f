// MLEADER at the command line: leader points in the chosen order, the text or a block,
// and an options menu whose choices the session keeps for the next run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/session/command.h"
#include "engine/state/mleader_settings.h"

namespace quodra::engine {

class MleaderCommand : public InteractiveCommand {
 public:
  enum class Mode : std::uint8_t {
    Main,
    Options,
    LeaderType,
    Landing,
    ContentType,
    Maxpoints,
    FirstAngle,
    SecondAngle,
    BlockName,
    BlockAttachment,
  };
  static constexpr std::uint32_t kMaxPoints = 64;

  /// Starts from the session's stored options; block content is used only while the
  /// stored block exists in the current drawing, and the stored choice is kept either way.
  explicit MleaderCommand(const Session& session);

  std::string_view name() const override { return "MLEADER"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;

 private:
  bool waiting_for_text() const;
  geom::Vec2 constrained(geom::Vec2 p) const;
  StepResult main_input(Session& session, const CommandInput& input);
  StepResult options_input(Session& session, const CommandInput& input);
  StepResult after_points_done(Session& session);
  StepResult finish(Session& session);
  std::expected<doc::EntityKind, CommandError> build(Session& session, std::vector<geom::Vec2> pts) const;
  void store(Session& session) const;

  std::vector<geom::Vec2> points_;
  std::optional<std::string> text_;
  MleaderSettings s_;
  bool points_done_ = false;
  Mode mode_ = Mode::Main;
};

}  // namespace quodra::engine
