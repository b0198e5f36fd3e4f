// The GL side of the canvas renderer: two programs (thin lines and fills, instanced
// quads for wide strokes and points) sharing one fragment stage, three draw modes
// (plain, writing the clip mask, clipped to it), six view slots each with its uniform
// block and its uploaded batches, and the ImGui draw callback.
//
// GL functions are called directly with GL_GLEXT_PROTOTYPES: the system's GL library
// exports the core entry points and dispatches them to the current context, so no
// loader is needed beside the one ImGui's backend keeps for itself. The robustness
// query, which that library may not export, is looked up in the context.
#define GL_GLEXT_PROTOTYPES 1
#include "ui/gpu/gpu_canvas.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <imgui.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>

#include "ui/gpu/change_key.h"
#include "ui/gpu/gl_labels.h"
#include "ui/shell/gl_context.h"

namespace quodra::ui::gpu {

namespace {

constexpr std::size_t kSlots = 6;
// Slots 0 and 1 are reserved for the drawing and the drag preview. Slots 2 to 5 belong to
// paint_batches, which subtracts kFirstOtherSlot to index its own arrays from 0.
constexpr std::uint32_t kDrawingSlot = 0, kPreviewSlot = 1, kFirstOtherSlot = 2;
// Bounds the loop in Gl::check, so a context that keeps returning an error cannot hold up the
// frame.
constexpr int kMaxErrorsDrained = 32;

// Put in front of both stages of each program. A vertex takes the linear part and translation,
// then the offset from the view centre, then the scale, and y is flipped because window rows count
// downwards. With offset (−50, −50), scale 2, canvas centre (100, 100) and no rotation, (60, 70)
// lands at pixel (120, 60). For linear output the colour is divided by its alpha before the sRGB
// curve is undone and multiplied again after, since the curve applies to straight colours.
const char* kCommonGlsl = R"(#version 330 core
layout(std140) uniform View {
  vec4 a;  // offset x, y; device pixels per unit; 1 = linear output
  vec4 b;  // canvas centre x, y (device pixels); screen width, height
  vec4 c;  // device pixels per point; dash period (points)
  vec4 d;  // linear part a, b, c, d: x' = a x + c y, y' = b x + d y
  vec4 e;  // translation x, y
};
vec2 to_px(vec2 p) {
  vec2 q = vec2(d.x * p.x + d.z * p.y, d.y * p.x + d.w * p.y) + e.xy;
  vec2 w = (q + a.xy) * a.z;
  return vec2(b.x + w.x, b.y - w.y);
}
vec4 px_to_clip(vec2 px) { return vec4(px.x / b.z * 2.0 - 1.0, 1.0 - px.y / b.w * 2.0, 0.0, 1.0); }
vec4 out_color(vec4 col) {
  if (a.w <= 0.5) return col;
  vec3 s = col.rgb / max(col.a, 0.0001);
  vec3 lin = mix(pow((s + 0.055) / 1.055, vec3(2.4)), s / 12.92, lessThanEqual(s, vec3(0.04045)));
  return vec4(lin * col.a, col.a);
}
)";

// The two attribute locations are those set up by point_line_attributes; the colour bytes arrive
// scaled to 0..1 and are already premultiplied.
const char* kLineVs = R"(
layout(location = 0) in vec2 position;
layout(location = 1) in vec4 color;
out vec4 v_color;
out float v_along;
void main() {
  gl_Position = px_to_clip(to_px(position));
  v_color = out_color(color);
  v_along = 0.0;
}
)";

// Builds six corners from gl_VertexID alone: t picks the end of the stroke, s the side, giving
// triangles 0-1-2 and 3-4-5. Both ends are extended by half the width, so a segment of no length,
// as used for points, becomes a square: width 3 at one pixel per point spans 1.5 pixels each way.
// The fixed direction for very short segments avoids dividing by zero. The distance for dashes is
// `start` in drawing units turned into pixels, so it keeps pace with the zoom.
const char* kQuadVs = R"(
layout(location = 0) in vec2 qa;
layout(location = 1) in vec2 qb;
layout(location = 2) in vec4 color;
layout(location = 3) in float width;
layout(location = 4) in float start;
out vec4 v_color;
out float v_along;
void main() {
  vec2 pa = to_px(qa), pb = to_px(qb);
  vec2 dv = pb - pa;
  float len = length(dv);
  vec2 dir = len > 0.0001 ? dv / len : vec2(1.0, 0.0);
  vec2 n = vec2(-dir.y, dir.x);
  float hw = 0.5 * width * c.x;
  int i = gl_VertexID;
  float t = (i == 1 || i == 4 || i == 5) ? 1.0 : 0.0;
  float s = (i == 2 || i == 3 || i == 5) ? 1.0 : -1.0;
  vec2 point = mix(pa - dir * hw, pb + dir * hw, t) + n * hw * s;
  gl_Position = px_to_clip(point);
  v_color = out_color(color);
  v_along = start * a.z + mix(-hw, len + hw, t);
}
)";

// The period is given in points and scaled to device pixels: 10 points at density 2 make 20
// pixels, 12 on and 8 off. A period of 0 means solid and also keeps the division from being
// reached.
const char* kFs = R"(
in vec4 v_color;
in float v_along;
out vec4 frag;
void main() {
  // Dashes: 6 tenths of every period on, the rest off.
  if (c.y > 0.0 && fract(v_along / (c.y * c.x)) > 0.6) discard;
  frag = v_color;
}
)";

// Thin lines and fills never dash: a shader without the discard lets a software
// rasteriser take its faster road for them.
const char* kSolidFs = R"(
in vec4 v_color;
in float v_along;
out vec4 frag;
void main() { frag = v_color; }
)";

// The drawing's picture shown in a window rectangle (clip coordinates; x0, y0 its
// lower left corner), its premultiplied texels blended over what lies below.
const char* kPictureVs = R"(
uniform vec4 box;
out vec2 v_uv;
void main() {
  vec2 t = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
  v_uv = t;
  gl_Position = vec4(mix(box.xy, box.zw, t), 0.0, 1.0);
}
)";

// The texels are premultiplied already, so they pass through unchanged; show_picture sets the
// blend function that goes with this.
const char* kPictureFs = R"(
uniform sampler2D picture;
in vec2 v_uv;
out vec4 frag;
void main() { frag = texture(picture, v_uv); }
)";

// Mirrors the std140 block `View` in the shaders. Five vec4 pack without gaps into 5 × 16 = 80
// bytes, so the struct can be copied as it is. A new member has to be added in the shader block
// and in write_view as well, in the same order.
struct ViewUniform {
  float a[4], b[4], c[4], d[4], e[4];
};
static_assert(sizeof(ViewUniform) == 80);

// One GPU buffer with the vertex array that describes it. `count` is in elements: vertices for
// lines and fills, instances for quads. There is no destructor, so the names live until release()
// deletes them.
struct Chunk {
  GLuint vbo = 0, vao = 0;
  std::uint32_t count = 0;
};

struct ViewSlot {
  GLuint ubo = 0;
  std::vector<Chunk> lines, fills, quads;
  std::vector<BatchSegment> segments;
  // The key of the batches now on the GPU, not of those last asked for. It is empty before the
  // first upload and after forget_batches, and draw_now draws nothing while it is empty.
  std::optional<std::uint64_t> key;
};

enum class Kind : std::uint8_t { Lines, Fills, Quads };

// glGetString returns null on failure, and building a string from null would be undefined; an
// empty text is returned instead.
std::string gl_text(GLenum name) {
  const GLubyte* s = glGetString(name);
  return s ? reinterpret_cast<const char*>(s) : "";
}

