// The Block Definition dialog: a name, a base point, the objects, three behaviour flags, a
// unit and a description, made into a block by the structured `block` command. Picking a
// point or objects hides the dialog while the ordinary `id` or `select` command runs.
#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/blocks/block_references.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "engine/units/unit_format.h"
#include "text/unicode.h"
#include "ui/dialogs/blocks/block_dialog_widgets.h"
#include "ui/dialogs/blocks/block_dialogs.h"
#include "ui/look/combo_box.h"
#include "ui/look/dialog_pieces.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/small_rows.h"
#include "ui/look/theme.h"
#include "ui/look/tool_buttons.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/pickers/choice_lists.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

using Json = nlohmann::json;

const doc::Drawing* definition_drawing(const AppState& app) {
  const engine::DocumentSlot* slot = app.session.current_document();
  return slot && slot->drawing ? slot->drawing.get() : nullptr;
}

// The first listed name equal to the trimmed typed one, ASCII case ignored.
const std::string* matching_block_name(const std::vector<std::string>& names, std::string_view typed) {
  // The result points into names and is valid only while that vector stays unchanged. " door "
  // finds "Door", and no match gives null.
  const std::string_view t = base::trim_unicode(typed);
  for (const std::string& n : names)
    if (base::ascii_iequal(n, t)) return &n;
  return nullptr;
}

// What the user asked for in this frame. The body only records it and show_block_definition acts
// on it after End, because a pick closes the dialog and OK runs commands while the window would
// still be open.
struct DefinitionRequests {
  std::optional<BlockPick> pick;
  bool cancel = false, ok = false;
};

// Writes the fields straight into the dialog record and the button presses into req. existing was
// looked up before drawing, so the notice about redefining follows a changed name one frame later.
void block_definition_body(AppState& app, BlockDefinitionDialogState& s, const std::vector<std::string>& names,
                           const std::string* existing, DefinitionRequests& req) {
  const Palette palette = theme_palette();
  DialogWidgets w{app};
  // Name row.
  w.label(tr("Name"));
  ImGui::SetNextItemWidth(320);
  edit_text_field("##block_name", s.name);
  observe_last_item(app.control, tr_string("Name"), "textbox");
  ImGui::SameLine();
  if (text_button_with_tip(app.control, 108, 20, "Blocks", false)) ImGui::OpenPopup("block_name_list");
  if (ImGui::BeginPopup("block_name_list")) {
    block_name_menu(names, s.name);
    ImGui::EndPopup();
  }
  if (existing)
    w.coloured(palette[palette_index::kSecondaryText],
               tr_fill("Block \"{name}\" already exists; OK redefines it.", {{"name", *existing}}));
  ImGui::Dummy({0, 4});
  // Groups row.
  w.group_frame("Base point", palette, [&] {
    if (gui::Button(tr("Pick point"))) req.pick = BlockPick::BasePoint;
    observe_last_item(app.control, tr_string("Pick point"), "button");
    w.coordinate_drag_row("X", "##block_base_x", s.base_x);
    w.coordinate_drag_row("Y", "##block_base_y", s.base_y);
  });
  ImGui::SameLine();
  w.group_frame("Objects", palette, [&] {
    if (gui::Button(tr("Select Objects"))) req.pick = BlockPick::Objects;
    observe_last_item(app.control, tr_string("Select Objects"), "button");
    // The numbers 0, 1 and 2 are indexes into kKeep in block_definition_params, so the two orders
    // have to stay the same.
    w.radio("Retain", s.keep, 0);
    w.radio("Convert to block", s.keep, 1);
    w.radio("Delete", s.keep, 2);
    if (s.handles.empty())
      w.coloured(palette[kWarningColour], tr("No objects selected"));
    else
      w.coloured(palette[palette_index::kSecondaryText],
                 tr_plural(s.handles.size(), "{n} object selected", "{n} objects selected"));
  });
  ImGui::SameLine();
  w.group_frame("Behavior", palette, [&] {
    w.check("Annotative", s.annotative);
    w.check("Scale uniformly", s.scale_uniformly);
    w.check("Allow exploding", s.explodable);
  });
  ImGui::Dummy({0, 4});
  // Unit row.
  w.label(tr("Block unit"));
  if (begin_combo_box("block-definition-units", tr(engine::insunits_name(s.unit)).data(), {180.0f, std::nullopt})) {
    std::int64_t unit = s.unit;
    if (block_unit_list(unit)) s.unit = static_cast<std::uint8_t>(unit);
    end_combo_box();
  }
  observe_last_item(app.control, tr_string("Block unit"), "combobox");
  ImGui::TextUnformatted(tr("Description"));
  w.multiline("##block_description", "Description", s.description, 2);
  w.check("Open in block editor", s.open_in_editor);
  if (s.error) w.coloured(palette[kWarningColour], *s.error);
  ImGui::Separator();
  const DialogButtons b = w.ok_cancel(s.name, /*cancel_rightmost=*/true);
  req.ok = b.ok;
  req.cancel = b.cancel;
}

}  // namespace

