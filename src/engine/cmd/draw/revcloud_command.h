// REVCLOUD: revision clouds by rectangle, polygon, freehand path or object, in the
// normal or calligraphy arc style; and the `revcloud` structured call.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

enum class RevCloudMode : std::uint8_t { Rectangular, Polygonal, Freehand };

/// One handler for all three catalog entries: the arguments alone pick the boundary.
HandlerResult revcloud_api(Session& session, const Json& args);


class RevCloudCommand : public InteractiveCommand {
 public:
  RevCloudCommand(const Session& session, RevCloudMode mode);
  std::string_view name() const override { return "REVCLOUD"; }
  StepResult start(Session& session) override { return revcloud_start(session); }
  Prompt prompt(Session& session) override { return revcloud_prompt(session); }
  StepResult input(Session& session, const CommandInput& input) override { return revcloud_input(session, input); }
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override {
    return revcloud_preview(session, cursor);
  }

  StepResult revcloud_start(Session& session);
  Prompt revcloud_prompt(Session& session);
  StepResult revcloud_input(Session& session, const CommandInput& input);
  std::vector<doc::EntityKind> revcloud_preview(Session& session, geom::Vec2 cursor);

 private:
  std::vector<geom::Vec2> revcloud_boundary(std::optional<geom::Vec2> extra) const;
  StepResult finish_revcloud(Session& session);
  StepResult cloud_object(Session& session, doc::Handle handle);
  StepResult main_input(Session& session, const CommandInput& input);

  std::vector<geom::Vec2> points_;
  double arc_length_;
  bool asking_arc_length_ = false;
  bool asking_object_ = false;
  bool calligraphy_ = false;
  bool asking_style_ = false;
  RevCloudMode mode_;
};

/// The command in that mode with no points: the factory of the three REVCLOUD entries.
template <RevCloudMode Mode>
std::expected<CommandPtr, CommandError> new_revcloud_command(Session& session) {
  return CommandPtr(std::make_unique<RevCloudCommand>(static_cast<const Session&>(session), Mode));
}

}  // namespace quodra::engine