std::expected<GLuint, std::string> compile(GLenum stage, const char* body) {
  GLuint sh = glCreateShader(stage);
  // GL joins the two strings into one source. The common part must come first because it holds the
  // #version line, which has to precede all other code.
  const char* parts[2] = {kCommonGlsl, body};
  glShaderSource(sh, 2, parts, nullptr);
  glCompileShader(sh);
  GLint ok = 0;
  glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
  if (ok) return sh;
  char log[1024] = {};
  glGetShaderInfoLog(sh, sizeof log, nullptr, log);
  // A failed shader is deleted here; one that compiled belongs to the caller.
  glDeleteShader(sh);
  return std::unexpected(std::string("canvas shader does not compile: ") + log);
}

// Callers that name no fragment stage get the dashing one. On success the caller owns the program;
// on each failure path the objects made so far are deleted before the error is returned.
std::expected<GLuint, std::string> link_program(const char* vs_body, const char* fs_body = kFs) {
  auto vs = compile(GL_VERTEX_SHADER, vs_body);
  if (!vs) return std::unexpected(vs.error());
  auto fs = compile(GL_FRAGMENT_SHADER, fs_body);
  if (!fs) {
    glDeleteShader(*vs);
    return std::unexpected(fs.error());
  }
  GLuint prog = glCreateProgram();
  glAttachShader(prog, *vs);
  glAttachShader(prog, *fs);
  glLinkProgram(prog);
  // GL only marks a shader for deletion while it is attached, so both can be given up now and
  // disappear together with the program.
  glDeleteShader(*vs);
  glDeleteShader(*fs);
  GLint ok = 0;
  glGetProgramiv(prog, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(prog, sizeof log, nullptr, log);
    glDeleteProgram(prog);
    return std::unexpected(std::string("canvas shader does not link: ") + log);
  }
  // GLSL 3.30 cannot state a binding point in the shader, so the block is tied to point 0 here,
  // the one write_view binds each slot's buffer to.
  const GLuint block = glGetUniformBlockIndex(prog, "View");
  if (block != GL_INVALID_INDEX) glUniformBlockBinding(prog, block, 0);
  return prog;
}

// Needs the context that made the buffers to be current. The list is emptied so that a slot can be
// filled again or destroyed without deleting the same names twice.
void release(std::vector<Chunk>& chunks) {
  for (Chunk& c : chunks) {
    glDeleteVertexArrays(1, &c.vao);
    glDeleteBuffers(1, &c.vbo);
  }
  chunks.clear();
}

// Describes the 12-byte vertex: two floats, then four colour bytes at offset 8 scaled to 0..1. It
// works on whatever vertex array and array buffer are bound, so both must be bound before the
// call.
void point_line_attributes() {
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, kLineVertexBytes, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, kLineVertexBytes, reinterpret_cast<void*>(8));
}

// Quads are drawn from an instance offset by re-pointing the attributes: instanced
// draws with a base instance need a later GL than 3.3.
void point_quad_attributes(std::size_t first_instance) {
  // The offset goes into the attribute pointers in bytes: starting at instance 10, the base is 280
  // and the colour is read from 296 on.
  const std::size_t base = first_instance * kQuadInstanceBytes;
  struct Attr {
    GLint size;
    GLenum type;
    GLboolean norm;
    std::size_t offset;
  };
  const Attr attrs[5] = {{2, GL_FLOAT, GL_FALSE, 0},
                         {2, GL_FLOAT, GL_FALSE, 8},
                         {4, GL_UNSIGNED_BYTE, GL_TRUE, 16},
                         {1, GL_FLOAT, GL_FALSE, 20},
                         {1, GL_FLOAT, GL_FALSE, 24}};
  for (GLuint i = 0; i < 5; ++i) {
    glEnableVertexAttribArray(i);
    glVertexAttribPointer(i, attrs[i].size, attrs[i].type, attrs[i].norm, kQuadInstanceBytes,
                          reinterpret_cast<void*>(base + attrs[i].offset));
    // Advances once per instance instead of once per vertex, so the six corners of a quad read the
    // same 28-byte record.
    glVertexAttribDivisor(i, 1);
  }
}

// The GL state a draw changes, put back afterwards so ImGui's backend and anything
// else drawing into the frame see what they left.
struct SavedState {
  GLint viewport[4], scissor[4], program, vao, array_buffer, ubo0, blend_src_rgb, blend_dst_rgb, blend_src_a,
      blend_dst_a, blend_eq_rgb, blend_eq_a, stencil_func, stencil_ref, stencil_value_mask, stencil_write_mask,
      stencil_fail, stencil_zfail, stencil_zpass, clear_stencil, draw_fbo, read_fbo, active_texture, texture0;
  GLfloat clear_colour[4];
  GLboolean scissor_on, blend_on, depth_on, cull_on, stencil_on, color_mask[4];
  // Reads the state at the start of draw(); the destructor writes it back at the end of that
  // scope, on whichever path draw_now returns. A new GL setting changed by a draw needs an entry
  // in both places.
  SavedState() {
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_fbo);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_fbo);
    // The texture binding belongs to the active unit, so that unit is noted first, then unit 0 is
    // selected and its binding read. Drawing goes on with unit 0 active.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active_texture);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture0);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear_colour);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &array_buffer);
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 0, &ubo0);
    glGetIntegerv(GL_BLEND_SRC_RGB, &blend_src_rgb);
    glGetIntegerv(GL_BLEND_DST_RGB, &blend_dst_rgb);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &blend_src_a);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &blend_dst_a);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &blend_eq_rgb);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &blend_eq_a);
    glGetIntegerv(GL_STENCIL_FUNC, &stencil_func);
    glGetIntegerv(GL_STENCIL_REF, &stencil_ref);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &stencil_value_mask);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &stencil_write_mask);
    glGetIntegerv(GL_STENCIL_FAIL, &stencil_fail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &stencil_zfail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &stencil_zpass);
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &clear_stencil);
    glGetBooleanv(GL_COLOR_WRITEMASK, color_mask);
    scissor_on = glIsEnabled(GL_SCISSOR_TEST);
    blend_on = glIsEnabled(GL_BLEND);
    depth_on = glIsEnabled(GL_DEPTH_TEST);
    cull_on = glIsEnabled(GL_CULL_FACE);
    stencil_on = glIsEnabled(GL_STENCIL_TEST);
  }
  ~SavedState() {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw_fbo));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_fbo));
    // Runs the constructor's steps backwards: the texture goes back to unit 0 first, and only then
    // is the former unit made active. The other way round would bind it to the wrong unit.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture0));
    glActiveTexture(static_cast<GLenum>(active_texture));
    glClearColor(clear_colour[0], clear_colour[1], clear_colour[2], clear_colour[3]);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    glUseProgram(program);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, array_buffer);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, ubo0);
    glBlendEquationSeparate(blend_eq_rgb, blend_eq_a);
    glBlendFuncSeparate(blend_src_rgb, blend_dst_rgb, blend_src_a, blend_dst_a);
    glStencilFunc(stencil_func, stencil_ref, stencil_value_mask);
    glStencilMask(stencil_write_mask);
    glStencilOp(stencil_fail, stencil_zfail, stencil_zpass);
    glClearStencil(clear_stencil);
    glColorMask(color_mask[0], color_mask[1], color_mask[2], color_mask[3]);
    auto set = [](GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); };
    set(GL_SCISSOR_TEST, scissor_on);
    set(GL_BLEND, blend_on);
    set(GL_DEPTH_TEST, depth_on);
    set(GL_CULL_FACE, cull_on);
    set(GL_STENCIL_TEST, stencil_on);
  }
};

// Returns the matrix column by column, as the shader's d reads it: x' = r0·x + r2·y and y' = r1·x
// + r3·y. A quarter turn gives {0, 1, −1, 0}, taking (1, 0) to (0, 1). A twist that is not finite
// counts as none, so a bad value cannot spread into the uniforms.
std::array<float, 4> rotation(double twist) {
  if (!std::isfinite(twist) || twist == 0) return {1, 0, 0, 1};
  const double c = std::cos(twist), s = std::sin(twist);
  return {float(c), float(s), float(-s), float(c)};
}

