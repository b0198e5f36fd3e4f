// The GPU canvas renderer in a real GL 3.3 context (a hidden window drawing into
// a framebuffer object), its pictures read back and compared with the raster output
// of the same display list. Run under a virtual display.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cmath>
#include <numbers>
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "doc/drawing_lookup.h"
#include "engine/session/document_views.h"
#include "engine/session/operations.h"
#include "render/raster_output.h"
#include "render/test_drawing.h"
#include "ui/canvas/canvas.h"
#include "ui/canvas/viewport_cache.h"
#include "ui/frame/frame_logic.h"
#include "ui/frame/frame_ui.h"
#include "ui/shell/app_state.h"
#include "ui/gpu/gpu_canvas.h"
#include "ui/gpu/gl_labels.h"
#include "ui/gpu/rgba_texture.h"
#include "ui/shell/hidden_gl_window.h"

namespace quodra::ui::gpu {
namespace {

using render::PrimitiveKind;

constexpr int kWidth = 256, kHeight = 192;
constexpr Rgb kBackground{33, 40, 48};

struct GlWindow {
  HiddenGlWindow gl{kWidth, kHeight, "gpu canvas test"};
  GLuint fbo = 0, colour = 0, depth_stencil = 0;

  GlWindow() {
    if (!gl.ok()) return;
    // A hidden window's own pixels are not guaranteed: draw into a framebuffer object
    // with colour and an 8-bit stencil, as the program's window has.
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glGenRenderbuffers(1, &depth_stencil);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_stencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_stencil);
  }

  void clear(const Rgb& c) {
    glDisable(GL_SCISSOR_TEST);
    glClearColor(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }

  // Top row first, as the raster output has it.
  std::vector<std::uint8_t> read() const {
    std::vector<std::uint8_t> rows(std::size_t{kWidth} * kHeight * 4), out(rows.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    for (int y = 0; y < kHeight; ++y)
      std::copy_n(rows.begin() + std::ptrdiff_t{kHeight - 1 - y} * kWidth * 4, kWidth * 4,
                  out.begin() + std::ptrdiff_t{y} * kWidth * 4);
    return out;
  }
};

std::array<int, 3> pixel(const std::vector<std::uint8_t>& img, int x, int y) {
  const std::size_t i = (std::size_t(y) * kWidth + x) * 4;
  return {img[i], img[i + 1], img[i + 2]};
}

struct ListBuilder {
  render::DisplayList list;
  ListBuilder& add(PrimitiveKind kind, std::vector<geom::Vec2> pts, std::array<std::uint8_t, 3> rgb,
                   float width = 0, std::uint8_t transparency = 0, std::uint64_t entity = 1) {
    auto& dst = render::uses_fill_vertices(kind) ? list.fill_vertices : list.vertices;
    render::DisplayPrimitive p;
    p.entity = entity;
    p.width = width;
    p.first = static_cast<std::uint32_t>(dst.size());
    p.count = static_cast<std::uint32_t>(pts.size());
    p.red = rgb[0], p.green = rgb[1], p.blue = rgb[2];
    p.transparency = transparency;
    p.kind = kind;
    for (geom::Vec2 q : pts) {
      dst.push_back(q);
      if (kind != PrimitiveKind::Xline && kind != PrimitiveKind::Ray) list.extents.add(q);
    }
    list.primitives.push_back(p);
    return *this;
  }
};

// Drawing units are millimetres-like: the view shows x 0..128, y 0..96 at 2 px a unit.
const ViewTransform kView{64, 48, 2, 0};
const PixelRect kRect{0, 0, float(kWidth), float(kHeight)};
const FramebufferInfo kFramebuffer{kWidth, kHeight, 0, 0, 1};

render::DisplayList scene() {
  ListBuilder b;
  b.add(PrimitiveKind::Fill, {{10, 10}, {60, 10}, {35, 50}}, {200, 30, 30})
      .add(PrimitiveKind::Fill, {{30, 20}, {90, 20}, {90, 60}, {30, 20}, {90, 60}, {30, 60}}, {30, 200, 60}, 0, 50)
      .add(PrimitiveKind::Stroke, {{5, 80}, {120.25, 90}, {120.25, 30}}, {240, 240, 240})
      .add(PrimitiveKind::Stroke, {{70, 70}, {110, 70}}, {250, 200, 0}, 1.0f)
      .add(PrimitiveKind::Stroke, {{100, 5}, {100, 25}}, {0, 0, 0}, 0, 0, 2)
      .add(PrimitiveKind::Mask, {{95, 75}, {125, 75}, {125, 95}, {95, 75}, {125, 95}, {95, 95}}, {0, 0, 0})
      .add(PrimitiveKind::Stroke, {{90, 85.25}, {127, 85.25}}, {0, 160, 255})
      .add(PrimitiveKind::Point, {{20, 70}}, {255, 255, 255});
  b.list.primitives[4].color_flags = 1;  // shown white on the dark background
  return std::move(b.list);
}

// The image averaged over 3 × 3 pixels: a thin line that cairo spreads over two
// anti-aliased columns and GL draws into one then carry the same weight.
std::vector<std::uint8_t> blurred(const std::vector<std::uint8_t>& img) {
  std::vector<std::uint8_t> out(img.size());
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      for (int ch = 0; ch < 4; ++ch) {
        int sum = 0, n = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= kWidth || ny >= kHeight) continue;
            sum += img[(std::size_t(ny) * kWidth + nx) * 4 + ch], ++n;
          }
        out[(std::size_t(y) * kWidth + x) * 4 + ch] = static_cast<std::uint8_t>(sum / n);
      }
  return out;
}

// Pixels of `a` with no pixel within one step in `b` closer than `tolerance` in every
// channel: aliased GL edges and cairo's anti-aliased ones differ by a pixel at most.
int unmatched(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int tolerance) {
  int bad = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const auto pa = pixel(a, x, y);
      bool ok = false;
      for (int dy = -1; dy <= 1 && !ok; ++dy)
        for (int dx = -1; dx <= 1 && !ok; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= kWidth || ny >= kHeight) continue;
          const auto pb = pixel(b, nx, ny);
          ok = std::abs(pa[0] - pb[0]) <= tolerance && std::abs(pa[1] - pb[1]) <= tolerance &&
               std::abs(pa[2] - pb[2]) <= tolerance;
        }
      bad += !ok;
    }
  return bad;
}

