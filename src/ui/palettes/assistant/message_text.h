// The assistant's chat messages as the user reads them: plain text that can be selected
// in part and copied, and fenced code blocks shown apart, each with its own Copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quodra::ui {

struct ObservedControls;

/// A piece of a message: plain text (kept as written), or a code block with the word
/// after its opening fence and the code between the fences.
struct MessageSegment {
  bool code = false;
  std::string text;
  std::string info;
  friend bool operator==(const MessageSegment&, const MessageSegment&) = default;
};

/// Splits a message at its code fences. A block opens at a line of three or more
/// backticks followed by at most one word and closes at a line of three or more
/// backticks alone; one left open runs to the end. Plain text that is only white space
/// gives no segment.
std::vector<MessageSegment> message_segments(std::string_view text);

/// The one selection of chat text: the field it belongs to and its ends, in bytes.
struct ChatTextSelection {
  std::uint64_t field = 0;
  std::size_t anchor = 0, caret = 0;
  bool dragging = false;
};

/// The selected part of `text` when `selection` lies in `field`, else empty.
std::string selected_part(std::string_view text, const ChatTextSelection& selection, std::uint64_t field);

/// A wrapped text the pointer can select part of; Ctrl+C copies the selection. Gives
/// whether the text was right-clicked, for the text menu.
bool selectable_text(ObservedControls& controls, std::string_view key, std::string_view text, std::uint32_t colour,
                     ChatTextSelection& selection);

/// A message laid out as plain and code segments. `menu_text` receives what the text
/// menu's Copy takes when one of its plain texts was right-clicked: the selection there,
/// empty (Copy greyed) when nothing is selected in it.
bool show_message_text(ObservedControls& controls, std::string_view key, std::string_view text, std::uint32_t colour,
                       ChatTextSelection& selection, std::string& menu_text);

}  // namespace quodra::ui
