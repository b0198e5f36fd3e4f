// Raster output: limits, colours, alpha, widths and the golden picture of every kind.
#include <gtest/gtest.h>
#include <cairo.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>

#include "base/byte_sink.h"
#include "base/testing/paths.h"
#include "render/raster_output.h"
#include "render/render_context.h"
#include "render/render_view.h"
#include "render/test_drawing.h"
#include "text/font_catalog.h"

namespace quodra::render {
namespace {

// Decodes PNG bytes with libpng (independent of the encoder) into RGBA.
std::optional<RgbaImage> decode_png(const std::vector<std::uint8_t>& bytes) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return std::nullopt;
  img.format = PNG_FORMAT_RGBA;
  RgbaImage out;
  out.width = img.width;
  out.height = img.height;
  out.pixels.resize(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, out.pixels.data(), 0, nullptr)) {
    png_image_free(&img);
    return std::nullopt;
  }
  return out;
}

bool write_png_rgba(const std::filesystem::path& path, const RgbaImage& im) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  img.width = im.width;
  img.height = im.height;
  img.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&img, path.c_str(), 0, im.pixels.data(), 0, nullptr) != 0;
}

std::vector<std::uint8_t> read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

const std::uint8_t* px(const RgbaImage& im, std::uint32_t x, std::uint32_t y) {
  return im.pixels.data() + (std::size_t(y) * im.width + x) * 4;
}

DisplayList one_primitive(PrimitiveKind kind, std::vector<Vec2> pts, DisplayPrimitive p = {}) {
  DisplayList l;
  p.kind = kind;
  auto& dst = uses_fill_vertices(kind) ? l.fill_vertices : l.vertices;
  p.first = 0;
  p.count = static_cast<std::uint32_t>(pts.size());
  dst.assign(pts.begin(), pts.end());
  l.primitives.push_back(p);
  return l;
}

ImageView unit_view(std::uint32_t w, std::uint32_t h) { return {w / 2.0, h / 2.0, 1.0, w, h}; }

TEST(Raster, SizeLimits) {
  DisplayList l;
  RasterStyle s;
  EXPECT_TRUE(rasterize_display_list(l, {0, 0, 1, 16384, 1}, s).has_value());
  EXPECT_FALSE(rasterize_display_list(l, {0, 0, 1, 16385, 1}, s).has_value());
  EXPECT_FALSE(rasterize_display_list(l, {0, 0, 1, 1, 0}, s).has_value());
}

TEST(Raster, ForegroundContrastAlphaAndMask) {
  DisplayPrimitive fg;
  fg.color_flags = 1;
  DisplayList line = one_primitive(PrimitiveKind::Stroke, {{0, 10.5}, {20, 10.5}}, fg);
  RasterStyle dark;  // export background
  RasterStyle white;
  white.background[0] = white.background[1] = white.background[2] = 255;
  white.anti_alias = false;
  dark.anti_alias = false;
  auto a = rasterize_display_list(line, unit_view(20, 20), dark);
  auto b = rasterize_display_list(line, unit_view(20, 20), white);
  EXPECT_EQ(px(*a, 10, 9)[0], 255);
  EXPECT_EQ(px(*b, 10, 9)[0], 0);

  // 95 % transparency counts as 90 %: alpha 26 of red over white.
  DisplayPrimitive t;
  t.red = 255;
  t.transparency = 95;
  DisplayList fill = one_primitive(PrimitiveKind::Fill, {{0, 0}, {20, 0}, {0, 20}, {20, 0}, {20, 20}, {0, 20}}, t);
  auto f = rasterize_display_list(fill, unit_view(20, 20), white);
  EXPECT_NEAR(px(*f, 10, 10)[1], 255 - 26, 1);
  // A mask paints the background even when transparent.
  auto m = one_primitive(PrimitiveKind::Mask, {{0, 0}, {20, 0}, {0, 20}, {20, 0}, {20, 20}, {0, 20}}, t);
  auto mm = rasterize_display_list(m, unit_view(20, 20), dark);
  EXPECT_EQ(px(*mm, 10, 10)[0], 33);
}