class GpuCanvasGl : public ::testing::Test {
 protected:
  // One window for the whole suite: creating a context again and again under a virtual
  // display only adds chances to fail that are not the renderer's.
  static void SetUpTestSuite() { window_ = new GlWindow; }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
  }
  void SetUp() override {
    if (!window_->gl.ok()) {
      if (std::getenv("DISPLAY")) FAIL() << "no GL 3.3 context on this display";
      GTEST_SKIP() << "no display: run under xvfb-run";
    }
    auto c = GpuCanvas::create();
    ASSERT_TRUE(c) << c.error();
    canvas_ = std::move(*c);
  }
  void TearDown() override {
    if (canvas_) {
      EXPECT_EQ(canvas_->status().error_count, 0u) << canvas_->status().last_message;
    }
  }
  std::vector<std::uint8_t> paint(const render::DisplayList& list, std::uint64_t key, const ViewTransform& view,
                                  const PaintOptions& options = {}) {
    win_.clear(options.background);
    canvas_->draw(canvas_->drawing_call(list, key, view, kRect, options), kFramebuffer);
    return win_.read();
  }

  static GlWindow* window_;
  GlWindow& win_ = *window_;
  std::unique_ptr<GpuCanvas> canvas_;
};

GlWindow* GpuCanvasGl::window_ = nullptr;

