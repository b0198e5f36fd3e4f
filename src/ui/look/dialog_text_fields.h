// Single-line fields of the dialogs that report an edit only once it is finished: a
// value field that applies its text when the user leaves it, and the in-place rename
// field that gives the new name on Enter and an empty text when the rename is dropped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quodra::ui {

struct ObservedControls;

/// A 150-point field over `current`; while it has the keyboard its typing is kept under
/// `key` from frame to frame. Leaving it gives the trimmed text when that is neither
/// empty nor `current`; otherwise none.
std::optional<std::string> dialog_text_field(ObservedControls& controls, std::uint64_t key, std::string_view current,
                                             std::string_view label = {});

/// A 120-point field under `id` editing `buffer`; on its first frame it takes the
/// keyboard with the whole text selected. None while editing; when it loses the
/// keyboard, the trimmed buffer after Enter, otherwise an empty text.
std::optional<std::string> inline_rename_field(ObservedControls& controls, std::string_view id, std::string& buffer);

/// The text without surrounding spaces, tabs and line ends.
std::string trimmed_field_text(std::string_view text);

}  // namespace quodra::ui
