/*
 * Runs the dialog that places a chosen block at the survey points of each code. A bare
 * `surveysymbols` goes through intercept_survey_symbols, which starts a selection when nothing is
 * selected or else calls scan_survey_codes. The scan runs the `surveysymbols` handler in preview
 * with an empty map and turns the answer into rows in `dialogs.symbols`. show_survey_symbols draws
 * those rows each frame, and Insert runs the command again with the blocks picked. Both runs use
 * the handles stored by the scan, since the selection itself is emptied. The dialog is dropped
 * when its drawing is no longer the current one.
 */
#include "ui/dialogs/survey/survey_symbols_dialog.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "engine/cmd/survey/survey_symbols.h"
#include "engine/session/catalog.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "ui/look/dialog_pieces.h"
#include "ui/look/prompt_rows.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"
#include "ui/menus/modal_dialog.h"
#include "ui/pickers/choice_lists.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

// new_modal and drop_modal_dialog must get this same string, as it identifies the dialog.
constexpr const char* kSurveySymbolsModal = "Symbols by Code###cc_survey_symbols";
// The cells and the list clipper both rely on this height; a row of any other height would put the
// clipper's positions out.
constexpr float kCodeRowHeight = 22;
constexpr float kCodeCellWidth = 184;
constexpr float kCountCellWidth = 56;
constexpr float kBlockListWidth = 180;
// Ten rows of 22; an eleventh makes the list scroll.
constexpr float kCodeListMaxHeight = 220;
// Above zero, so that the field cannot give a zero or negative scale, and equal to the smallest
// step that the rounding to four decimals keeps.
constexpr double kMinSymbolScale = 0.0001;
constexpr double kMaxSymbolScale = 1000000;
// Notes on what will not be placed read in amber whatever the theme.

// A cell of fixed size holding one line, left or right aligned and centred vertically.
void symbols_cell(const std::string& text, float width, bool right, std::uint32_t colour) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const ImVec2 size = ImGui::CalcTextSize(text.c_str());
  // Right-aligned text ends 4 short of the cell's edge: a number 20 wide in a cell of 56 starts at
  // 32.
  const float x = right ? at.x + width - size.x - 4 : at.x;
  ImGui::GetWindowDrawList()->AddText({x, at.y + (kCodeRowHeight - size.y) / 2}, colour, text.c_str());
  // The text went straight to the draw list, which does not move the cursor. The dummy takes up
  // the cell, so a long code cannot shift the columns after it.
  ImGui::Dummy({width, kCodeRowHeight});
}

enum class SymbolsAction { None, Insert, Cancel };

struct SymbolsBodyResult {
  SymbolsAction action = SymbolsAction::None;
  // Carried to the next frame, where it decides whether Escape belongs to the scale field.
  bool scale_focused = false;
};