TEST_F(GpuCanvasGl, MatchesTheRasterOutputOfTheSameList) {
  const render::DisplayList list = scene();
  PaintOptions options;
  options.background = kBackground;
  options.show_lineweights = true;
  const std::vector<std::uint8_t> gpu = paint(list, 1, kView, options);

  render::RasterStyle style;
  style.px_per_mm = 3.78f;
  std::copy(kBackground.begin(), kBackground.end(), style.background);
  const auto raster = render::rasterize_display_list(list, {64, 48, 2, kWidth, kHeight}, style);
  ASSERT_TRUE(raster);
  const int total = kWidth * kHeight;
  if (const char* dump = std::getenv("GPU_TEST_DUMP")) {
    for (auto [name, img] : {std::pair{"gpu", &gpu}, {"raster", &raster->pixels}}) {
      FILE* f = std::fopen((std::string(dump) + name + ".ppm").c_str(), "wb");
      std::fprintf(f, "P6 %d %d 255\n", kWidth, kHeight);
      for (std::size_t i = 0; i < img->size(); i += 4) std::fwrite(img->data() + i, 1, 3, f);
      std::fclose(f);
    }
  }
  const auto a = blurred(gpu), b = blurred(raster->pixels);
  const int bad = std::max(unmatched(a, b, 24), unmatched(b, a, 24));
  EXPECT_LE(bad, total / 200) << bad << " of " << total << " pixels differ";

  // What the picture must show, beyond resembling the other: the wipeout covers the
  // thin line drawn before it and lies under the blue line drawn after it.
  // (Lines lie on pixel centres: row 21 is y = 85.25, column 240 is x = 120.25.)
  EXPECT_EQ(pixel(gpu, 240, 21), (std::array<int, 3>{0, 160, 255}));
  EXPECT_EQ(pixel(gpu, 240, kHeight - 2 * 80), (std::array<int, 3>{33, 40, 48}));
  EXPECT_EQ(pixel(gpu, 240, kHeight - 2 * 50), (std::array<int, 3>{240, 240, 240}));
  // Green at half strength over red: premultiplied blending.
  const auto mixed = pixel(gpu, 2 * 40, kHeight - 2 * 25);
  EXPECT_NEAR(mixed[0], (200 + 30) / 2, 2);
  EXPECT_NEAR(mixed[1], (30 + 200) / 2, 2);
}

TEST_F(GpuCanvasGl, PanningAndZoomingReuseTheUploadedBatches) {
  const render::DisplayList list = scene();
  const auto first = paint(list, 1, kView);
  paint(list, 1, kView);
  const auto panned = paint(list, 1, {54, 48, 2, 0});
  const auto zoomed = paint(list, 1, {64, 48, 4, 0});
  EXPECT_EQ(canvas_->status().uploads, 1u);
  // Moving the view 10 units left moves the picture 20 pixels right.
  EXPECT_EQ(pixel(panned, 2 * 35 + 20, kHeight - 2 * 15), pixel(first, 2 * 35, kHeight - 2 * 15));
  EXPECT_EQ(pixel(zoomed, 128 + 4 * (40 - 64), 96 - 4 * (30 - 48)), pixel(first, 2 * 40, kHeight - 2 * 30));

  PaintOptions lw;
  lw.show_lineweights = true;
  paint(list, 1, kView, lw);
  EXPECT_EQ(canvas_->status().uploads, 2u);
  paint(list, 2, kView, lw);  // another list installed
  EXPECT_EQ(canvas_->status().uploads, 3u);
}

