/*
 * Runs the hatch dialog from command word to finished command. Opening builds a state, tagged with
 * the document and layout it belongs to, and shares it through app.hatch_dialog. Each frame the
 * body edits that state and reports at most one action, which show_hatch_dialog carries out after
 * the window has ended. A pick hides the dialog but keeps the state; resume_hatch_dialog, called
 * every frame, merges the result and shows it again once the command is over. OK turns the state
 * into one command call, and the state is dropped when the dialog closes or its space is no longer
 * current.
 */
#include "ui/dialogs/hatch/hatch_dialog.h"

#include <imgui.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/cmd/hatch/hatch_pick.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "ui/look/dialog_pieces.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/text_size.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/pickers/choice_lists.h"
#include "ui/pickers/colour_picker.h"
#include "ui/pickers/pattern_gallery.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

// The drawing and space a dialog belongs to: the document's id, and the paper layout
// worked in (none for model space and for work through a floating viewport).
struct HatchSpaceKey {
  std::uint64_t document = 0;
  std::optional<std::string> layout;
  friend bool operator==(const HatchSpaceKey&, const HatchSpaceKey&) = default;
};

// No value without a drawing. The layout is read at the time of the call, so changing from one
// paper layout to another gives a different key for the same document.
std::optional<HatchSpaceKey> hatch_space_key(const AppState& app) {
  const engine::DocumentSlot* slot = app.session.current_document();
  if (!slot || !slot->drawing) return std::nullopt;
  return HatchSpaceKey{slot->id, engine::current_space(app.session)};
}

// Compared as optionals: without a drawing the current key has no value and never equals the
// state's, so a dialog cannot outlive its drawing.
bool belongs_to_current_space(const AppState& app, const HatchDialogState& state) {
  return hatch_space_key(app) == std::optional<HatchSpaceKey>(HatchSpaceKey{state.document, state.layout});
}

// Sets the state and the dialog's name together. The frame code shows the window by the name and
// reads the state, and a name without a state would make show_hatch_dialog open a fresh one.
void install_hatch_state(AppState& app, UiState& ui, HatchDialogState state) {
  app.hatch_dialog = std::make_shared<HatchDialogState>(std::move(state));
  ui.dialog = std::string(kHatchDialogName);
}

bool hatch_dialog_shown(const UiState& ui) { return ui.dialog && *ui.dialog == kHatchDialogName; }

// Takes the untranslated text and translates it for both the label and the observed name, so
// callers pass the English words.
bool hatch_button(AppState& app, const char* text, bool enabled = true) {
  ImGui::BeginDisabled(!enabled);
  const bool clicked = gui::Button(tr(text));
  ImGui::EndDisabled();
  observe_last_item(app.control, tr_string(text), "button", enabled);
  return clicked && enabled;
}

template <class T>
void hatch_choice(AppState& app, const char* text, T& slot, T value) {
  // A selectable fills the row by default; sized to its text, it leaves room for the next choice
  // after SameLine. The slot is written only on a click, and the choice equal to it is drawn as
  // selected.
  if (gui::Selectable(tr(text), slot == value, 0, ImGui::CalcTextSize(tr(text)))) slot = value;
  observe_last_item(app.control, tr_string(text), "selectable");
}

// A section heading, emphasised. It stays on one line: the window fits itself when it first
// opens to a layout made at its smallest size, where wrapped headings would run tall. A
// text has no id of its own: the heading's comes from its text, so it does not take the
// place of another text among the observed controls.
void hatch_heading(AppState& app, const char* text) {
  const std::string shown = tr_string(text);
  strong_text(shown, std::nullopt, StrongWrap::None);
  observe_last_item_as(app.control, text_id_here(shown), shown, "heading");
}

void hatch_checkbox(AppState& app, const char* text, bool& flag) {
  gui::Checkbox(tr(text), &flag);
  observe_last_item(app.control, tr_string(text), "checkbox");
}