// R·v − v for the rotation by the twist: what keeps the rotation centred on the view
// centre when the batches are stored relative to another origin.
std::array<double, 2> rotated_minus(double twist, double x, double y) {
  if (!std::isfinite(twist) || twist == 0) return {0, 0};
  const double c = std::cos(twist), s = std::sin(twist);
  // For a quarter turn and v = (3, 0) this is (0, 3) − (3, 0) = (−3, 3). The shader adds v itself
  // afterwards, which leaves the rotated vector.
  return {c * x - s * y - x, s * x + c * y - y};
}

double elapsed_ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// Limits drawing to the rectangle (window pixels): the scissor box in device pixels,
// GL's rows counted from the bottom. False when nothing of it is left.
bool scissor_to(const PixelRect& clip, const FramebufferInfo& fb) {
  const float p = fb.pixels_per_point > 0 ? fb.pixels_per_point : 1.0f;
  // Rounded outwards, so device pixels only partly covered by the rectangle are included.
  const float x0 = std::floor((clip.min_x - fb.origin_x) * p), x1 = std::ceil((clip.max_x - fb.origin_x) * p);
  const float y0 = std::floor((clip.min_y - fb.origin_y) * p), y1 = std::ceil((clip.max_y - fb.origin_y) * p);
  // Written as negated comparisons so that coordinates that are not numbers also count as an empty
  // rectangle.
  if (!(x1 > x0) || !(y1 > y0)) return false;
  // The viewport is the whole framebuffer, because the shaders compute clip coordinates from the
  // full screen size; only the scissor box confines the drawing.
  glViewport(0, 0, fb.width, fb.height);
  glEnable(GL_SCISSOR_TEST);
  // With a framebuffer 600 rows high at density 1, rows 100 to 250 from the top become a box
  // starting at 600 − 250 = 350 with height 150.
  glScissor(static_cast<GLint>(x0), static_cast<GLint>(fb.height - y1), static_cast<GLsizei>(x1 - x0),
            static_cast<GLsizei>(y1 - y0));
  return true;
}

// Replaces batches still waiting from an earlier call, which are then not uploaded. The lock pairs
// with the one in draw_now that takes them out.
void put_into(GpuBatchSlot& slot, GpuBatches batches) {
  std::lock_guard lock(slot.mutex);
  slot.batches = std::move(batches);
}

}  // namespace

// Holds the GL objects and what was learnt about the context at creation. Its destructor deletes
// GL names, so the context must be current when the canvas is destroyed.
struct GpuCanvas::Gl {
  // The drawing drawn into a texture: what it shows and at what pixel density.
  struct Picture {
    GLuint fbo = 0, texture = 0;
    int width = 0, height = 0;  // device pixels
    float pixels_per_point = 0;
    // Empty until the picture has been drawn once. It matches a call only if it was made from the
    // same uploaded batches.
    std::optional<std::uint64_t> key;
    PictureView shows;
    bool failed = false;  // the texture could not be made: the drawing is drawn directly
  };

  GLuint line_program = 0, quad_program = 0;
  GLuint picture_program = 0, picture_vao = 0;
  GLint picture_box = -1, picture_sampler = -1;
  Picture picture;
  // One each for the other tiles of a tiled canvas, made as they are first asked for.
  std::vector<Picture> tile_pictures;
  std::uint64_t picture_draws = 0;
  std::optional<double> drawing_ms;  // the last draw of the drawing (directly or into its picture), finished
  std::array<ViewSlot, kSlots> slots;
  // What create() found on the framebuffer bound at that time. With no stencil bits, draw_now
  // skips calls that write or use the clip mask.
  int stencil_bits = 0, samples = 1;
  bool srgb_target = false;
  PFNGLGETGRAPHICSRESETSTATUSPROC reset_status = nullptr;  // when the context can report a loss
  // Stays set once a reset has been seen, so the loss is recorded a single time even though
  // check() runs twice per draw.
  bool lost = false;
  std::string version, renderer;
  std::uint64_t uploads = 0, uploaded_bytes = 0;

  // Errors are drained before and after every draw, so the count holds every error
  // of the context, wherever in the frame it arose.
  void check(GpuDeviceMonitor& monitor, const char* where) {
    for (int i = 0; i < kMaxErrorsDrained; ++i) {
      const GLenum e = glGetError();
      if (e == GL_NO_ERROR) break;
      on_gpu_error(monitor, e, where);
    }
    if (!reset_status || lost) return;
    const GLenum status = reset_status();
    if (status == GL_NO_ERROR) return;
    lost = true;
    const char* reason = status == GL_GUILTY_CONTEXT_RESET_ARB     ? "guilty"
                         : status == GL_INNOCENT_CONTEXT_RESET_ARB ? "innocent"
                                                                   : "unknown";
    monitor.record_device_lost(reason, "the GL context was reset");
  }

