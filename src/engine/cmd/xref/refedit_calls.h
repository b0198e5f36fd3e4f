// REFEDIT, REFSET and REFCLOSE: the structured calls and the typed commands of
// in-place reference editing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/selection/object_selection.h"
#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

/// "no drawing open", or "no block reference is being edited (REFEDIT)".
std::optional<std::string> require_reference_edit(const Session& session);

// An edit is opened once and then closed: a second `refedit` during an open edit is refused and
// tells the user to finish with REFCLOSE.
HandlerResult refedit_api(Session& session, const Json& args);
HandlerResult refset_api(Session& session, const Json& args);
HandlerResult refset_add_api(Session& session, const Json& args);
HandlerResult refset_remove_api(Session& session, const Json& args);
HandlerResult refclose_api(Session& session, const Json& args);
HandlerResult refclose_save_api(Session& session, const Json& args);
HandlerResult refclose_discard_api(Session& session, const Json& args);

class EditReferenceCommand : public InteractiveCommand {
 public:
  // Stages can be skipped. In the tests, picking a reference whose block has no nested references
  // leads straight to the question of which objects to edit.
  enum class Stage { SelectReference, ChooseLevel, ChooseObjects, SelectNested, AskAttributeDefinitions };
  std::string_view name() const override { return "REFEDIT"; }
  StepResult start(Session& session) override;
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  Stage stage() const { return stage_; }

 private:
  // `at` is optional, so the code must cope with a reference chosen without a pick point.
  StepResult choose_reference(Session& session, doc::Handle h, std::optional<geom::Vec2> at);
  StepResult finish_objects(Session& session);
  StepResult open(Session& session, bool attdefs);

  // The command lives across several inputs, so it keeps handles rather than entity pointers
  // between them.
  std::vector<doc::Handle> path_;
  std::vector<doc::Handle> nested_;
  std::size_t level_ = 0;
  bool nested_mode_ = false;
  Stage stage_ = Stage::SelectReference;
};

class WorkingSetCommand : public InteractiveCommand {
 public:
  // Ask stands for a bare REFSET, which must first settle on Add or Remove; `refset.remove` goes
  // straight to selecting objects.
  enum class Mode { Add, Remove, Ask };
  explicit WorkingSetCommand(Mode mode) : mode_(mode) {}
  std::string_view name() const override { return "REFSET"; }
  StepResult start(Session& session) override;
  Prompt prompt(Session&) override { return refset_prompt(); }
  StepResult input(Session& session, const CommandInput& input) override;

 private:
  Prompt refset_prompt() const;
  StepResult apply(Session& session, const std::vector<doc::Handle>& handles);
  /// The step once the mode is known (Add or Remove).
  StepResult refset_begin(Session& session, Mode mode);
  ObjectSelection selection_;
  Mode mode_;
};

// Holds no state of its own, because the open edit is kept in the drawing's `reference_edit`. One
// question settles it, Save or Discard, with Save as the default.
class CloseReferenceCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "REFCLOSE"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
};

std::vector<CommandSpec> reference_edit_command_specs();

}  // namespace quodra::engine
