// The value widgets of the object rows.
#include "ui/palettes/properties/object_row_widgets.h"

#include <algorithm>
#include <unordered_map>

#include <imgui_internal.h>

#include "ui/look/paint_helpers.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"

namespace quodra::ui {

namespace {

constexpr float kLabelCell = 118.0f, kLabelWrap = 106.0f, kRowHeight = 22.0f, kBoxHeight = 20.0f;

// The edit buffers of focused fields, by field id; a field's entry goes when it loses
// the focus, so at most the one focused field has one.
std::unordered_map<ImGuiID, std::string>& field_buffers() {
  // Static storage per thread lets the buffer survive from one frame to the next without a lock.
  thread_local std::unordered_map<ImGuiID, std::string> buffers;
  return buffers;
}

// Lets the toolkit's text field grow a std::string. The user data is the string whose storage the
// field edits. Resizing may move that storage, so the field must be given the new pointer before
// it goes on writing.
int grow_string(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    auto* text = static_cast<std::string*>(data->UserData);
    text->resize(static_cast<std::size_t>(data->BufTextLen));
    data->Buf = text->data();
  }
  return 0;
}

float box_width() { return std::max(0.0f, ImGui::GetContentRegionAvail().x - 10.0f); }

// A value box: the text in a rounded box, an arrow when it opens a list; true on a click.
bool value_box(const char* id, std::string_view text, bool arrow, bool active) {
  const Palette palette = theme_palette();
  const ImVec2 size(box_width(), kBoxHeight);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // The toolkit does not accept a button of zero width, so the click area stays at least 1 wide
  // even when the column has no room left.
  const bool clicked = ImGui::InvisibleButton(id, ImVec2(std::max(size.x, 1.0f), size.y));
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 end(at.x + size.x, at.y + size.y);
  dl->AddRectFilled(at, end, packed(palette[active ? 12 : 10]), 2);
  if (!active) dl->AddRect(at, end, packed(palette[12]), 2);
  const float font = kTextBodySize;
  // The arrow lies between 6.5 and 13.5 points from the right edge. Cutting the text 18 points
  // before that edge keeps a long value from running under it.
  dl->PushClipRect(at, ImVec2(end.x - (arrow ? 18 : 2), end.y), true);
  dl->AddText(ImGui::GetFont(), font, ImVec2(at.x + 6, at.y + (size.y - font) / 2),
              packed(palette[active ? 20 : 22]), text.data(), text.data() + text.size());
  dl->PopClipRect();
  if (arrow) {
    const float cx = end.x - 10, cy = at.y + size.y / 2;
    dl->AddTriangleFilled(ImVec2(cx - 3.5f, cy - 2), ImVec2(cx + 3.5f, cy - 2), ImVec2(cx, cy + 2.5f),
                          packed(palette[active ? 20 : 22]));
  }
  return clicked;
}

// The two inherited values are translated even in lists of names that otherwise stay as the
// drawing spells them, such as user-defined ones.
std::string_view shown_name(std::string_view name, bool translate) {
  if (translate || name == "ByLayer" || name == "ByBlock") return tr(name);
  return name;
}

}  // namespace

void section_band(std::string_view title) {
  const Palette palette = theme_palette();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  // Reserves the band's space in the layout. The rectangle and title after it are only painted and
  // would not move the cursor themselves.
  ImGui::Dummy(ImVec2(std::max(width, 1.0f), 20));
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(ImVec2(at.x + 6, at.y + 1), ImVec2(at.x + width - 6, at.y + 19), packed(palette[9]), 2);
  const std::string_view text = tr(title);
  dl->AddText(ImGui::GetFont(), kTextSmallSize, ImVec2(at.x + 12, at.y + (20 - kTextSmallSize) / 2),
              packed(palette[21]), text.data(), text.data() + text.size());
}

