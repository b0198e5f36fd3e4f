// TEXTEDIT at the command line and through the in-place editor: pick annotation
// objects one after another (or one in Single mode) and give each new text; every edit
// of the run can be taken back with Undo while the command runs.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "doc/drawing.h"
#include "doc/entity/entity.h"
#include "engine/session/command.h"
#include "geom/types.h"

namespace quodra::engine {

struct TexteditUndo {
  struct PreviousGeometry {
    doc::EntityKind kind;
  };
  struct RemovedEntity {
    doc::Space space;
    doc::Entity entity;
  };
  std::variant<PreviousGeometry, RemovedEntity> v;
};

class TexteditCommand : public InteractiveCommand {
 public:
  TexteditCommand() = default;
  std::string_view name() const override { return "TEXTEDIT"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::optional<TextEditorState> text_editor(Session& session) override;
  StepResult text_input(Session& session, std::string_view text, std::optional<double> height) override;

  /// Ready to edit one Text or MText picked at a point, in Single mode.
  static std::expected<TexteditCommand, CommandError> on_entity(Session& session, doc::Handle handle,
                                                                geom::Vec2 point);

 private:
  struct AttdefEdit {
    doc::AttDef definition;
    std::optional<std::string> tag_answer;
    std::optional<std::string> prompt_answer;
    doc::Handle handle;
  };
  Step edit_done(doc::Handle handle, TexteditUndo undo);
  StepResult undo_last(Session& session);
  StepResult select_at(Session& session, geom::Vec2 point);
  StepResult answer_attdef(Session& session, std::optional<std::string> answer);

  std::optional<geom::Vec2> pick_point_;
  std::optional<AttdefEdit> attdef_edit_;
  std::vector<std::pair<doc::Handle, TexteditUndo>> undo_;
  doc::Handle handle_;
  std::optional<std::string> current_text_;
  std::uint64_t edit_serial_ = 0;
  bool in_place_ = false;
  bool single_ = false;
  bool asking_mode_ = false;
};

}  // namespace quodra::engine
