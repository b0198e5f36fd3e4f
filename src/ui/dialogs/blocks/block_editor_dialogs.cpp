// The Block Editor's naming dialogs and prompts: Edit Block Definition (the block to open
// or create, with its picture and description), Save Block As (a new name for the block
// being edited), Close Block Editor (save or discard changes not saved yet) and Open in
// Block Editor (a drawing just opened that is itself a dynamic block).
#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/dynamic/dynamic_kept.h"
#include "engine/blocks/block_editor_session.h"
#include "engine/session/block_editor_state.h"
#include "engine/session/catalog.h"
#include "engine/session/session.h"
#include "ui/dialogs/blocks/block_dialog_widgets.h"
#include "ui/dialogs/blocks/block_dialogs.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/prompt_rows.h"
#include "ui/look/small_rows.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

using Json = nlohmann::json;

// The match ignores ASCII letter case, so typing "DOOR" finds a listed "Door". The returned
// pointer points into `names`, so that vector must outlive it and stay unchanged; null means no
// listed name fits.
const std::string* listed_match(const std::vector<std::string>& names, std::string_view candidate) {
  for (const std::string& n : names)
    if (base::ascii_iequal(n, candidate)) return &n;
  return nullptr;
}

// The name field, the list and the picture with the description; true when Enter ended
// the field's editing or, where `double_click_confirms`, a name was double-clicked. A
// single click on a listed name only fills the field.
bool block_name_list_and_preview(AppState& app, BlockDialogs& dialogs, const std::vector<std::string>& names,
                                 const std::string* match, const char* list_id, std::string_view empty_caption,
                                 bool double_click_confirms) {
  DialogWidgets w{app};
  const Palette palette = theme_palette();
  // An error belongs to the name that caused it, so any edit of the field clears it, as does
  // picking a name from the list.
  if (w.text("Block name", "##block_name_input", dialogs.block_name_input, 460)) dialogs.block_dialog_error.reset();
  // This must directly follow the field, because IsItemDeactivated asks about the last item
  // submitted. Leaving the field by Tab or a click elsewhere also deactivates it, so the Enter
  // test is what tells confirming from merely moving on; `false` ignores key repeat.
  bool entered = ImGui::IsItemDeactivated() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false);
  ImGui::Dummy({0, 4});
  // The two colours and two style variables pushed from here are popped after EndChild; the counts
  // there must change along with any push added or removed.
  ImGui::PushStyleColor(ImGuiCol_ChildBg, ImGui::ColorConvertU32ToFloat4(packed(palette[kListBackground])));
  ImGui::PushStyleColor(ImGuiCol_Border, ImGui::ColorConvertU32ToFloat4(packed(palette[kBorderColour])));
  ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 4);
  // A 4-point margin inside the frame leaves the names a column of 222 by 250 points.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {4, 4});
  ImGui::BeginChild(list_id, {230, 258}, true);
  for (const std::string& n : names) {
    const ImGuiSelectableFlags flags = double_click_confirms ? ImGuiSelectableFlags_AllowDoubleClick : 0;
    // With AllowDoubleClick the selectable reports the second click as well, which lets the test
    // inside see a double-click. `match` was worked out by the caller before this click, so the
    // highlight and the picture follow the new name on the next frame.
    if (gui::Selectable(n.c_str(), match && *match == n, flags)) {
      dialogs.block_name_input = n;
      dialogs.block_dialog_error.reset();
      if (double_click_confirms && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) entered = true;
    }
    observe_last_item(app.control, n, "option", true, match && *match == n);
  }
  ImGui::EndChild();
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor(2);
  ImGui::SameLine();
  ImGui::BeginGroup();
  w.coloured(palette[palette_index::kSecondaryText], tr("Preview"));
  // The local shared pointer keeps the picture alive while the box draws from the raw pointer.
  std::shared_ptr<const render::DisplayList> picture = match ? block_preview(app, *match) : nullptr;
  block_preview_box(picture.get(), empty_caption, 220, 170);
  ImGui::Dummy({0, 4});
  w.coloured(palette[palette_index::kSecondaryText], tr("Description"));
  std::string description;
  if (match)
    if (doc::SharedBlock b = engine::current_block_definition(app.session, *match)) description = b->description;
  // A dash stands for a block without a description and for a name no block has.
  ImGui::TextUnformatted(description.empty() ? "\xE2\x80\x94" : description.c_str());
  ImGui::EndGroup();
  return entered;
}