// Glyph masks are blended without cairo; the pixels must be the ones its mask paints,
// for opaque and translucent colours, every coverage and masks cut by the edges.
TEST(Raster, GlyphMaskBlendIsCairosMask) {
  std::mt19937 rng(11);
  constexpr int w = 23, h = 17;
  for (std::uint32_t rgba : {0x000000FFu, 0xFF8000FFu, 0x3366CC66u, 0xFFFFFF1Au, 0x12345680u}) {
    for (auto [x, y] : std::vector<std::pair<int, int>>{{3, 2}, {-4, -3}, {18, 12}, {-2, 14}}) {
      std::vector<std::uint32_t> ours(w * h), theirs;
      for (auto& px : ours) px = 0xFF000000u | (rng() & 0xFFFFFFu);  // opaque, as a band is
      theirs = ours;
      constexpr int mw = 8, mh = 7;
      std::vector<unsigned char> mask(mw * mh);
      for (std::size_t i = 0; i < mask.size(); ++i) mask[i] = i % 5 == 0 ? 0 : i % 7 == 0 ? 255 : rng() & 0xFF;
      composite_mask_over(ours.data(), w, h, solid_source_pixel(rgba), mask.data(), mw, mh, x, y);

      cairo_surface_t* dst = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(theirs.data()),
                                                                 CAIRO_FORMAT_ARGB32, w, h, w * 4);
      cairo_surface_t* a = cairo_image_surface_create_for_data(mask.data(), CAIRO_FORMAT_A8, mw, mh, mw);
      cairo_t* c = cairo_create(dst);
      cairo_set_source_rgba(c, (rgba >> 24) / 255.0, ((rgba >> 16) & 0xFF) / 255.0, ((rgba >> 8) & 0xFF) / 255.0,
                            (rgba & 0xFF) / 255.0);
      cairo_mask_surface(c, a, x, y);
      cairo_destroy(c);
      cairo_surface_destroy(a);
      cairo_surface_flush(dst);
      cairo_surface_destroy(dst);
      for (int i = 0; i < w * h; ++i)
        ASSERT_EQ(ours[i], theirs[i]) << std::hex << "colour " << rgba << " at pixel " << std::dec << i << " mask at "
                                      << x << "," << y;
    }
  }
}

TEST(Raster, LineWidthRule) {
  auto width_of = [](float mm, float px_per_mm) {
    DisplayPrimitive p;
    p.red = 255;
    p.width = mm;
    DisplayList l = one_primitive(PrimitiveKind::Stroke, {{0, 20}, {40, 20}}, p);
    RasterStyle s;
    s.anti_alias = false;
    s.px_per_mm = px_per_mm;
    auto im = rasterize_display_list(l, unit_view(40, 40), s);
    int n = 0;
    for (std::uint32_t y = 0; y < 40; ++y) n += px(*im, 20, y)[0] == 255;
    return n;
  };
  EXPECT_EQ(width_of(0.5f, 0), 1);
  EXPECT_EQ(width_of(0.5f, 10), 5);
  EXPECT_EQ(width_of(0.05f, 10), 1);
}

TEST(Raster, ConstructionLineFarAwayCrossesTheImage) {
  DisplayPrimitive p;
  p.green = 255;
  DisplayList l = one_primitive(PrimitiveKind::Xline, {{-1e7, 10.5}, {1, 0}}, p);
  RasterStyle s;
  s.anti_alias = false;
  auto im = rasterize_display_list(l, unit_view(30, 20), s);
  EXPECT_EQ(px(*im, 0, 9)[1], 255);
  EXPECT_EQ(px(*im, 29, 9)[1], 255);
}

