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

struct QuickMemory {
  QuickPropertiesState properties;
  QuickSelectState select = default_quick_select_state();
};

/// The record of the current toolkit context.
QuickMemory& quick_memory();

}  // namespace quodra::ui