// Changes the rows and the scale in `d` directly, but leaves running the command to
// show_survey_symbols, which acts on the returned action.
SymbolsBodyResult survey_symbols_body(AppState& app, SurveySymbolsDialog& d, const Palette& palette) {
  SymbolsBodyResult out;
  const std::uint32_t secondary = packed(palette[palette_index::kSecondaryText]);
  const std::uint32_t warning = packed(palette[palette_index::kWarning]);
  ImGui::Dummy({480, 0});
  ImGui::TextUnformatted(tr("Symbols by Code"));
  ImGui::Dummy({1, 4});
  survey_note(app, survey_code_counts_line(d), secondary);
  survey_note(app, tr_string("Choose the block to place at each code's points; a code left at (none) gets no block."),
               secondary);
  ImGui::Dummy({1, 6});

  ImGui::TextUnformatted(tr("Code"));
  // SameLine measures from the window's edge while the rows start inside its padding, so the
  // padding is added to line the headings up with their columns.
  ImGui::SameLine(kCodeCellWidth + ImGui::GetStyle().WindowPadding.x);
  ImGui::TextUnformatted(tr("Points"));
  ImGui::SameLine(kCodeCellWidth + kCountCellWidth + 16 + ImGui::GetStyle().WindowPadding.x);
  ImGui::TextUnformatted(tr("Block"));
  // Three rows take 66, fifteen are held to 220 and scroll. The list must not be empty here,
  // because ImGui reads a child height of 0 as all the height left; survey_symbols_from_preview
  // returns no dialog without rows.
  const float rows_height = std::min(kCodeListMaxHeight, static_cast<float>(d.rows.size()) * kCodeRowHeight);
  // Rows touch, so that each takes exactly its height and only those in view are drawn.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 0});
  ImGui::BeginChild("survey_symbols_codes", {0, rows_height}, false);
  point_code_symbol_rows(app, d.rows, d.blocks);
  ImGui::EndChild();
  ImGui::PopStyleVar();
  if (d.more_unmatched > 0)
    survey_note(app, tr_fill("{count} more codes aren't listed and get no block.", {{"count", fmt::format("{}", d.more_unmatched)}}),
                 warning);
  if (d.blocks.empty())
    survey_note(app, tr_string("The drawing has no blocks to place yet: make one with BLOCK."), warning);
  ImGui::Dummy({1, 8});

  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(tr("Scale"));
  ImGui::SameLine();
  ImGui::SetNextItemWidth(120);
  // The field shows the decimals the scale has, four at most; a drag still moves in steps of
  // 0.01 and keeps the scale to four decimals, while a typed scale stands as typed.
  const std::string format = at_most_decimals_format(d.scale, 4);
  // AlwaysClamp applies the limits to typed numbers too. NoRoundToFormat stops ImGui from rounding
  // the value to the decimals shown.
  if (ImGui::DragScalar("##survey_symbols_scale", ImGuiDataType_Double, &d.scale, 0.01f, &kMinSymbolScale,
                        &kMaxSymbolScale, format.c_str(), ImGuiSliderFlags_AlwaysClamp | ImGuiSliderFlags_NoRoundToFormat) &&
      !ImGui::TempInputIsActive(ImGui::GetItemID()))
    d.scale = std::clamp(std::round(d.scale * 1e4) / 1e4, kMinSymbolScale, kMaxSymbolScale);
  // IsItemActive speaks of the last item, so it has to be read before another widget is drawn.
  out.scale_focused = ImGui::IsItemActive();
  observe_last_item(app.control, tr_string("Scale"), "field");
  ImGui::Dummy({1, 4});
  // Counted after the rows are drawn, so a block picked in this frame is already included. At zero
  // the Insert row is not ready.
  const std::uint64_t to_insert = survey_blocks_to_insert(d);
  survey_note(app,
               tr_fill("Blocks to insert: {count}, on layer {layer}",
                       {{"count", fmt::format("{}", to_insert)}, {"layer", engine::kSurveySymbolsLayer}}),
               secondary);
  if (d.message) {
    ImGui::Dummy({1, 4});
    survey_note(app, *d.message, warning);
  }
  ImGui::Dummy({1, 10});
  if (const std::optional<RowAnswer> a =
          show_prompt_row(PromptRow::SurveySymbols, {.ready = to_insert > 0}, prompt_accent()))
    out.action = *a == RowAnswer::Insert ? SymbolsAction::Insert : SymbolsAction::Cancel;
  return out;
}

}  // namespace

// Adds up the listed rows only. Rows of 3 and 4 points with 2 uncoded ones read "Points with a
// code: 7; with no code: 2"; a part whose count is zero is left out.
std::string survey_code_counts_line(const SurveySymbolsDialog& d) {
  std::uint64_t coded = 0;
  for (const SurveyCodeRow& r : d.rows) coded += r.count;
  std::string out = tr_fill("Points with a code: {count}", {{"count", fmt::format("{}", coded)}});
  if (d.no_code) out += "; " + tr_fill("with no code: {count}", {{"count", fmt::format("{}", d.no_code)}});
  if (d.ignored) out += "; " + tr_fill("other objects left out: {count}", {{"count", fmt::format("{}", d.ignored)}});
  return out;
}

// Counts points, not codes: a code with 3 points and a block beside one with 4 points and no block
// gives 3.
std::uint64_t survey_blocks_to_insert(const SurveySymbolsDialog& d) {
  std::uint64_t n = 0;
  for (const SurveyCodeRow& r : d.rows)
    if (r.block) n += r.count;
  return n;
}