// A stroke is clipped before cairo sees it: a point far off the image keeps its
// segments' parts on it, and segments to a point that is not a number are left out.
TEST(Raster, StrokeWithPointsFarOffOrNotANumber) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case { std::vector<Vec2> pts; std::vector<std::pair<int, int>> red, clear; };
  const Case cases[] = {
      {{{0, 20.5}, {20, 20.5}, {1e9, 20.5}}, {{5, 19}, {35, 19}}, {{35, 18}, {35, 20}}},
      {{{0, 20.5}, {20, 20.5}, {-1e12, -1e12}, {20, 30.5}, {39, 30.5}}, {{5, 19}, {30, 9}}, {{30, 19}, {5, 9}}},
      {{{0, 20.5}, {20, 20.5}, {nan, 0}, {20, 30.5}, {39, 30.5}}, {{5, 19}, {30, 9}}, {{30, 19}, {5, 9}, {20, 15}}},
  };
  for (const Case& c : cases) {
    DisplayPrimitive p;
    p.red = 255;
    RasterStyle s;
    s.anti_alias = false;
    auto im = rasterize_display_list(one_primitive(PrimitiveKind::Stroke, c.pts, p), unit_view(40, 40), s);
    ASSERT_TRUE(im.has_value()) << c.pts[2].x;
    for (auto [x, y] : c.red) EXPECT_EQ(px(*im, x, y)[0], 255) << c.pts[2].x << " at " << x << "," << y;
    for (auto [x, y] : c.clear) EXPECT_EQ(px(*im, x, y)[0], 33) << c.pts[2].x << " at " << x << "," << y;
  }
}

// Strokes are planned in stretches of about a million points or 65536 primitives,
// worked out side by side in blocks of primitives: long strokes off the image and a
// run of empty primitives among the others move where the stretches and blocks begin,
// and must change no pixel.
TEST(Raster, StretchesOfStrokesPaintAsOne) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> pos(0, 120), step(-3, 3);
  DisplayList picture, shifted;
  for (int i = 0; i < 800; ++i) {
    if (i == 100 || i == 500)
      append_display_list(shifted, one_primitive(PrimitiveKind::Stroke, std::vector<Vec2>(700000, Vec2{-500, -500})));
    if (i == 300) shifted.primitives.insert(shifted.primitives.end(), 70000, DisplayPrimitive{});
    DisplayPrimitive p;
    p.red = static_cast<std::uint8_t>(rng()), p.green = static_cast<std::uint8_t>(rng()), p.blue = 200;
    std::vector<Vec2> pts(1 + rng() % 40);
    Vec2 q{pos(rng), pos(rng)};
    for (Vec2& v : pts) v = q, q = q + Vec2{step(rng), step(rng)};
    append_display_list(picture, one_primitive(PrimitiveKind::Stroke, pts, p));
    append_display_list(shifted, one_primitive(PrimitiveKind::Stroke, pts, p));
  }
  const ImageView view = unit_view(120, 120);
  auto a = rasterize_display_list(picture, view, RasterStyle{});
  auto b = rasterize_display_list(shifted, view, RasterStyle{});
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(a->pixels == b->pixels);
}

TEST(Raster, ImageViewForExtents) {
  Extents box;
  box.add({0, 0});
  box.add({200, 100});
  struct Case { std::optional<std::uint32_t> w, h; std::uint32_t ew, eh; };
  for (const Case& c : {Case{{}, {}, 1600, 800}, Case{10u, {}, 16, 16}, Case{{}, 90u, 180, 90}}) {
    ImageView v = image_view_for_extents(box, c.w, c.h);
    EXPECT_EQ(v.width, c.ew);
    EXPECT_EQ(v.height, c.eh);
  }
}

