/*
 * Turns a step's state number, tool name and detail into one row: toggle, mark, phrase and
 * optional detail. step_header_line makes the choices and draws nothing, so they can be checked as
 * plain values; assistant_step_header calls it first and paints from the result. The mark is
 * painted from the raw state, and paint_step_mark asks step_mark_for again, so both agree through
 * that one function. Text and marks first reserve their room in the layout and then draw into the
 * window's draw list.
 */
#include "ui/look/assistant_step.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <utility>

#include "ui/look/theme.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"

namespace quodra::ui {

namespace {

// The running and done marks take the ordinary text colour, the failed mark the warning
// colour.
constexpr std::size_t kSuccessColour = palette_index::kSecondaryText;
constexpr std::size_t kFailureColour = palette_index::kWarning;
constexpr float kStrokeWidth = 1.6f;
constexpr float kPhraseSize = 11.5f;
constexpr float kDetailSize = 12.0f;

ImU32 to_im(Rgba c) { return IM_COL32(c.r, c.g, c.b, c.a); }

// Text at a point size of its own under the current font, taking its room in the row.
void sized_text(std::string_view text, float size, std::uint32_t colour) {
  ImFont* font = ImGui::GetFont();
  const char* begin = text.data();
  const char* end = begin + text.size();
  const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, begin, end);
  // The position is read before Dummy, which moves the cursor on; the text then lands in the room
  // just reserved.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(extent);
  ImGui::GetWindowDrawList()->AddText(font, size, at, colour, begin, end);
}

}  // namespace

StepMark step_mark_for(std::uint8_t state) {
  // Running is tested first because 2 is even and would otherwise give a cross. For other values
  // only the parity counts: 3 gives a check mark, 4 a cross.
  if (state == static_cast<std::uint8_t>(StepState::Running)) return StepMark::Spinner;
  return state % 2 == 1 ? StepMark::Check : StepMark::Cross;
}

std::string activity_label(std::string_view tool) {
  // The table holds the untranslated phrases and tr runs at each call, so a change of language
  // shows without rebuilding it.
  static constexpr std::pair<std::string_view, const char*> kPhrases[] = {
      {"render", "Looked at a picture of the drawing"},
      {"script", "Ran a script"},
      {"cancel", "Pressed Escape"},
      {"execute", "Ran a command"},
      {"routine", "Routine"},
      {"find_text", "Read the texts"},
      {"command_line", "Typed at the command line"},
      {"list_commands", "Checked the commands"},
      {"query_entities", "Searched the drawing"},
      {"inspect_drawing", "Looked at the drawing"},
  };
  // Names match exactly, case included: "Execute" finds no phrase and is returned as it stands.
  for (const auto& [name, phrase] : kPhrases)
    if (name == tool) return tr(phrase);
  return std::string(tool);
}

StepHeaderLine step_header_line(std::uint8_t state, std::string_view tool, std::string_view detail) {
  StepHeaderLine line{step_mark_for(state), activity_label(tool), std::nullopt};
  // The detail is compared with the raw tool name, not with the phrase. For the tool "script", a
  // detail of "script" is dropped and "Script" is kept.
  if (!detail.empty() && detail != tool) line.detail = std::string(detail);
  return line;
}

void paint_step_mark(std::uint8_t state) {
  const Palette palette = theme_palette();
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(kStepMarkSize, kStepMarkSize));
  const auto p = [&](float x, float y) { return ImVec2(at.x + x, at.y + y); };
  switch (step_mark_for(state)) {
    case StepMark::Spinner: {
      // The start angle grows by 6 radians a second, about one turn in 1.05 seconds. The arc
      // covers 4.5 radians, some 258 degrees, and the gap left over makes the turning visible.
      const float start = static_cast<float>(ImGui::GetTime()) * 6.0f;
      draw->PathArcTo(p(kStepMarkSize / 2, kStepMarkSize / 2), kStepMarkSize / 2 - kStrokeWidth, start,
                      start + 4.5f, 16);
      draw->PathStroke(to_im(palette[kSuccessColour]), 0, kStrokeWidth);
      break;
    }
    case StepMark::Check: {
      const ImU32 c = to_im(palette[kSuccessColour]);
      // The two strokes share the point (5.04, 9.6), the low corner of the check mark.
      draw->AddLine(p(1.8f, 6.6f), p(5.04f, 9.6f), c, kStrokeWidth);
      draw->AddLine(p(5.04f, 9.6f), p(10.56f, 2.64f), c, kStrokeWidth);
      break;
    }
    case StepMark::Cross: {
      const ImU32 c = to_im(palette[kFailureColour]);
      draw->AddLine(p(2.4f, 2.4f), p(9.6f, 9.6f), c, kStrokeWidth);
      draw->AddLine(p(9.6f, 2.4f), p(2.4f, 9.6f), c, kStrokeWidth);
      break;
    }
  }
}

bool assistant_step_header(const char* id, std::uint8_t state, std::string_view tool, std::string_view detail,
                           const StepHeaderColours& colours) {
  const StepHeaderLine line = step_header_line(state, tool, detail);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, ImGui::GetStyle().ItemSpacing.y));
  // The toggle alone: the rest of the line follows on the same row.
  const bool open = ImGui::TreeNodeEx(id, ImGuiTreeNodeFlags_NoTreePushOnOpen | ImGuiTreeNodeFlags_AllowItemOverlap,
                                      "%s", "");
  observe_item_here(line.phrase, "tree");
  ImGui::PopStyleVar();
  // SameLine uses the spacing in force when it is called, so this value makes the gaps after the
  // toggle, the mark and the phrase.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(5.0f, ImGui::GetStyle().ItemSpacing.y));
  ImGui::SameLine();
  paint_step_mark(state);
  ImGui::SameLine();
  sized_text(line.phrase, kPhraseSize, colours.description);
  if (line.detail) {
    ImGui::SameLine();
    sized_text(*line.detail, kDetailSize, colours.detail);
  }
  ImGui::PopStyleVar();
  // The node pushed no tree level, so the caller has no TreePop to make when this is true.
  return open;
}

}  // namespace quodra::ui
