// BLOCK at the command line: name (with the redefine question), base point (with the
// annotative question) and the objects. The dash form deletes the objects instead of
// replacing them by a reference.
#pragma once

#include <optional>
#include <string>

#include "engine/cmd/block/block_define.h"
#include "engine/selection/object_selection.h"
#include "engine/session/command.h"

namespace quodra::engine {

class BlockCommand : public InteractiveCommand {
 public:
  explicit BlockCommand(bool delete_objects = false) : delete_objects_(delete_objects) {}
  std::string_view name() const override { return "BLOCK"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

 private:
  StepResult name_input(Session& session, const CommandInput& in);
  StepResult finish(Session& session, const std::vector<doc::Handle>& handles);

  std::optional<geom::Vec2> base_;
  std::optional<ObjectSelection> selection_;
  std::optional<std::string> pending_name_;
  std::optional<std::string> name_;
  BlockPropertyArgs props_;
  bool delete_objects_ = false;
  bool asking_annotative_ = false;
};

/// The factory of `-block`.
std::expected<CommandPtr, CommandError> new_dash_block_command(Session& session);

}  // namespace quodra::engine