  std::vector<Chunk> upload(const std::vector<std::uint8_t>& bytes, std::size_t max_bytes, std::size_t element,
                            Kind kind) {
    std::vector<Chunk> out;
    for (const ChunkRange& r : plan_chunks(bytes.size(), max_bytes, element)) {
      Chunk c;
      c.count = r.count;
      glGenVertexArrays(1, &c.vao);
      glGenBuffers(1, &c.vbo);
      // The vertex array is bound first so that it records the attribute set-up made while it is
      // bound.
      glBindVertexArray(c.vao);
      glBindBuffer(GL_ARRAY_BUFFER, c.vbo);
      // Sized by whole elements rather than by the range's bytes: a last range of 16 bytes holding
      // one 12-byte vertex uploads 12.
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(r.count * element), bytes.data() + r.offset,
                   GL_STATIC_DRAW);
      // Quads are left without attributes here, because draw_range sets them for each draw
      // according to the first instance.
      if (kind != Kind::Quads) point_line_attributes();
      uploaded_bytes += r.count * element;
      out.push_back(c);
    }
    return out;
  }

  // For redraw_picture, which needs a view of its own in the buffer. draw_now calls the two halves
  // separately, as it must write the view even when nothing is drawn.
  void draw_slot(ViewSlot& slot, const DrawCall& call, const FramebufferInfo& fb, bool linear) {
    write_view(slot, call, fb, linear);
    draw_batches(slot, call, fb);
  }
  void write_view(ViewSlot& slot, const DrawCall& call, const FramebufferInfo& fb, bool linear);
  void draw_batches(ViewSlot& slot, const DrawCall& call, const FramebufferInfo& fb);
  // Timed to the end of the GPU's work, which the frame waits for anyway.
  void finished_drawing(std::chrono::steady_clock::time_point start) {
    // GL calls only queue work; without waiting, the clock would measure the queueing. The result
    // steers draws_directly() and settle_ms().
    glFinish();
    drawing_ms = elapsed_ms(start);
  }

  // Draws the drawing's batches into the picture for the call's view, covering its
  // canvas grown by the margin (less where the texture would be too large). False
  // when no picture can be made.
  bool redraw_picture(Picture& picture, const DrawCall& call, float pixels_per_point, float margin) {
    GLint max_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    PixelRect area;
    int w = 0, h = 0;
    // Takes the first of full, half and no margin whose texture fits the driver's limit. If not
    // even the bare canvas fits, the check after the loop gives up and the caller draws directly.
    for (float m : {margin, margin / 2, 0.0f}) {
      area = picture_area(call.rect, m);
      w = static_cast<int>(std::ceil(area.width() * pixels_per_point));
      h = static_cast<int>(std::ceil(area.height() * pixels_per_point));
      if (w <= max_size && h <= max_size) break;
    }
    if (w <= 0 || h <= 0 || w > max_size || h > max_size) return false;
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    // Puts the frame's own framebuffer back on each way out. SavedState would do so only at the
    // end of the whole draw, too late for show_picture, which draws into the frame right after
    // this.
    struct Rebind {
      GLint fbo;
      ~Rebind() { glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(fbo)); }
    } rebind{target};
    // The texture is allocated again only when its pixel size changes; otherwise the old one is
    // cleared and reused. The names are generated once.
    if (!picture.fbo || picture.width != w || picture.height != h) {
      if (!picture.fbo) glGenFramebuffers(1, &picture.fbo), glGenTextures(1, &picture.texture);
      glBindTexture(GL_TEXTURE_2D, picture.texture);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      // The default minification filter expects mipmaps; with only level 0 present the texture
      // would count as incomplete and could not be sampled properly.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, picture.fbo);
      glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, picture.texture, 0);
      picture.width = w, picture.height = h;
      if (glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // Remembered so that later frames go straight to direct drawing instead of trying again.
        picture.failed = true;
        log_gpu_info("gpu canvas: no offscreen picture; the drawing is drawn every frame");
        return false;
      }
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, picture.fbo);
    // A clear obeys the scissor box, which would otherwise leave old pixels outside it. The clear
    // is fully transparent because the picture is later blended over what lies below.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // The texture's own edge, whole device pixels from the area's corner.
    area.max_x = area.min_x + float(w) / pixels_per_point;
    area.max_y = area.min_y + float(h) / pixels_per_point;
    DrawCall inner = call;
    // The call's clip is just the part seen in the window; the picture has to hold its margin too,
    // so that it can be shown moved.
    inner.clip = area;
    glFinish();  // the clear apart: the drawing alone is timed
    const auto start = std::chrono::steady_clock::now();
    // Draws as if the texture were the whole screen, its origin at the area's corner. This
    // overwrites the slot's view buffer with the picture's view.
    draw_slot(slots[kDrawingSlot], inner, {w, h, area.min_x, area.min_y, pixels_per_point}, false);
    finished_drawing(start);
    // Recorded only after the drawing is done, so a picture that could not be made is not mistaken
    // for one of this key.
    picture.key = call.key;
    picture.pixels_per_point = pixels_per_point;
    picture.shows = {call.view, call.rect, area};
    ++picture_draws;
    return true;
  }

  // Shows the picture with its area at `placed` (window pixels), inside `clip`.
  void show_picture(const Picture& picture, const PixelRect& placed, const PixelRect& clip, const FramebufferInfo& fb,
                    bool scaled) {
    if (!scissor_to(clip, fb)) return;
    const float p = fb.pixels_per_point > 0 ? fb.pixels_per_point : 1.0f;
    // Window points to clip coordinates: at density 2 on a framebuffer 800 pixels wide, x = 100
    // gives 200 / 800 × 2 − 1 = −0.5. The vertical one is flipped, which is why the box below
    // takes max_y for its lower edge.
    auto clip_x = [&](float x) { return (x - fb.origin_x) * p / float(fb.width) * 2 - 1; };
    auto clip_y = [&](float y) { return 1 - (y - fb.origin_y) * p / float(fb.height) * 2; };
    glUseProgram(picture_program);
    glUniform4f(picture_box, clip_x(placed.min_x), clip_y(placed.max_y), clip_x(placed.max_x), clip_y(placed.min_y));
    glUniform1i(picture_sampler, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, picture.texture);
    // Unscaled, every window pixel takes one texel as it was drawn.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, scaled ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, scaled ? GL_LINEAR : GL_NEAREST);
    glEnable(GL_BLEND);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    // Core GL refuses to draw without a vertex array, so an empty one is bound; the four corners
    // come from gl_VertexID.
    glBindVertexArray(picture_vao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  }

  // Gives up the slot's old buffers before making new ones, so that a large drawing need not be
  // held twice by the slot. Fills share the line chunk size because they share the vertex layout.
  // The arrays are taken by value and freed on return, so the GPU copy is the only one left.
  void install(ViewSlot& slot, GpuBatches batches, std::uint64_t key) {
    release(slot.lines);
    release(slot.fills);
    release(slot.quads);
    slot.lines = upload(batches.lines, kMaxLineChunkBytes, kLineVertexBytes, Kind::Lines);
    slot.fills = upload(batches.fills, kMaxLineChunkBytes, kLineVertexBytes, Kind::Fills);
    slot.quads = upload(batches.quads, kMaxQuadChunkBytes, kQuadInstanceBytes, Kind::Quads);
    slot.segments = std::move(batches.segments);
    slot.key = key;
    ++uploads;
  }

  // Draws elements [begin, end) of one list, chunk by chunk.
  void draw_range(const std::vector<Chunk>& chunks, Kind kind, GLenum mode, std::uint64_t begin, std::uint64_t end) {
    if (begin >= end) return;
    glUseProgram(kind == Kind::Quads ? quad_program : line_program);
    std::uint64_t at = 0;
    for (const Chunk& c : chunks) {
      // `at` is the index of the chunk's first element in the whole list. For elements 5 to 12
      // over chunks of 10, the first chunk draws 5 from its element 5 and the second draws 2 from
      // its element 0.
      const std::uint64_t lo = std::max(begin, at), hi = std::min(end, at + c.count);
      if (lo < hi) {
        glBindVertexArray(c.vao);
        if (kind == Kind::Quads) {
          // An attribute pointer takes the buffer bound at the moment it is set, so the chunk's
          // buffer has to be bound before the attributes are moved.
          glBindBuffer(GL_ARRAY_BUFFER, c.vbo);
          point_quad_attributes(lo - at);
          glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(hi - lo));
        } else {
          glDrawArrays(mode, static_cast<GLint>(lo - at), static_cast<GLsizei>(hi - lo));
        }
      }
      at += c.count;
      if (at >= end) break;
    }
  }

  // Also runs on an object create() gave up half way: names not yet generated are 0, which GL's
  // delete calls ignore.
  ~Gl() {
    for (ViewSlot& s : slots) {
      release(s.lines);
      release(s.fills);
      release(s.quads);
      glDeleteBuffers(1, &s.ubo);
    }
    glDeleteProgram(line_program);
    glDeleteProgram(quad_program);
    glDeleteProgram(picture_program);
    glDeleteVertexArrays(1, &picture_vao);
    glDeleteFramebuffers(1, &picture.fbo);
    glDeleteTextures(1, &picture.texture);
    for (const Picture& p : tile_pictures) glDeleteFramebuffers(1, &p.fbo), glDeleteTextures(1, &p.texture);
  }
};

// What an ImGui callback gets as its data. The canvas is a plain pointer, so the canvas must
// outlive the rendering of the frame it was painted in.
struct GpuCanvas::QueuedCall {
  GpuCanvas* canvas = nullptr;
  DrawCall call;
};

// Covers just what build_gpu_batches depends on: the list, the origin, the background, the
// lineweight setting and the entity left out. The view enters only through the origin, so panning
// normally keeps the key and the uploaded buffers. An input added to the batches must be added
// here, or stale batches would be reused.
std::uint64_t batch_cache_key(std::uint64_t list_key, geom::Vec2 origin, const PaintOptions& o) {
  ChangeKey k;
  k.u64(list_key).f64(origin.x).f64(origin.y).u8(o.background[0]).u8(o.background[1]).u8(o.background[2]);
  k.u8(o.show_lineweights ? 1 : 0);
  // The leading 1 or 0 tells leaving out entity 0 from leaving out nothing.
  if (o.leave_out) k.u64(1).u64(*o.leave_out);
  else k.u64(0);
  return k.finish();
}

