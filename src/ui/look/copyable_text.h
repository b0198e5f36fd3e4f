// A text with a small "Copy" button above it that puts the whole text on the clipboard,
// used for the assistant's detail and code texts. Long texts scroll when a height limit
// is given and grow the block otherwise.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quodra::ui {

inline constexpr float kCopyableTextSize = 12.0f;
inline constexpr float kCopyButtonTextSize = 11.5f;
inline constexpr float kCopyableMinScroll = 64.0f;

/// The small "Copy" button alone, at the right end of a row as wide as the region; a
/// press puts `text` on the clipboard and gives true. `id` tells rows apart.
bool copy_button_row(std::string_view text, std::uint32_t colour, std::string_view id);
/// Scrolls within `max_height` when `id` is given (the scroll area's id comes from it).
/// Gives whether the button was pressed this frame.
bool copyable_text(std::string_view text, std::uint32_t colour, std::optional<std::string_view> id, float max_height);
/// Scrolls within `max_height` when it is given, under one fixed id.
bool copyable_text(std::optional<float> max_height, std::uint32_t colour, std::string_view text);

}  // namespace quodra::ui