// Runs `bedit` on the trimmed field and returns true when it succeeded, which callers take as
// leave to close. `save` has three states: true or false answers the question about unsaved
// changes, while nullopt leaves the key out of the parameters because nothing was asked. A failure
// puts its message in the dialog.
bool open_typed_block(AppState& app, std::optional<bool> save) {
  BlockDialogs& dialogs = block_dialogs(app);
  Json p{{"name", std::string(base::trim_unicode(dialogs.block_name_input))}, {"create", true}};
  if (save) p["save"] = *save;
  auto done = run_command_from_ui(app, "bedit", base::JsonValue(std::move(p)));
  if (!done) block_dialogs(app).block_dialog_error = done.error();
  return done.has_value();
}

// Returns true only when the dialog may close. A blank name does nothing. If the block being
// edited has unsaved changes and another name is typed, it only raises the save question, which
// show_bedit_dialog draws from the next frame on. With changes pending in "Door", typing "door"
// goes straight to the command, while "Window" asks first.
bool confirm_bedit_dialog(AppState& app) {
  BlockDialogs& dialogs = block_dialogs(app);
  const std::string candidate(base::trim_unicode(dialogs.block_name_input));
  if (candidate.empty()) return false;
  const engine::DocumentSlot* slot = app.session.current_document();
  std::shared_ptr<const engine::BlockEditorState> editor = slot ? engine::block_editor_state(*slot) : nullptr;
  // `editor` is null whenever `slot` is, so testing it first also protects the dereference of
  // `slot`.
  if (editor && engine::block_editor_has_unsaved_changes(*slot) && !base::ascii_iequal(candidate, editor->name)) {
    // The command is tried with `check` before the user is asked, so a name it refuses shows its
    // error at once instead of after a pointless question about saving.
    auto checked = run_command_from_ui(app, "bedit",
                                       base::JsonValue(Json{{"name", candidate}, {"create", true}, {"check", true}}));
    if (checked) block_dialogs(app).bedit_save_prompt = true;
    else block_dialogs(app).block_dialog_error = checked.error();
    return false;
  }
  return open_typed_block(app, std::nullopt);
}

// The pivot of one half puts the window's middle, not its corner, on the centre of the viewport.
// The Appearing condition applies this only when the window appears, so the user can then move it.
void centred_next_window() {
  ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, {0.5f, 0.5f});
}

}  // namespace

// The entry for the current drawing goes in after the sort and so is first whatever the block
// names are. Callers rely on this: the list is never empty, its front is a usable default, and
// show_bsaveas_dialog drops the first entry.
std::vector<std::string> bedit_block_names(const doc::Drawing& d) {
  std::vector<std::string> out = engine::editable_block_names(d);
  sort_block_names_folded(out);
  out.insert(out.begin(), std::string(engine::kCurrentDrawing));
  return out;
}

// Puts a block's name in the field in its listed spelling, whatever case the caller used. When it
// returns false, the field keeps its old text.
bool edit_block_in_dialog(AppState& app, std::string_view block) {
  const engine::DocumentSlot* slot = app.session.current_document();
  if (!slot || !slot->drawing) return false;
  const std::vector<std::string> offered = bedit_block_names(*slot->drawing);
  const auto listed = std::ranges::find_if(offered, [&](const std::string& n) { return base::ascii_iequal(n, block); });
  if (listed == offered.end()) return false;
  block_dialogs(app).block_name_input = *listed;
  return true;
}

