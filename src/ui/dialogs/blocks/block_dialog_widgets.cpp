/*
 * Draws the controls of the block dialogs straight onto the caller's values: a field or button
 * edits its reference in place and is then reported through observe_last_item, which has to follow
 * at once because it describes the item drawn last. The wrappers keep no values of their own
 * between frames. Labels, grid cells and frames only shape the layout around these controls, and
 * ok_cancel turns the answer of the button row into two flags.
 */
#include "ui/dialogs/blocks/block_dialog_widgets.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "ui/look/dialog_pieces.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/prompt_rows.h"
#include "ui/look/small_rows.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

// The translated caption over an id made of the English one, so a language switch keeps
// the widget's state.
std::string shown_caption(const char* caption) { return fmt::format("{}###{}", tr(caption), caption); }

int grow_dialog_text(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    auto* text = static_cast<std::string*>(data->UserData);
    // The resize may move the string's storage, so Buf is pointed at the new buffer afterwards;
    // ImGui would otherwise go on writing through the old pointer.
    text->resize(static_cast<std::size_t>(data->BufTextLen));
    data->Buf = text->data();
  }
  return 0;
}

}  // namespace

void grid_label_cell(const char* label) {
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(tr(label));
  ImGui::TableNextColumn();
}

void DialogWidgets::label(std::string_view text) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::SameLine();
}

void DialogWidgets::coloured(Rgba c, std::string_view text) {
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(packed(c)));
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopStyleColor();
  observe_last_item(app.control, std::string(text), "text");
}

bool DialogWidgets::check(const char* caption, bool& value) {
  const std::string shown = shown_caption(caption);
  const bool clicked = gui::Checkbox(shown.c_str(), &value);
  observe_last_item(app.control, caption, "checkbox", enabled, value);
  return clicked;
}

// Buttons of one group share `field`. The state is reported after the assignment, so a clicked
// button is listed as chosen in the same frame, while one drawn before it keeps its old state
// until the next.
void DialogWidgets::radio(const char* caption, std::uint8_t& field, std::uint8_t value) {
  const std::string shown = shown_caption(caption);
  if (gui::RadioButton(shown.c_str(), field == value)) field = value;
  observe_last_item(app.control, caption, "radio", enabled, field == value);
}

void DialogWidgets::coordinate_drag_row(const char* axis, const char* id, double& value) {
  label(axis);
  decimal_drag(axis, id, value, 0.1f, 0, 0, 100);
}

bool DialogWidgets::decimal_drag(const char* caption, const char* id, double& value, float speed, double lo,
                                 double hi, float width) {
  ImGui::SetNextItemWidth(width);
  // Equal limits mean no limits: coordinate_drag_row passes 0 and 0, which gives null bounds and
  // no clamping.
  const bool bounded = lo < hi;
  const std::string format = at_most_decimals_format(value, 6);
  // Without NoRoundToFormat a drag would store the number as displayed, so 0.12345678 would become
  // 0.123457; AlwaysClamp holds typed numbers to the limits too.
  const ImGuiSliderFlags flags = ImGuiSliderFlags_NoRoundToFormat | (bounded ? ImGuiSliderFlags_AlwaysClamp : 0);
  const bool changed = ImGui::DragScalar(id, ImGuiDataType_Double, &value, speed, bounded ? &lo : nullptr,
                                         bounded ? &hi : nullptr, format.c_str(), flags);
  observe_last_item(app.control, tr_string(caption), "field", enabled);
  return changed;
}

bool DialogWidgets::drag(const char* caption, const char* id, double& value, float speed, double lo, double hi,
                         const char* format, float width) {
  ImGui::SetNextItemWidth(width);
  const bool bounded = lo < hi;
  const bool changed = ImGui::DragScalar(id, ImGuiDataType_Double, &value, speed, bounded ? &lo : nullptr,
                                         bounded ? &hi : nullptr, format, bounded ? ImGuiSliderFlags_AlwaysClamp : 0);
  observe_last_item(app.control, tr_string(caption), "field", enabled);
  return changed;
}

