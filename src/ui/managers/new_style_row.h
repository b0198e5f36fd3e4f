// The row with which a style manager (text, table or multileader styles) makes a new
// style: a name field and the "New" button.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "ui/shell/page_command.h"

namespace quodra::ui {

struct AppState;

/// The typed name trimmed, when it is not empty and no style in `styles` has it (ASCII
/// case ignored); empty otherwise.
std::string acceptable_new_style_name(std::string_view typed, std::span<const std::string> styles);

/// The field (its text kept under `command_id` + "_new") and "New", enabled for an
/// acceptable name. A click leaves `command_id` {"name", "current": false}, selects the
/// new name (kept under `command_id` + "_sel"), empties the field and forgets the
/// family's last refusal.
void new_style_row(AppState& app, std::span<const std::string> styles, std::string_view command_id,
                   PageCommandSlot& slot);

}  // namespace quodra::ui