TEST_F(GpuCanvasGl, TwistTurnsThePictureAboutTheViewCentre) {
  ListBuilder b;
  b.add(PrimitiveKind::Fill, {{64, 48}, {84, 48}, {84, 52}, {64, 48}, {84, 52}, {64, 52}}, {255, 0, 0});
  const auto turned = paint(b.list, 1, {64, 48, 2, std::numbers::pi / 2});
  // The bar east of the centre shows north of it.
  EXPECT_EQ(pixel(turned, 128 - 4, 96 - 30), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(pixel(turned, 128 + 30, 96 - 4), (std::array<int, 3>{33, 40, 48}));
}

// A call whose batches have not arrived draws the slot's earlier ones in its own view;
// a screen of no height draws nothing but still writes the view, with a height of 1; a
// slot out of range does nothing.
TEST_F(GpuCanvasGl, CallsWithoutTheirBatchesDrawTheSlotsEarlierOnes) {
  const render::DisplayList list = scene();
  const auto first = paint(list, 1, kView);
  win_.clear(kBackground);
  DrawCall call = canvas_->drawing_call(list, 1, {54, 48, 2, 0}, kRect, {});
  canvas_->draw(call, {kWidth, 0, 0, 0, 1});
  EXPECT_EQ(canvas_->view_screen(0), (std::array<float, 2>{float(kWidth), 1}));
  EXPECT_EQ(pixel(win_.read(), 2 * 35 + 20, kHeight - 2 * 15), (std::array<int, 3>{33, 40, 48}));
  call.key ^= 1;  // batches that never arrived, and nothing waiting
  call.upload = std::make_shared<GpuBatchSlot>();
  canvas_->draw(call, kFramebuffer);
  EXPECT_EQ(canvas_->view_screen(0), (std::array<float, 2>{float(kWidth), float(kHeight)}));
  const auto panned = win_.read();
  // Moving the view 10 units left moves the picture 20 pixels right.
  EXPECT_EQ(pixel(panned, 2 * 35 + 20, kHeight - 2 * 15), pixel(first, 2 * 35, kHeight - 2 * 15));
  EXPECT_EQ(canvas_->status().uploads, 1u);

  win_.clear(kBackground);
  call.slot = 6;
  canvas_->draw(call, kFramebuffer);
  EXPECT_FALSE(canvas_->view_screen(6));
  const auto img = win_.read();
  for (int y = 0; y < kHeight; y += 7)
    for (int x = 0; x < kWidth; x += 7) ASSERT_EQ(pixel(img, x, y), (std::array<int, 3>{33, 40, 48})) << x << "," << y;
}

TEST_F(GpuCanvasGl, ClipMaskLimitsTheClippedDraw) {
  ASSERT_TRUE(canvas_->status().clip_supported);
  ListBuilder shape, content;
  shape.add(PrimitiveKind::Fill, {{20, 20}, {60, 20}, {20, 60}}, {0, 0, 0});
  content.add(PrimitiveKind::Fill, {{0, 0}, {128, 0}, {128, 96}, {0, 0}, {128, 96}, {0, 96}}, {255, 255, 0});
  auto call_for = [&](const render::DisplayList& l, std::uint32_t slot, std::uint64_t key, std::uint8_t mode) {
    auto upload = std::make_shared<GpuBatchSlot>();
    upload->batches = build_gpu_batches(l, {64, 48}, kBackground, false, std::nullopt);
    DrawCall c;
    c.upload = upload;
    c.key = key;
    c.u[0] = 0, c.u[1] = 0;
    c.centre[0] = kWidth / 2.0f, c.centre[1] = kHeight / 2.0f;
    c.slot = slot;
    c.scale = 2;
    c.clip_mode = mode;
    c.clip = kRect;
    return c;
  };
  win_.clear(kBackground);
  canvas_->draw(call_for(shape.list, 4, 10, 1), kFramebuffer);
  canvas_->draw(call_for(content.list, 3, 11, 2), kFramebuffer);
  const auto img = win_.read();
  EXPECT_EQ(pixel(img, 128 - 2 * 30, 96 + 2 * 18), (std::array<int, 3>{255, 255, 0}));  // inside the triangle
  EXPECT_EQ(pixel(img, 128 + 2 * 20, 96 - 2 * 20), (std::array<int, 3>{33, 40, 48}));   // outside it
}

TEST_F(GpuCanvasGl, GlStateIsPutBack) {
  glEnable(GL_SCISSOR_TEST);
  glScissor(3, 4, 50, 60);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  paint(scene(), 1, kView);  // clears with the scissor test off
  glEnable(GL_SCISSOR_TEST);
  canvas_->draw(canvas_->drawing_call(scene(), 1, kView, kRect, {}), kFramebuffer);
  GLint box[4], src = 0, program = 0;
  glGetIntegerv(GL_SCISSOR_BOX, box);
  glGetIntegerv(GL_BLEND_SRC_RGB, &src);
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  EXPECT_EQ((std::array<GLint, 4>{box[0], box[1], box[2], box[3]}), (std::array<GLint, 4>{3, 4, 50, 60}));
  EXPECT_EQ(src, GL_SRC_ALPHA);
  EXPECT_EQ(program, 0);
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
}

TEST_F(GpuCanvasGl, LinesBeyondOneBufferAreDrawnFromBoth) {
  // One segment more than a buffer holds: the last one lands in a second buffer. All
  // but the first and the last lie outside the view.
  constexpr std::size_t kSegments = kMaxLineChunkBytes / kLineVertexBytes / 2 + 1;
  render::DisplayList list;
  list.vertices.reserve(kSegments * 2);
  list.primitives.reserve(kSegments);
  for (std::size_t i = 0; i < kSegments; ++i) {
    const double y = i == 0 ? 30.25 : i + 1 == kSegments ? 60.25 : -1000.0 - double(i);
    list.vertices.push_back({10, y});
    list.vertices.push_back({110, y});
    render::DisplayPrimitive p;
    p.first = static_cast<std::uint32_t>(2 * i);
    p.count = 2;
    p.red = 255;
    list.primitives.push_back(p);
  }
  list.extents.add({0, 0});
  list.extents.add({128, 96});
  const auto img = paint(list, 1, kView);
  EXPECT_EQ(pixel(img, 120, 131)[0], 255);  // y = 30.25
  EXPECT_EQ(pixel(img, 120, 71)[0], 255);   // y = 60.25
}

// The drawing kept as a picture: the view's first frame draws the list into it and
// looks as the list drawn directly; pans and zooms show the picture moved and scaled
// until the view rests, a pan beyond the margin leaves the uncovered strip empty, and
// other batches or a rested view draw the list afresh.
TEST_F(GpuCanvasGl, PictureFollowsPansAndZoomsUntilTheViewRests) {
  const render::DisplayList list = scene();
  const auto direct = paint(list, 1, kView);
  canvas_->set_picture({true, 1e9, 0.5f});
  const auto first = paint(list, 1, kView);
  EXPECT_EQ(canvas_->status().picture_draws, 1u);
  EXPECT_EQ(first, direct);
  EXPECT_EQ(paint(list, 1, kView), first);
  GLint bound = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(GLuint(bound), win_.fbo);

  const auto panned = paint(list, 1, {54, 48, 2, 0});
  const auto zoomed = paint(list, 1, {64, 48, 4, 0});
  EXPECT_EQ(canvas_->status().picture_draws, 1u);
  EXPECT_TRUE(canvas_->picture_owed({64, 48, 4, 0}, kRect));
  EXPECT_EQ(pixel(panned, 2 * 35 + 20, kHeight - 2 * 15), pixel(first, 2 * 35, kHeight - 2 * 15));
  EXPECT_EQ(pixel(zoomed, 128 + 4 * (40 - 64), 96 - 4 * (30 - 48)), pixel(first, 2 * 40, kHeight - 2 * 30));

  ListBuilder wide;
  wide.add(PrimitiveKind::Fill, {{-1000, -1000}, {1000, -1000}, {1000, 1000}, {-1000, -1000}, {1000, 1000}, {-1000, 1000}},
           {255, 255, 0});
  const std::array<int, 3> yellow{255, 255, 0}, background{33, 40, 48};
  paint(wide.list, 2, kView);
  EXPECT_EQ(canvas_->status().picture_draws, 2u);
  // The picture reaches 128 pixels right of the canvas; a pan of 200 leaves 72 uncovered.
  const auto beyond = paint(wide.list, 2, {164, 48, 2, 0});
  EXPECT_EQ(pixel(beyond, 100, 96), yellow);
  EXPECT_EQ(pixel(beyond, 240, 96), background);

  canvas_->set_picture({true, 0, 0.5f});
  const auto rested = paint(wide.list, 2, {164, 48, 2, 0});
  EXPECT_EQ(canvas_->status().picture_draws, 3u);
  EXPECT_FALSE(canvas_->picture_owed({164, 48, 2, 0}, kRect));
  EXPECT_EQ(pixel(rested, 240, 96), yellow);
  EXPECT_EQ(canvas_->status().uploads, 2u);
}

// Waiting for the view to rest is bounded by what the last picture cost to draw: a
// cheap picture is drawn afresh almost as soon as the view stops, however long the
// longest wait; without the bound the longest wait holds.
TEST_F(GpuCanvasGl, ACheapPictureIsDrawnAfreshSoonAfterTheViewRests) {
  const render::DisplayList list = scene();
  canvas_->set_picture({true, 1e9, 0.5f, true});
  EXPECT_EQ(canvas_->settle_ms(), 1e9);  // nothing drawn yet
  paint(list, 1, kView);
  const double cost = canvas_->status().last_draw_ms;
  EXPECT_GT(cost, 0);
  EXPECT_EQ(canvas_->settle_ms(), cost);
  ASSERT_LT(cost, 500);
  const ViewTransform panned{54, 48, 2, 0};
  paint(list, 1, panned);
  EXPECT_EQ(canvas_->status().picture_draws, 1u);  // moving: shown moved
  std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(cost + 5));
  paint(list, 1, panned);
  EXPECT_EQ(canvas_->status().picture_draws, 2u);
  EXPECT_FALSE(canvas_->picture_owed(panned, kRect));

  canvas_->set_picture({true, 1e9, 0.5f, false});
  EXPECT_EQ(canvas_->settle_ms(), 1e9);
  paint(list, 1, kView);
  std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(cost + 5));
  paint(list, 1, kView);
  EXPECT_EQ(canvas_->status().picture_draws, 2u);
}