bool DialogWidgets::text(const char* caption, const char* id, std::string& value, float width) {
  ImGui::SetNextItemWidth(width);
  const bool changed = edit_text_field(id, value);
  observe_last_item(app.control, tr_string(caption), "textbox", enabled);
  return changed;
}

bool DialogWidgets::multiline(const char* id, const char* caption, std::string& value, int rows, float width) {
  const float w = width < 0 ? ImGui::GetContentRegionAvail().x : width;
  const float h = ImGui::GetTextLineHeight() * static_cast<float>(rows) + 2 * ImGui::GetStyle().FramePadding.y;
  // The size passed counts the terminating null, which capacity() leaves out. Longer text goes
  // through grow_dialog_text, which needs the string itself as its user data.
  const bool changed = gui::InputTextMultiline(id, value.data(), value.capacity() + 1, {w, h},
                                               ImGuiInputTextFlags_CallbackResize, grow_dialog_text, &value);
  observe_last_item(app.control, tr_string(caption), "textbox", enabled);
  observe_field_text_here(value);
  return changed;
}

void DialogWidgets::group_frame(const char* title, const Palette& palette, const std::function<void()>& body) {
  ImDrawList* draw = ImGui::GetWindowDrawList();
  // The border's size is known only after the body has run, yet it must lie beneath the contents:
  // they go to channel 1, the border to channel 0. ImGui does not nest splits, so the body must
  // not split this window's draw list.
  draw->ChannelsSplit(2);
  draw->ChannelsSetCurrent(1);
  const ImVec2 start = ImGui::GetCursorScreenPos();
  ImGui::BeginGroup();
  ImGui::SetCursorScreenPos({start.x + 6, start.y + 6});
  ImGui::BeginGroup();
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(packed(palette[palette_index::kSecondaryText])));
  ImGui::TextUnformatted(tr(title));
  ImGui::PopStyleColor();
  body();
  ImGui::Dummy({150, 0});
  ImGui::EndGroup();
  const ImVec2 inner = ImGui::GetItemRectMax();
  // Six points of margin on both sides: the 150-point spacer ends at start.x + 156, which gives at
  // least start.x + 162, and 120 + 12 gives the least height of 132.
  const ImVec2 end{std::max(inner.x + 6, start.x + 162), std::max(inner.y + 6, start.y + 132)};
  ImGui::SetCursorScreenPos(start);
  ImGui::Dummy({end.x - start.x, end.y - start.y});
  ImGui::EndGroup();
  draw->ChannelsSetCurrent(0);
  draw->AddRect(start, end, packed(palette[kBorderColour]), 4.0f, 0, 1.0f);
  draw->ChannelsMerge();
}

DialogButtons DialogWidgets::ok_cancel(std::string_view text, bool cancel_rightmost) {
  DialogButtons b;
  // OK waits for a name that is more than blanks.
  const std::string_view name = base::trim_unicode(text);
  std::optional<RowAnswer> answer;
  if (cancel_rightmost) {
    answer = block_name_ok_cancel(name, ImGui::GetContentRegionAvail().x);
  } else {
    const ImGuiStyle& style = ImGui::GetStyle();
    const char* ok = tr("OK");
    const char* cancel = tr("Cancel");
    // Two buttons have four side paddings and one gap: captions of 16 and 44 points with padding 4
    // and spacing 8 need 84.
    const float width = ImGui::CalcTextSize(ok).x + ImGui::CalcTextSize(cancel).x + 4 * style.FramePadding.x +
                        style.ItemSpacing.x;
    // The larger value keeps the row from starting left of the cursor in a narrow window.
    ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - width));
    answer = block_name_ok_cancel(name);
  }
  b.ok = answer == RowAnswer::Accept;
  b.cancel = answer == RowAnswer::Cancel;
  return b;
}

}  // namespace quodra::ui
