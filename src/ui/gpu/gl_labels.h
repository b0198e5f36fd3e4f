// Names of GL objects for GPU debuggers, given only where the context takes them.
#pragma once

#include <string_view>

namespace quodra::ui::gpu {

/// Whether the current GL context lists the extension.
bool gl_has_extension(std::string_view name);
/// Whether the current GL context takes object labels: OpenGL 4.3, or the debug extension.
bool gl_object_labels_available();
/// Gives the texture its label where the context takes labels; elsewhere it does nothing.
void label_gl_texture(unsigned texture, const char* label);

}  // namespace quodra::ui::gpu
