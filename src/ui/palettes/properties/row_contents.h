// The building blocks of every property row's value area: text and number fields whose
// edit buffers are keyed by the row and the selection, the number row that fills the
// object parameters, and the picker button over a list of names. A row never changes
// the drawing: it writes what the user committed into one of the palette's slots.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "base/json_value.h"

namespace quodra::ui {

struct PropertyEditSlots;

/// A row's widget id from the current id scope, a salt naming the row kind and the
/// row's identity (the selection's handles and, for a row of one record, that record),
/// so that an edit begun for one selection never shows in another.
std::uint32_t row_widget_id(std::string_view salt, std::span<const std::string> handles,
                            std::string_view record = {});

/// {"handles": [...], key: value}.
base::JsonValue handles_params(std::span<const std::string> handles, std::string_view key,
                               const nlohmann::json& value);
/// A finite number as itself, anything else as null.
nlohmann::json number_or_null(double v);

/// The field over `value`; the committed text, or nothing.
std::optional<std::string> text_value_field(std::uint32_t id, std::string_view value);
/// The field, its committed text read as a number or distance; text that does not read
/// (or, with `positive_only`, reads as no positive finite number) goes to `invalid` and
/// gives nothing. Any other value the objects cannot take is the engine's to refuse.
std::optional<double> number_value_field(std::uint32_t id, std::string_view value, std::optional<std::string>& invalid,
                                         bool positive_only = false);
/// A number row keyed by `key` and the handles: a parsed commit sets
/// {"handles": [...], key: number} in the object parameters.
void distance_value_field(std::string_view value, std::string_view key, std::span<const std::string> handles,
                          PropertyEditSlots& slots);

/// A drop-down (a submenu inside a menu) whose face is `caption`, with "ByLayer" and
/// "ByBlock" translated, drawing `list` while open.
void menu_button(std::string_view id, std::string_view caption, const std::function<void()>& list);
/// A menu button over `names` (name_list); the chosen name exactly as given, or nothing.
std::optional<std::string> picker_button(std::string_view id, std::string_view caption,
                                         std::span<const std::string> names);
/// A menu button over "Yes" and "No"; the chosen truth value, or nothing.
std::optional<bool> yes_no_button(std::string_view id, bool current);

}  // namespace quodra::ui
