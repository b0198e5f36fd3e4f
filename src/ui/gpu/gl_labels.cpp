// Called directly with GL_GLEXT_PROTOTYPES, as the canvas renderer calls GL.
#define GL_GLEXT_PROTOTYPES 1
#include "ui/gpu/gl_labels.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace quodra::ui::gpu {

// Asks by index, since core profiles have no single extension string. The whole name must match.
bool gl_has_extension(std::string_view name) {
  GLint n = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &n);
  for (GLint i = 0; i < n; ++i)
    if (const GLubyte* e = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
        e && name == reinterpret_cast<const char*>(e))
      return true;
  return false;
}

// Version 4.3 becomes 43. A context too old for these queries leaves both zeros, and the extension
// decides.
bool gl_object_labels_available() {
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  return major * 10 + minor >= 43 || gl_has_extension("GL_KHR_debug");
}

// Length -1 marks the label as null-terminated.
void label_gl_texture(unsigned texture, const char* label) {
  if (texture != 0 && label && gl_object_labels_available()) glObjectLabel(GL_TEXTURE, texture, -1, label);
}

}  // namespace quodra::ui::gpu
