// Shorthands the painters share between the interface's values and the toolkit's.
// Include only in .cpp files that paint with the toolkit.
#pragma once

#include <imgui.h>

#include "ui/look/screen_point.h"
#include "ui/look/theme.h"

namespace quodra::ui {

/// The colour in the toolkit's packed form.
inline ImU32 packed(Rgba c) { return IM_COL32(c.r, c.g, c.b, c.a); }

inline ImVec2 v2(float x, float y) { return ImVec2(x, y); }
inline ImVec2 v2(ScreenPoint p) { return {p.x, p.y}; }

/// An undecorated bar held along an edge of the window.
inline constexpr ImGuiWindowFlags kBarFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                              ImGuiWindowFlags_NoSavedSettings |
                                              ImGuiWindowFlags_NoBringToFrontOnFocus |
                                              ImGuiWindowFlags_NoFocusOnAppearing;

}  // namespace quodra::ui