// A drawing that draws quickly enough is drawn every frame for its view, sharp at
// once, and its picture is neither drawn nor owed; above the bound it goes through the
// picture again.
TEST_F(GpuCanvasGl, ACheapDrawingIsDrawnEveryFrameWithoutItsPicture) {
  const render::DisplayList list = scene();
  const ViewTransform panned{54, 48, 3, 0};
  const auto direct = paint(list, 1, panned);
  canvas_->set_picture({true, 1e9, 0.5f, false, 1e9});
  EXPECT_FALSE(canvas_->draws_directly());  // not timed yet
  paint(list, 1, kView);
  EXPECT_EQ(canvas_->status().picture_draws, 1u);
  EXPECT_TRUE(canvas_->draws_directly());
  EXPECT_EQ(paint(list, 1, panned), direct);
  EXPECT_EQ(canvas_->status().picture_draws, 1u);
  EXPECT_FALSE(canvas_->picture_owed(kView, kRect));

  canvas_->set_picture({true, 1e9, 0.5f, false, 1e-9});
  EXPECT_FALSE(canvas_->draws_directly());
  EXPECT_TRUE(canvas_->picture_owed(panned, kRect));
}

// Tiles of a tiled canvas keep pictures of their own: a tile's picture looks as the
// list drawn directly in its rectangle, is drawn again at once for another view (a tile
// that is not current does not pan), and leaves the canvas's own picture alone.
TEST_F(GpuCanvasGl, TilesKeepPicturesOfTheirOwn) {
  const render::DisplayList list = scene();
  const PixelRect tile{0, 0, float(kWidth) / 2, float(kHeight) / 2};
  auto tile_frame = [&](const ViewTransform& view) {
    DrawCall call = canvas_->drawing_call(list, 1, view, tile, {});
    call.picture = 1;
    win_.clear({33, 40, 48});
    canvas_->draw(call, kFramebuffer);
    return win_.read();
  };
  const ViewTransform tile_view{40, 30, 1, 0};
  const auto direct = tile_frame(tile_view);  // no pictures yet: drawn directly
  canvas_->set_picture({true, 1e9, 0.5f});
  paint(list, 1, kView);
  EXPECT_EQ(canvas_->status().picture_draws, 1u);
  EXPECT_EQ(tile_frame(tile_view), direct);
  EXPECT_EQ(canvas_->status().picture_draws, 2u);
  tile_frame(tile_view);
  paint(list, 1, kView);
  EXPECT_EQ(canvas_->status().picture_draws, 2u);  // both shown as drawn
  tile_frame({50, 30, 1, 0});
  EXPECT_EQ(canvas_->status().picture_draws, 3u);  // at once, however long the settle time
  paint(list, 1, kView);
  EXPECT_EQ(canvas_->status().picture_draws, 3u);
  EXPECT_FALSE(canvas_->picture_owed(kView, kRect));
}