// Painting in bands of rows must give the picture painted whole: strokes of several
// widths, round dots, fills, translucent paints and construction lines all cross band
// edges here.
TEST(Raster, BandsPaintTheWholePicture) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> pos(-20, 220), step(-30, 30);
  DisplayList l;
  for (int i = 0; i < 400; ++i) {
    DisplayPrimitive p;
    const int kind = i % 8;
    p.kind = kind < 4 ? PrimitiveKind::Stroke : kind == 4 ? PrimitiveKind::Fill : kind == 5 ? PrimitiveKind::Point
             : kind == 6 ? PrimitiveKind::Xline : PrimitiveKind::Stroke;
    p.red = static_cast<std::uint8_t>(rng()), p.green = static_cast<std::uint8_t>(rng()), p.blue = 90;
    p.transparency = i % 5 == 0 ? 40 : 0;
    p.width = static_cast<float>(i % 4) * 0.35f;
    auto& dst = uses_fill_vertices(p.kind) ? l.fill_vertices : l.vertices;
    p.first = static_cast<std::uint32_t>(dst.size());
    Vec2 q{pos(rng), pos(rng)};
    const int n = p.kind == PrimitiveKind::Fill ? 6 : p.kind == PrimitiveKind::Point ? 1 : kind == 7 ? 1 : 2 + i % 5;
    for (int k = 0; k < n; ++k) {
      dst.push_back(q);
      q = p.kind == PrimitiveKind::Xline ? Vec2{0.6, 0.8} : q + Vec2{step(rng), step(rng)};
    }
    p.count = static_cast<std::uint32_t>(n);
    l.primitives.push_back(p);
  }
  for (bool aa : {true, false}) {
    RasterStyle s;
    s.anti_alias = aa;
    s.px_per_mm = 4;
    const ImageView view{100, 100, 1.0, 200, 200};
    auto whole = rasterize_display_list_in_bands(l, view, s, 200);
    ASSERT_TRUE(whole.has_value());
    for (std::uint32_t rows : {1u, 7u, 64u}) {
      auto banded = rasterize_display_list_in_bands(l, view, s, rows);
      ASSERT_TRUE(banded.has_value());
      std::size_t differ = 0;
      int worst = 0;
      for (std::size_t i = 0; i < whole->pixels.size(); i += 4) {
        int d = 0;
        for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(int(whole->pixels[i + k]) - int(banded->pixels[i + k])));
        differ += d > 0;
        worst = std::max(worst, d);
      }
      // The rasteriser may round an edge pixel a step differently where an outline
      // enters a band; nothing more.
      EXPECT_LE(differ, whole->pixels.size() / 4 / 1000) << rows << " rows, anti-aliasing " << aa;
      EXPECT_LE(worst, 8) << rows << " rows, anti-aliasing " << aa;
    }
  }
}

// The text style "TrueType", in DejaVu Sans.
void add_truetype_style(doc::Drawing& d) {
  doc::TextStyle tt = doc::standard_text_style();
  tt.name = "TrueType";
  tt.font = "DejaVuSans.ttf";
  d.text_styles.push_back(tt);
}

// Glyph masks are stamped band by band: every band must stamp each glyph that reaches
// its rows, so that banded pixels are exactly the whole picture's. Texts of several
// sizes, upright and turned, cross the edges of bands of 1, 7 and 64 rows.
TEST(Raster, GlyphStampsInBandsPaintTheWholePicture) {
  if (!text::find_font("DejaVu Sans")) GTEST_SKIP() << "DejaVu Sans is not installed";
  doc::Drawing d;
  add_truetype_style(d);
  for (int i = 0; i < 60; ++i) {
    doc::Text t;
    t.insert = {(i % 4) * 9.0, (i / 4) * 1.3, 0};
    t.height = 0.4 + (i % 5) * 0.3;
    t.rotation = i % 3 == 0 ? 0.5 : 0.0;
    t.value = "Og, quick fox";
    t.style = "TrueType";
    (void)doc::add_entity(d, doc::Space::model(), doc::Common{}, t);
  }
  RenderOptions o;
  o.glyph_outlines = true;
  const DisplayList l = render_view(d, std::nullopt, o, false);
  ASSERT_GT(l.glyphs.size(), 500u);
  const ImageView view = fit_view_to_image(l.extents, 300, 200, 0.02);
  const RasterStyle style;
  auto whole = rasterize_display_list_in_bands(l, view, style, view.height);
  ASSERT_TRUE(whole.has_value());
  for (std::uint32_t rows : {1u, 7u, 64u}) {
    auto banded = rasterize_display_list_in_bands(l, view, style, rows);
    ASSERT_TRUE(banded.has_value());
    EXPECT_TRUE(banded->pixels == whole->pixels) << rows << " rows";
  }
}