// Leaves the cursor in the second column, so the widget drawn next becomes the row's value. It
// must be called inside a two-column table.
void hatch_grid_label(const char* text) {
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(tr(text));
  ImGui::TableNextColumn();
}

// The widget works on a float, so the double is written back only after an edit. Otherwise merely
// showing an angle of 0.1 would turn it into 0.10000000149.
void hatch_angle_drag(double& angle) {
  float v = static_cast<float>(angle);
  ImGui::SetNextItemWidth(160);
  if (gui::DragFloat("##angle", &v, 1.0f, -360.0f, 360.0f, "%.2f\xC2\xB0", ImGuiSliderFlags_AlwaysClamp))
    angle = std::clamp(static_cast<double>(v), -360.0, 360.0);
}

// The Pattern page's grid: Angle, then Scale.
void hatch_pattern_grid(HatchFillOptions& o) {
  // Returns before the style push, so that push, pop and EndTable stay paired when the table is
  // not drawn.
  if (!ImGui::BeginTable("hatch_pattern", 2)) return;
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, {6, 3});
  hatch_grid_label("Angle");
  hatch_angle_drag(o.angle);
  hatch_grid_label("Scale");
  float scale = static_cast<float>(o.scale);
  ImGui::SetNextItemWidth(160);
  // The clamp is repeated in double because the limits do not all survive as floats: 0.0001f is
  // slightly below 0.0001, and the clamp lifts it back to the exact limit.
  if (gui::DragFloat("##scale", &scale, 0.05f, 0.0001f, 1000000.0f, "%.4g", ImGuiSliderFlags_AlwaysClamp))
    o.scale = std::clamp(static_cast<double>(scale), 0.0001, 1000000.0);
  ImGui::PopStyleVar();
  ImGui::EndTable();
}

// The Gradient page's grid: the two colours, the shape, Inverted, Centered and Angle.
void hatch_gradient_grid(HatchFillOptions& o) {
  if (!ImGui::BeginTable("hatch_gradient", 2)) return;
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, {6, 3});
  hatch_grid_label("Color 1");
  if (std::optional<doc::Color> c = color_swatch_label("hatch_color1", o.color1, false, 160)) o.color1 = *c;
  hatch_grid_label("Color 2");
  if (std::optional<doc::Color> c = color_swatch_label("hatch_color2", o.color2, false, 160)) o.color2 = *c;
  hatch_grid_label("Shape");
  ImGui::SetNextItemWidth(160);
  if (gui::BeginCombo("##hatch_shape", std::string(gradient_shape_label(o.gradient_name)).c_str())) {
    gradient_shape_list(o.gradient_name);
    ImGui::EndCombo();
  }
  hatch_grid_label("");
  gui::Checkbox(tr("Inverted"), &o.inverted);
  hatch_grid_label("");
  gui::Checkbox(tr("Centered"), &o.centered);
  hatch_grid_label("Angle");
  // The same field as on the Pattern page, so an angle set on one page is kept when the other is
  // chosen.
  hatch_angle_drag(o.angle);
  ImGui::PopStyleVar();
  ImGui::EndTable();
}

// Below "Specified origin": the origin pick, the picked point, "Default to boundary
// extents" and the corner of the extents used while no point is picked.
void hatch_specified_origin_group(AppState& app, HatchFillOptions& o, HatchAction& action) {
  // Disabled blocks nest in ImGui: while this outer one is on, the inner ones cannot enable
  // anything again.
  ImGui::BeginDisabled(!o.specified_origin);
  if (hatch_button(app, "Click to set new origin")) action = HatchAction::Origin;
  if (o.origin_point)
    ImGui::TextUnformatted(tr_fill("Origin: {x}, {y}", {{"x", format_coordinate(o.origin_point->x)},
                                                          {"y", format_coordinate(o.origin_point->y)}})
                               .c_str());
  // There is no flag of its own for this box; it is ticked exactly while no point is picked. It
  // can only be switched on, which drops the point, and is then disabled. The way to untick it is
  // to pick an origin.
  bool defaulted = !o.origin_point;
  ImGui::BeginDisabled(defaulted);
  if (gui::Checkbox(tr("Default to boundary extents"), &defaulted) && defaulted) o.origin_point.reset();
  ImGui::EndDisabled();
  // The corner matters only while there is no picked point, so the list is disabled once there is
  // one.
  ImGui::BeginDisabled(o.origin_point.has_value());
  ImGui::SetNextItemWidth(160);
  if (gui::BeginCombo("##hatch_origin_mode", std::string(hatch_origin_label(o.origin_corner)).c_str())) {
    (void)hatch_origin_list(o.origin_corner);
    ImGui::EndCombo();
  }
  ImGui::EndDisabled();
  ImGui::EndDisabled();
}