// The ImGui road: the callback draws inside ImGui's OpenGL backend, construction lines
// go through the draw list, a drag moves the preview without building it again, and a
// highlight outline is drawn from its own slot.
TEST_F(GpuCanvasGl, PaintsThroughImGuiWithTheDragPreview) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(kWidth, kHeight);
  ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 330 core"));
  ListBuilder drawing, preview;
  drawing.add(PrimitiveKind::Fill, {{10, 10}, {30, 10}, {10, 30}}, {255, 0, 0})
      .add(PrimitiveKind::Xline, {{0, 80.25}, {1, 0}}, {0, 255, 0});
  preview.add(PrimitiveKind::Fill, {{40, 40}, {50, 40}, {50, 50}, {40, 40}, {50, 50}, {40, 50}}, {0, 0, 255});
  int previews_built = 0, highlights_built = 0;
  auto frame = [&](double drag_x) {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    ImDrawList& dl = *ImGui::GetBackgroundDrawList();
    canvas_->paint(dl, drawing.list, 1, kView, kRect, {});
    canvas_->paint_drag_preview(
        dl, 77,
        [&] {
          ++previews_built;
          return preview.list;
        },
        geom::Affine2::translation(drag_x, 0), kView, kRect, kBackground);
    canvas_->paint_batches(
        dl, 2, 5,
        [&] {
          ++highlights_built;
          const std::vector<std::size_t> first{0};
          return build_highlight_batches(drawing.list, first, {20, 20}, {255, 255, 255, 255}, 2.0f, true);
        },
        {20, 20}, kView, kRect);
    ImGui::Render();
    win_.clear(kBackground);
    glViewport(0, 0, kWidth, kHeight);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    return win_.read();
  };
  frame(0);
  const auto moved = frame(30);
  EXPECT_EQ(previews_built, 1);
  EXPECT_EQ(highlights_built, 1);
  EXPECT_EQ(pixel(moved, 2 * 20, kHeight - 2 * 10 - 1), (std::array<int, 3>{255, 255, 255}));  // the outline
  EXPECT_EQ(pixel(moved, 2 * 15, kHeight - 2 * 15), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(pixel(moved, 2 * 75, kHeight - 2 * 45), (std::array<int, 3>{0, 0, 255}));   // moved by 30
  EXPECT_EQ(pixel(moved, 2 * 45, kHeight - 2 * 45), (std::array<int, 3>{33, 40, 48}));  // no longer here
  for (int x : {1, 128, 254}) EXPECT_GT(pixel(moved, x, 31)[1], 200) << x;  // edge to edge, at y = 80.25
  ImGui_ImplOpenGL3_Shutdown();
  ImGui::DestroyContext();
}