// Leaves out null entries, anonymous blocks, names starting with '*' such as "*Model_Space", and
// blocks with an external reference path. Without a drawing the list is empty.
std::vector<std::string> definable_block_names(const doc::Drawing* d) {
  std::vector<std::string> out;
  if (!d) return out;
  for (const auto& [name, block] : d->blocks)
    if (block && !block->anonymous && !name.starts_with('*') && !block->xref_path) out.push_back(name);
  sort_block_names_folded(out);
  return out;
}

void sort_block_names_folded(std::vector<std::string>& names) {
  // By the full lower-case form, ties in byte order, so letter case never splits a run of names.
  std::ranges::sort(names, [](const std::string& a, const std::string& b) {
    // "beam", "Beam" and "Axis" come out as Axis, Beam, beam: the last two fold alike, and byte
    // order puts the capital first. Without the tie-break their order would be open, since
    // std::ranges::sort is not stable.
    const std::string la = text::unicode_lower(a), lb = text::unicode_lower(b);
    return la != lb ? la < lb : a < b;
  });
}

std::optional<BlockDefinitionDialogState> new_block_definition_state(const AppState& app) {
  const engine::DocumentSlot* slot = app.session.current_document();
  if (!slot || !slot->drawing) return std::nullopt;
  BlockDefinitionDialogState s;
  s.handles = engine::selection_handles(app.session);
  s.document_id = slot->id;
  // INSUNITS is taken over only as an integer from 0 to 24; otherwise the unit keeps its default.
  // The range is checked before the narrowing, since 300 cast to 8 bits would turn into 44.
  if (const doc::HeaderValue* v = doc::header_var(slot->drawing->header, "INSUNITS"))
    if (std::optional<std::int64_t> u = doc::header_value_as_int(*v); u && *u >= 0 && *u <= 24)
      s.unit = static_cast<std::uint8_t>(*u);
  return s;
}

Json block_definition_params(const BlockDefinitionDialogState& s) {
  // JSON has no NaN or infinity, so a coordinate that is not finite is sent as null.
  const auto coordinate = [](double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); };
  Json handles = Json::array();
  // Handles travel as upper-case hexadecimal without prefix or padding, 255 as "FF".
  for (doc::Handle h : s.handles) handles.push_back(fmt::format("{:X}", h.value));
  static constexpr std::array<const char*, 3> kKeep = {"retain", "convert", "delete"};
  return Json{{"name", std::string(base::trim_unicode(s.name))},
              {"base", Json::array({coordinate(s.base_x), coordinate(s.base_y)})},
              {"handles", std::move(handles)},
              {"keep", kKeep[std::min<std::size_t>(s.keep, 2)]},
              {"description", s.description},
              {"units", s.unit},
              {"explodable", s.explodable},
              {"scaleUniformly", s.scale_uniformly},
              {"annotative", s.annotative}};
}

void load_matching_block(BlockDefinitionDialogState& s, const doc::Drawing* d, const std::vector<std::string>& names) {
  const std::string* match = matching_block_name(names, s.name);
  // This runs in each frame the dialog is drawn, so loaded_from is what keeps the user's later
  // edits from being overwritten with the block's values. It stays set when the name stops
  // matching: going from "Door" to "Doorx" and back loads once, unless another block matched in
  // between.
  if (!match || (s.loaded_from && *s.loaded_from == *match)) return;
  s.loaded_from = *match;
  if (!d) return;
  doc::SharedBlock block = doc::block_by_name(*d, *match);
  if (!block) return;
  s.base_x = block->base_point.x;
  s.base_y = block->base_point.y;
  s.description = block->description;
  s.unit = block->units <= 24 ? block->units : 0;
  s.annotative = block->annotative;
  s.scale_uniformly = block->scale_uniformly;
  s.explodable = block->explodable;
}

// True means that the block was made and the dialog can close. A failed command leaves its message
// on the record for the dialog to show; an empty name returns false without one.
bool create_block_from_dialog(AppState& app) {
  std::optional<BlockDefinitionDialogState>& rec = block_dialogs(app).definition;
  if (!rec) return false;
  // A copy, because the name is needed again for bedit after the first command, when the record
  // may be gone.
  const std::string name(base::trim_unicode(rec->name));
  if (name.empty()) return false;
  auto made = run_command_from_ui(app, "block", base::JsonValue(block_definition_params(*rec)));
  // The record may be gone if the command reached the dialogs themselves; it is not.
  std::optional<BlockDefinitionDialogState>& after = block_dialogs(app).definition;
  if (!made) {
    if (after) after->error = made.error();
    return false;
  }
  if (after && after->open_in_editor)
    if (auto edited = run_command_from_ui(app, "bedit", base::JsonValue(Json{{"name", name}})); !edited)
      engine::session_echo(app.session, edited.error());
  return true;
}

