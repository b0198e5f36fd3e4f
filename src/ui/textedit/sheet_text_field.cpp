#include "ui/textedit/sheet_text_field.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "ui/shell/text_focus.h"

namespace quodra::ui {

namespace {

// The toolkit counts cursor positions in its own wide characters, which hold every
// character the editor lends (it lends no character beyond them); the callbacks count
// UTF-8 bytes.
std::size_t chars_before(const char* text, int bytes) {
  return std::size_t(ImTextCountCharsFromUtf8(text, text + bytes));
}

int bytes_before(const char* text, int length, std::size_t chars) {
  int i = 0;
  for (std::size_t n = 0; n < chars && i < length; ++n) i += ImTextCountUtf8BytesFromChar(text + i, text + length);
  return i;
}

struct FieldCall {
  std::string* text;
  bool single_line;
  SheetTextFieldResult* result;
};

// Shift+Tab takes one tab off the start of the cursor's line; the cursor and the
// selection stay on their characters.
void unindent(ImGuiInputTextCallbackData& d) {
  int start = d.CursorPos;
  while (start > 0 && d.Buf[start - 1] != '\n') --start;
  if (start >= d.BufTextLen || d.Buf[start] != '\t') return;
  const auto shifted = [start](int at) { return at > start ? at - 1 : at; };
  const int cursor = shifted(d.CursorPos), from = shifted(d.SelectionStart), to = shifted(d.SelectionEnd);
  d.DeleteChars(start, 1);
  d.CursorPos = cursor, d.SelectionStart = from, d.SelectionEnd = to;
}

// Input past the limit is taken back where it went in, before the cursor.
void keep_limit(ImGuiInputTextCallbackData& d) {
  const std::size_t count = chars_before(d.Buf, d.BufTextLen);
  if (count <= kSheetTextFieldLimit) return;
  const std::size_t before = chars_before(d.Buf, d.CursorPos);
  const std::size_t excess = std::min(count - kSheetTextFieldLimit, before);
  const int from = bytes_before(d.Buf, d.CursorPos, before - excess);
  d.DeleteChars(from, d.CursorPos - from);
  d.CursorPos = d.SelectionStart = d.SelectionEnd = from;
}

int field_callback(ImGuiInputTextCallbackData* d) {
  auto& call = *static_cast<FieldCall*>(d->UserData);
  if (d->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    call.text->resize(std::size_t(d->BufTextLen));
    d->Buf = call.text->data();
    return 0;
  }
  if (d->EventFlag == ImGuiInputTextFlags_CallbackCompletion && !call.single_line) {
    if (ImGui::GetIO().KeyShift) {
      unindent(*d);
    } else {
      const int from = std::min(d->SelectionStart, d->SelectionEnd), to = std::max(d->SelectionStart, d->SelectionEnd);
      if (from != to) d->DeleteChars(from, to - from);
      if (from != to) d->CursorPos = from;
      d->InsertChars(d->CursorPos, "\t");
      d->SelectionStart = d->SelectionEnd = d->CursorPos;
    }
  }
  keep_limit(*d);
  // The toolkit keeps the end a selection was begun at as its start.
  const bool selected = d->SelectionStart != d->SelectionEnd;
  SheetTextFieldResult& r = *call.result;
  r.has_cursor = 1;
  r.cursor_end_b = chars_before(d->Buf, d->CursorPos);
  r.cursor_end_a = selected ? chars_before(d->Buf, d->SelectionStart) : r.cursor_end_b;
  return 0;
}

}  // namespace

// The field's label under the lent identifier, as the toolkit makes its item's identifier.
unsigned sheet_text_field_item(unsigned id) { return ImHashStr("##sheet_text_field", 0, id); }

bool show_sheet_text_field(ScreenPoint anchor, bool single_line, std::string& text, unsigned id, bool want_focus,
                           SheetTextFieldResult& result) {
  result = {};
  // A caret off the screen puts the field at the screen's nearest edge, where it shows
  // nothing either. Far out the toolkit's coordinates are too coarse for the clip below:
  // the hundredth of a point is lost in them, and the empty clip would hide the field.
  const ImGuiViewport& screen = *ImGui::GetMainViewport();
  const ImVec2 at(std::clamp(anchor.x, screen.Pos.x, screen.Pos.x + screen.Size.x),
                  std::clamp(anchor.y, screen.Pos.y, screen.Pos.y + screen.Size.y));
  // The area holds the anchor inside it: the toolkit skips a field that lies wholly
  // outside its clip, and a field it skips can take no focus.
  ImGui::SetNextWindowPos(ImVec2(at.x - 1, at.y - 1));
  ImGui::SetNextWindowSize(ImVec2(200, ImGui::GetTextLineHeight() + 2));
  constexpr ImGuiWindowFlags kArea = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                     ImGuiWindowFlags_NoMouseInputs | ImGuiWindowFlags_NoNavInputs |
                                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing;
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  const bool open = ImGui::Begin("##sheet_text_field_area", nullptr, kArea);
  ImGui::PopStyleVar(2);
  bool changed = false;
  if (open) {
    // Everything the field paints is clipped away. The rectangle is a hundredth of a
    // point wide rather than empty: the toolkit hides a multi-line field's inner window
    // with an empty clip, and the hidden field would take no keys. Nothing of it reaches
    // a pixel.
    ImGui::PushClipRect(at, ImVec2(at.x + 0.01f, at.y + 0.01f), false);
    // No caret, selection, frame or text of the field's own.
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_TextSelectedBg, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_Border, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_BorderShadow, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    // Tab stays with the field: the completion callback takes it. It replaces the
    // selection by a tab in a multi-line field (Shift+Tab takes one off the line) and
    // changes nothing in a single line.
    ImGuiInputTextFlags flags = ImGuiInputTextFlags_CallbackResize | ImGuiInputTextFlags_CallbackAlways |
                                ImGuiInputTextFlags_CallbackEdit | ImGuiInputTextFlags_CallbackCompletion;
    FieldCall call{&text, single_line, &result};
    ImGui::PushOverrideID(id);
    // The field shows nothing to click on or drag over: the primary button is never its
    // own, and a click elsewhere does not end its typing. A click on another control
    // takes the focus through that control, which the field never covers.
    ImGuiIO& io = ImGui::GetIO();
    const bool clicked = std::exchange(io.MouseClicked[0], false), down = std::exchange(io.MouseDown[0], false);
    const bool double_clicked = std::exchange(io.MouseDoubleClicked[0], false);
    // A single line takes a typed or committed line break as a space (a CR LF as two);
    // the toolkit would drop it.
    if (single_line)
      for (ImWchar& c : io.InputQueueCharacters)
        if (c == '\r' || c == '\n') c = ' ';
    if (single_line)
      changed = ImGui::InputText("##sheet_text_field", text.data(), text.capacity() + 1, flags, field_callback, &call);
    else
      changed = ImGui::InputTextMultiline("##sheet_text_field", text.data(), text.capacity() + 1,
                                          ImVec2(0, ImGui::GetTextLineHeight()), flags, field_callback, &call);
    ImGui::PopID();
    io.MouseClicked[0] = clicked, io.MouseDown[0] = down, io.MouseDoubleClicked[0] = double_clicked;
    text.resize(std::strlen(text.data()));
    ImGui::PopStyleVar(4);
    ImGui::PopStyleColor(5);
    ImGui::PopClipRect();
    // Focus, as this frame's edit left it: asked for only while nothing else holds it.
    const unsigned item = sheet_text_field_item(id);
    const bool had_focus = widget_has_focus(item);
    const ImGuiID focused = ImGui::GetActiveID();
    // Holding the keyboard, the field blocks no control over it, and a click that only
    // brings another window forward (the drawing's, to place the caret) leaves it the keys.
    if (had_focus) {
      ImGuiContext& g = *ImGui::GetCurrentContext();
      g.ActiveIdAllowOverlap = true;
      g.ActiveIdNoClearOnFocusLoss = true;
    }
    // Taking the focus brings the field's window forward, which closes every pop-up
    // over it: a menu opened from the strip or the canvas would shut in the frame it
    // opened. The field asks again once the pop-up is gone.
    const bool popup_open = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
    if (want_focus && !had_focus && !popup_open && (focused == 0 || focused == item))
      ImGui::SetKeyboardFocusHere(-1);
    result.changed = changed ? 1 : 0;
    result.had_focus = had_focus ? 1 : 0;
  }
  ImGui::End();
  return changed;
}

void release_sheet_text_field(unsigned id) {
  if (ImGui::GetCurrentContext() != nullptr && widget_has_focus(sheet_text_field_item(id))) ImGui::ClearActiveID();
}

void set_sheet_text_field(unsigned id, bool single_line, std::string_view text, std::size_t anchor,
                          std::size_t caret) {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  ImGuiInputTextState& s = g.InputTextState;
  const ImGuiID item = sheet_text_field_item(id);
  if (s.ID != item && g.ActiveId != 0 && g.ActiveId == s.ID) return;  // another field is being typed in
  s.ID = item;
  s.TextW.resize(int(text.size()) + 1);
  s.CurLenW = ImTextStrFromUtf8(s.TextW.Data, s.TextW.Size, text.data(), text.data() + text.size());
  s.TextA.resize(int(text.size()) + 1);
  std::memcpy(s.TextA.Data, text.data(), text.size());
  s.TextA[int(text.size())] = 0;
  s.CurLenA = int(text.size());
  s.TextAIsValid = true;
  s.InitialTextA = s.TextA;
  s.BufCapacityA = std::max(s.BufCapacityA, s.CurLenA + 1);
  s.Stb.single_line = single_line ? 1 : 0;
  s.Stb.cursor = int(caret);
  s.Stb.select_start = int(anchor);
  s.Stb.select_end = int(caret);
  s.Stb.has_preferred_x = 0;
  // The undo of the buffer knew another text.
  s.Stb.undostate.undo_point = 0;
  s.Stb.undostate.undo_char_point = 0;
  s.Stb.undostate.redo_point = STB_TEXTEDIT_UNDOSTATECOUNT;
  s.Stb.undostate.redo_char_point = STB_TEXTEDIT_UNDOCHARCOUNT;
  s.CursorClamp();
  if (s.Stb.select_start == s.Stb.select_end) s.ClearSelection();
}

}  // namespace quodra::ui
