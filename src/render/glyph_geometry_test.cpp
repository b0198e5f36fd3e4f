// Filled glyphs from the shared cache: detail by size on the output, ring
// simplification, one build per glyph and detail, and texts drawn through it.
#include "render/glyph_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <utility>

#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "render/display_list.h"
#include "render/draw_entity.h"
#include "render/render_entity.h"
#include "render/render_options.h"
#include "render/style_font.h"
#include "render/text_boxes.h"
#include "text/font_catalog.h"
#include "text/glyph_cache.h"
#include "text/mtext_outlines.h"
#include "text/text_placement.h"

namespace quodra::render {
namespace {

using geom::Vec2;
using Kind = GlyphDetail::Kind;

TEST(GlyphGeometry, DetailBySizeOnTheOutput) {
  struct Case { std::array<double, 4> m; double tolerance; GlyphDetail detail; };
  const Case cases[] = {
      {{1, 0, 0, 1}, 1, {Kind::Simplified, -3}},  // r = 0.25 / √2 ≈ 0.177
      {{1, 0, 0, 1}, 0.1, {Kind::Exact, 0}},      // r below 1/16
      {{1e-4, 0, 0, 1e-4}, 1, {Kind::Box, 0}},    // tiny on the output
      {{1, 0, 0, 1}, 0, {Kind::Exact, 0}},
      {{1, 0, 0, 1}, NAN, {Kind::Exact, 0}},
      {{1e-9, 0, 0, 1e-9}, 1e9, {Kind::Box, 0}},
      {{1e-3, 0, 0, 1e-3}, 1e6, {Kind::Box, 0}},
      {{0.01, 0, 0, 0}, 0.5, {Kind::Simplified, 3}},  // r = 12.5
  };
  for (const Case& c : cases) {
    const GlyphDetail d = glyph_detail(c.m, c.tolerance);
    EXPECT_EQ(d.kind, c.detail.kind) << c.m[0] << " at " << c.tolerance;
    if (d.kind == Kind::Simplified) {
      EXPECT_EQ(d.level, c.detail.level) << c.m[0] << " at " << c.tolerance;
    }
  }
}

TEST(GlyphGeometry, RingSimplification) {
  // Points on the edges of a square drop out; the corners stay, the ring closed.
  const std::vector<Vec2> square{{0, 0}, {5, 0.01}, {10, 0}, {10, 10}, {5, 10}, {0, 10}};
  EXPECT_EQ(simplify_ring(square, 0.5), (std::vector<Vec2>{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
  // A sliver within the tolerance would keep too few points: it stays as it was.
  const std::vector<Vec2> sliver{{0, 0}, {5, 0.1}, {10, 0}, {5, -0.1}, {0, 0.05}};
  EXPECT_EQ(simplify_ring(sliver, 1), sliver);
  EXPECT_EQ(simplify_ring({{0, 0}, {1, 0}, {0, 1}}, 10), (std::vector<Vec2>{{0, 0}, {1, 0}, {0, 1}}));
}

TEST(GlyphGeometry, OneBuildPerGlyphAndDetail) {
  const auto face = text::find_font("DejaVu Sans");
  if (!face) GTEST_SKIP() << "DejaVu Sans is not installed";
  const text::GlyphOutlinePtr h = text::glyph_outline(*face, false, 'H');
  ASSERT_TRUE(h && h->has_glyph);
  const auto id = static_cast<std::uint16_t>(h->glyph_id);
  const auto exact = glyph_geometry_cached(face->data, face->index, id, {1, 0, 0, 1}, 0);
  ASSERT_FALSE(exact->triangles.empty());
  EXPECT_EQ(glyph_geometry_cached(face->data, face->index, id, {1, 0, 0, 1}, 0), exact);
  const std::size_t entries = glyph_geometry_cache_size();
  const auto coarse = glyph_geometry_cached(face->data, face->index, id, {1, 0, 0, 1}, 100);
  EXPECT_NE(coarse, exact);
  EXPECT_EQ(glyph_geometry_cache_size(), entries + 1);
  const auto box = glyph_geometry_cached(face->data, face->index, id, {1e-6, 0, 0, 1e-6}, 1);
  EXPECT_EQ(box->triangles.size(), 6u);  // two triangles
}

// More glyphs than a thread keeps, at two sizes in turn: every answer is the glyph at the
// size asked for.
TEST(GlyphGeometry, ThreadEntriesStayRightPastTheirBound) {
  const auto face = text::find_font("DejaVu Sans");
  if (!face) GTEST_SKIP() << "DejaVu Sans is not installed";
  const std::array<double, 4> big{1, 0, 0, 1}, tiny{1e-6, 0, 0, 1e-6};
  std::vector<std::size_t> exact(1500);
  for (std::uint16_t id = 1; id < exact.size(); ++id)
    exact[id] = glyph_geometry_here(face->data, face->index, id, big, 0).triangles.size();
  for (std::uint16_t id = 1; id < exact.size(); ++id) {
    const std::size_t box = glyph_geometry_here(face->data, face->index, id, tiny, 1).triangles.size();
    ASSERT_TRUE(box == 6 || box == 0) << id;
    ASSERT_EQ(glyph_geometry_here(face->data, face->index, id, big, 0).triangles.size(), exact[id]) << id;
  }
}

// A TrueType font of two one-triangle glyphs at 16 units per em, in outline units of
// 1000 per em: glyph 0 spans 0 … 500, glyph 1 reaches x = 2000000 (32000 font units).
text::FontData far_point_font() {
  std::vector<std::uint8_t> out;
  auto u16 = [](std::vector<std::uint8_t>& b, int v) {
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
    b.push_back(static_cast<std::uint8_t>(v & 0xff));
  };
  auto u32 = [&](std::vector<std::uint8_t>& b, std::uint32_t v) {
    u16(b, static_cast<int>(v >> 16));
    u16(b, static_cast<int>(v & 0xffff));
  };
  auto triangle = [&](std::vector<std::uint8_t>& b, int reach) {
    for (const int v : {1, 0, 0, reach, 8, 2, 0}) u16(b, v);  // one contour, its box, last point 2, no code
    for (int i = 0; i < 3; ++i) b.push_back(0x01);             // on-curve, 16-bit deltas
    for (const int dx : {0, reach, -reach}) u16(b, dx);
    for (const int dy : {0, 0, 8}) u16(b, dy);
  };
  std::vector<std::uint8_t> glyf;
  triangle(glyf, 8);
  const auto second = static_cast<std::uint32_t>(glyf.size());
  triangle(glyf, 32000);
  std::vector<std::uint8_t> head, hhea, hmtx, loca, maxp;
  u32(head, 0x10000), u32(head, 0x10000), u32(head, 0), u32(head, 0x5F0F3CF5);
  u16(head, 0), u16(head, 16);                       // flags, units per em
  for (int i = 0; i < 8; ++i) u16(head, 0);          // created, modified
  for (const int v : {0, 0, 32000, 8, 0, 8, 2, 1, 0}) u16(head, v);  // box, style, ppem, hint, long loca, format
  u32(hhea, 0x10000);
  for (const int v : {12, -4, 0, 10, 0, 0, 32000, 1, 0, 0, 0, 0, 0, 0, 0, 1}) u16(hhea, v);
  u16(hmtx, 10), u16(hmtx, 0), u16(hmtx, 0);         // one metric, then the second glyph's side bearing
  u32(loca, 0), u32(loca, second), u32(loca, static_cast<std::uint32_t>(glyf.size()));
  u32(maxp, 0x10000), u16(maxp, 2), u16(maxp, 3), u16(maxp, 1);
  for (int i = 0; i < 11; ++i) u16(maxp, 0);
  const std::pair<const char*, std::vector<std::uint8_t>*> tables[] = {
      {"glyf", &glyf}, {"head", &head}, {"hhea", &hhea}, {"hmtx", &hmtx}, {"loca", &loca}, {"maxp", &maxp}};
  u32(out, 0x10000), u16(out, 6), u16(out, 64), u16(out, 2), u16(out, 32);
  std::uint32_t offset = 12 + 16 * 6;
  for (const auto& [tag, bytes] : tables) {
    out.insert(out.end(), tag, tag + 4);
    u32(out, 0), u32(out, offset), u32(out, static_cast<std::uint32_t>(bytes->size()));
    offset += static_cast<std::uint32_t>((bytes->size() + 3) & ~std::size_t{3});
  }
  for (const auto& [tag, bytes] : tables) {
    out.insert(out.end(), bytes->begin(), bytes->end());
    out.resize((out.size() + 3) & ~std::size_t{3}, 0);
  }
  return text::make_font_data(std::move(out));
}

// A glyph whose outline reaches beyond a million units is not kept, on this thread either:
// every request builds it again; a usable glyph of the same font is built once.
TEST(GlyphGeometry, UnusableOutlinesAreBuiltAgain) {
  const text::FontData font = far_point_font();
  const std::array<double, 4> m{1, 0, 0, 1};
  const auto usable = glyph_geometry_cached(font, 0, 0, m, 0);
  ASSERT_FALSE(usable->triangles.empty());
  EXPECT_EQ(glyph_geometry_cached(font, 0, 0, m, 0), usable);
  const text::GlyphOutlinePtr outline = text::glyph_outline(text::FontFace{font, 0}, true, 1);
  ASSERT_TRUE(outline && outline->contours.size() == 1);
  EXPECT_NEAR(outline->contours[0][1].x, 2000000, 1e-6);
  const auto far = glyph_geometry_cached(font, 0, 1, m, 0);
  EXPECT_TRUE(far->triangles.empty() && far->rings.empty());
  const auto again = glyph_geometry_cached(font, 0, 1, m, 0);
  EXPECT_TRUE(again->triangles.empty());
  EXPECT_NE(again, far);
}

// A drawing whose text style "Outline" draws in DejaVu Sans.
doc::Drawing outline_style_drawing(bool backwards) {
  doc::Drawing d = doc::new_drawing();
  doc::TextStyle style;
  style.name = "Outline";
  style.font = "DejaVu Sans";
  style.backwards = backwards;
  d.text_styles.push_back(style);
  return d;
}

// A text drawn through the cache covers what its laid-out contours cover, turned and
// mirrored alike.
TEST(GlyphGeometry, TextsDrawnFromTheCacheLieWhereTheirContoursLie) {
  if (!text::find_font("DejaVu Sans")) GTEST_SKIP() << "DejaVu Sans is not installed";
  doc::Drawing d = outline_style_drawing(true);
  doc::Text t;
  t.value = "Hg";
  t.style = "Outline";
  t.height = 2.5;
  t.rotation = 0.7;
  t.insert = {3, 4, 0};
  const text::PlacedText placed = text::text_outlines_with_box(style_font(d, "Outline"), t.value, text_layout_params(d, t));
  geom::Extents want;
  for (const auto& fill : placed.outlines.fills)
    for (const auto& ring : fill)
      for (const Vec2 p : ring) want.add(p);
  ASSERT_FALSE(want.is_empty());
  RenderContext ctx = new_render_context(std::make_shared<const RenderOptions>(), false);
  draw_entity(ctx, top_level_draw_state(d, 1), doc::Entity{doc::Handle{1}, doc::Common{}, t});
  geom::Extents got;
  for (const Vec2 p : ctx.list.fill_vertices) got.add(p);
  EXPECT_NEAR(got.min.x, want.min.x, 1e-9);
  EXPECT_NEAR(got.min.y, want.min.y, 1e-9);
  EXPECT_NEAR(got.max.x, want.max.x, 1e-9);
  EXPECT_NEAR(got.max.y, want.max.y, 1e-9);
}

// Output that writes glyphs from their outlines gets a stand-in per glyph that keeps no
// points, its box following from the record at the detail it was drawn at, and the
// list's extents are still the glyphs' own, not their boxes', upright, turned and
// mirrored; on plot output and on a coarse screen alike.
TEST(GlyphGeometry, StandInsKeepTheExtentsOfTheGlyphs) {
  if (!text::find_font("DejaVu Sans")) GTEST_SKIP() << "DejaVu Sans is not installed";
  for (const auto& [backwards, rotation] : {std::pair{false, 0.0}, std::pair{false, 0.7}, std::pair{true, 2.2}})
    for (const bool plot : {true, false}) {
      doc::Drawing d = outline_style_drawing(backwards);
      doc::Text t;
      t.value = "AVo";
      t.style = "Outline";
      t.height = 2.5;
      t.rotation = rotation;
      t.insert = {3, 4, 0};
      const text::PlacedText placed =
          text::text_outlines_with_box(style_font(d, "Outline"), t.value, text_layout_params(d, t));
      geom::Extents want;
      for (const text::GlyphPlacement& g : placed.outlines.placements)
        for (const auto& ring : text::placed_glyph_contours(g))
          for (const Vec2 p : ring) want.add(p);
      ASSERT_FALSE(want.is_empty());
      RenderOptions o;
      o.glyph_outlines = true;
      o.pixel_size = 4.0;  // glyphs simplified by 64 outline units on screen
      RenderContext ctx = new_render_context(std::make_shared<const RenderOptions>(o), plot);
      draw_entity(ctx, top_level_draw_state(d, 1), doc::Entity{doc::Handle{1}, doc::Common{}, t});
      ASSERT_EQ(ctx.list.glyphs.size(), 3u) << rotation;
      EXPECT_TRUE(ctx.list.fill_vertices.empty());
      EXPECT_EQ(ctx.list.stand_in_points, 18u);
      for (const GlyphRecord& g : ctx.list.glyphs) {
        EXPECT_TRUE(g.stand_in);
        EXPECT_EQ(ctx.list.primitives[g.primitive].count, 0u);
        // The box of the fill this glyph was drawn with, where the glyph lies.
        const text::FontData font = glyph_font({&ctx.list, 1}, g);
        ASSERT_TRUE(font);
        const std::array<double, 4> m{g.matrix[0] / 1000, g.matrix[1] / 1000, g.matrix[2] / 1000, g.matrix[3] / 1000};
        const geom::Affine2 at{m[0], m[1], m[2], m[3], g.origin.x, g.origin.y};
        const auto drawn = glyph_geometry_cached(font, g.face_index, g.glyph_id, m, plot ? 0.0 : o.pixel_size / 2);
        ASSERT_EQ(drawn->box_triangles.size(), 6u);
        const std::array<Vec2, 6> box = stand_in_triangles({&ctx.list, 1}, g);
        for (std::size_t i = 0; i < 6; ++i)
          EXPECT_EQ(box[i], at.apply(drawn->box_triangles[i])) << rotation << ' ' << plot << ' ' << i;
        EXPECT_TRUE(stand_in_finite({&ctx.list, 1}, g));
      }
      const geom::Extents& got = ctx.list.extents;
      EXPECT_NEAR(got.min.x, want.min.x, plot ? 1e-9 : 0.05) << rotation;
      EXPECT_NEAR(got.min.y, want.min.y, plot ? 1e-9 : 0.05) << rotation;
      EXPECT_NEAR(got.max.x, want.max.x, plot ? 1e-9 : 0.05) << rotation;
      EXPECT_NEAR(got.max.y, want.max.y, plot ? 1e-9 : 0.05) << rotation;
    }
}

// A stand-in weighs on the point budget as the six points of its box, though it keeps
// none: the entity after a text is drawn only while the budget holds the text's boxes.
TEST(GlyphGeometry, StandInsCountAgainstThePointBudget) {
  if (!text::find_font("DejaVu Sans")) GTEST_SKIP() << "DejaVu Sans is not installed";
  doc::Drawing d = outline_style_drawing(false);
  doc::Text t;
  t.value = "AVo";
  t.style = "Outline";
  t.height = 2.5;
  for (const auto& [budget, drawn] : {std::pair{17u, 3u}, std::pair{18u, 6u}}) {
    RenderOptions o;
    o.glyph_outlines = true;
    o.point_budget = budget;
    RenderContext ctx = new_render_context(std::make_shared<const RenderOptions>(o), true);
    render_entity(ctx, top_level_draw_state(d, 1), doc::Entity{doc::Handle{1}, doc::Common{}, t});
    render_entity(ctx, top_level_draw_state(d, 2), doc::Entity{doc::Handle{2}, doc::Common{}, t});
    EXPECT_EQ(ctx.list.glyphs.size(), drawn) << budget;
  }
}

// Multiline text leaves a placed glyph's contours to its placement: unfilled, and filled
// where no cache fills a glyph, it still draws the contours its layout would have built.
TEST(GlyphGeometry, MultilineTextsDrawTheContoursTheirPlacementsGiveBack) {
  if (!text::find_font("DejaVu Sans")) GTEST_SKIP() << "DejaVu Sans is not installed";
  doc::Drawing d = outline_style_drawing(false);
  doc::MText m;
  m.contents = "Og\\P{\\C1;a\\S1/2;}";
  m.style = "Outline";
  m.height = 2.5;
  m.rotation = 0.4;
  m.insert = {3, 4, 0};
  const text::MTextOutlines laid = text::layout_mtext_outlines(m.contents, mtext_layout_params(d, m));
  std::size_t rings = 0;
  geom::Extents want;
  for (const auto& g : laid.groups)
    for (const auto& fill : g.outlines.fills)
      for (const auto& ring : fill) {
        ++rings;
        for (const Vec2 p : ring) want.add(p);
      }
  ASSERT_GT(rings, 5u);
  auto drawn = [&](bool filled) {
    doc::set_header_var(d.header, "TEXTFILL", doc::HeaderValue{std::int64_t{filled ? 1 : 0}});
    RenderContext ctx = new_render_context(std::make_shared<const RenderOptions>(), false);
    draw_entity(ctx, top_level_draw_state(d, 1), doc::Entity{doc::Handle{1}, doc::Common{}, m});
    return std::move(ctx.list);
  };
  const DisplayList unfilled = drawn(false);
  std::size_t outlines = 0;
  geom::Extents got;
  for (const DisplayPrimitive& p : unfilled.primitives) {
    if (p.kind != PrimitiveKind::Stroke) continue;
    ++outlines;
    for (std::uint32_t i = 0; i < p.count; ++i) got.add(unfilled.vertices[p.first + i]);
  }
  EXPECT_EQ(outlines, rings + 1);  // and the fraction bar
  EXPECT_NEAR(got.min.x, want.min.x, 1e-9);
  EXPECT_NEAR(got.min.y, want.min.y, 1e-9);
  EXPECT_NEAR(got.max.x, want.max.x, 1e-9);
  EXPECT_NEAR(got.max.y, want.max.y, 1e-9);
  const DisplayList filled = drawn(true);
  geom::Extents area;
  for (const Vec2 p : filled.fill_vertices) area.add(p);
  EXPECT_NEAR(area.min.x, want.min.x, 1e-9);
  EXPECT_NEAR(area.max.y, want.max.y, 1e-9);
}

// Every thread keeps its own copy of a style's face; all of them must name the one face
// (the glyph caches are keyed by its bytes' address), and a copy must outlive the thread
// that made it.
TEST(GlyphGeometry, AStylesFaceIsOneFaceOnEveryThread) {
  if (!text::find_font("DejaVu Sans")) GTEST_SKIP() << "DejaVu Sans is not installed";
  const doc::Drawing d = outline_style_drawing(false);
  std::optional<text::FontFace> there;
  std::thread([&] { there = style_font(d, "Outline"); }).join();
  const std::optional<text::FontFace> here = style_font(d, "Outline");
  ASSERT_TRUE(here && there);
  EXPECT_EQ(*here, *there);
  EXPECT_EQ(*here, *text::resolve_font("DejaVu Sans"));
  EXPECT_EQ(*style_font(d, "Outline"), *here);  // asked again on this thread
  ASSERT_TRUE(there->data);
  EXPECT_EQ(there->data->size(), here->data->size());
  EXPECT_FALSE(there->data->empty());
}

}  // namespace
}  // namespace quodra::render