void hatch_fill_column(AppState& app, HatchDialogState& s, HatchAction& action) {
  HatchFillOptions& o = s.options;
  hatch_choice(app, "Pattern", o.gradient, false);
  ImGui::SameLine();
  hatch_choice(app, "Gradient", o.gradient, true);
  ImGui::Separator();
  if (o.gradient) {
    hatch_gradient_grid(o);
  } else {
    ImGui::BeginChild("hatch_swatches", {0, 220}, true);
    // The picker returns a name only when one was chosen in this frame; otherwise the pattern
    // stays.
    if (std::optional<std::string> picked = pattern_swatch_picker(app, o.pattern, "")) o.pattern = std::move(*picked);
    ImGui::EndChild();
    hatch_pattern_grid(o);
  }
  ImGui::Separator();
  hatch_heading(app, "Hatch origin");
  hatch_choice(app, "Use current origin", o.specified_origin, false);
  ImGui::SameLine();
  hatch_choice(app, "Specified origin", o.specified_origin, true);
  hatch_specified_origin_group(app, o, action);
}

void hatch_boundaries_column(AppState& app, HatchDialogState& s, HatchAction& action) {
  // Boundaries are shown for a new hatch and for one edited hatch. With two or more, only the
  // options below apply, since picked points and loop numbers could not be told apart between
  // them.
  if (s.edit_handles.size() < 2) {
    hatch_heading(app, "Boundaries");
    if (hatch_button(app, "Add: Pick points")) action = HatchAction::Points;
    if (hatch_button(app, "Add: Select objects")) action = HatchAction::Objects;
    // Counts picked points and picked objects together, which is also what Clear empties. With a
    // sum of 0 the button is disabled.
    const std::size_t n = s.points.size() + s.boundary_handles.size();
    const std::string count = tr_fill("Boundaries picked: {n}", {{"n", std::to_string(n)}});
    ImGui::TextUnformatted(count.c_str());
    observe_last_item(app.control, count, "label");
    ImGui::SameLine();
    if (hatch_button(app, "Clear", n != 0)) {
      s.points.clear();
      s.boundary_handles.clear();
    }
    if (s.edit_handles.size() == 1) {
      // The height follows the rows up to a limit: 3 loops give 24 * 3 + 8 = 80, while 5 would
      // give 128 and are held at 120 with scrolling.
      ImGui::BeginChild("hatch_loops", {0, std::min(120.0f, 24.0f * s.loop_kinds.size() + 8)}, false);
      for (std::uint32_t i = 0; i < s.loop_kinds.size(); ++i) {
        const std::string label = std::string(tr("Boundary")) + " " + std::to_string(i + 1) + " (" +
                                  tr(s.loop_kinds[i] ? "Outer" : "Island") + ")";
        // remove_loops holds indices from zero while the labels count from one, so ticking
        // Boundary 3 stores 2. An index is added only when it was absent, so none occurs twice,
        // and unticking erases it.
        const auto at = std::find(s.remove_loops.begin(), s.remove_loops.end(), i);
        bool checked = at != s.remove_loops.end();
        ImGui::PushID(static_cast<int>(i));
        if (gui::Checkbox(label.c_str(), &checked)) {
          if (checked) s.remove_loops.push_back(i);
          else std::erase(s.remove_loops, i);
        }
        ImGui::PopID();
      }
      ImGui::EndChild();
      ImGui::TextUnformatted(tr("Select boundaries to remove"));
    }
    ImGui::Separator();
  }
  hatch_heading(app, "Options");
  hatch_checkbox(app, "Associative", s.options.associative);
  // Offered only for new hatches; when editing, the hatches already exist.
  if (s.edit_handles.empty()) hatch_checkbox(app, "Create separate hatches", s.separate);
  hatch_heading(app, "Island detection");
  hatch_choice(app, "Normal", s.options.island_style, std::uint8_t{0});
  ImGui::SameLine();
  hatch_choice(app, "Outer", s.options.island_style, std::uint8_t{1});
  ImGui::SameLine();
  hatch_choice(app, "Ignore", s.options.island_style, std::uint8_t{2});
}

