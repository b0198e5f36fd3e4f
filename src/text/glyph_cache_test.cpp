// Glyph outlines: flattening, closing and overflow of the pen, cap heights, the cache's
// bounds and its use from several threads.
#include "text/glyph_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "text/font_catalog.h"
#include "text/ft_face.h"
#include "text/mtext_outlines.h"
#include "text/text_placement.h"

namespace quodra::text {
namespace {

constexpr double kPointEps = 0.005;  // two decimals of the expected values

TEST(OutlinePen, QuadraticSegmentAndClosing) {
  OutlinePen pen;
  pen.move_to({0, 0});
  pen.quad_to({500, 1000}, {1000, 0});
  auto contours = pen.take();
  ASSERT_EQ(contours.size(), 1u);
  const std::vector<geom::Vec2> want{{0, 0}, {166.67, 277.78}, {333.33, 444.44}, {500, 500},
                                     {666.67, 444.44}, {833.33, 277.78}, {1000, 0}, {0, 0}};
  ASSERT_EQ(contours[0].size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(contours[0][i].x, want[i].x, kPointEps) << i;
    EXPECT_NEAR(contours[0][i].y, want[i].y, kPointEps) << i;
  }
  EXPECT_EQ(contours[0][6], (geom::Vec2{1000, 0}));  // the end point is exact
}

TEST(OutlinePen, ShortContoursDropAndClosedOnesStay) {
  OutlinePen pen;
  pen.move_to({0, 0});
  pen.line_to({1, 1});  // two points: dropped
  pen.move_to({0, 0});
  pen.line_to({1, 0});
  pen.line_to({0, 1});
  pen.line_to({0, 0});  // already closed: no extra point
  const auto contours = pen.take();
  ASSERT_EQ(contours.size(), 1u);
  EXPECT_EQ(contours[0].size(), 4u);
}

TEST(OutlinePen, OverflowDropsTheWholeGlyph) {
  OutlinePen pen;
  pen.move_to({0, 0});
  for (int i = 0; i < 70000; ++i) pen.line_to({double(i), 1});
  EXPECT_TRUE(pen.overflowed());
  EXPECT_TRUE(pen.take().empty());
}

TEST(GlyphOutline, FromARealFace) {
  const auto face = find_font("DejaVu Sans");
  ASSERT_TRUE(face);
  const auto h = glyph_outline(*face, false, 'H');
  EXPECT_TRUE(h->has_glyph);
  EXPECT_EQ(h->contour_count, 1u);
  EXPECT_GT(h->advance, 600);
  EXPECT_NEAR(h->cap_height, 729, 2);  // DejaVu's cap height at 1000 per em
  for (const Contour& c : h->contours) {
    EXPECT_GE(c.size(), 3u);
    EXPECT_EQ(c.front(), c.back());
  }
  const auto space = glyph_for_char(*face, ' ');
  EXPECT_TRUE(space->contours.empty());
  EXPECT_GT(space->advance, 0);
  EXPECT_EQ(glyph_outline(*face, false, 'H'), h);  // cached: the same record
  // A face that cannot be opened gives the empty outline.
  const auto bad = glyph_outline(FontFace{make_font_data({0, 1, 0, 0, 9, 9}), 0}, false, 'A');
  EXPECT_EQ(bad->advance, 0);
  EXPECT_EQ(bad->cap_height, 1);
  EXPECT_FALSE(bad->face);
}

// A glyph of a triangle and a two-point contour, the only glyph (id 1) of a font made
// for it (no character map: it is asked for by glyph id).
TEST(GlyphOutline, AFontContourOfTwoPointsIsLost) {
  std::vector<std::uint8_t> bytes = {
      0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x00, 0x40, 0x00, 0x02, 0x00, 0x20, 0x67, 0x6c, 0x79, 0x66, 0xf8, 0x15,
      0xce, 0xba, 0x00, 0x00, 0x00, 0xf8, 0x00, 0x00, 0x00, 0x20, 0x68, 0x65, 0x61, 0x64, 0x30, 0x94, 0xed, 0xcf,
      0x00, 0x00, 0x00, 0x6c, 0x00, 0x00, 0x00, 0x36, 0x68, 0x68, 0x65, 0x61, 0x05, 0xdf, 0x01, 0x2e, 0x00, 0x00,
      0x00, 0xa4, 0x00, 0x00, 0x00, 0x24, 0x68, 0x6d, 0x74, 0x78, 0x02, 0x58, 0x00, 0x00, 0x00, 0x00, 0x00, 0xe8,
      0x00, 0x00, 0x00, 0x06, 0x6c, 0x6f, 0x63, 0x61, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf0, 0x00, 0x00,
      0x00, 0x06, 0x6d, 0x61, 0x78, 0x70, 0x00, 0x05, 0x00, 0x07, 0x00, 0x00, 0x00, 0xc8, 0x00, 0x00, 0x00, 0x20,
      0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0xd5, 0x41, 0x9e, 0x1c, 0x5f, 0x0f, 0x3c, 0xf5, 0x00, 0x03,
      0x03, 0xe8, 0x00, 0x00, 0x00, 0x00, 0xe7, 0x61, 0x55, 0xac, 0x00, 0x00, 0x00, 0x00, 0xe7, 0x61, 0x55, 0xb3,
      0x00, 0x00, 0x00, 0x00, 0x02, 0xbc, 0x01, 0x90, 0x00, 0x00, 0x00, 0x03, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x03, 0x20, 0xff, 0x38, 0x00, 0x00, 0x02, 0x58, 0x00, 0x00, 0xff, 0x9c,
      0x02, 0xbc, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x05, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x58,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00,
      0x00, 0x00, 0x02, 0xbc, 0x01, 0x90, 0x00, 0x02, 0x00, 0x04, 0x00, 0x00, 0x31, 0x21, 0x03, 0x01, 0x33, 0x01,
      0xf4, 0xfa, 0x01, 0x5e, 0x64, 0x01, 0x90, 0xfe, 0x70, 0x00};
  const auto g = glyph_outline(FontFace{make_font_data(std::move(bytes)), 0}, true, 1);
  ASSERT_TRUE(g->has_glyph);
  ASSERT_EQ(g->contour_count, 1u);
  EXPECT_EQ(g->point_count, 4u);  // closed with no extra point
  const Contour want{{0, 0}, {500, 0}, {250, 400}, {0, 0}};
  EXPECT_EQ(g->contours[0], want);
}

TEST(GlyphOutline, MissingCharacterFallsBackExceptWhiteSpace) {
  const auto face = find_font("DejaVu Sans");
  ASSERT_TRUE(face);
  const auto cjk = glyph_for_char(*face, 0x4E2D);
  EXPECT_TRUE(cjk->has_glyph);
  EXPECT_NE(cjk->face.get(), face->data.get());
  const auto ideographic_space = glyph_for_char(*face, 0x3000);
  EXPECT_EQ(ideographic_space->face.get(), face->data.get());
}

// DejaVu Sans with its 'cmap' table hidden: the directory entry renamed, or its length
// cut under 4 bytes. Its glyphs keep their 'post' names, from which a map could be made.
FontFace dejavu_without_cmap(bool rename) {
  const auto path = FontCatalog::process().source_of("dejavusans");
  if (!path) return {};
  std::ifstream in(*path, std::ios::binary);
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (bytes.size() < 12) return {};
  const std::size_t tables = std::size_t(bytes[4]) << 8 | bytes[5];
  for (std::size_t i = 0; i < tables && 12 + 16 * (i + 1) <= bytes.size(); ++i) {
    std::uint8_t* entry = bytes.data() + 12 + 16 * i;
    if (std::memcmp(entry, "cmap", 4) != 0) continue;
    if (rename)
      entry[3] = 'X';
    else
      std::memcpy(entry + 12, "\0\0\0\2", 4);
    return FontFace{make_font_data(std::move(bytes)), 0};
  }
  return {};
}

TEST(GlyphOutline, AnSfntWithoutAUsableCmapMapsNothing) {
  for (const bool rename : {true, false}) {
    SCOPED_TRACE(rename ? "no cmap" : "cmap of 2 bytes");
    const FontFace face = dejavu_without_cmap(rename);
    ASSERT_TRUE(face.data);
    const auto h = glyph_outline(face, false, 'H');
    EXPECT_FALSE(h->has_glyph);
    EXPECT_EQ(h->glyph_id, 0u);
    EXPECT_FALSE(face_covers_char(face, 'H'));
    // No declared cap height (OS/2 version 1) and no 'H': 0.72 of the ascent.
    const double ascent = detail::open_ft_face(face).info().ascent;
    EXPECT_NEAR(face_cap_height(face), 0.72 * ascent, 1e-9);
    EXPECT_NEAR(h->cap_height, 668.3203, 1e-3);
  }
}

TEST(GlyphOutlineCache, ClearsAtItsBounds) {
  GlyphOutlineCache cache(3, 100);
  auto outline = [](std::size_t points) {
    auto g = std::make_shared<GlyphOutline>();
    g->point_count = points;
    return GlyphOutlinePtr(g);
  };
  for (std::uint32_t i = 0; i < 3; ++i) cache.insert({nullptr, 0, true, i}, outline(10));
  const auto kept = cache.find({nullptr, 0, true, 0});
  ASSERT_TRUE(kept);
  cache.insert({nullptr, 0, true, 3}, outline(10));  // fourth entry: cleared first
  EXPECT_EQ(cache.stats().entries, 1u);
  EXPECT_EQ(kept->point_count, 10u);  // handed-out outlines stay valid
  cache.insert({nullptr, 0, true, 4}, outline(95));  // points would pass 100
  EXPECT_EQ(cache.stats().entries, 1u);
  EXPECT_EQ(cache.stats().points, 95u);
  cache.insert({nullptr, 0, true, 4}, outline(5));  // replacing takes the old points off
  EXPECT_EQ(cache.stats().points, 5u);
}

TEST(GlyphOutlineCache, ThreadMapsCountHitsAndFollowAClear) {
  const auto face = find_font("DejaVu Sans");
  ASSERT_TRUE(face);
  const GlyphOutlinePtr a = glyph_outline(*face, false, 'A');
  const auto before = glyph_cache().stats();
  EXPECT_EQ(glyph_outline(*face, false, 'A').get(), a.get());  // this thread's map answers
  EXPECT_EQ(glyph_cache().stats().hits, before.hits + 1);
  EXPECT_EQ(glyph_cache().stats().misses, before.misses);
  glyph_cache().clear();
  EXPECT_NE(glyph_outline(*face, false, 'A').get(), a.get());  // built again, not the old copy
  EXPECT_EQ(glyph_cache().stats().misses, before.misses + 1);
  EXPECT_EQ(a->point_count, glyph_outline(*face, false, 'A')->point_count);
  // A thread's share of a face names the same bytes.
  EXPECT_EQ(thread_font_share(face->data).get(), face->data.get());
  EXPECT_EQ(thread_font_share(nullptr), nullptr);
}

// More glyphs than a thread keeps empty its entries several times over: every answer,
// also the borrowed ones, is still the glyph asked for.
TEST(GlyphOutlineCache, ThreadEntriesStayRightPastTheirBound) {
  const auto face = find_font("DejaVu Sans");
  ASSERT_TRUE(face);
  for (int round = 0; round < 2; ++round)
    for (std::uint32_t id = 1; id < 3000; ++id) {
      const GlyphOutlinePtr g = glyph_outline(*face, true, id);
      ASSERT_EQ(g->glyph_id, id);
      ASSERT_EQ(g->face.get(), face->data.get());
    }
  for (const char32_t c : {U'A', U' ', U'\u4E2D', U'g'}) {
    const GlyphOutlinePtr shared = glyph_for_char(*face, c);
    const GlyphOutline& here = glyph_for_char_here(*face, c);
    EXPECT_EQ(here.face.get(), shared->face.get());
    EXPECT_EQ(here.glyph_id, shared->glyph_id);
    EXPECT_EQ(here.advance, shared->advance);
  }
}

TEST(GlyphOutlineCache, SharedAcrossThreads) {
  const auto face = find_font("DejaVu Sans");
  ASSERT_TRUE(face);
  std::vector<std::thread> threads;
  std::atomic<int> bad{0};
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round)
        for (char32_t c = 0x20 + t; c < 0x250; c += 3)
          if (glyph_for_char(*face, c)->face == nullptr) ++bad;
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(bad.load(), 0);
}

TEST(GlyphOutlineCache, LayoutsFromSeveralThreadsAgree) {
  // Render workers lay out text at once: the catalogue, the fallback choice and the cache
  // are shared; every thread must get the same result as a lone layout.
  const auto face = find_font("DejaVu Sans");
  ASSERT_TRUE(face);
  const std::string text = "Mixed Ωж שלום سلام 中文 %%c50";
  TextParams params;
  params.height = 2.0;
  const double want = text_outlines_with_box(face, text, params).advance;
  MTextLayoutInput in;
  in.height = 1.0;
  in.width = 20.0;
  const std::size_t want_paths = layout_mtext_outlines("{\\fDejaVu Sans;a}\\Pb 中 \\S1/2;", in).paths.size();
  std::atomic<int> bad{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 50; ++i) {
        if (std::fabs(text_outlines_with_box(face, text, params).advance - want) > 1e-9) ++bad;
        if (layout_mtext_outlines("{\\fDejaVu Sans;a}\\Pb 中 \\S1/2;", in).paths.size() != want_paths) ++bad;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(bad.load(), 0);
}

}  // namespace
}  // namespace quodra::text