std::int32_t preview_zoom_level(double scale) {
  // The lower bound keeps the logarithm finite for scales of zero and below: 1e-300 gives −997. A
  // scale that is not a number passes through max unchanged and is caught on the next line.
  const double z = std::round(std::log2(std::max(scale, 1e-300)));
  if (std::isnan(z)) return 0;
  // Clamped while still a double, because converting an out-of-range value to an integer is
  // undefined.
  return static_cast<std::int32_t>(std::clamp(z, double{INT32_MIN}, double{INT32_MAX}));
}

namespace {

// Used by prepare_drawing and drawing_call alike; if the two chose origins differently, their keys
// would not match and prepared batches would be built again. The bound on the scale avoids
// dividing by zero.
geom::Vec2 drawing_origin(const render::DisplayList& list, const ViewTransform& view, const PixelRect& rect) {
  const double visible_height = rect.height() / std::max(view.scale, 1e-300);
  return canvas_vertex_origin(list.extents, {view.center_x, view.center_y}, visible_height);
}

// Returns positions in the list, not copies, so they hold only for the list they were taken from.
// A left-out entity's lines are skipped here, as the batch builder does not deal with these kinds.
std::vector<std::size_t> infinite_line_indices(const render::DisplayList& list, std::optional<std::uint64_t> leave_out) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < list.primitives.size(); ++i) {
    const render::DisplayPrimitive& p = list.primitives[i];
    if ((p.kind == render::PrimitiveKind::Xline || p.kind == render::PrimitiveKind::Ray) &&
        !(leave_out && p.entity == *leave_out))
      out.push_back(i);
  }
  return out;
}

}  // namespace

// Makes no GL call and touches no canvas; the result becomes the canvas's own through
// install_drawing. Origin and key travel with the batches because the vertices mean nothing
// without that origin.
PreparedDrawing prepare_drawing(const render::DisplayList& list, std::uint64_t list_key, const ViewTransform& view,
                                const PixelRect& rect, const PaintOptions& options) {
  const auto start = std::chrono::steady_clock::now();
  PreparedDrawing out;
  out.origin = drawing_origin(list, view, rect);
  out.key = batch_cache_key(list_key, out.origin, options);
  out.batches = build_gpu_batches(list, out.origin, options.background, options.show_lineweights, options.leave_out);
  out.infinite_lines = infinite_line_indices(list, options.leave_out);
  out.build_ms = elapsed_ms(start);
  return out;
}

// Needs a current GL context, with the framebuffer later drawn into already bound, since its
// stencil size, colour encoding and sample count are read once here. On each early return the
// partly filled Gl object deletes what it already owns.
std::expected<std::unique_ptr<GpuCanvas>, std::string> GpuCanvas::create(std::shared_ptr<GpuDeviceMonitor> monitor) {
  if (!monitor) monitor = std::make_shared<GpuDeviceMonitor>();
  if (!glGetString(GL_VERSION)) return std::unexpected(std::string("no current GL context"));
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  // Major and minor are joined into one number, so 3.3 is 33 and 4.1 is 41.
  if (major * 10 + minor < 33)
    return std::unexpected("the canvas needs OpenGL 3.3; the context offers " + gl_text(GL_VERSION));
  auto gl = std::make_unique<Gl>();
  gl->version = gl_text(GL_VERSION);
  gl->renderer = gl_text(GL_RENDERER);
  auto lines = link_program(kLineVs, kSolidFs);
  if (!lines) return std::unexpected(lines.error());
  gl->line_program = *lines;
  auto quads = link_program(kQuadVs);
  if (!quads) return std::unexpected(quads.error());
  gl->quad_program = *quads;
  auto picture = link_program(kPictureVs, kPictureFs);
  if (!picture) return std::unexpected(picture.error());
  gl->picture_program = *picture;
  gl->picture_box = glGetUniformLocation(gl->picture_program, "box");
  gl->picture_sampler = glGetUniformLocation(gl->picture_program, "picture");
  glGenVertexArrays(1, &gl->picture_vao);
  GLint prev_ubo = 0;
  glGetIntegerv(GL_UNIFORM_BUFFER_BINDING, &prev_ubo);
  // The view buffers carry their name for GPU debuggers where the driver takes labels;
  // OpenGL binds a buffer to its slot directly, so there is no bind group to name.
  const bool labels = gl_object_labels_available();
  for (ViewSlot& s : gl->slots) {
    glGenBuffers(1, &s.ubo);
    glBindBuffer(GL_UNIFORM_BUFFER, s.ubo);
    // Allocates the full size without contents, so that write_view only has to replace the bytes.
    glBufferData(GL_UNIFORM_BUFFER, sizeof(ViewUniform), nullptr, GL_DYNAMIC_DRAW);
    if (labels) glObjectLabel(GL_BUFFER, s.ubo, -1, "cad_canvas_view");
  }
  glBindBuffer(GL_UNIFORM_BUFFER, static_cast<GLuint>(prev_ubo));
  GLint draw_fbo = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_fbo);
  // GL names the parts of the window's own framebuffer (number 0) differently from the attachments
  // of a framebuffer object; the wrong kind of name would be an error.
  const GLenum stencil_attachment = draw_fbo == 0 ? GL_STENCIL : GL_STENCIL_ATTACHMENT;
  const GLenum colour_attachment = draw_fbo == 0 ? GL_BACK_LEFT : GL_COLOR_ATTACHMENT0;
  GLint type = GL_NONE;
  glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, stencil_attachment,
                                        GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
  // The size may be asked only when an attachment exists; otherwise stencil_bits keeps its 0.
  if (type != GL_NONE)
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, stencil_attachment,
                                          GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &gl->stencil_bits);
  GLint encoding = GL_LINEAR;
  glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, colour_attachment,
                                        GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING, &encoding);
  gl->srgb_target = encoding == GL_SRGB;
  glGetIntegerv(GL_SAMPLES, &gl->samples);
  // A framebuffer without multisampling reports 0, which is shown as one sample.
  gl->samples = std::max(gl->samples, 1);
  // Not every libGL exports the robustness entry point: it is looked up in the context.
  if (major * 10 + minor >= 45 || gl_has_extension("GL_KHR_robustness"))
    gl->reset_status = reinterpret_cast<PFNGLGETGRAPHICSRESETSTATUSPROC>(ui::gl_proc_address("glGetGraphicsResetStatus"));
  else if (gl_has_extension("GL_ARB_robustness"))
    gl->reset_status =
        reinterpret_cast<PFNGLGETGRAPHICSRESETSTATUSPROC>(ui::gl_proc_address("glGetGraphicsResetStatusARB"));
  gl->check(*monitor, "while creating the canvas renderer");
  log_gpu_info(fmt::format("gpu canvas: {}, stencil {}, {} samples", gl->renderer,
                           gl->stencil_bits > 0 ? fmt::format("{} bits", gl->stencil_bits) : std::string("None"),
                           gl->samples));
  return std::unique_ptr<GpuCanvas>(new GpuCanvas(std::move(gl), std::move(monitor)));
}

GpuCanvas::GpuCanvas(std::unique_ptr<Gl> gl, std::shared_ptr<GpuDeviceMonitor> monitor)
    : gl_(std::move(gl)), monitor_(std::move(monitor)) {}

GpuCanvas::~GpuCanvas() = default;

// Only hands the batches over; the upload happens in draw_now when a call with this key reaches
// the slot. Key, origin and infinite lines must change together with the batches, because later
// calls combine them.
void GpuCanvas::install_drawing(PreparedDrawing prepared) {
  put_into(*drawing_slot_, std::move(prepared.batches));
  drawing_key_ = prepared.key;
  drawing_origin_ = prepared.origin;
  infinite_lines_ = std::move(prepared.infinite_lines);
  last_build_ms_ = prepared.build_ms;
}

