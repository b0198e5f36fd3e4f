/*
 * Gathers what the assistant does to one drawing into a single undo step and puts back the session
 * state it may have disturbed. Begin stores the starting drawing, six settings and the LISP
 * globals in the document slot and opens an undo group; end stops what still runs, compares the
 * drawings, closes the group and restores the rest. End also remembers the resulting drawing and
 * step count, and undo goes ahead only while the slot still matches both. The other functions make
 * the label, list the commands and decide which variables a turn may set.
 */
#include "engine/sysvars/assistant_turn.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing.h"
#include "engine/session/block_editor_state.h"
#include "engine/session/lisp_hooks.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "engine/sysvars/drafting_settings.h"
#include "engine/sysvars/drawing_rules.h"
#include "engine/sysvars/sysvar_tables.h"
#include "engine/sysvars/turn_changes.h"
#include "engine/undo/undo_steps.h"

namespace quodra::engine {

namespace {

constexpr std::size_t kLabelChars = 60;

HandlerResult refuse(const char* text) { return std::unexpected(CommandError::message(text)); }

// Null when no open document has the id, as after the document was closed.
DocumentSlot* slot_by_id(Session& session, std::uint64_t id) {
  for (DocumentSlot& d : session.documents)
    if (d.id == id) return &d;
  return nullptr;
}

// A LISP run that waits at a prompt counts as running too. The hook that reports it may be unset,
// so it is tested before the call.
bool evaluation_running(Session& session) {
  if (session.running || session.lisp_running) return true;
  const auto waiting = lisp_wait_hooks().prompt;
  return waiting && waiting(session).has_value();
}

HandlerResult assistant_begin(Session& session, const Json&) {
  DocumentSlot* slot = session.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  // One turn at a time for the whole session, not one per drawing: assistant_end takes the first
  // document with a turn and relies on there being no second.
  for (const DocumentSlot& d : session.documents)
    if (d.assistant_turn)
      return refuse(&d == slot ? "Scrivel is already working on this drawing."
                               : "Scrivel is already working on another drawing.");
  // Under None and One, record_undo_step returns before it looks at the open group, so a turn's
  // steps could not be gathered into one.
  if (slot->undo.control != UndoControl::All) return refuse("Scrivel needs full undo (UNDO Control All).");
  if (evaluation_running(session)) return refuse("Finish or cancel the current command first.");
  if (slot->block_editor_open) return refuse("Close the Block Editor first.");
  if (slot->drawing && slot->drawing->reference_edit) return refuse("Close the reference edit first (REFCLOSE).");

  AssistantTurn turn;
  turn.lisp_env = lisp_globals_snapshot(session, slot->id);
  const Settings& s = session.settings;
  turn.selectsimilarmode = s.selectsimilarmode;
  turn.projmode = s.projmode;
  turn.trimextendmode = s.trimextendmode;
  turn.edgemode = s.edgemode;
  turn.offseterase = s.offseterase;
  turn.view_layer_snapshot = s.viewLayerSnapshot;
  // This comes before the step count is read, because closing a group can shorten the list: 5
  // steps with a group at 3 become 4, and the turn's group then starts at 4.
  label_undo_step(slot->undo, "Group");  // a group left open by UNDO Begin becomes one step
  slot->undo.open_group = slot->undo.steps.size();
  // From here the previous turn can no longer be taken back, even if this one changes nothing.
  slot->last_assistant_turn.drawing.reset();
  // The pointer is enough to keep the starting state, since a shared drawing is not changed in
  // place.
  turn.before = slot->drawing;
  slot->assistant_turn = std::move(turn);
  return Json::object();
}

HandlerResult assistant_end(Session& session, const Json& args) {
  std::optional<std::uint64_t> id;
  for (const DocumentSlot& d : session.documents)
    if (d.assistant_turn) {
      id = d.id;
      break;
    }
  if (!id) return refuse("No Scrivel turn is open.");
  std::string_view given;
  // A missing label, or one that is not a string, is not an error; it leaves the text empty and
  // the turn gets the default label.
  if (args.is_object())
    if (auto it = args.find("label"); it != args.end() && it->is_string()) given = it->get_ref<const std::string&>();
  const std::string label = assistant_turn_label(given);

  // What the turn left running ends before its changes are counted.
  cancel_lisp(session);
  if (session.running) cancel_command(session);

  // The slot is looked up again by id and its turn tested again, so nothing below rests on a
  // pointer taken before the cancels.
  DocumentSlot* slot = slot_by_id(session, *id);
  if (!slot || !slot->assistant_turn) return refuse("No Scrivel turn is open.");
  AssistantTurn turn = std::move(*slot->assistant_turn);
  slot->assistant_turn.reset();

  // The turn's group is in the drawing's own history: the slot's, or while the Block
  // Editor is open the one kept outside the editor. Only when that one has no group
  // open does a group of the editor's own history stand for the turn.
  auto editor = block_editor_state(*slot);
  std::shared_ptr<BlockEditorState> outside;
  UndoHistory* history = &slot->undo;
  DrawingPtr drawing = slot->drawing;
  if (editor && (editor->parent.undo.open_group || !slot->undo.open_group)) {
    // The group is closed in a copy of the editor state, which reaches the slot through
    // set_block_editor_state further down.
    outside = std::make_shared<BlockEditorState>(*editor);
    history = &outside->parent.undo;
    drawing = outside->parent.drawing;
  }

  TurnChanges changes = assistant_turn_changes(turn.before, drawing);
  // Read before label_undo_step, which clears open_group. A turn that began at 1 and recorded
  // three steps goes from 4 steps to 2, and 2 > 1 makes it undoable; an empty turn stays at 1 and
  // is not remembered.
  const std::optional<std::size_t> start = history->open_group;
  label_undo_step(*history, label);
  slot->last_assistant_turn = LastAssistantTurn{};
  if (start && history->steps.size() > *start)
    slot->last_assistant_turn = LastAssistantTurn{drawing, history->steps.size()};
  if (outside) set_block_editor_state(*slot, std::move(outside));

  // Settings other than these six keep what the turn gave them.
  Settings& s = session.settings;
  s.selectsimilarmode = turn.selectsimilarmode;
  s.projmode = turn.projmode;
  s.trimextendmode = turn.trimextendmode;
  s.edgemode = turn.edgemode;
  s.offseterase = turn.offseterase;
  s.viewLayerSnapshot = turn.view_layer_snapshot;
  restore_lisp_globals(session, slot->id, turn.lisp_env);
  return assistant_changes_json(changes);
}

HandlerResult assistant_undo(Session& session, const Json&) {
  // Pending text and a running command are settled first, so that the comparison below sees the
  // drawing as they leave it.
  if (auto committed = commit_edited_text(session); !committed) return std::unexpected(committed.error());
  if (session.running) cancel_command(session);
  DocumentSlot* slot = session.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  LastAssistantTurn& last = slot->last_assistant_turn;
  if (!last.drawing) return refuse("Scrivel has nothing to undo.");
  // The count alone would not do: an undo followed by a new change gives the same number, and at
  // the 2000 step limit it stops growing. The pointer comparison asks for the very same drawing,
  // not an equal one.
  if (slot->undo.steps.size() != last.position || slot->drawing != last.drawing)
    return refuse("Use Edit \xE2\x96\xB8 Undo: the drawing changed after Scrivel finished.");
  last = LastAssistantTurn{};
  // A group opened since the turn with nothing recorded is closed here, so it does not stay open
  // across the undo.
  label_undo_step(slot->undo, "Group");
  if (auto undone = undo_one_step(session); !undone) return std::unexpected(undone.error());
  return Json::object();
}

}  // namespace

// A run the user started is the user's to end. Nobody pressed Esc, so the run fails
// without a "*Cancel*" line.
void cancel_lisp(Session& session) {
  // The second pass is for an *ERROR* function that takes over when the first run fails. The
  // queued inputs are dropped even when the hooks are unset.
  const LispWaitHooks& hooks = lisp_wait_hooks();
  if (hooks.fail_waiting && hooks.assistant_run)
    for (int i = 0; i < 2 && hooks.assistant_run(session); ++i)
      if (!hooks.fail_waiting(session, "Function cancelled")) break;
  drop_queued_script_inputs(session, "Function cancelled", true);
}

std::string assistant_turn_label(std::string_view given) {
  const std::string folded = base::fold_unicode_spaces(given);
  // Folding comes first, so a run of spaces uses up one of the 60 characters; trimming comes last,
  // so a cut that ends on a space loses it.
  std::string label(base::trim_unicode(base::first_chars(folded, kLabelChars)));
  return label.empty() ? std::string("Scrivel") : label;
}

// The handlers are local to this source file, so the rest of the program reaches them through this
// list.
QUODRA_CATALOG_LIST std::vector<CommandSpec> assistant_command_specs() {
  std::vector<CommandSpec> entries;
  entries.push_back(CommandSpec{std::nullopt, "assistant.begin", "Begin Scrivel Turn", {}, {},
                                "{} (needs UNDO Control All)", nullptr, &require_document, &assistant_begin, false,
                                false});
  entries.push_back(CommandSpec{
      std::nullopt, "assistant.end", "End Scrivel Turn", {}, {},
      "{label: string (the turn's undo step, up to 60 characters)} \xE2\x86\x92 what the turn changed: {added: [hex], "
      "modified: [hex], erased: [{handle, type, layer}], tables: [name], counts}",
      nullptr, &require_document, &assistant_end, false, false});
  entries.push_back(CommandSpec{std::nullopt, "assistant.undo", "Undo Scrivel Turn", {}, {},
                                "{} (only while the last turn is the latest undo step)", nullptr, &require_document,
                                &assistant_undo, false, false});
  return entries;
}

bool variable_open_to_assistant(std::string_view name) {
  const std::string n = normalize_sysvar_name(name);
  const auto in = [&](const auto& list) { return std::find(list.begin(), list.end(), n) != list.end(); };
  // A drafting setting is refused before the other tables are asked, so being in one of them as
  // well cannot open it. A switch is not refused outright but must pass the last test, and an
  // unknown name fails them all.
  if (in(DRAFTING_SETTINGS_VARS)) return false;
  // The session's switches (ATTREQ, AUDITCTL ...) share the rule table but are the
  // user's settings, not the drawing's.
  if (find_sysvar_rule(n) && !find_switch_variable(n)) return true;
  return in(DRAWING_SYSVARS) || dimvar_field(n).has_value();
}

}  // namespace quodra::engine
