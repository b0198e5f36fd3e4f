/*
 * Draws the body of one chat step inside a single ImGui group, either as code in a monospace view
 * or as text in a child box. step_code_text first cuts the code to the byte limit and unifies its
 * line ends; show_step_details does this anew on each call. Widget ids carry the step's position,
 * so bodies in one window stay apart.
 */
#include "ui/palettes/assistant/step_details.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "assistant/texts.h"
#include "ui/look/copyable_text.h"
#include "ui/look/text_size.h"
#include "ui/look/ui_fonts.h"
#include "ui/observe/observe_ui.h"
#include "ui/palettes/assistant/message_text.h"
#include "ui/palettes/assistant/panel_widgets.h"

namespace quodra::ui {

namespace {

constexpr float kCodeViewHeight = 240;
constexpr float kDetailHeight = 160;
constexpr float kStepTextSize = 12;
constexpr float kMinScrollBox = 64;

}  // namespace

std::string step_code_text(std::string_view code) {
  const std::string_view cut = assistant::utf8_prefix(code, kStepCodeBytes);
  std::string out;
  out.reserve(cut.size());
  for (std::size_t i = 0; i < cut.size(); ++i) {
    if (cut[i] != '\r') {
      out.push_back(cut[i]);
      continue;
    }
    out.push_back('\n');
    // Skips the line feed of a pair, so "\r\r\n" gives two breaks, not three. The bound check
    // covers a carriage return that the cut left as the last byte.
    if (i + 1 < cut.size() && cut[i + 1] == '\n') ++i;
  }
  return out;
}

void show_step_details(ObservedControls& controls, const StepDetails& step) {
  // One width, open or closed.
  const float width = step.width > 0 ? step.width : 1.0f;
  ImGui::BeginGroup();
  if (step.code) {
    // The code in the monospace face, in a scrolling view of its own.
    const std::string code = step_code_text(*step.code);
    ImFont* mono = ui_monospace_font();
    if (mono) ImGui::PushFont(mono);
    const std::string id = fmt::format("assistant-code{}", step.position);
    (void)copyable_text(code, step.text_colour, id, kCodeViewHeight);
    if (mono) ImGui::PopFont();
    observe_last_item_as(controls, ImGui::GetID(id.c_str()), code, "text");
    if (!step.summary.empty()) {
      const TextSizeScope sized(kStepTextSize);
      show_registered_text_field(controls, fmt::format("assistant-summary{}", step.position), step.summary,
                                 step.text_colour);
    }
  } else {
    if (!step.expanded && !step.summary.empty()) panel_small_text(std::string(step.summary), step.summary_colour);
    // The details (the summary when there are none) as selectable text, in a box only as
    // tall as they are up to 160 points, past which it scrolls.
    const std::string_view text = step.details.empty() ? step.summary : step.details;
    const std::string id = fmt::format("assistant-detail{}", step.position);
    // The smaller size has to be in force before the text is measured, or the box would be sized
    // for another font height.
    const TextSizeScope sized(kStepTextSize);
    const ImGuiStyle& style = ImGui::GetStyle();
    const float across = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    // The scroll bar's width comes off even if the box will not scroll, so the measured height
    // does not depend on the choice made from it.
    const float wrap = std::max(across - style.ScrollbarSize - 2 * style.WindowPadding.x, 1.0f);
    const float needed = ImGui::CalcTextSize(text.data(), text.data() + text.size(), false, wrap).y +
                         2 * style.WindowPadding.y;
    const bool scrolls = needed > kDetailHeight;
    const ImVec2 box = scrolls ? ImVec2(std::max(across, kMinScrollBox), kDetailHeight) : ImVec2(across, needed);
    if (ImGui::BeginChild(id.c_str(), box, false))
      show_registered_text_field(controls, id + "-text", text, step.text_colour);
    // ImGui needs EndChild even when BeginChild returned false.
    ImGui::EndChild();
  }
  // An item without height that stretches the group to the full width when its contents are
  // narrower.
  ImGui::Dummy(ImVec2(width, 0));
  ImGui::EndGroup();
}

}  // namespace quodra::ui
