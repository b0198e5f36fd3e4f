/*
 * Splits a chat message at its backtick fences and draws the pieces as wrapped text the pointer
 * can select, code pieces in a frame of their own. show_message_text hands each segment to
 * show_registered_text_field, which wraps it, turns pointer positions into byte offsets, paints
 * the highlight and registers the visible rectangle. The selection and the menu's state live in
 * the text menu plugin, read and written under its lock, and the fields and show_text_menu meet
 * only there. Choosing Copy leaves a request in the plugin; the field holding the selection fills
 * the clipboard in a later frame.
 */
#include "ui/palettes/assistant/message_text.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>

#include "ui/look/copyable_text.h"
#include "ui/look/text_menu_plugin.h"
#include "ui/look/theme.h"
#include "ui/look/ui_fonts.h"
#include "ui/observe/observe_ui.h"
#include "ui/palettes/assistant/assistant_menus.h"
#include "ui/shell/app_state.h"
#include "ui/shell/clipboard_exchange.h"

namespace quodra::ui {

namespace {

// Line ends count as blank, so text made only of line breaks trims to nothing.
constexpr std::string_view kBlank = " \t\v\f\r\n";

// The result is a view into `s`. The early return matters because substr throws when it is given
// npos as its start.
std::string_view trimmed(std::string_view s) {
  const std::size_t first = s.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kBlank) - first + 1);
}

// Takes off line ends but keeps trailing spaces and tabs, which may belong to the code: "A\nB\n\n"
// becomes "A\nB".
std::string_view without_line_ends(std::string_view s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

// npos means that the line holds nothing but backticks or is empty: "```" gives 3, "" gives 0.
std::size_t leading_backticks(std::string_view line) {
  const std::size_t n = line.find_first_not_of('`');
  return n == std::string_view::npos ? line.size() : n;
}

// The word after an opening fence, or none when the line opens no block.
std::optional<std::string_view> opening_fence(std::string_view line) {
  const std::size_t ticks = leading_backticks(line);
  if (ticks < 3) return std::nullopt;
  const std::string_view info = trimmed(line.substr(ticks));
  // A blank left after trimming means a second word, and a backtick means the line is prose such
  // as "```a`b". A bare fence passes with an empty word, which is still a value and so opens a
  // block.
  if (info.find_first_of(kBlank) != std::string_view::npos || info.find('`') != std::string_view::npos)
    return std::nullopt;
  return info;
}

// The closing run need not match the length of the opening one. Blanks may follow it, but a word
// makes the line code.
bool closing_fence(std::string_view line) {
  const std::size_t ticks = leading_backticks(line);
  return ticks >= 3 && line.substr(ticks).find_first_not_of(kBlank) == std::string_view::npos;
}

// When the view comes back pointing at `storage`, that buffer is moved out; otherwise the view's
// bytes are copied, so the result never refers to `text`.
std::string crlf_as_lf(std::string_view text) {
  std::string storage;
  const std::string_view normal = normalize_line_breaks(text, storage);
  return normal.data() == storage.data() ? std::move(storage) : std::string(normal);
}

// Half-open byte offsets into the field's text, the same unit as the selection's anchor and caret,
// so the two can be compared directly.
struct TextLine {
  std::size_t begin = 0, end = 0;
};

// The lines the text wraps to in `width`: byte ranges, the breaking blanks left out.
std::vector<TextLine> wrapped_lines(std::string_view text, const ImFont* font, float size, float width) {
  std::vector<TextLine> lines;
  const char* base = text.data();
  const char* end = base + text.size();
  const char* p = base;
  // ImGui's wrap call takes a scale relative to the font's own size, not a size in pixels.
  const float scale = size / font->FontSize;
  while (true) {
    // Each pass handles the text up to one line feed. The inner loop runs at least once, so an
    // empty stretch still gives a line: "" yields {0,0} and "a\n" yields {0,1} and {2,2}. The
    // result is therefore never empty, which the callers' front() and size() - 1 rely on.
    const char* stop = std::find(p, end, '\n');
    const char* s = p;
    do {
      const char* brk = font->CalcWordWrapPositionA(scale, s, stop, width);
      // In a width too narrow for one character the wrap position can be the start itself; taking
      // a whole character keeps the loop moving.
      if (brk == s) brk = s + std::max(1, ImTextCountUtf8BytesFromChar(s, stop));
      // On an empty line the step above goes past `stop`; this brings it back to a zero-length
      // range.
      if (brk > stop) brk = stop;
      lines.push_back({static_cast<std::size_t>(s - base), static_cast<std::size_t>(brk - base)});
      // The blanks skipped next belong to no line, so neighbouring ranges can have a gap: "one
      // two" broken after "one" gives {0,3} and {4,7}.
      s = brk;
      while (s < stop && (*s == ' ' || *s == '\t')) ++s;
    } while (s < stop);
    if (stop == end) break;
    p = stop + 1;
  }
  return lines;
}

// FLT_MAX as the limit and 0 as the wrap width measure the range as one unbroken run.
float advance_of(const ImFont* font, float size, std::string_view text, std::size_t from, std::size_t to) {
  return font->CalcTextSizeA(size, FLT_MAX, 0, text.data() + from, text.data() + to).x;
}

// The byte boundary of `line` nearest to `x` points from its left end.
std::size_t boundary_at(const ImFont* font, float size, std::string_view text, TextLine line, float x) {
  std::size_t at = line.begin;
  float left = 0;
  while (at < line.end) {
    unsigned int c = 0;
    const int n = ImTextCharFromUtf8(&c, text.data() + at, text.data() + line.end);
    // At least one byte is consumed even if decoding reports none, so the loop ends.
    const std::size_t next = at + static_cast<std::size_t>(std::max(n, 1));
    const float w = advance_of(font, size, text, at, next);
    // The middle of the character decides. With characters 8 wide, x = 11 is past the first middle
    // (4) but before the second (12), so the boundary after the first character is returned; x =
    // 13 goes on to the next.
    if (x < left + w / 2) return at;
    left += w;
    at = next;
  }
  return line.end;
}

}  // namespace