void show_block_definition(AppState& app, UiState& ui, bool& keep_open) {
  BlockDialogs& dialogs = block_dialogs(app);
  if (!dialogs.definition) {
    keep_open = false;
    return;
  }
  const doc::Drawing* d = definition_drawing(app);
  const std::vector<std::string> names = definable_block_names(d);
  BlockDefinitionDialogState& s = *dialogs.definition;
  const std::string* existing = matching_block_name(names, s.name);
  // Name and object count before drawing. If either differs afterwards, the error of the last
  // attempt is cleared, as it spoke of other input.
  const std::string noted_name = s.name;
  const std::size_t noted_count = s.handles.size();
  DefinitionRequests req;
  const ImVec2 centre = ImGui::GetMainViewport()->GetCenter();
  ImGui::SetNextWindowPos(centre, ImGuiCond_Appearing, {0.5f, 0.5f});
  const std::string title = fmt::format("{}###Block Definition", tr("Block Definition"));
  if (gui::Begin(title.c_str(), &keep_open,
                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize)) {
    observe_current_window(app.control, tr_string("Block Definition"), "dialog");
    block_definition_body(app, s, names, existing, req);
  }
  ImGui::End();
  if (s.name != noted_name || s.handles.size() != noted_count) s.error.reset();
  // Comes after the drawing, so a name entered in this frame fills the other fields from its block
  // at once.
  load_matching_block(s, d, names);
  if (req.pick) {
    // The record outlives the hidden dialog, and pending_pick tells resume_block_definition what
    // to collect. Clearing last_finished keeps the result of a command from before the pick from
    // being taken for its outcome.
    s.pending_pick = *req.pick;
    ui.dialog.reset();
    app.session.last_finished.reset();
    // Picking objects starts from an empty selection. s.handles keeps the earlier objects until
    // the pick has finished.
    if (*req.pick == BlockPick::Objects)
      (void)run_command_from_ui(app, "select", base::JsonValue(Json{{"clear", true}}));
    // The point is asked for the block, under its name.
    if (engine::Outcome r = *req.pick == BlockPick::Objects ? engine::start_command(app.session, "select")
                                                            : engine::start_command_as(app.session, "id", "BLOCK");
        !r)
      engine::session_echo(app.session, r.error().text());
    // Returns ahead of the reset below, which would throw away the fields the user has filled in.
    // If the command did not start, pending_pick is still set and resume_block_definition can
    // reopen the dialog.
    return;
  }
  if (req.cancel) keep_open = false;
  else if (req.ok && create_block_from_dialog(app)) keep_open = false;
  // Reached with keep_open false after Cancel, the title bar's close button or a successful OK.
  // After a failed OK it is still true, so the record stays with its fields and its error.
  if (!keep_open) block_dialogs(app).definition.reset();
}

// The second half of a pick: does nothing until the command has ended and no other dialog is open,
// then collects the result and opens the dialog again on the same record.
void resume_block_definition(AppState& app, UiState& ui) {
  std::optional<BlockDefinitionDialogState>& rec = block_dialogs(app).definition;
  if (!rec || rec->pending_pick == BlockPick::None || app.session.running || ui.dialog) return;
  const engine::DocumentSlot* slot = app.session.current_document();
  // The handles and the base point belong to the document the dialog was opened for, so with
  // another one current the record is discarded.
  if (!slot || !slot->drawing || slot->id != rec->document_id) {
    rec.reset();
    return;
  }
  const auto& last = app.session.last_finished;
  const bool objects = rec->pending_pick == BlockPick::Objects;
  const std::optional<EndedCommand> ended =
      last ? std::optional<EndedCommand>(EndedCommand{last->first, last->second}) : std::nullopt;
  // If the pick did not finish, the earlier handles or base point stay as they were, and the
  // dialog comes back all the same.
  if (pick_finished(objects ? PickKind::Objects : PickKind::BasePoint, ended)) {
    if (objects) rec->handles = engine::selection_handles(app.session);
    else {
      rec->base_x = app.session.last_point.x;
      rec->base_y = app.session.last_point.y;
    }
  }
  rec->pending_pick = BlockPick::None;
  rec->error.reset();
  ui.dialog = "block";
}

}  // namespace quodra::ui