namespace {

// The call that shows batches stored relative to `origin` moved by `moved` (drawing
// units): with R the rotation by the twist and u = origin − view centre, L = R·A and
// offset = R·(t + A·origin − origin) + (R·u − u).
DrawCall call_for(std::shared_ptr<GpuBatchSlot> upload, std::uint64_t key, std::uint32_t slot, geom::Vec2 origin,
                  const ViewTransform& view, const PixelRect& rect, const geom::Affine2& moved) {
  DrawCall call;
  call.upload = std::move(upload);
  call.key = key;
  call.slot = slot;
  // Subtracted in double and only then narrowed. With the origin near the view the difference is
  // small, so it survives as a float even where the coordinates themselves would not.
  call.u[0] = static_cast<float>(origin.x - view.center_x);
  call.u[1] = static_cast<float>(origin.y - view.center_y);
  call.centre[0] = (rect.min_x + rect.max_x) / 2;
  call.centre[1] = (rect.min_y + rect.max_y) / 2;
  const auto r = rotation(view.twist);
  // The product R·A, stored column by column. With no drag it is the rotation alone.
  call.linear[0] = float(r[0] * moved.a + r[2] * moved.b), call.linear[1] = float(r[1] * moved.a + r[3] * moved.b);
  call.linear[2] = float(r[0] * moved.c + r[2] * moved.d), call.linear[3] = float(r[1] * moved.c + r[3] * moved.d);
  // How far the drag carries the origin. A plain shift by (5, 0) gives tx = 5 and ty = 0, whatever
  // the origin is.
  const geom::Vec2 o = moved.apply(origin);
  const double tx = o.x - origin.x, ty = o.y - origin.y;
  // The shader adds u after the offset, so R·p + (R·u − u) + u = R·(p + u): the vertex turns
  // around the view centre although it is stored relative to another origin.
  const auto ru = rotated_minus(view.twist, call.u[0], call.u[1]);
  call.offset[0] = static_cast<float>(r[0] * tx + r[2] * ty + ru[0]);
  call.offset[1] = static_cast<float>(r[1] * tx + r[3] * ty + ru[1]);
  call.scale = static_cast<float>(view.scale);
  call.clip = rect;
  call.view = view;
  call.rect = rect;
  return call;
}

}  // namespace

DrawCall GpuCanvas::drawing_call(const render::DisplayList& list, std::uint64_t list_key, const ViewTransform& view,
                                 const PixelRect& rect, const PaintOptions& options) {
  const geom::Vec2 origin = drawing_origin(list, view, rect);
  const std::uint64_t key = batch_cache_key(list_key, origin, options);
  // Builds on the spot only when the batches held do not match; otherwise the frame costs one
  // queued call. Afterwards drawing_key_ is set, which the next line relies on.
  if (drawing_key_ != key) install_drawing(prepare_drawing(list, list_key, view, rect, options));
  return call_for(drawing_slot_, *drawing_key_, kDrawingSlot, drawing_origin_, view, rect, geom::Affine2::identity());
}

void GpuCanvas::paint(ImDrawList& draw_list, const render::DisplayList& list, std::uint64_t list_key,
                      const ViewTransform& view, const PixelRect& rect, const PaintOptions& options) {
  add_callback(draw_list, drawing_call(list, list_key, view, rect, options));
  paint_infinite_lines(draw_list, list, view, rect, options.background);
}

void GpuCanvas::paint_tile(ImDrawList& draw_list, const render::DisplayList& list, const ViewTransform& view,
                           const PixelRect& rect, const Rgb& background, std::uint32_t tile) {
  // Builds nothing itself: it needs a drawing already installed and uses its batches and origin
  // for the tile's view. Tile numbers start at 1, since 0 in a call means the main picture.
  if (!drawing_key_ || tile == 0 || tile > kMaxTilePictures) return;
  DrawCall call = call_for(drawing_slot_, *drawing_key_, kDrawingSlot, drawing_origin_, view, rect,
                           geom::Affine2::identity());
  call.picture = tile;
  add_callback(draw_list, std::move(call));
  paint_infinite_lines(draw_list, list, view, rect, background);
}

// Construction lines and rays depend on the view, so they stay out of the batches and
// are drawn over them every frame.
void GpuCanvas::paint_infinite_lines(ImDrawList& draw_list, const render::DisplayList& list, const ViewTransform& view,
                                     const PixelRect& rect, const Rgb& background) {
  for (std::size_t i : infinite_lines_) {
    // The indices were gathered when the drawing was prepared, so range and kind are checked again
    // against the list given now.
    if (i >= list.primitives.size()) continue;
    const render::DisplayPrimitive& p = list.primitives[i];
    if (p.kind != render::PrimitiveKind::Xline && p.kind != render::PrimitiveKind::Ray) continue;
    // Summed in 64 bits, as first + count could wrap in 32. The two vertices are the arguments
    // infinite_line_segment takes as base and direction.
    if (std::uint64_t{p.first} + p.count > list.vertices.size() || p.count < 2) continue;
    const auto seg = infinite_line_segment(view, rect, list.vertices[p.first], list.vertices[p.first + 1],
                                           p.kind == render::PrimitiveKind::Ray);
    // ImGui blends by alpha itself; a premultiplied colour would be darkened twice.
    const Rgba c = primitive_straight_colour(p, background);
    add_window_line(draw_list, seg[0], seg[1], IM_COL32(c[0], c[1], c[2], c[3]), 1.0f);
  }
}

void GpuCanvas::paint_drag_preview(ImDrawList& draw_list, std::uint64_t preview_key,
                                   const std::function<render::DisplayList()>& make_preview, const geom::Affine2& drag,
                                   const ViewTransform& view, const PixelRect& rect, const Rgb& background) {
  // The preview's list is made and batched once per key. The drag enters only through the call's
  // matrix, so following the pointer needs neither a rebuild nor an upload.
  if (preview_key_ != preview_key) {
    const render::DisplayList list = make_preview ? make_preview() : render::DisplayList{};
    preview_origin_ =
        list.extents.is_empty() ? geom::Vec2{0, 0} : geom::point_midpoint(list.extents.min, list.extents.max);
    put_into(*preview_slot_, build_gpu_batches(list, preview_origin_, background, false, std::nullopt));
    preview_key_ = preview_key;
  }
  add_callback(draw_list, call_for(preview_slot_, preview_key, kPreviewSlot, preview_origin_, view, rect, drag));
}

void GpuCanvas::paint_batches(ImDrawList& draw_list, std::uint32_t slot, std::uint64_t key,
                              const std::function<GpuBatches()>& make, geom::Vec2 origin, const ViewTransform& view,
                              const PixelRect& rect, float dash_period, std::uint8_t clip_mode) {
  // Refuses the two reserved slots as well as numbers past the end, so the index below stays
  // within 0 to 3.
  if (slot < kFirstOtherSlot || slot >= kSlots) return;
  const std::size_t i = slot - kFirstOtherSlot;
  // `make` runs only when the key differs from the slot's last one. The caller must pass the
  // origin the batches were built with, as a changed origin under an old key goes unnoticed and
  // would shift the picture.
  if (other_keys_[i] != key) {
    put_into(*other_slots_[i], make ? make() : GpuBatches{});
    other_keys_[i] = key;
  }
  DrawCall call = call_for(other_slots_[i], key, slot, origin, view, rect, geom::Affine2::identity());
  call.dash_period = dash_period;
  // Mode 1 writes the clip mask and a higher mode draws inside it, so the mask's call has to be
  // queued before the calls that use it.
  call.clip_mode = clip_mode;
  add_callback(draw_list, std::move(call));
}

