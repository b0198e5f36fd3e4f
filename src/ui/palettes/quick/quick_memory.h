// What the quick tools keep between frames: one record per interface toolkit context,
// dropped with the context, so that a new context (a test's, a restarted window's)
// starts from the defaults.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ui/look/interface_helpers.h"
#include "ui/palettes/quick/quick_properties.h"

namespace quodra::ui {

/// The edit buffer of the one text field that holds the keyboard focus.
struct FocusedFieldBuffer {
  std::uint32_t id = 0;  ///< the field's toolkit id
  std::string text;
};

struct QuickMemory {
  QuickPropertiesState properties;
  QuickSelectState select = default_quick_select_state();
  FocusedFieldBuffer field;
};

/// The record of the current toolkit context.
QuickMemory& quick_memory();

/// A text field that hands back its text when editing ends (Enter, or the focus leaving
/// it): trimmed, and only when not empty and not `current`. While it has the focus it
/// shows what is typed; otherwise `current`.
std::optional<std::string> committed_text_field(const char* id, std::string_view current, float width,
                                                std::string_view label);

}  // namespace quodra::ui