// Decides whether the dialog for a command has anything to ask and, for the two naming dialogs,
// fills the shared fields first. For `bclose` the answer is simply whether there are unsaved
// changes. An unknown command name gives false.
bool prepare_block_editor_dialog(AppState& app, std::string_view name) {
  const engine::DocumentSlot* slot = app.session.current_document();
  if (!slot || !slot->drawing) return false;
  BlockDialogs& dialogs = block_dialogs(app);
  std::shared_ptr<const engine::BlockEditorState> editor = engine::block_editor_state(*slot);
  if (name == "bedit") {
    // A precondition that returns a true result ends the attempt here, before any dialog field is
    // touched.
    if (const engine::CommandSpec* entry = engine::find_command(*app.session.catalog, "bedit");
        entry && entry->precondition && entry->precondition(app.session))
      return false;
    // One selected block reference is what the command edits without asking.
    if (slot->selection.size() == 1)
      if (const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, slot->selection.front());
          e && (*e)->kind.get_if<doc::Insert>())
        return false;
    // The proposal is the block being edited or, outside the editor, the name last left in the
    // field. If that is not listed, as with an empty field, the first entry, the current drawing,
    // takes its place.
    std::string initial = editor ? editor->name : dialogs.block_name_input;
    const std::vector<std::string> names = bedit_block_names(*slot->drawing);
    if (!listed_match(names, initial)) initial = names.front();
    dialogs.block_name_input = initial;
    dialogs.block_dialog_error.reset();
    // show_bedit_dialog draws the save question instead of the name list while this flag is set,
    // so it is cleared for the dialog to begin at the list.
    dialogs.bedit_save_prompt = false;
    dialogs.block_preview_cache.reset();  // the block pictures are drawn afresh
    return true;
  }
  if (!editor) return false;
  if (name == "bclose") return engine::block_editor_has_unsaved_changes(*slot);
  if (name == "bsaveas") {
    // When the drawing itself is being edited there is no block to save under a new name.
    if (editor->edits_drawing_itself) return false;
    dialogs.block_name_input = editor->name;
    dialogs.block_dialog_error.reset();
    dialogs.bedit_save_prompt = false;
    return true;
  }
  return false;
}

// Draws one frame, either the name list or the save question that may follow it. Both use the same
// window ID, the part of the title after "###", so they count as one window and a translated
// caption does not alter its identity. Clearing `keep_open` ends the dialog.
void show_bedit_dialog(AppState& app, UiState&, bool& keep_open) {
  const engine::DocumentSlot* slot = app.session.current_document();
  if (!slot || !slot->drawing) {
    keep_open = false;
    return;
  }
  BlockDialogs& dialogs = block_dialogs(app);
  std::shared_ptr<const engine::BlockEditorState> editor = engine::block_editor_state(*slot);
  // While a block is being edited, the names come from the parent drawing if there is one,
  // otherwise from the slot's own drawing. The reference points into the editor state or the slot,
  // so it is used only before a command runs.
  const engine::DrawingPtr& host = editor && editor->parent.drawing ? editor->parent.drawing : slot->drawing;
  const std::vector<std::string> names = bedit_block_names(*host);
  const std::string candidate(base::trim_unicode(dialogs.block_name_input));
  const std::string* match = listed_match(names, candidate);
  const std::string title = fmt::format("{}###Edit Block Definition", tr("Edit Block Definition"));
  const Palette palette = theme_palette();
  centred_next_window();
  if (dialogs.bedit_save_prompt) {
    // 255 stands for no button pressed in this frame; 1 is Yes, 0 is No and 2 is Cancel.
    std::uint8_t choice = 255;
    // No close flag is passed, so this window has no close button and the question is answered by
    // one of its three buttons.
    if (gui::Begin(title.c_str(), nullptr,
                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize)) {
      observe_current_window(app.control, tr_string("Edit Block Definition"), "dialog");
      ImGui::Dummy({420, 0});
      ImGui::TextUnformatted(
          tr_fill("Save changes to block \"{name}\"?", {{"name", editor ? editor->name : std::string()}}).c_str());
      ImGui::Dummy({0, 8});
      for (auto [caption, value] : {std::pair{"Yes", 1}, {"No", 0}, {"Cancel", 2}}) {
        if (gui::Button(tr(caption))) choice = static_cast<std::uint8_t>(value);
        observe_last_item(app.control, tr_string(caption), "button");
        ImGui::SameLine();
      }
      // Each button is followed by SameLine, including the last, so the row has to be ended here.
      ImGui::NewLine();
    }
    // ImGui requires End even when Begin returned false, which is why it stands outside the block.
    ImGui::End();
    if (choice != 255) {
      // The flag drops for every answer. Cancel therefore leads back to the name list with the
      // typed name intact, and so does a failed Yes or No, with the error shown there.
      dialogs.bedit_save_prompt = false;
      if (choice != 2 && open_typed_block(app, choice == 1)) keep_open = false;
    }
    return;
  }
  DialogButtons b;
  bool entered = false;
  if (gui::Begin(title.c_str(), &keep_open,
                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize)) {
    observe_current_window(app.control, "Edit Block Definition", "dialog");
    DialogWidgets w{app};
    ImGui::TextUnformatted(tr("Block to create or edit"));
    // The "New block" caption appears only for a name that is neither blank nor listed.
    entered = block_name_list_and_preview(app, dialogs, names, match, "bedit-blocks",
                                          candidate.empty() || match ? "" : tr("New block"), true);
    if (dialogs.block_dialog_error) w.coloured(palette[kWarningColour], *dialogs.block_dialog_error);
    ImGui::Separator();
    b = w.ok_cancel(candidate);
  }
  ImGui::End();
  // Cancel wins if the field's editing also ended with Enter in the same frame. The command runs
  // only after End, once the window is complete.
  if (b.cancel) keep_open = false;
  else if ((b.ok || entered) && confirm_bedit_dialog(app)) keep_open = false;
}