bool hatch_word_among(std::string_view id, std::initializer_list<std::string_view> words) {
  return std::find(words.begin(), words.end(), id) != words.end();
}

}  // namespace

bool hatch_dialog_enabled(const AppState& app) {
  const engine::DocumentSlot* slot = app.session.current_document();
  if (!slot || !slot->drawing) return false;
  const doc::HeaderValue* mode = doc::header_var(slot->drawing->header, "HPDLGMODE");
  // The dialog stays enabled when the variable is missing, and also when its value does not read
  // as an integer, since an empty optional differs from 0.
  return !mode || doc::header_value_as_int(*mode) != std::optional<std::int64_t>(0);
}

void open_hatch_dialog(AppState& app, UiState& ui, bool gradient_page) {
  const std::optional<HatchSpaceKey> key = hatch_space_key(app);
  if (!key) return;
  HatchDialogState state = new_hatch_dialog_state(*app.session.current_document()->drawing, key->document, gradient_page);
  // The layout has to be set before the dialog is shown. Left empty it would mean model space, and
  // a dialog opened in a paper layout would be dropped on its first frame.
  state.layout = key->layout;
  install_hatch_state(app, ui, std::move(state));
}

void open_hatch_edit(AppState& app, UiState& ui) {
  const std::optional<HatchSpaceKey> key = hatch_space_key(app);
  if (!key) return;
  const engine::DocumentSlot& slot = *app.session.current_document();
  // No value here means the selection gives no hatch to edit, and the code below goes on to a pick
  // instead.
  if (std::optional<HatchDialogState> state = hatch_edit_state(*slot.drawing, key->document, slot.selection)) {
    state->layout = key->layout;
    install_hatch_state(app, ui, std::move(*state));
    return;
  }
  // A placeholder that is never shown: it carries the document and layout through the pick, and
  // resume_hatch_dialog replaces it with the state of the picked hatch. That is why the dialog's
  // name is not set here.
  HatchDialogState state = new_hatch_dialog_state(*slot.drawing, key->document, false);
  state.layout = key->layout;
  app.hatch_dialog = std::make_shared<HatchDialogState>(std::move(state));
  start_hatch_pick(app, ui, HatchAction::Hatch);
}