// A view drawn side by side is painted from its workers' lists without merging them:
// the bytes are those of the merged list. The texts' glyphs, painted from masks, run
// in one colour across the workers' lists, between strokes, fills and hatches.
TEST(Raster, ListsDrawnSideBySidePaintAsTheirMerge) {
  if (!text::find_font("DejaVu Sans")) GTEST_SKIP() << "DejaVu Sans is not installed";
  doc::Drawing d = mixed_drawing(1500);
  add_truetype_style(d);
  for (int i = 0; i < 700; ++i) {
    doc::Text t;
    t.insert = {(i % 7) * 5.5, -1.0 - (i / 7) * 0.4, 0};
    t.height = 0.3;
    t.value = i % 50 == 0 ? "Oh, a note" : "Quick fox!";
    t.style = "TrueType";
    (void)doc::add_entity(d, doc::Space::model(), doc::Common{}, t);
  }
  RenderOptions o;
  o.glyph_outlines = true;
  std::vector<DisplayList> parts = render_view_parts(d, std::nullopt, o, false);
  const DisplayList merged = render_view(d, std::nullopt, o, false);
  ASSERT_GT(parts.size(), 4u);
  ASSERT_GT(merged.glyphs.size(), 6000u);
  const ImageView view = fit_view_to_image(merged.extents, 640, 480, 0.02);
  RasterStyle style;
  auto png = render_png(merged, view, style);
  ASSERT_TRUE(png.has_value());
  base::VectorSink sink;
  ASSERT_TRUE(render_png_to(sink, std::move(parts), view, style));
  EXPECT_TRUE(sink.data == *png);
  EXPECT_TRUE(parts.empty());
}

// The golden picture: every entity kind rendered at a fixed size. Set
// QUODRA_UPDATE_GOLDEN=1 to write the stored picture from the current renderer.
TEST(Golden, EveryKindMatchesStoredPicture) {
  doc::Drawing d = every_kind_drawing();
  RenderOptions o;
  o.lineweights = false;
  DisplayList l = render_view(d, std::nullopt, o, false);
  Extents box;
  box.add({0, 0});
  box.add({100, 72});
  ImageView view = fit_view_to_image(box, 800, 576, 0.02);
  const std::filesystem::path golden = std::filesystem::path(quodra::testing::testdata_dir()) / "golden" / "every_kind.png";
  for (bool aa : {true, false}) {
    RasterStyle style;
    style.anti_alias = aa;
    auto png = render_png(l, view, style);
    ASSERT_TRUE(png.has_value());
    // A list handed over is let go of while it is painted: the bytes stay the same.
    DisplayList handed = l;
    base::VectorSink sink;
    ASSERT_TRUE(render_png_to(sink, std::move(handed), view, style));
    EXPECT_EQ(sink.data, *png);
    EXPECT_TRUE(handed.primitives.empty() && handed.vertices.empty());
    auto actual = decode_png(*png);
    ASSERT_TRUE(actual.has_value());
    ASSERT_EQ(actual->width, 800u);
    ASSERT_EQ(actual->height, 576u);
    const std::filesystem::path stored = aa ? golden : golden.parent_path() / "every_kind_aliased.png";
    if (std::getenv("QUODRA_UPDATE_GOLDEN")) {
      std::filesystem::create_directories(stored.parent_path());
      std::ofstream(stored, std::ios::binary).write(reinterpret_cast<const char*>(png->data()), png->size());
      continue;
    }
    auto expected = decode_png(read_file(stored));
    ASSERT_TRUE(expected.has_value()) << "missing golden picture " << stored;
    ASSERT_EQ(expected->width, actual->width);
    ASSERT_EQ(expected->height, actual->height);
    // Tolerance: a channel may differ by 48 (anti-aliasing across cairo versions), and
    // at most 0.5 % of the pixels may differ by more.
    RgbaImage diff = *actual;
    std::size_t bad = 0;
    for (std::size_t i = 0; i < actual->pixels.size(); i += 4) {
      int dmax = 0;
      for (int k = 0; k < 3; ++k) dmax = std::max(dmax, std::abs(int(actual->pixels[i + k]) - int(expected->pixels[i + k])));
      bool off = dmax > 48;
      bad += off;
      diff.pixels[i] = off ? 255 : 0;
      diff.pixels[i + 1] = 0;
      diff.pixels[i + 2] = static_cast<std::uint8_t>(std::min(255, dmax * 4));
      diff.pixels[i + 3] = 255;
    }
    const double share = double(bad) / (actual->width * actual->height);
    if (share > 0.005) {
      std::filesystem::path out = std::filesystem::current_path() / (aa ? "every_kind" : "every_kind_aliased");
      std::ofstream(out.string() + ".actual.png", std::ios::binary)
          .write(reinterpret_cast<const char*>(png->data()), png->size());
      write_png_rgba(out.string() + ".diff.png", diff);
      ADD_FAILURE() << share * 100 << "% of pixels differ; wrote " << out << ".actual.png and .diff.png";
    }
  }
}

}  // namespace
}  // namespace quodra::render