std::vector<MessageSegment> message_segments(std::string_view text) {
  std::vector<MessageSegment> out;
  std::size_t plain_from = 0;
  // Holds a value exactly while the scan is inside a block; `plain_from` matters only while it is
  // empty.
  std::optional<std::size_t> code_from;
  std::string info;
  // Blank runs are dropped, but a run that is kept goes out untrimmed, line ends included.
  const auto plain_until = [&](std::size_t to) {
    const std::string_view plain = text.substr(plain_from, to - plain_from);
    if (!trimmed(plain).empty()) out.push_back({false, std::string(plain), {}});
  };
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find_first_of("\r\n", at);
    std::size_t next = end;
    if (end == std::string_view::npos) {
      end = next = text.size();
    } else {
      // CR LF is one line end of two bytes, a lone CR or LF one of a single byte: in "a\r\nb" the
      // next line starts at 3.
      next = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    const std::string_view line = text.substr(at, end - at);
    if (!code_from) {
      if (const auto word = opening_fence(line)) {
        // The plain run stops where the fence line starts, so it keeps the line end before it.
        plain_until(at);
        info = std::string(*word);
        code_from = next;
      }
    } else if (closing_fence(line)) {
      // The slice stops before the closing fence and so still ends in the last code line's line
      // end, which is stripped here. Unlike blank plain text, an empty block does give a segment.
      out.push_back({true, std::string(without_line_ends(text.substr(*code_from, at - *code_from))), info});
      code_from.reset();
      plain_from = next;
    }
    at = next;
  }
  // Whatever is pending at the end is flushed. In "see\n```\nA\nB\n\n" the code starts at byte 8
  // and comes out as "A\nB". After a closing fence on the last line the plain rest is empty and
  // adds nothing.
  if (code_from)
    out.push_back({true, std::string(without_line_ends(text.substr(std::min(*code_from, text.size())))), info});
  else
    plain_until(text.size());
  return out;
}

std::string selected_part(std::string_view text, const ChatTextSelection& selection, std::uint64_t field) {
  if (selection.field != field) return {};
  // The caret lies before the anchor after a drag to the left, hence min and max. Both ends are
  // clamped to the text, so substr cannot throw.
  const std::size_t from = std::min({selection.anchor, selection.caret, text.size()});
  const std::size_t to = std::min(std::max(selection.anchor, selection.caret), text.size());
  return std::string(text.substr(from, to - from));
}