base::JsonValue survey_symbols_args(const SurveySymbolsDialog& d) {
  nlohmann::json map = nlohmann::json::object();
  // Every listed code is sent, and one left at (none) goes as null instead of being left out.
  for (const SurveyCodeRow& r : d.rows) map[r.code] = r.block ? nlohmann::json(*r.block) : nlohmann::json(nullptr);
  // JSON has no form for infinity or NaN, so a scale that is not finite is sent as null.
  return base::JsonValue(nlohmann::json{{"handles", d.handles},
                                        {"map", std::move(map)},
                                        {"scale", std::isfinite(d.scale) ? nlohmann::json(d.scale) : nlohmann::json(nullptr)}});
}

// Gives nothing when the answer lists no unmatched codes. The scan sends an empty map, so a code
// found among the points can only come back as unmatched.
std::optional<SurveySymbolsDialog> survey_symbols_from_preview(const nlohmann::json& result,
                                                               std::vector<std::string> blocks,
                                                               const std::map<std::string, std::string>& remembered) {
  if (!result.is_object()) return std::nullopt;
  const auto unmatched = result.find("unmatched");
  if (unmatched == result.end() || !unmatched->is_object() || unmatched->empty()) return std::nullopt;
  SurveySymbolsDialog d;
  // The JSON object keeps its keys sorted and unique, so the rows come out ordered by code, one
  // for each.
  for (const auto& [code, count] : unmatched->items()) {
    SurveyCodeRow row{code, std::nullopt, survey_count(count)};
    if (const auto kept = remembered.find(code); kept != remembered.end())
      for (const std::string& name : blocks)
        if (base::ascii_iequal(name, kept->second)) {
          row.block = name;
          break;
        }
    d.rows.push_back(std::move(row));
  }
  // Moved only now, because the loop above still searches the list.
  d.blocks = std::move(blocks);
  // A missing key reaches survey_count as null, so an answer without these totals still makes a
  // dialog.
  d.more_unmatched = survey_count(result.value("more_unmatched", nlohmann::json()));
  d.no_code = survey_count(result.value("no_code", nlohmann::json()));
  d.ignored = survey_count(result.value("ignored", nlohmann::json()));
  return d;
}

std::expected<void, std::string> scan_survey_codes(AppState& app, SurveyDialogs& dialogs,
                                                   const std::vector<doc::Handle>& handles, std::uint64_t document) {
  // The texts are made before the selection is emptied, so the list passed in may be the selection
  // itself.
  std::vector<std::string> texts = survey_handle_texts(handles);
  engine::set_selection(app.session, {});
  const nlohmann::json args{{"handles", texts}, {"map", nlohmann::json::object()}, {"preview", true}};
  engine::HandlerResult counted = engine::run_command_handler(app.session, "surveysymbols", args);
  // The selection is already gone at this point, so after a failure the user has to select again.
  if (!counted) return std::unexpected(counted.error().text());
  std::optional<SurveySymbolsDialog> d = survey_symbols_from_preview(
      *counted, engine::placeable_block_names(app.session), engine::survey_symbol_map(app.session));
  if (!d)
    return std::unexpected(tr_string(
        "None of the selected objects is a survey point with a code (the first word of an imported point's description)."));
  d->handles = std::move(texts);
  // Starts from the scale of the last successful insertion, not from a default.
  d->scale = dialogs.last_symbol_scale;
  d->document = document;
  dialogs.symbols = std::move(*d);
  request_repaint(app);
  return {};
}

UiCommandResult intercept_survey_symbols(AppState& app, SurveyDialogs& dialogs, std::string_view word,
                                         const base::JsonValue& params) {
  if (!params.get().is_null() || !app.session.catalog) return {};
  if (engine::resolve_command_alias(*app.session.catalog, word) != "surveysymbols") return {};
  // Called only once the word is known to be this command, as it ends whatever command is running.
  const std::optional<std::uint64_t> document = begin_dialog_command(app, "surveysymbols");
  if (!document) return {};
  const std::vector<doc::Handle> selected = engine::selection_handles(app.session);
  auto opened = selected.empty()
                    ? select_for_survey_dialog(app, dialogs, PendingSurveySelection::Kind::Symbols, *document)
                    : scan_survey_codes(app, dialogs, selected, *document);
  if (!opened) return UiCommandResult{UiCommandResult::Kind::Failed, opened.error()};
  // Done also covers the case where only the selection was started; open_pending_survey_dialog
  // then opens the dialog when it ends.
  return UiCommandResult{UiCommandResult::Kind::Done, {}};
}

