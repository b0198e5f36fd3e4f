// REVCLOUD: revision clouds by rectangle, polygon, freehand path or object, in the
// normal or calligraphy arc style; and the `revcloud` structured call.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

enum class RevCloudMode : std::uint8_t { Rectangular, Polygonal, Freehand };

/// One handler for all three catalog entries: the arguments alone pick the boundary.
HandlerResult revcloud_api(Session& session, const Json& args);

std::expected<CommandPtr, CommandError> new_revcloud_rectangular(Session& session);
std::expected<CommandPtr, CommandError> new_revcloud_polygonal(Session& session);
std::expected<CommandPtr, CommandError> new_revcloud_freehand(Session& session);

class RevCloudCommand : public InteractiveCommand {
 public:
  RevCloudCommand(const Session& session, RevCloudMode mode);
  std::string_view name() const override { return "REVCLOUD"; }
  StepResult start(Session& session) override;
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;

 private:
  std::vector<geom::Vec2> boundary(std::optional<geom::Vec2> extra) const;
  StepResult finish(Session& session);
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

}  // namespace quodra::engine
