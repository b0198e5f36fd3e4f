// The memory each toolkit context keeps for as long as it lives: where a window keeps
// its word on the frame it concerns (the focus it was told of, a frame asked again).
#pragma once

struct ImGuiStorage;

namespace quodra::ui {

/// The current toolkit context's own memory, which lives as long as the context; none
/// before its first frame.
ImGuiStorage* context_memory();

}  // namespace quodra::ui