void GpuCanvas::forget_batches(std::uint32_t slot) {
  if (slot < kFirstOtherSlot || slot >= kSlots) return;
  const std::size_t i = slot - kFirstOtherSlot;
  // Empty batches replace those still waiting, so data from before cannot be uploaded later. With
  // the key gone as well, the next paint_batches calls `make` even for the same key.
  put_into(*other_slots_[i], GpuBatches{});
  other_keys_[i].reset();
  // The uploaded copy too: batches arriving under the key it was uploaded with would
  // otherwise be taken for the ones already on the GPU.
  gl_->slots[slot].key.reset();
}

void GpuCanvas::add_callback(ImDrawList& draw_list, DrawCall call) {
  const int frame = ImGui::GetCurrentContext() ? ImGui::GetFrameCount() : 0;
  // ImGui runs the callbacks after the frame has been built, so the calls must live until then and
  // are dropped when the next frame queues its first one.
  if (frame != calls_frame_) frame_calls_.clear(), calls_frame_ = frame;  // last frame's are drawn
  // Each call is allocated separately, so the pointer given to ImGui stays valid while the vector
  // grows.
  frame_calls_.push_back(std::make_unique<QueuedCall>(QueuedCall{this, std::move(call)}));
  draw_list.AddCallback(
      [](const ImDrawList*, const ImDrawCmd* cmd) {
        const auto* q = static_cast<const QueuedCall*>(cmd->UserCallbackData);
        const ImDrawData* data = ImGui::GetDrawData();
        if (!data) return;
        FramebufferInfo fb;
        fb.pixels_per_point = data->FramebufferScale.x;
        fb.width = static_cast<int>(data->DisplaySize.x * data->FramebufferScale.x);
        fb.height = static_cast<int>(data->DisplaySize.y * data->FramebufferScale.y);
        fb.origin_x = data->DisplayPos.x;
        fb.origin_y = data->DisplayPos.y;
        DrawCall c = q->call;
        // Narrows the call to the clip rectangle ImGui has in force, so the canvas does not draw
        // over neighbouring windows or past its own panel.
        c.clip.min_x = std::max(c.clip.min_x, cmd->ClipRect.x);
        c.clip.min_y = std::max(c.clip.min_y, cmd->ClipRect.y);
        c.clip.max_x = std::min(c.clip.max_x, cmd->ClipRect.z);
        c.clip.max_y = std::min(c.clip.max_y, cmd->ClipRect.w);
        q->canvas->draw(c, fb);
      },
      frame_calls_.back().get());
  // Asks ImGui's backend to set up its own GL state again before its next draw commands.
  draw_list.AddCallback(ImDrawCallback_ResetRenderState, nullptr);
}

void GpuCanvas::draw(const DrawCall& call, const FramebufferInfo& fb) {
  // Errors left by other code in the frame are drained first, so they are not reported as arising
  // in the canvas draw.
  gl_->check(*monitor_, "before the canvas draw");
  if (call.slot >= kSlots) return;
  {
    // The inner block ends before the second check, so the state is already restored by then and
    // errors from restoring it are counted too.
    const SavedState saved;
    draw_now(call, fb);
  }
  gl_->check(*monitor_, "in the canvas draw");
}

void GpuCanvas::draw_now(const DrawCall& asked, const FramebufferInfo& fb) {
  Gl& gl = *gl_;
  ViewSlot& slot = gl.slots[asked.slot];
  // Batches are uploaded at the first draw that asks for a key the slot does not hold. They are
  // taken out under the lock but uploaded after it, so a thread storing new ones is not held up by
  // GL. If nothing is waiting, the slot keeps what it has.
  if (slot.key != asked.key && asked.upload) {
    std::optional<GpuBatches> waiting;
    {
      std::lock_guard lock(asked.upload->mutex);
      waiting = std::exchange(asked.upload->batches, std::nullopt);
    }
    if (waiting) gl.install(slot, std::move(*waiting), asked.key);
  }
  // Linear colours are wanted only if the target is sRGB and GL currently converts on writing;
  // without the conversion, linear values would look too dark.
  const bool linear = gl.srgb_target && glIsEnabled(GL_FRAMEBUFFER_SRGB);
  // Every call writes its own view into the slot, even one that then draws nothing, and
  // binds it for the draw below (a drawing drawn through its picture rewrites it with the
  // picture's view).
  gl.write_view(slot, asked, fb, linear);
  if (!slot.key || fb.width <= 0 || fb.height <= 0) return;
  // Until the call's own batches arrive the slot's earlier ones are drawn in its view,
  // under their own key, so that a picture made of them is drawn again when they do.
  DrawCall call = asked;
  call.key = *slot.key;
  // Without a stencil buffer neither the mask nor what it should clip is drawn; drawing unclipped
  // would spill past the boundary.
  if (call.clip_mode != 0 && gl.stencil_bits == 0) return;
  // The picture holds colours as drawn for a target without conversion.
  const bool drawing = call.slot == kDrawingSlot && call.clip_mode == 0;
  // Goes on to direct drawing when pictures are off, when the last timed draw was quick enough, or
  // when no picture could be made.
  if (drawing && !linear && picture_options_.enabled && !draws_directly() && draw_through_picture(call, fb)) return;
  const auto start = std::chrono::steady_clock::now();
  gl.draw_batches(slot, call, fb);
  // Timing waits for the GPU, so it is done only when the measured time can decide between drawing
  // directly and through the picture.
  if (drawing && picture_options_.enabled && picture_options_.direct_below_ms > 0) gl.finished_drawing(start);
}

bool GpuCanvas::draws_directly() const {
  // Before the first measurement this is false, so with pictures enabled a drawing starts out
  // through its picture, and that draw supplies the time. With a limit of 4 ms, a last draw of 2.5
  // ms switches to direct drawing and one of 6 ms back to the picture.
  return picture_options_.direct_below_ms > 0 && gl_->drawing_ms && *gl_->drawing_ms < picture_options_.direct_below_ms;
}

// A screen of no width or height is written as 1, which keeps the shader's divisions
// finite.
void GpuCanvas::Gl::write_view(ViewSlot& slot, const DrawCall& call, const FramebufferInfo& fb, bool linear) {
  const float p = fb.pixels_per_point > 0 ? fb.pixels_per_point : 1.0f;
  // The order is that of the shader's block. Scale times density gives device pixels per drawing
  // unit, and the canvas centre is taken relative to the framebuffer's corner: at density 2, a
  // centre 150 points in lies at pixel 300.
  const ViewUniform v{{call.u[0], call.u[1], call.scale * p, linear ? 1.0f : 0.0f},
                      {(call.centre[0] - fb.origin_x) * p, (call.centre[1] - fb.origin_y) * p,
                       float(std::max(fb.width, 1)), float(std::max(fb.height, 1))},
                      {p, call.dash_period, 0, 0},
                      {call.linear[0], call.linear[1], call.linear[2], call.linear[3]},
                      {call.offset[0], call.offset[1], 0, 0}};
  glBindBuffer(GL_UNIFORM_BUFFER, slot.ubo);
  glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof v, &v);
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, slot.ubo);
}