void start_hatch_pick(AppState& app, UiState& ui, HatchAction action) {
  if (!app.hatch_dialog) return;
  // Remembered because resume_hatch_dialog treats a hatch to edit differently from the other
  // picks.
  app.hatch_pick_action = static_cast<std::uint8_t>(action);
  app.hatch_dialog->error.reset();
  // A result left from an earlier pick would otherwise be merged as if it belonged to this one.
  app.session.hatch_dialog_pick.reset();
  // Only this dialog is hidden; another open one stays, and the hatch dialog does not come back
  // until that is closed.
  if (hatch_dialog_shown(ui)) ui.dialog.reset();
  // The pick is built here so that it previews with the dialog's fill, not the
  // variables' defaults; the catalog's start checks and echo still apply.
  auto pick = std::make_unique<engine::HatchPickCommand>(app.hatch_dialog->options.gradient,
                                                         hatch_fill_settings(*app.hatch_dialog));
  if (engine::Outcome r = engine::start_prepared_command(app.session, "hatchpick", std::move(pick), "HATCHPICK"); !r) {
    // The state stays in app.hatch_dialog after a refusal, so for points, objects and origin the
    // dialog returns once no command is running.
    engine::session_echo(app.session, r.error().text());
    return;
  }
  // A command that is already over takes no more input, so the keyword is not sent.
  if (!app.session.running) return;
  // Indexed by the action's value, so the order must match the enum's: Points, Objects, Origin,
  // Hatch. The other actions have no entry here and must not reach this function.
  static constexpr const char* kKeywords[] = {"Points", "Objects", "oRigin", "Hatch"};
  if (engine::Outcome r = engine::submit_text_input(app.session, kKeywords[static_cast<int>(action)], false); !r)
    engine::session_echo(app.session, r.error().text());
}

void resume_hatch_dialog(AppState& app, UiState& ui) {
  // Waits while a command runs or any dialog is open, which is why start_hatch_pick hides this one
  // first.
  if (!app.hatch_dialog || app.hatch_pick_action == 255 || app.session.running || ui.dialog) return;
  // Both are taken out before the checks, so each early return below discards the pick and the
  // dialog together and nothing is tried again in the next frame.
  std::optional<engine::HatchDialogPick> pick = std::exchange(app.session.hatch_dialog_pick, std::nullopt);
  std::shared_ptr<HatchDialogState> state = std::exchange(app.hatch_dialog, nullptr);
  // The user may have changed document or layout during the pick; points picked for one space are
  // not carried into another.
  if (!belongs_to_current_space(app, *state)) return;
  if (app.hatch_pick_action == static_cast<std::uint8_t>(HatchAction::Hatch)) {
    // Without a picked hatch there is nothing to edit, so the placeholder is dropped and no dialog
    // appears.
    if (!pick) return;
    std::optional<HatchDialogState> edit =
        hatch_edit_state(*app.session.current_document()->drawing, state->document, pick->handles);
    if (!edit) return;
    edit->layout = state->layout;
    state = std::make_shared<HatchDialogState>(std::move(*edit));
  } else if (pick) {
    // Adds the pick to the settings made before the dialog was hidden. Without a pick the dialog
    // returns with its state unchanged.
    merge_hatch_pick(*state, *pick);
  }
  app.hatch_dialog = std::move(state);
  ui.dialog = std::string(kHatchDialogName);
}

bool apply_hatch_dialog(AppState& app) {
  if (!app.hatch_dialog) return true;
  // No call means that there is nothing to run, and the dialog closes as if done.
  std::optional<HatchCommandCall> call = build_hatch_command(*app.hatch_dialog);
  if (!call) {
    app.hatch_dialog.reset();
    return true;
  }
  auto ran = run_command_from_ui(app, call->id, call->args);
  if (!ran) {
    // The state is kept with the error in it, so the dialog stays open with the user's settings
    // and hatch_dialog_body shows the text.
    app.hatch_dialog->error = ran.error();
    return false;
  }
  app.hatch_dialog.reset();
  return true;
}

