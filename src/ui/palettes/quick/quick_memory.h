// What the quick tools keep between frames: one record per interface toolkit context,
// dropped with the context, so that a new context (a test's, a restarted window's)
// starts from the defaults.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <optional>
#include <string>

#include "ui/look/interface_helpers.h"
#include "ui/palettes/quick/quick_properties.h"

namespace quodra::ui {

struct AppState;

/// The edit buffer of the one text field that holds the keyboard focus.
struct FocusedFieldBuffer {
  ImGuiID id = 0;
  std::string text;
};

struct QuickMemory {
  QuickPropertiesState properties;
  QuickSelectState select = default_quick_select_state();
  FocusedFieldBuffer field;
  /// The program's state while a quick tool draws, so that its controls are listed for
  /// the control channel; none outside the tools (and in tests).
  AppState* observer = nullptr;
};

/// The record of the current toolkit context.
QuickMemory& quick_memory();

/// Lists the tools' controls for the control channel while it lives.
struct QuickObserverScope {
  explicit QuickObserverScope(AppState& app) { quick_memory().observer = &app; }
  ~QuickObserverScope() { quick_memory().observer = nullptr; }
  QuickObserverScope(const QuickObserverScope&) = delete;
  QuickObserverScope& operator=(const QuickObserverScope&) = delete;
};

/// Lists the toolkit's last item for the control channel while a quick tool draws.
void note_quick_item(std::string label, std::string role, bool enabled = true, std::optional<bool> selected = std::nullopt);

/// A text field that hands back its text when editing ends (Enter, or the focus leaving
/// it): trimmed, and only when not empty and not `current`. While it has the focus it
/// shows what is typed; otherwise `current`.
std::optional<std::string> committed_text_field(const char* id, std::string_view current, float width,
                                                std::string_view label);

}  // namespace quodra::ui
