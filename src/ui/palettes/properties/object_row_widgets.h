// The value widgets the object rows draw with: the row frame with its label cell, the
// section band, the palette's text field whose buffer lives only while it has focus, the
// read-only value, the drop-down of names and the Yes/No drop-down.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <imgui.h>

namespace quodra::ui {

/// A full-width band 20 points high with the translated title.
void section_band(std::string_view title);

/// One row: the label (`translate`: through the interface language) right-aligned in a
/// cell 118 points wide and at least 22 high, wrapped at 106 points, in `colour`; then
/// `value` in the rest of the row. `on_label`, when given, runs right after the label cell
/// was submitted, so that it can give the cell a hover text or a context menu.
void property_row_frame(std::string_view label, bool translate, ImU32 colour, const std::function<void()>& value,
                        const std::function<void()>& on_label = {});

/// A single-line field over `text`; the edited text in the frame the field gives up the
/// keyboard focus with a text that differs from `text`, else nothing. The edit buffer
/// lives under `id` only while the field has focus, so an unfocused field always shows
/// the caller's value.
std::optional<std::string> palette_text_field(ImGuiID id, std::string_view text);

/// The value box: `text` in an inactive box with the hover text "Read-only".
void read_only_value(std::string_view text);

/// A drop-down captioned `caption` over `names` (each shown translated when `translate`,
/// else only "ByLayer" and "ByBlock" are); the chosen name as it was given, else nothing.
std::optional<std::string> picker_button(const char* id, std::string_view caption, std::span<const std::string> names,
                                         bool translate);

/// A drop-down of "Yes" and "No" captioned `caption`; the chosen truth value, else nothing.
std::optional<bool> yes_no_button(const char* id, std::string_view caption);

/// `message` in the warning colour under the row it belongs to, wrapped to the width.
void row_message(std::string_view message);

/// A stable id of the row's widget state within one selection: the salt with the handles.
ImGuiID row_widget_id(std::string_view salt, std::span<const std::string> handles);

}  // namespace quodra::ui