// Leaving the layout starts the viewport cache over, so coming back renders with the
// rebuild count from 1 again and the same batch key as before: the renderer's slot must
// not take the new list for the one it already holds.
TEST_F(GpuCanvasGl, AViewportCacheStartedOverShowsTheListRenderedAfresh) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;
  ImGui::GetIO().DisplaySize = ImVec2(kWidth, kHeight);
  ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 330 core"));
  engine::Session session = engine::new_session();
  engine::new_drawing_document(session, false);
  engine::DocumentSlot& slot = *session.current_document();
  slot.active_viewport_handle = render::add_sheet_viewport(doc::drawing_make_mut(slot.drawing), 30);
  std::array<std::uint8_t, 3> colour{255, 0, 0};
  ViewportCache cache;
  // What the model shows through the 8 × 6 viewport at (5, 4): a square of one colour.
  cache.render = [&](const doc::Drawing&, std::optional<std::string_view>, doc::Handle, const render::Rect&,
                     const render::RenderOptions&) {
    return ListBuilder{}.add(PrimitiveKind::Fill, {{3, 2}, {7, 2}, {7, 6}, {3, 2}, {7, 6}, {3, 6}}, colour).list;
  };
  const CanvasTransform sheet{0, 0, float(kWidth), float(kHeight), 5, 4, 20, 0};
  auto centre = [&](std::optional<std::string> layout) {
    slot.current_layout = std::move(layout);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    if (auto plan = update_viewport_cache(cache, session, ViewportFrame{sheet, 1000, false, std::nullopt}, {}))
      paint_viewport_cache(cache, canvas_.get(), *ImGui::GetBackgroundDrawList(), *plan, sheet, kBackground, false);
    ImGui::Render();
    win_.clear(kBackground);
    glViewport(0, 0, kWidth, kHeight);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    return pixel(win_.read(), kWidth / 2, kHeight / 2);
  };
  EXPECT_EQ(centre("Sheet"), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(centre(std::nullopt), (std::array<int, 3>{33, 40, 48}));  // model space: nothing from the cache
  colour = {0, 0, 255};  // recoloured meanwhile
  EXPECT_EQ(centre("Sheet"), (std::array<int, 3>{0, 0, 255}));
  ImGui_ImplOpenGL3_Shutdown();
  ImGui::DestroyContext();
}

// The desktop over a drawing of mixed objects, drawn one interface frame at a time.
struct AppFrames {
  explicit AppFrames(const char* name) : imgui(ImGui::CreateContext()) {
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(800, 600);
    ready = ImGui_ImplOpenGL3_Init("#version 330 core");
    app = new_app_state(engine::new_session());
    engine::add_document(app->session, std::make_shared<const doc::Drawing>(render::mixed_drawing(60)), name,
                         std::nullopt);
  }
  ~AppFrames() {
    app.reset();
    if (ready) ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext(imgui);
  }
  void frame() {
    ImGui::GetIO().DeltaTime = 1.0f / 60;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    app_logic_frame(*app);
    app_ui_frame(*app);
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  }

  ImGuiContext* imgui;
  bool ready = false;
  std::unique_ptr<AppState> app;
};