// Draws with the view `write_view` has just written and bound.
void GpuCanvas::Gl::draw_batches(ViewSlot& slot, const DrawCall& call, const FramebufferInfo& fb) {
  if (!scissor_to(call.clip, fb)) return;
  glEnable(GL_BLEND);
  glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
  glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  switch (call.clip_mode) {
    case 0: glDisable(GL_STENCIL_TEST); break;
    case 1:
      // The mask starts clear inside the rectangle each time it is drawn: nothing else
      // in the frame clears the stencil buffer.
      glStencilMask(1);
      glClearStencil(0);
      glClear(GL_STENCIL_BUFFER_BIT);
      glEnable(GL_STENCIL_TEST);
      glStencilFunc(GL_ALWAYS, 1, 1);
      // Each triangle flips the bit, so a pixel covered an even number of times ends up outside.
      // Overlapping triangles can thus describe a concave boundary or one with holes by the
      // even-odd rule.
      glStencilOp(GL_KEEP, GL_KEEP, GL_INVERT);
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
      break;
    default:
      // Draws only where the mask bit is 1, with stencil writes off so that several calls can use
      // the same mask.
      glEnable(GL_STENCIL_TEST);
      glStencilFunc(GL_EQUAL, 1, 1);
      glStencilMask(0);
      glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
      break;
  }

  auto total = [](const std::vector<Chunk>& chunks) {
    std::uint64_t n = 0;
    for (const Chunk& c : chunks) n += c.count;
    return n;
  };
  const bool mask_only = call.clip_mode == 1;
  std::vector<BatchSegment> segments = slot.segments;
  // Closes the list with the totals, so what follows the last break is drawn too. For a mask the
  // line and quad totals are given as 0, and draw_range skips a range that ends before it begins.
  segments.push_back({total(slot.fills), mask_only ? 0 : total(slot.lines), mask_only ? 0 : total(slot.quads)});
  BatchSegment from;
  for (const BatchSegment& to : segments) {
    draw_range(slot.fills, Kind::Fills, GL_TRIANGLES, from.fills, to.fills);
    draw_range(slot.lines, Kind::Lines, GL_LINES, from.lines, to.lines);
    draw_range(slot.quads, Kind::Quads, GL_TRIANGLES, from.quads, to.quads);
    // The larger count is kept, so the zeros of a mask's closing entry cannot move the start
    // backwards.
    from = {std::max(from.fills, to.fills), std::max(from.lines, to.lines), std::max(from.quads, to.quads)};
  }
}

// A frame of the drawing from its picture: drawn afresh when the batches, the pixel
// density or the twist changed, or when the view moved and has rested since; else
// shown moved and scaled to the view.
bool GpuCanvas::draw_through_picture(const DrawCall& call, const FramebufferInfo& fb) {
  if (call.picture > 0) return draw_tile_picture(call, fb);
  Gl::Picture& pic = gl_->picture;
  if (pic.failed) return false;
  // The clock restarts whenever the requested view differs from the last one, so it measures how
  // long the view has been at rest.
  if (!asked_view_ || !same_view(asked_view_->first, asked_view_->second, call.view, call.rect)) {
    asked_view_ = {call.view, call.rect};
    asked_since_ = std::chrono::steady_clock::now();
  }
  const float p = fb.pixels_per_point > 0 ? fb.pixels_per_point : 1.0f;
  std::optional<PixelRect> placed;
  // Key and density must match before an old picture is considered; picture_placement may still
  // decline the view, and then a new picture is drawn at once.
  if (pic.key == call.key && pic.pixels_per_point == p) placed = picture_placement(pic.shows, call.view, call.rect);
  const bool moved = placed && !same_view(pic.shows.view, pic.shows.rect, call.view, call.rect);
  // While the view keeps moving, the old picture is shown shifted or scaled, which is cheap but
  // may be blurred or lack edges. After the rest period it is drawn again for the view itself.
  if (!placed || (moved && elapsed_ms(asked_since_) >= settle_ms())) {
    if (!gl_->redraw_picture(pic, call, p, picture_options_.margin)) return false;
    placed = pic.shows.area;
  }
  // Smooth filtering is used only when the zoom differs from the picture's; right after a redraw
  // the scales agree and the texels are shown unfiltered.
  gl_->show_picture(pic, *placed, call.clip, fb, call.view.scale != pic.shows.view.scale);
  return true;
}

// A tile that is not current keeps its view until it is made current, so its picture
// covers just the tile and is drawn again at once when anything it shows changed.
bool GpuCanvas::draw_tile_picture(const DrawCall& call, const FramebufferInfo& fb) {
  if (gl_->picture.failed) return false;
  // Asking for tile 3 first makes room for three pictures, two of them still empty. The reference
  // below is taken after this, because growing the vector can move its elements.
  if (gl_->tile_pictures.size() < call.picture) gl_->tile_pictures.resize(call.picture);
  Gl::Picture& pic = gl_->tile_pictures[call.picture - 1];
  if (pic.failed) return false;
  const float p = fb.pixels_per_point > 0 ? fb.pixels_per_point : 1.0f;
  if (pic.key != call.key || pic.pixels_per_point != p || !same_view(pic.shows.view, pic.shows.rect, call.view, call.rect))
    if (!gl_->redraw_picture(pic, call, p, 0.0f)) return false;
  gl_->show_picture(pic, pic.shows.area, call.clip, fb, false);
  return true;
}

double GpuCanvas::settle_ms() const {
  if (!picture_options_.settle_by_cost || !gl_->drawing_ms) return picture_options_.settle_ms;
  // A drawing that takes 20 ms is redrawn after 20 ms of rest even if the option says 150; one
  // that takes 400 ms waits the 150. The option stays the upper limit.
  return std::min(picture_options_.settle_ms, *gl_->drawing_ms);
}

// True while the picture on show belongs to another view than the one given. The redraw happens
// only inside a draw, so a caller that draws on demand needs this to know that one more frame is
// due.
bool GpuCanvas::picture_owed(const ViewTransform& view, const PixelRect& rect) const {
  const Gl::Picture& pic = gl_->picture;
  return picture_options_.enabled && !draws_directly() && !pic.failed && pic.key &&
         !same_view(pic.shows.view, pic.shows.rect, view, rect);
}

bool GpuCanvas::shows_drawing(const ViewTransform& view, const PixelRect& rect) const {
  // The batches last installed must also be the ones on the GPU; until their upload, the slot
  // still draws the earlier ones.
  if (!drawing_key_ || gl_->slots[kDrawingSlot].key != drawing_key_) return false;
  const Gl::Picture& pic = gl_->picture;
  if (!picture_options_.enabled || draws_directly() || pic.failed) return true;
  // When drawing goes through the picture, fresh batches are not enough: the picture must have
  // been made from them and for exactly this view.
  return pic.key == drawing_key_ && same_view(pic.shows.view, pic.shows.rect, view, rect);
}

bool GpuCanvas::clip_supported() const { return gl_->stencil_bits > 0; }

std::optional<std::array<float, 2>> GpuCanvas::view_screen(std::uint32_t slot) const {
  if (slot >= kSlots) return std::nullopt;
  GLint bound = 0;
  glGetIntegerv(GL_UNIFORM_BUFFER_BINDING, &bound);
  ViewUniform v{};
  glBindBuffer(GL_UNIFORM_BUFFER, gl_->slots[slot].ubo);
  // Reads the uniform buffer back from the GPU, which can make the program wait for queued work.
  // Elements 2 and 3 of b are the screen size write_view stored, at least 1 each. The former
  // binding is put back.
  glGetBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof v, &v);
  glBindBuffer(GL_UNIFORM_BUFFER, static_cast<GLuint>(bound));
  return std::array<float, 2>{v.b[2], v.b[3]};
}

// Gathers values already kept by the canvas and its monitor, without asking GL again. The draw
// time reads 0 until a draw of the drawing has been timed.
GpuStatus GpuCanvas::status() const {
  GpuStatus s;
  s.gl_version = gl_->version;
  s.gl_renderer = gl_->renderer;
  s.stencil_bits = gl_->stencil_bits;
  s.samples = gl_->samples;
  s.linear_output = gl_->srgb_target;
  s.clip_supported = gl_->stencil_bits > 0;
  const GpuNotice n = monitor_->snapshot();
  s.error_count = n.error_count;
  s.lost = n.lost;
  s.last_message = n.message;
  s.last_build_ms = last_build_ms_;
  s.uploads = gl_->uploads;
  s.uploaded_bytes = gl_->uploaded_bytes;
  s.drawing_key = drawing_key_;
  s.picture_draws = gl_->picture_draws;
  s.last_draw_ms = gl_->drawing_ms.value_or(0);
  return s;
}

}  // namespace quodra::ui::gpu