void show_bsaveas_dialog(AppState& app, UiState&, bool& keep_open) {
  const engine::DocumentSlot* slot = app.session.current_document();
  std::shared_ptr<const engine::BlockEditorState> editor = slot ? engine::block_editor_state(*slot) : nullptr;
  if (!editor) {
    keep_open = false;
    return;
  }
  BlockDialogs& dialogs = block_dialogs(app);
  const engine::DrawingPtr& host = editor->parent.drawing ? editor->parent.drawing : slot->drawing;
  std::vector<std::string> names = bedit_block_names(*host);
  // Removes the current drawing's entry, which bedit_block_names puts first, leaving only blocks.
  names.erase(names.begin());
  const std::string candidate(base::trim_unicode(dialogs.block_name_input));
  const std::string* match = listed_match(names, candidate);
  // True only for a listed block other than the one being edited. While editing "Door", "DOOR"
  // gives false, a listed "Window" gives true, and an unlisted "Gate" gives false. The same value
  // controls the warning and is sent to the command, so the two agree.
  const bool replace = match && !base::ascii_iequal(*match, editor->name);
  const Palette palette = theme_palette();
  DialogButtons b;
  bool entered = false;
  centred_next_window();
  const std::string title = fmt::format("{}###Save Block As", tr("Save Block As"));
  if (gui::Begin(title.c_str(), &keep_open,
                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize)) {
    observe_current_window(app.control, tr_string("Save Block As"), "dialog");
    DialogWidgets w{app};
    ImGui::TextUnformatted(tr("Block name"));
    // Double-click does not confirm here, since a listed name may be one that OK redefines; Enter
    // in the field still does.
    entered = block_name_list_and_preview(app, dialogs, names, match, "bsaveas-blocks", "", false);
    if (replace)
      w.coloured(palette[kWarningColour], tr_fill("Block {name} already exists: OK redefines it.", {{"name", candidate}}));
    if (dialogs.block_dialog_error) w.coloured(palette[kWarningColour], *dialogs.block_dialog_error);
    ImGui::Separator();
    b = w.ok_cancel(candidate);
  }
  ImGui::End();
  if (b.cancel) {
    keep_open = false;
  } else if ((b.ok || entered) && !candidate.empty()) {
    auto saved = run_command_from_ui(app, "bsaveas", base::JsonValue(Json{{"name", candidate}, {"replace", replace}}));
    // On failure the dialog stays open with the message, and the name can be corrected.
    if (saved) keep_open = false;
    else block_dialogs(app).block_dialog_error = saved.error();
  }
}

