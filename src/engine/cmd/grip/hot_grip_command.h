// GRIP, the interactive hot-grip command: grips of selected objects are made hot and
// edited in the modes Stretch, Move, Rotate, Scale and Mirror, with copies, a base
// point, references and a single grip's vertex options.
#pragma once

#include <expected>
#include <memory>
#include <vector>

#include "engine/cmd/grip/grip_commands.h"
#include "engine/grips/grip_edit.h"
#include "engine/session/command.h"
#include "engine/session/operations.h"

namespace quodra::engine {

enum class GripStep : std::uint8_t { Main, BasePoint, ReferenceValue, ReferenceSecondPoint, NewValue, VertexOption };

class HotGripCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "GRIP"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;

  /// Makes a grip hot: ignored when already hot or 1000 are; "no such object" or
  /// "no such grip" when it does not exist. The first one sets the base point.
  std::expected<void, CommandError> add_hot_grip(Session& session, doc::Handle handle, std::size_t index);
  void set_selecting(bool on) { selecting_ = on; }

  GripMode mode() const { return mode_; }
  GripStep step() const { return step_; }
  bool selecting() const { return selecting_; }
  const std::vector<GripRef>& hot_grips() const { return hot_grips_; }
  const std::vector<doc::Handle>& objects() const { return objects_; }
  geom::Vec2 base_point() const { return base_point_; }

 private:
  StepResult pick_grips(Session& session, geom::Vec2 p);
  StepResult main_input(Session& session, const CommandInput& input);
  StepResult main_keyword(Session& session, const std::string& keyword);
  StepResult main_text(Session& session, std::string_view text);
  StepResult reference_input(Session& session, const CommandInput& input);
  StepResult vertex_input(Session& session, const CommandInput& input);
  std::optional<geom::Affine2> grip_edit_transform(geom::Vec2 p) const;
  StepResult apply_grip_edit(Session& session, geom::Vec2 p, std::optional<geom::Affine2> t);
  StepResult apply_transform_edit(Session& session, const geom::Affine2& t);
  std::vector<GripAction> vertex_options(Session& session) const;

  std::vector<GripRef> hot_grips_;
  std::vector<doc::Handle> objects_;
  std::vector<DrawingPtr> copies_;
  GripStep step_ = GripStep::Main;
  GripAction option_ = GripAction::AddVertex;
  geom::Vec2 reference_;
  geom::Vec2 base_point_;
  bool selecting_ = false;
  bool copy_ = false;
  GripMode mode_ = GripMode::Stretch;
};

/// The grip points of the object in the current drawing (model space, then each
/// layout); "no such object" when no space holds it.
std::expected<std::vector<geom::Vec2>, CommandError> current_grip_points(const Session& session, doc::Handle handle);

/// The grip edit's Undo: the drawing goes back to the newest of the copies' snapshots,
/// which is dropped; its header variables stay as they are now. "Nothing to undo." when
/// no copy is left.
Outcome hot_grip_undo(Session& session, std::vector<DrawingPtr>& copies);

/// One vertex option on the first hot grip's object: finishes, or fails with "The
/// object is on a locked layer." or "That would make a degenerate object." (also when
/// there is no hot grip, no drawing or no such object).
StepResult apply_grip_option(const std::vector<GripRef>& hot_grips, Session& session, GripAction option,
                             std::optional<geom::Vec2> point, std::optional<double> value);

/// A command with the given grips hot, in the Stretch step; the first error of
/// making them hot instead.
std::expected<std::unique_ptr<HotGripCommand>, CommandError> new_hot_grip_command(Session& session,
                                                                                  const std::vector<GripRef>& grips);

/// The canvas's door: cancels a running command, starts GRIP with the clicked grips hot
/// and echoes the mode label.
Outcome start_hot_grip_editing(Session& session, const std::vector<GripRef>& grips);

}  // namespace quodra::engine