void point_code_symbol_rows(AppState& app, std::vector<SurveyCodeRow>& rows, const std::vector<std::string>& blocks) {
  const std::uint32_t text_colour = packed(theme_palette()[palette_index::kText]);
  const std::string none = tr_string("(none)");
  ImGuiListClipper clipper;
  // With a fixed height the clipper works out the visible rows without measuring one. That holds
  // only while the caller keeps the vertical item spacing at 0, as survey_symbols_body does.
  clipper.Begin(static_cast<int>(rows.size()), kCodeRowHeight);
  while (clipper.Step())
    for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
      SurveyCodeRow& row = rows[static_cast<std::size_t>(i)];
      // Every list has the same label, so the row index is what keeps their ImGui IDs apart.
      ImGui::PushID(i);
      symbols_cell(row.code, kCodeCellWidth, false, text_colour);
      ImGui::SameLine(0, 0);
      symbols_cell(fmt::format("{}", row.count), kCountCellWidth, true, text_colour);
      ImGui::SameLine(0, 16);
      // Centres the list in the row: a frame 19 high moves down by 1.5.
      ImGui::SetCursorPosY(ImGui::GetCursorPosY() + (kCodeRowHeight - ImGui::GetFrameHeight()) / 2);
      ImGui::SetNextItemWidth(kBlockListWidth);
      const std::string& face = row.block ? *row.block : none;
      const bool open = gui::BeginCombo("##survey_symbols_block", face.c_str());
      // Must come before the open list is filled, since it reports the last item drawn.
      observe_last_item(app.control, row.code, "combobox");
      if (open) {
        (void)survey_symbol_block_list(row.block, blocks, none);
        // EndCombo may be called only when BeginCombo returned true.
        ImGui::EndCombo();
      }
      ImGui::PopID();
    }
}

void show_survey_symbols(AppState& app, SurveyDialogs& dialogs) {
  if (!dialogs.symbols) return;
  const engine::DocumentSlot* doc = app.session.current_document();
  // Handles and blocks belong to one drawing, so the dialog does not survive a switch to another.
  if (!doc || doc->id != dialogs.symbols->document) {
    dialogs.symbols.reset();
    drop_modal_dialog(kSurveySymbolsModal);
    request_repaint(app);
    return;
  }
  if (!new_modal(kSurveySymbolsModal)) return;
  SurveySymbolsDialog& d = *dialogs.symbols;
  observe_current_window(app.control, tr_string("Symbols by Code"), "dialog");
  // Escape closes an open block list, or leaves the scale being typed, before the dialog.
  const bool was_focused = d.scale_focused;
  const SymbolsBodyResult shown = survey_symbols_body(app, d, theme_palette());
  d.scale_focused = shown.scale_focused;
  SymbolsAction action = shown.action;
  if (survey_escape_cancels(d.popup_open) && action == SymbolsAction::None && !was_focused)
    action = SymbolsAction::Cancel;
  bool closed = action == SymbolsAction::Cancel;
  if (action == SymbolsAction::Insert) {
    // Copied first, because `d` refers into `dialogs.symbols`, which the command may clear while
    // it runs.
    const double scale = d.scale;
    auto ran = run_command_from_ui(app, "surveysymbols", survey_symbols_args(d));
    if (ran) {
      closed = true;
      // Only an insertion that worked sets the scale for the next dialog; after a failure the
      // message is shown and the choices stay.
      dialogs.last_symbol_scale = scale;
    } else if (dialogs.symbols) {
      dialogs.symbols->message = ran.error();
    }
  }
  end_modal_dialog(closed);
  if (closed) dialogs.symbols.reset();
  if (action != SymbolsAction::None) request_repaint(app);
}

}  // namespace quodra::ui
