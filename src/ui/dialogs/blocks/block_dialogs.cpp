/*
 * Decides which block dialog a command word opens, fills its record beforehand and brings hidden
 * dialogs back. block_dialog_of maps the word to a dialog name, prepare_block_dialog readies the
 * state for that name, and block_dialogs_frame does the work that recurs per frame. The records
 * sit in one BlockDialogs object that block_dialogs creates on first use.
 */
#include "ui/dialogs/blocks/block_dialogs.h"

#include "doc/drawing.h"
#include "engine/session/session.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

void resume_insert_dialog(AppState& app, UiState& ui) {
  std::optional<InsertDialogState>& rec = block_dialogs(app).insert;
  // The hidden dialog waits until no command runs and no other dialog is open; a record made for
  // another document is then dropped instead of shown.
  if (!rec || !rec->pending_pick || app.session.running || ui.dialog) return;
  const engine::DocumentSlot* slot = app.session.current_document();
  if (!slot || slot->id != rec->document_id) {
    rec.reset();
    return;
  }
  // The picked point is taken over only when `id` was the last command and left `second` unset;
  // otherwise the earlier coordinates stay.
  const auto& last = app.session.last_finished;
  if (last && last->first == "id" && !last->second) {
    rec->at_x = app.session.last_point.x;
    rec->at_y = app.session.last_point.y;
  }
  rec->pending_pick = false;
  ui.dialog = "insert";
}

}  // namespace

BlockDialogs& block_dialogs(AppState& app) {
  if (!app.block_dialogs) app.block_dialogs = std::make_shared<BlockDialogs>();
  return *app.block_dialogs;
}

std::string_view block_dialog_of(std::string_view id) {
  if (id == "b" || id == "block" || id == "bmake") return "block";
  if (id == "att" || id == "attdef") return "attdef";
  if (id == "i" || id == "insert" || id == "ddinsert") return "insert";
  if (id == "battman") return "battman";
  if (id == "battorder") return "battorder";
  if (id == "be" || id == "bedit") return "bedit";
  if (id == "bsaveas") return "bsaveas";
  if (id == "bclose") return "bclose";
  return {};
}

bool prepare_block_dialog(AppState& app, std::string_view name) {
  const engine::DocumentSlot* slot = app.session.current_document();
  if (!slot || !slot->drawing) return false;
  BlockDialogs& dialogs = block_dialogs(app);
  if (name == "block") {
    dialogs.definition = new_block_definition_state(app);
    return dialogs.definition.has_value();
  }
  if (name == "attdef") {
    reset_attribute_dialog(dialogs.attribute, slot->drawing.get());
    return true;
  }
  if (name == "bedit" || name == "bsaveas" || name == "bclose") return prepare_block_editor_dialog(app, name);
  if (name == "insert") {
    dialogs.insert.reset();
    return true;
  }
  if (name == "battorder") {
    // The Block Editor shows the edited block's entities as the drawing's model space.
    if (!slot->block_editor_open) return false;
    AttributeDialogState& s = dialogs.attribute;
    s.attribute_rows = attribute_order_rows(slot->drawing->model);
    if (s.attribute_rows.empty()) return false;
    s.selection = 0;
    s.error.reset();
    return true;
  }
  return true;
}

void block_dialogs_frame(AppState& app, UiState& ui) {
  resume_block_definition(app, ui);
  resume_insert_dialog(app, ui);
  // Set after the two resumes, so the authoring question wins over a dialog they have just brought
  // back.
  if (offer_authoring_prompt(app)) ui.dialog = "authoring";
  show_attribute_prompt_dialog(app);
}

}  // namespace quodra::ui