void show_bclose_prompt(AppState& app, UiState&, bool& keep_open) {
  const engine::DocumentSlot* slot = app.session.current_document();
  std::shared_ptr<const engine::BlockEditorState> editor = slot ? engine::block_editor_state(*slot) : nullptr;
  if (!editor) {
    keep_open = false;
    return;
  }
  const std::string name = editor->name;
  // 2 means no choice yet, 1 saves and closes, 0 closes without saving. Cancel is kept in its own
  // flag because it runs no command.
  std::uint8_t choice = 2;
  bool cancel = false;
  centred_next_window();
  const std::string title = fmt::format("{}###Close Block Editor", tr("Close Block Editor"));
  if (gui::Begin(title.c_str(), &keep_open,
                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize)) {
    observe_current_window(app.control, tr_string("Close Block Editor"), "dialog");
    ImGui::Dummy({420, 0});
    ImGui::TextUnformatted(tr_fill("Block {name} has changes that are not saved.", {{"name", name}}).c_str());
    ImGui::Dummy({0, 8});
    if (const std::optional<RowAnswer> a = show_prompt_row(PromptRow::BlockCloseChoices, {.name = name}, prompt_accent()))
      choice = *a == RowAnswer::SaveAndClose ? 1 : 0;
    ImGui::Separator();
    cancel = show_prompt_row(PromptRow::BlockCloseCancel, {}, prompt_accent()) == RowAnswer::Cancel;
  }
  ImGui::End();
  if (choice != 2) {
    keep_open = false;
    (void)run_command_from_ui(app, "bclose", base::JsonValue(Json{{"save", choice == 1}}));
  }
  // Only the prompt closes; the block stays in the editor with its changes.
  if (cancel) keep_open = false;
}

// True means show_authoring_prompt should appear. The document's id is recorded before the other
// tests, so a drawing that fails them at its first look is not asked about later either.
bool offer_authoring_prompt(AppState& app) {
  const engine::DocumentSlot* slot = app.session.current_document();
  if (!slot || !slot->drawing) return false;
  // Each document is looked at once, when it first becomes current; the question then
  // takes the place of any dialog open at that moment.
  if (!block_dialogs(app).authoring_checked.insert(slot->id).second) return false;
  // The question needs a drawing with a file path that is not already in the Block Editor, no
  // running command, and a model space that is itself a dynamic block.
  return slot->path && !slot->block_editor_open && !app.session.running &&
         doc::is_dynamic_block(*slot->drawing, "*Model_Space");
}

// Yes opens the drawing in the Block Editor, No leaves it open as it is, and Cancel closes the
// drawing again.
void show_authoring_prompt(AppState& app, UiState&, bool& keep_open) {
  const engine::DocumentSlot* slot = app.session.current_document();
  const std::string name = slot && slot->path ? std::filesystem::path(*slot->path).filename().string()
                                              : tr_string("This drawing");
  std::string answer;
  centred_next_window();
  const std::string title = fmt::format("{}###Open in Block Editor", tr("Open in Block Editor"));
  if (gui::Begin(title.c_str(), &keep_open,
                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize)) {
    observe_current_window(app.control, tr_string("Open in Block Editor"), "dialog");
    ImGui::Dummy({420, 0});
    ImGui::TextUnformatted(fmt::format("{} {}", name, tr("contains authoring elements. Open in Block Editor?")).c_str());
    ImGui::Dummy({0, 8});
    for (const char* caption : {"Yes", "No", "Cancel"}) {
      // The answer is taken from the untranslated caption, so the comparisons below hold in every
      // interface language.
      if (gui::Button(tr(caption))) answer = base::ascii_to_lower(caption);
      observe_last_item(app.control, tr_string(caption), "button");
      ImGui::SameLine();
    }
    ImGui::NewLine();
  }
  ImGui::End();
  // No button was pressed. If the window was closed from its title bar, Begin has already cleared
  // `keep_open`, and the drawing stays open as with No.
  if (answer.empty()) return;
  keep_open = false;
  // A default-constructed expected holds a value, so No, which runs nothing, counts as success and
  // echoes no error.
  std::expected<base::JsonValue, std::string> done;
  if (answer == "yes")
    done = run_command_from_ui(app, "bedit", base::JsonValue(Json{{"name", std::string(engine::kCurrentDrawing)}}));
  else if (answer == "cancel")
    done = run_command_from_ui(app, "close", base::JsonValue());
  // The prompt is already closing, so the error goes to the session's echo rather than into a
  // dialog.
  if (!done) engine::session_echo(app.session, done.error());
}

}  // namespace quodra::ui