void show_registered_text_field(ObservedControls& controls, std::string_view key, std::string_view text,
                                std::uint32_t colour) {
  TextMenuPlugin& plugin = text_menu_plugin();
  ChatTextSelection selection;
  bool copy = false;
  {
    // The lock is held just for the copy. Everything below works on the local selection, which is
    // stored back under the lock at the end.
    std::lock_guard lock(plugin.lock);
    selection = plugin.selection;
    copy = plugin.copy_event;
  }
  const ImFont* font = ImGui::GetFont();
  const float size = ImGui::GetFontSize();
  // Kept above zero because ImGui refuses an invisible button without a size.
  const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  const std::vector<TextLine> lines = wrapped_lines(text, font, size, width);
  const float line_height = size;
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const std::string id(key);
  // The same id the button below gets. It depends on the ID stack, so a key has to keep its place
  // there from frame to frame for the selection to stay with its text.
  const ImGuiID field = ImGui::GetID(id.c_str());
  ImGui::InvisibleButton(id.c_str(), {width, std::max(line_height * static_cast<float>(lines.size()), 1.0f)});
  observe_last_item(controls, std::string(text), "text");
  // A drag goes on outside the button, so the pointer may be anywhere: above the text gives its
  // start, below it the end. The row is clamped before it serves as an index.
  const auto hit = [&](ImVec2 pointer) {
    const float row = std::floor((pointer.y - at.y) / line_height);
    const std::size_t i = static_cast<std::size_t>(std::clamp(row, 0.0f, static_cast<float>(lines.size() - 1)));
    if (pointer.y < at.y) return lines.front().begin;
    if (row >= static_cast<float>(lines.size())) return lines.back().end;
    return boundary_at(font, size, text, lines[i], pointer.x - at.x);
  };
  if (ImGui::IsItemActivated()) {
    // Shift+click extends the selection already in this text from its anchor; any other
    // press starts a new, empty one at the pointer.
    const std::size_t at_pointer = hit(ImGui::GetIO().MousePos);
    if (ImGui::GetIO().KeyShift && selection.field == field) selection = {field, selection.anchor, at_pointer, true};
    else selection = {field, at_pointer, at_pointer, true};
  }
  // The caret follows the pointer while the button is held. Release ends only the dragging; the
  // selected range stays.
  if (selection.field == field && selection.dragging) {
    if (ImGui::IsItemActive()) selection.caret = hit(ImGui::GetIO().MousePos);
    else selection.dragging = false;
  }
  if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput);
  // The menu's Copy reaches every field; the one that holds the selection copies it.
  if (copy && selection.field == field && !selection.empty())
    ImGui::SetClipboardText(selected_part(text, selection, field).c_str());

  ImDrawList* draw = ImGui::GetWindowDrawList();
  // A field without the selection gets the empty range 0 to 0, which highlights nothing.
  const std::size_t from = selection.field == field ? std::min(selection.anchor, selection.caret) : 0;
  const std::size_t to = selection.field == field ? std::max(selection.anchor, selection.caret) : 0;
  const ImU32 highlight = ImGui::GetColorU32(ImGuiCol_TextSelectedBg);
  const ImVec2 clip_min = draw->GetClipRectMin(), clip_max = draw->GetClipRectMax();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const float y = at.y + line_height * static_cast<float>(i);
    if (y + line_height < clip_min.y || y > clip_max.y) continue;
    const TextLine l = lines[i];
    const std::size_t a = std::clamp(from, l.begin, l.end), b = std::clamp(to, l.begin, l.end);
    // The second test catches empty lines inside the selection. In "a\n\nb" selected whole, the
    // middle line {2,2} has a == b, yet 0 < 2 and 4 > 2, so it still shows a sliver.
    if (a < b || (from < l.begin && to > l.end)) {
      const float x0 = at.x + advance_of(font, size, text, l.begin, a);
      // The extra quarter of the font size shows that the selection runs on past this line's end.
      const float x1 = at.x + advance_of(font, size, text, l.begin, b) + (to > l.end ? size / 4 : 0);
      draw->AddRectFilled({x0, y}, {x1, y + line_height}, highlight);
    }
    draw->AddText(font, size, {at.x, y}, colour, text.data() + l.begin, text.data() + l.end);
  }
  // Registered where it shows: the part its area leaves visible, on the layer it is drawn in.
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  // A field in a child area counts as part of its root window's layer.
  const ImGuiWindow* root = ImGui::GetCurrentWindow()->RootWindow;
  TextMenuEntry entry{{std::max(min.x, clip_min.x), std::max(min.y, clip_min.y), std::min(max.x, clip_max.x),
                       std::min(max.y, clip_max.y)},
                      kTextMenuWindow, root->ID, (root->Flags & ImGuiWindowFlags_Tooltip) ? 1 : 0};
  std::lock_guard lock(plugin.lock);
  plugin.selection = selection;
  // A field scrolled out of view has a crossed rectangle, say a top of 500 and a bottom of 400,
  // and is not registered.
  if (entry.rect.min_x <= entry.rect.max_x && entry.rect.min_y <= entry.rect.max_y) plugin.registered.push_back(entry);
}

