// The assistant's chat messages as the user reads them: plain text that can be selected
// in part and copied through the text menu, and fenced code blocks shown apart, each with
// its own Copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quodra::ui {

struct AppState;
struct ChatTextSelection;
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

/// The selected part of `text` when `selection` lies in `field`, else empty.
std::string selected_part(std::string_view text, const ChatTextSelection& selection, std::uint64_t field);

/// A wrapped text the pointer can select part of, in the context's one text selection,
/// registered with the text menu so that a right-click on it opens the menu, and copying
/// the selection when the menu's Copy was chosen while it holds it.
void show_registered_text_field(ObservedControls& controls, std::string_view key, std::string_view text,
                                std::uint32_t colour);

/// The text menu, in the window it was opened in: one item, Copy, offered while the
/// selection can be copied. Called once a frame by the panel that shows registered text.
void show_text_menu(AppState& app);

/// A message laid out as plain and code segments, each a registered text field.
void show_message_text(ObservedControls& controls, std::string_view key, std::string_view text, std::uint32_t colour);

}  // namespace quodra::ui