void property_row_frame(std::string_view label, bool translate, ImU32 colour, const std::function<void()>& value,
                        const std::function<void()>& on_label) {
  const std::string_view text = translate ? tr(label) : label;
  ImFont* font = ImGui::GetFont();
  // Measured with the same wrap width as the drawing loop below, so the row is as high as the
  // lines that loop will paint. A label of one or two short lines may still fit the minimum
  // height.
  const ImVec2 laid = font->CalcTextSizeA(kTextBodySize, FLT_MAX, kLabelWrap, text.data(), text.data() + text.size());
  const float height = std::max(laid.y, kRowHeight);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::PushID(label.data(), label.data() + label.size());
  ImGui::InvisibleButton("##label", ImVec2(kLabelCell, height),
                         ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
  // Must follow the label button directly, while that button is still the last item: hover and
  // context menu calls refer to the last item.
  if (on_label) on_label();
  ImGui::PopID();
  // Right-aligned lines: each wrapped line placed against the cell's right edge less 6.
  ImDrawList* dl = ImGui::GetWindowDrawList();
  float y = at.y + (height - laid.y) / 2;
  const char* s = text.data();
  const char* end = text.data() + text.size();
  while (s < end) {
    // This call takes a scale, not a size, hence the division by the font's own size.
    const char* line_end = font->CalcWordWrapPositionA(kTextBodySize / font->FontSize, s, end, kLabelWrap);
    // If not even one character fits, the wrap position equals the start. Moving on by one keeps
    // the loop from running forever.
    if (line_end == s) line_end = s + 1;
    const ImVec2 w = font->CalcTextSizeA(kTextBodySize, FLT_MAX, 0, s, line_end);
    dl->AddText(font, kTextBodySize, ImVec2(at.x + kLabelCell - 6 - w.x, y), colour, s, line_end);
    y += kTextBodySize;
    s = line_end;
    while (s < end && (*s == ' ' || *s == '\n')) ++s;
  }
  ImGui::SameLine(0, 0);
  // Centres the 20 point box in the row: in a row of 22 it starts 1 point down, in one of 40 it
  // starts 10 down.
  ImGui::SetCursorScreenPos(ImVec2(at.x + kLabelCell, at.y + (height - kBoxHeight) / 2));
  ImGui::BeginGroup();
  value();
  ImGui::EndGroup();
  // The next row starts below the taller of label and value, so a message placed under the value
  // box pushes it down instead of being overdrawn.
  ImGui::SetCursorScreenPos(ImVec2(at.x, std::max(at.y + height, ImGui::GetCursorScreenPos().y)));
  // Moving the cursor submits no item; this empty one makes the window take the new position into
  // its content size.
  ImGui::Dummy(ImVec2(0, 0));
}

// While the field is active its text is stored after every frame and taken up again in the next,
// so a change in the caller's text does not disturb typing. In the frame the focus leaves, the
// stored entry is erased and the local copy is compared with the caller's present text. Typing a
// value and then restoring it therefore commits nothing.
std::optional<std::string> palette_text_field(ImGuiID id, std::string_view text) {
  auto& buffers = field_buffers();
  auto it = buffers.find(id);
  std::string buffer = it != buffers.end() ? it->second : std::string(text);
  ImGui::PushID(static_cast<int>(id));
  ImGui::SetNextItemWidth(box_width());
  // The size passed includes the terminating zero, hence capacity plus one. When the text needs
  // more, the callback enlarges the same string.
  ImGui::InputText("##te", buffer.data(), buffer.capacity() + 1, ImGuiInputTextFlags_CallbackResize, grow_string,
                   &buffer);
  const bool active = ImGui::IsItemActive();
  const bool left = ImGui::IsItemDeactivated();
  ImGui::PopID();
  if (active) buffers[id] = buffer;
  else if (it != buffers.end()) buffers.erase(id);
  if (left && buffer != text) return buffer;
  return std::nullopt;
}

void read_only_value(std::string_view text) {
  value_box("##ro", tr(text), false, false);
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tr("Read-only"));
}

std::optional<std::string> picker_button(const char* id, std::string_view caption, std::span<const std::string> names,
                                         bool translate) {
  // The scope of the row's id keeps the equally named popups of different rows apart. Opening and
  // beginning the popup must both happen inside it.
  ImGui::PushID(id);
  if (value_box("##pick", caption, true, true)) ImGui::OpenPopup("##list");
  std::optional<std::string> chosen;
  if (ImGui::BeginPopup("##list")) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      ImGui::PushID(static_cast<int>(i));
      // The shown text is copied because the toolkit needs a zero-terminated string. The choice is
      // taken from the names themselves, so the caller never has to recognise a translation.
      const std::string label(shown_name(names[i], translate));
      if (ImGui::Selectable(label.c_str(), false)) {
        chosen = names[i];
        ImGui::CloseCurrentPopup();
      }
      ImGui::PopID();
    }
    ImGui::EndPopup();
  }
  ImGui::PopID();
  return chosen;
}

std::optional<bool> yes_no_button(const char* id, std::string_view caption) {
  static const std::string kChoices[] = {"Yes", "No"};
  // The caption is translated here because the picker draws it as given. The choice comes back in
  // English in any interface language, which makes the comparison with "Yes" below valid.
  std::optional<std::string> chosen = picker_button(id, tr(caption), kChoices, true);
  if (!chosen) return std::nullopt;
  return *chosen == "Yes";
}

void row_message(std::string_view message) {
  const Palette palette = theme_palette();
  ImGui::PushStyleColor(ImGuiCol_Text, packed(palette[51]));
  // Zero wraps at the right end of the window's content area.
  ImGui::PushTextWrapPos(0);
  ImGui::TextUnformatted(message.data(), message.data() + message.size());
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
}

ImGuiID row_widget_id(std::string_view salt, std::span<const std::string> handles) {
  // Each handle's hash seeds the next, so both the handles and their order count. Another
  // selection gets another id, and text half typed for one selection does not turn up in the same
  // row of the next. The first hash also depends on the toolkit's current id scope.
  ImGuiID id = ImGui::GetID(salt.data(), salt.data() + salt.size());
  for (const std::string& h : handles) id = ImHashStr(h.c_str(), h.size(), id);
  return id;
}

}  // namespace quodra::ui
