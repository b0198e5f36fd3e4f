// Prompt button rows and notice details.
#include "ui/look/prompt_rows.h"

#include <imgui.h>

#include <algorithm>
#include <string>

#include "base/utf8.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"

namespace quodra::ui {

namespace {

using A = RowAnswer;

// For rows with a common least width: 22 points is the least height, and the tooltip stays empty.
PromptButton sized(std::string_view label, RowAnswer answer, float w, bool main = false, bool enabled = true) {
  return {label, answer, main, w, 22, enabled, {}};
}

// The toolkit's colour vector takes channels from 0 to 1, so a byte of 255 becomes 1.0.
ImVec4 colour_of(const Rgba& c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }

}  // namespace

// The labels are views of string literals, so they outlive the returned vector. They are still
// English with their placeholders in place; show_prompt_row translates and fills them.
std::vector<PromptButton> prompt_row_buttons(PromptRow row, const PromptRowInputs& in) {
  switch (row) {
    case PromptRow::PlotStyleManagerClose:
    case PromptRow::OptionsClose:
    case PromptRow::OptionsCloseWithNote: return {{"Close", A::Close}};
    case PromptRow::OkCancel:
    case PromptRow::PlotOkCancel: return {{"Cancel", A::Cancel}, {"OK", A::Accept}};
    case PromptRow::BlockCloseCancel: return {{"Cancel", A::Cancel}};
    case PromptRow::BlockNameOkCancel:
      // The zeros leave the size to the text and its padding. Only emptiness is tested, so a name
      // of one blank enables OK.
      return {{"Cancel", A::Cancel}, {"OK", A::Accept, false, 0, 0, !in.name.empty(), {}}};
    case PromptRow::SaveChanges:
      return {sized("Save", A::Save, 84, true), sized("Cancel", A::Cancel, 84), sized("Don't Save", A::DontSave, 84)};
    case PromptRow::BlockCloseChoices:
      return {{"Save the changes to {name}", A::SaveAndClose},
              {"Discard the changes and close the Block Editor", A::DiscardAndClose}};
    case PromptRow::SurveyImport:
      return {sized("Cancel", A::Cancel, 96), sized("Import", A::Import, 96, true, in.ready)};
    case PromptRow::LispLoad: return {sized("Don't Load", A::DontLoad, 96, true), sized("Load", A::Load, 96)};
    case PromptRow::OpenFailedOk: return {sized("OK", A::Dismiss, 84, true)};
    case PromptRow::RecoveryLater:
      return {{"Later", A::Later, false, 0, 0, true,
               "Keep the files: File > Drawing Utilities > Drawing Recovery Manager lists them again"}};
    case PromptRow::SaveFailed: return {sized("Save As...", A::SaveAs, 96, true), sized("OK", A::Dismiss, 96)};
    case PromptRow::SaveLoss:
      return {sized("Save As...", A::SaveAs, 96, true), sized("Cancel", A::Cancel, 96),
              sized("Save Anyway", A::SaveAnyway, 96)};
    case PromptRow::SurveyExport:
      return {sized("Cancel", A::Cancel, 96), sized("Save...", A::Save, 96, true, in.ready)};
    case PromptRow::SurveySymbols:
      return {sized("Cancel", A::Cancel, 96), sized("Insert", A::Insert, 96, true, in.ready)};
  }
  // Each enumerator returns above; this serves only a value cast from outside the enumeration.
  return {};
}

PromptAccent prompt_accent() { return {theme_palette()[palette_index::kAccent], {255, 255, 255, 255}}; }

PromptAccent save_prompt_accent() {
  const Palette p = theme_palette();
  return {p[palette_index::kStrongAccent], p[palette_index::kText]};
}

namespace {

// Takes the larger of the least size and the text with padding on both sides. With a padding of 4
// and a least width of 84, a text 30 wide gives 84 and one 100 wide gives 108. The row's total and
// the drawn buttons both use this, so the right-aligned layout adds up.
ImVec2 prompt_button_size(const PromptButton& b, const std::string& label) {
  const ImVec2 text = ImGui::CalcTextSize(label.c_str(), nullptr, true);
  const ImVec2 pad = ImGui::GetStyle().FramePadding;
  return {std::max(b.min_width, text.x + 2 * pad.x), std::max(b.min_height, text.y + 2 * pad.y)};
}

}  // namespace

std::optional<RowAnswer> show_prompt_row(PromptRow row, const PromptRowInputs& inputs, const PromptAccent& accent,
                                         float right_to_left_width) {
  std::optional<RowAnswer> answer;
  const std::pair<std::string_view, std::string_view> fill[] = {{"name", inputs.name}};
  std::vector<PromptButton> buttons = prompt_row_buttons(row, inputs);
  std::vector<std::string> labels;
  for (const PromptButton& b : buttons) labels.push_back(tr_fill(b.label, fill));
  const bool with_note = row == PromptRow::OptionsCloseWithNote;
  const std::string_view note = with_note ? tr(kOptionsNote) : std::string_view();
  if (right_to_left_width > 0) {
    // The first button stands at the right edge and the others follow it leftwards; the
    // note, when there is one, stands left of them all.
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    float total = with_note ? ImGui::CalcTextSize(note.data(), note.data() + note.size()).x + spacing : 0;
    // Spacing counts between buttons only. Two buttons 96 wide with a spacing of 8 take 200, so in
    // a width of 300 the row starts 100 further right. A row wider than the given width is not
    // moved left.
    for (std::size_t i = 0; i < buttons.size(); ++i) total += prompt_button_size(buttons[i], labels[i]).x + (i ? spacing : 0);
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, right_to_left_width - total));
  }
  const auto show_note = [&] {
    ImGui::AlignTextToFramePadding();
    // The explicit length is needed because a string view need not end in a null character, and
    // the fixed format keeps percent signs in the text from being read as conversions.
    ImGui::TextColored(colour_of(theme_palette()[palette_index::kSecondaryText]), "%.*s", int(note.size()), note.data());
  };
  bool first = true;
  if (with_note && right_to_left_width > 0) {
    show_note();
    first = false;
  }
  for (std::size_t k = 0; k < buttons.size(); ++k) {
    // Drawing always runs left to right, so the right-to-left layout walks the list backwards:
    // three buttons are drawn as 2, 1, 0, which leaves button 0 at the right edge.
    const std::size_t i = right_to_left_width > 0 ? buttons.size() - 1 - k : k;
    const PromptButton& b = buttons[i];
    if (!first) ImGui::SameLine();
    first = false;
    const std::string& label = labels[i];
    // The toolkit hides what follows "##" but hashes it into the item's id. The answer's number
    // keeps two buttons of a row apart even when a translation gives them the same text.
    const std::string shown = label + "##row" + std::to_string(static_cast<int>(b.answer));
    if (b.main) {
      ImGui::PushStyleColor(ImGuiCol_Button, colour_of(accent.fill));
      // The hovered colour equals the fill, so a main button does not change under the pointer.
      // The three pushes here must match the count popped after the button.
      ImGui::PushStyleColor(ImGuiCol_ButtonHovered, colour_of(accent.fill));
      ImGui::PushStyleColor(ImGuiCol_Text, colour_of(accent.text));
    }
    ImGui::BeginDisabled(!b.enabled);
    // The size is measured from the bare label, without the id suffix. The second test keeps a
    // disabled button from ever giving an answer, whatever the widget returns.
    if (gui::Button(shown.c_str(), prompt_button_size(b, label)) && b.enabled) answer = b.answer;
    ImGui::EndDisabled();
    if (b.main) ImGui::PopStyleColor(3);
    observe_item_here(label, "button", b.enabled);
    // The toolkit reports no hover on disabled items by default; the flag lets a disabled button
    // explain itself too.
    if (!b.tooltip.empty() && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
      ImGui::SetTooltip("%.*s", int(tr(b.tooltip).size()), tr(b.tooltip).data());
  }
  if (with_note && right_to_left_width <= 0) {
    ImGui::SameLine();
    show_note();
  }
  return answer;
}

// Leaves `ready` at its default, since this row's OK depends on the name alone.
std::optional<RowAnswer> block_name_ok_cancel(std::string_view name, float right_to_left_width) {
  return show_prompt_row(PromptRow::BlockNameOkCancel, {.name = name}, prompt_accent(), right_to_left_width);
}

// The text is passed as an argument and never as the format, so percent signs in a failure message
// are printed as they are.
void device_lost_details(std::string_view failure, const Rgba& colour) {
  ImGui::PushStyleColor(ImGuiCol_Text, colour_of(colour));
  ImGui::TextWrapped("%.*s", int(failure.size()), failure.data());
  ImGui::PopStyleColor();
}

void fault_details(std::string_view failure, const std::optional<std::filesystem::path>& report, const Rgba& colour) {
  device_lost_details(failure, colour);
  if (!report) return;
  // A path may hold bytes that are not UTF-8, so it is converted before it goes into the text to
  // be drawn.
  const std::string line = tr_fill("Crash report: {path}", {{"path", base::utf8_lossy(report->string())}});
  device_lost_details(line, colour);
}

}  // namespace quodra::ui
