// Pictures the interface shows as images: RGBA pixels loaded into a GL texture with
// linear filtering and clamped edges, and released again.
#pragma once

#include <cstdint>

namespace quodra::ui::gpu {

/// The texture's name, or 0 without a current GL context.
unsigned upload_rgba_texture(std::uint32_t width, std::uint32_t height, const std::uint8_t* pixels);
/// Releases a texture upload_rgba_texture made (0 is ignored).
void release_texture(unsigned texture);

}  // namespace quodra::ui::gpu