void hatch_dialog_body(AppState& app, HatchDialogState& s, HatchAction& action) {
  // A table without borders puts its cell padding on each side of the boundary between
  // its columns: half the gap on each side. The padding is read when the table begins, so
  // the tables inside the columns keep theirs.
  constexpr float kColumnGap = 16;
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(kColumnGap / 2, ImGui::GetStyle().CellPadding.y));
  const bool columns = ImGui::BeginTable("hatch_columns", 2, ImGuiTableFlags_SizingFixedFit);
  ImGui::PopStyleVar();
  if (columns) {
    ImGui::TableSetupColumn("fill", ImGuiTableColumnFlags_WidthFixed, 340);
    ImGui::TableSetupColumn("boundaries", ImGuiTableColumnFlags_WidthFixed, 230);
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    hatch_fill_column(app, s, action);
    ImGui::TableNextColumn();
    hatch_boundaries_column(app, s, action);
    ImGui::EndTable();
  }
  if (s.error) {
    ImGui::PushStyleColor(ImGuiCol_Text, packed(theme_palette()[51]));
    ImGui::TextWrapped("%s", s.error->c_str());
    ImGui::PopStyleColor();
    observe_last_item(app.control, *s.error, "label");
  }
  ImGui::Separator();
  // A new hatch needs at least one picked point or object before OK is enabled; an edit does not,
  // as its hatches already have boundaries.
  if (hatch_button(app, "OK", !s.edit_handles.empty() || !s.points.empty() || !s.boundary_handles.empty()))
    action = HatchAction::Ok;
  ImGui::SameLine();
  if (hatch_button(app, "Cancel")) action = HatchAction::Cancel;
}

void show_hatch_dialog(AppState& app, UiState& ui, bool& keep_open) {
  if (!app.hatch_dialog) open_hatch_dialog(app, ui, false);
  // Checked every frame: after a change of document or layout the dialog closes rather than act on
  // the wrong space. The check for a state comes first because opening does nothing without a
  // drawing.
  if (!app.hatch_dialog || !belongs_to_current_space(app, *app.hatch_dialog)) {
    app.hatch_dialog.reset();
    keep_open = false;
    return;
  }
  // Keeps the state alive for the whole frame, even if app.hatch_dialog is released while the
  // controls use it.
  std::shared_ptr<HatchDialogState> state = app.hatch_dialog;
  HatchAction action = HatchAction::None;
  const char* title = state->edit_handles.empty() ? "Hatch and Gradient" : "Hatch Edit";
  // The id after ### is the same for both titles and for each translation, so ImGui treats them as
  // one window.
  const std::string window = std::string(tr(title)) + "###hatch_dialog";
  grow_to_content(window.c_str());
  if (gui::Begin(window.c_str(), &keep_open, ImGuiWindowFlags_NoCollapse)) {
    observe_current_window(app.control, title, "dialog");
    hatch_dialog_body(app, *state, action);
  }
  ImGui::End();
  // Acted on only after End, because these cases hide or drop the dialog the controls were just
  // drawn from.
  switch (action) {
    case HatchAction::Points: case HatchAction::Objects: case HatchAction::Origin: case HatchAction::Hatch:
      start_hatch_pick(app, ui, action);
      break;
    case HatchAction::Ok:
      if (apply_hatch_dialog(app)) keep_open = false;
      break;
    case HatchAction::Cancel:
      app.hatch_dialog.reset();
      keep_open = false;
      break;
    case HatchAction::None:
      // Closed from the title bar. The state goes too, or a later opening through
      // show_hatch_dialog would find the old settings.
      if (!keep_open) app.hatch_dialog.reset();
      break;
  }
}

UiCommandResult hatch_dialog_command(AppState& app, UiState& ui, std::string_view id, const nlohmann::json& params) {
  // Any parameters, even an empty object, leave the word to the engine; only null counts as none.
  if (!params.is_null()) return {};
  // The words are compared exactly and in lower case. The same test picks the page: hatch, h and
  // bh open Pattern, gradient and gd open Gradient.
  const bool pattern_page = hatch_word_among(id, {"hatch", "h", "bh"});
  if ((pattern_page || hatch_word_among(id, {"gradient", "gd"})) && hatch_dialog_enabled(app)) {
    open_hatch_dialog(app, ui, !pattern_page);
    return {UiCommandResult::Kind::Done, {}, {}};
  }
  // HPDLGMODE is not consulted for these words, unlike for hatch and gradient.
  if (hatch_word_among(id, {"hatchedit", "he"}) && app.session.current_document()) {
    open_hatch_edit(app, ui);
    return {UiCommandResult::Kind::Done, {}, {}};
  }
  return {};
}

}  // namespace quodra::ui
