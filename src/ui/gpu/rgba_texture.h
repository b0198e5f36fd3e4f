// Pictures the interface shows as images: RGBA pixels loaded into a GL texture with
// linear filtering and clamped edges, and released again.
#pragma once

#include <cstdint>

namespace quodra::ui::gpu {

/// The texture's name, or 0 without a current GL context. A label names the texture for
/// GPU debuggers where the context takes labels.
unsigned upload_rgba_texture(std::uint32_t width, std::uint32_t height, const std::uint8_t* pixels,
                             const char* label = nullptr);
/// Releases a texture upload_rgba_texture made (0 is ignored) once the frame being built
/// is drawn: a window that drops its picture in the frame that still shows it would
/// otherwise have the renderer bind a deleted name.
void release_texture(unsigned texture);
/// Deletes the textures released so far; the frame loop calls it after the frame's draw
/// data is rendered (every window of the frame, the native dock windows among them).
void release_retired_textures();

}  // namespace quodra::ui::gpu