// The desktop's selection highlight goes through the GPU overlay: a pan of a few points
// keeps the vertex origin, so it moves the batches without building or uploading them.
TEST_F(GpuCanvasGl, ASelectionPannedByAFewPointsKeepsItsBatches) {
  AppFrames a("sel");
  ASSERT_TRUE(a.ready);
  for (int i = 0; i < 3; ++i) a.frame();
  engine::DocumentSlot& slot = *a.app->session.current_document();
  const doc::EntityStore& model = *doc::space_entities(*slot.drawing, std::nullopt);
  model.for_each([&](const doc::Entity& e) {
    if (slot.selection.size() < 8) slot.selection.push_back(e.handle);
  });
  a.frame();
  CanvasState& cs = canvas_state(*a.app);
  ASSERT_TRUE(cs.gpu && cs.transform);
  ASSERT_TRUE(cs.selection_overlay.key);
  const std::uint64_t key = *cs.selection_overlay.key;
  const std::uint64_t uploads = cs.gpu->status().uploads;
  const engine::ViewState view = engine::current_working_view(slot);
  ASSERT_TRUE(engine::set_current_view(slot, view.center + geom::Vec2{3 / cs.transform->scale, 0}, view.height));
  a.frame();
  a.frame();
  EXPECT_EQ(cs.selection_overlay.key, key);
  EXPECT_EQ(cs.gpu->status().uploads, uploads);
  // Another object selected is another key, built and uploaded once.
  model.for_each([&](const doc::Entity& e) {
    if (slot.selection.size() < 9 && std::ranges::find(slot.selection, e.handle) == slot.selection.end())
      slot.selection.push_back(e.handle);
  });
  a.frame();
  a.frame();
  EXPECT_NE(cs.selection_overlay.key, key);
  EXPECT_EQ(cs.gpu->status().uploads, uploads + 1);
}

// A drag on the GPU moves the dragged objects' batches: moving the pointer changes only
// their transform, so nothing is rendered or uploaded again; zooming past a power of two
// renders them anew.
TEST_F(GpuCanvasGl, ADragMovesItsPreviewWithoutRebuildingIt) {
  AppFrames a("drag");
  ASSERT_TRUE(a.ready);
  auto frames = [&](float x, float y) {
    ImGui::GetIO().MousePos = ImVec2(x, y);
    a.frame();
    a.frame();
  };
  frames(400, 300);
  engine::Session& s = a.app->session;
  engine::DocumentSlot& slot = *s.current_document();
  std::vector<doc::Handle> dragged;
  doc::space_entities(*slot.drawing, std::nullopt)->for_each([&](const doc::Entity& e) {
    if (dragged.size() < 8) dragged.push_back(e.handle);
  });
  ASSERT_TRUE(engine::start_command(s, "move"));
  ASSERT_TRUE(engine::submit_input(s, engine::CommandInput::handles(dragged)));
  ASSERT_TRUE(engine::submit_input(s, engine::CommandInput::enter()));
  ASSERT_TRUE(engine::submit_input(s, engine::CommandInput::point(0, 0)));
  CanvasState& cs = canvas_state(*a.app);
  frames(400, 300);
  ASSERT_TRUE(cs.gpu && cs.cursor_point);
  EXPECT_EQ(cs.preview.drag_renders, 1u);
  const std::uint64_t uploads = cs.gpu->status().uploads;
  const geom::Vec2 before = s.cursor_point;
  frames(460, 340);
  EXPECT_NE(s.cursor_point, before);
  EXPECT_EQ(cs.preview.drag_renders, 1u);
  EXPECT_EQ(cs.gpu->status().uploads, uploads);
  const engine::ViewState view = engine::current_working_view(slot);
  ASSERT_TRUE(engine::set_current_view(slot, view.center, view.height / 4));
  frames(460, 340);
  EXPECT_EQ(cs.preview.drag_renders, 2u);
  engine::cancel_command(s);
}

TEST_F(GpuCanvasGl, AnUploadedPictureCarriesItsLabel) {
  if (!gl_object_labels_available()) GTEST_SKIP() << "the context takes no object labels";
  const std::uint8_t rgba[4] = {10, 20, 30, 255};
  GLuint tex = upload_rgba_texture(1, 1, rgba, "dimstyle_preview");
  ASSERT_NE(tex, 0u);
  char label[32] = {};
  GLsizei length = 0;
  glGetObjectLabel(GL_TEXTURE, tex, GLsizei(sizeof label), &length, label);
  glDeleteTextures(1, &tex);
  EXPECT_STREQ(label, "dimstyle_preview");
}

}  // namespace
}  // namespace quodra::ui::gpu