void show_text_menu(AppState& app) {
  TextMenuPlugin& plugin = text_menu_plugin();
  const std::uint32_t window = kTextMenuWindow;
  std::uint32_t menu_window = 0;
  ImVec2 anchor;
  bool enabled = false;
  {
    std::lock_guard lock(plugin.lock);
    if (std::ranges::find(plugin.windows_seen, window) == plugin.windows_seen.end()) plugin.windows_seen.push_back(window);
    menu_window = plugin.menu_window;
    anchor = {plugin.anchor_x, plugin.anchor_y};
    // The selection may lie in another field than the one right-clicked; Copy is offered all the
    // same.
    enabled = plugin.press_hit_field && plugin.copy_allowed && !plugin.selection.empty();
  }
  if (menu_window != window) return;
  // A foreground area of its own at the anchor, above the panel and its neighbours.
  ImGui::SetNextWindowPos(anchor);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImGui::GetStyleColorVec4(ImGuiCol_PopupBg));
  constexpr ImGuiWindowFlags kArea = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                     ImGuiWindowFlags_NoNav;
  ImGui::Begin("vt-assistant-text-menu", nullptr, kArea);
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  observe_current_window(app.control, "vt-assistant-text-menu", "menu");
  const auto [chosen, rect] = assistant_copy_button(app, enabled);
  // Asked before End, since it concerns the current window. Without the flag, pressing Copy would
  // make the button the active item and the press could count as outside.
  const bool hovered = ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
  ImGui::End();
  ImGui::PopStyleColor();
  const bool outside = !hovered && (ImGui::IsMouseClicked(ImGuiMouseButton_Left) ||
                                    ImGui::IsMouseClicked(ImGuiMouseButton_Right) ||
                                    ImGui::IsMouseClicked(ImGuiMouseButton_Middle));
  // A click on a disabled Copy leaves the menu open: it is neither a choice nor outside.
  const bool closes = (chosen && enabled) || outside || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
  if (chosen && enabled) request_repaint(app);  // the copy is made in the next frame
  std::lock_guard lock(plugin.lock);
  plugin.copy_item = enabled ? TextMenuPlugin::CopyItem{window, rect} : TextMenuPlugin::CopyItem{};
  if (chosen && enabled) plugin.copy_request = window;
  // Has to follow the assignment of `copy_item` above, or a closed menu would leave its button's
  // rectangle behind.
  if (closes) {
    plugin.menu_window = 0;
    plugin.copy_item = {};
  }
}

void show_message_text(ObservedControls& controls, std::string_view key, std::string_view text, std::uint32_t colour) {
  const std::vector<MessageSegment> segments = message_segments(text);
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const MessageSegment& s = segments[i];
    // The index keeps the fields of one message apart; messages drawn in the same ID scope need
    // different keys.
    const std::string id = std::string(key) + "#" + std::to_string(i);
    if (!s.code) {
      // Shown as written, its own line ends included: only CR LF becomes a line feed.
      show_registered_text_field(controls, id, crlf_as_lf(s.text), colour);
      continue;
    }
    // A code block stands apart in a frame of its own, with a Copy for the code alone.
    constexpr float kMargin = 6, kRounding = 3;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImDrawList* draw = window->DrawList;
    const ImVec2 top = ImGui::GetCursorScreenPos();
    const float right = top.x + ImGui::GetContentRegionAvail().x;
    // The frame's height is known only once the content is laid out, yet it must lie beneath. The
    // content goes to channel 1 and the frame later to channel 0, which the merge puts first.
    draw->ChannelsSplit(2);
    draw->ChannelsSetCurrent(1);
    // The block's own width: the frame's margin off the region's right edge.
    const float kept_work = window->WorkRect.Max.x, kept_content = window->ContentRegionRect.Max.x;
    // The text field wraps to the available width, which ImGui derives from these rectangles. Both
    // are put back after the group, or later items would be narrowed too.
    window->WorkRect.Max.x = window->ContentRegionRect.Max.x = right - kMargin;
    ImGui::SetCursorScreenPos({top.x + kMargin, top.y + kMargin});
    ImGui::PushID(id.c_str());
    // The group turns the Copy row and the code into one item, whose lower edge gives the frame
    // its height.
    ImGui::BeginGroup();
    // The code in the monospace face, selectable like the plain text around it.
    const std::string code = crlf_as_lf(s.text);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 2.0f));
    (void)copy_button_row(code, colour, "code");
    ImFont* mono = ui_monospace_font();
    // Without a monospace face the current font stays, so push and pop share one condition.
    if (mono) ImGui::PushFont(mono);
    show_registered_text_field(controls, id + "#code", code, colour);
    if (mono) ImGui::PopFont();
    ImGui::PopStyleVar();
    ImGui::EndGroup();
    ImGui::PopID();
    window->WorkRect.Max.x = kept_work;
    window->ContentRegionRect.Max.x = kept_content;
    const float bottom = ImGui::GetItemRectMax().y + kMargin;
    draw->ChannelsSetCurrent(0);
    draw->AddRectFilled(top, {right, bottom}, ImGui::GetColorU32(ImGuiCol_FrameBg), kRounding);
    draw->AddRect(top, {right, bottom}, ImGui::GetColorU32(ImGuiCol_Border), kRounding, 0, 1.0f);
    draw->ChannelsMerge();
    ImGui::SetCursorScreenPos({top.x, bottom});
    // An item of full width and no height, so that the layout counts the frame's margins as
    // content.
    ImGui::Dummy({right - top.x, 0});
  }
}

}  // namespace quodra::ui
