/*
 * Creates GL textures from RGBA pixels and deletes them in two steps. Releasing only puts a name
 * on a list shared by the functions here; a later call, made with a context current, deletes the
 * whole list at once.
 */
#include "ui/gpu/rgba_texture.h"

#include <GL/gl.h>

#include <vector>

#include "ui/gpu/gl_labels.h"
#include "ui/shell/gl_context.h"

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

namespace quodra::ui::gpu {

unsigned upload_rgba_texture(std::uint32_t width, std::uint32_t height, const std::uint8_t* pixels,
                             const char* label) {
  if (!gl_context_current()) return 0;
  // The caller's 2D binding is remembered here and put back before returning.
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Rows of four-byte pixels are always a multiple of 4 long, so this alignment expects no
  // padding.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(width), GLsizei(height), 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  label_gl_texture(tex, label);
  glBindTexture(GL_TEXTURE_2D, GLuint(bound));
  return tex;
}

namespace {

std::vector<GLuint>& retired_textures() {
  static std::vector<GLuint> retired;
  return retired;
}

}  // namespace

void release_texture(unsigned texture) {
  if (texture != 0) retired_textures().push_back(texture);
}

void release_retired_textures() {
  std::vector<GLuint>& retired = retired_textures();
  // Without a context the names stay listed for a later call.
  if (retired.empty() || !gl_context_current()) return;
  glDeleteTextures(GLsizei(retired.size()), retired.data());
  retired.clear();
}

}  // namespace quodra::ui::gpu
