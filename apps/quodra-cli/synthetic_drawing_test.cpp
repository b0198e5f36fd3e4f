// The synthetic drawing is the same on every run and follows its generator exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "handlers.h"
#include "render/render_options.h"
#include "render/render_view.h"
#include "synthetic_drawing.h"

namespace quodra::cli {
namespace {

// Pins the raw outputs for two seeds, then the conversion to a double. `p` starts from the same
// seed as `probe`, so its first value is the top 53 bits of 0x56CE4AB7719BA3A0 as a fraction,
// about 0.339, times 10.
TEST(PerfRng, KnownSequences) {
  PerfRng a{kSyntheticSeed};
  EXPECT_EQ(a.next(), 0x0D83B3E29A21487Aull);
  EXPECT_EQ(a.next(), 0x54C44C79F1FE9D67ull);
  EXPECT_EQ(a.next(), 0xA845F342007A0E78ull);
  PerfRng probe{42};
  EXPECT_EQ(probe.next(), 0x56CE4AB7719BA3A0ull);
  EXPECT_EQ(probe.next(), 0xC841EB53EBBB2DDAull);
  PerfRng p{42};
  EXPECT_DOUBLE_EQ(10 * p.uniform(), 3.3908526400192196);
  EXPECT_DOUBLE_EQ(10 * p.uniform(), 7.822558479199243);
}

TEST(SyntheticDrawing, FirstEntitiesAndDeterminism) {
  auto one = build_synthetic_drawing(1);
  ASSERT_TRUE(one);
  ASSERT_EQ(one->model.count(), 1u);
  const doc::Line* line = one->model.chunks()[0]->entities[0]->kind.get_if<doc::Line>();
  ASSERT_NE(line, nullptr);
  // For n = 1 the side is 10, so a.x and a.y are ten times the generator's first two values:
  // 0x0D83... is about 0.0528 of the range and gives 0.528. The third draw sets m, the next two
  // the end point.
  EXPECT_DOUBLE_EQ(line->a.x, 0.5279087335850818);
  EXPECT_DOUBLE_EQ(line->a.y, 3.3112028100185356);
  EXPECT_DOUBLE_EQ(line->b.x, 0.41888112721927784);
  EXPECT_DOUBLE_EQ(line->b.y, 4.025869599284807);

  auto five = build_synthetic_drawing(5);
  ASSERT_TRUE(five);
  std::vector<doc::KindTag> tags;
  five->model.for_each([&](const doc::Entity& e) { tags.push_back(e.kind.tag()); });
  EXPECT_EQ(tags, (std::vector<doc::KindTag>{doc::KindTag::Line, doc::KindTag::Circle, doc::KindTag::Arc,
                                             doc::KindTag::LwPolyline, doc::KindTag::Text}));
  const auto& entities = five->model.chunks()[0]->entities;
  // The polyline has index 3, which is odd, so it is open.
  EXPECT_FALSE(entities[3]->kind.get_if<doc::LwPolyline>()->closed);
  EXPECT_EQ(entities[3]->kind.get_if<doc::LwPolyline>()->vertices[2].bulge, 0.4);
  EXPECT_EQ(entities[4]->kind.get_if<doc::Text>()->value, "T4");

  auto again = build_synthetic_drawing(5);
  std::size_t k = 0;
  // A second build must match the first entity by entity, which would fail if any state outlived a
  // build.
  again->model.for_each([&](const doc::Entity& e) { EXPECT_EQ(e.kind, entities[k++]->kind); });
}

// Keeps everything written in memory and reports success, so the test can search the printed
// table.
struct TableWriter : Writer {
  std::string text;
  std::error_code write(std::string_view t) override {
    text += t;
    return {};
  }
  std::error_code flush() override { return {}; }
};

// perf's display-list row times the build the canvas makes when the square fills 1600
// pixels: curves flattened to half a pixel step, the pixel twice it. Its segment count
// shows which tolerance was used.
TEST(Perf, DisplayListRowBuildsAsTheCanvasAtThatZoom) {
  TableWriter out, err;
  OutputContext ctx{&out, &err};
  ASSERT_TRUE(cli_perf(PerfTarget{true, 10, {}}, ctx));
  std::smatch m;
  // The match holds iterators into `out.text`, so that string must stay unchanged until the last
  // use of `m`.
  ASSERT_TRUE(std::regex_search(out.text, m, std::regex(R"(display list build +\d+\.\d\d  (\d+) prims, (\d+) segments)")))
      << out.text;

  auto d = build_synthetic_drawing(10);
  ASSERT_TRUE(d);
  // Drawing units per pixel: the side for 10 entities is about 31.62, so p is about 0.0198, the
  // curve tolerance 0.0099 and the pixel size 0.0395.
  const double p = synthetic_side(10) / 1600;
  render::RenderOptions o;
  o.curve_tolerance = 0.5 * p;
  o.pixel_size = 2 * p;
  o.transparency = false;
  render::DisplayList list = render::render_view(*d, std::nullopt, o, false);
  std::size_t segments = 0;
  for (const render::DisplayPrimitive& prim : list.primitives)
    if (prim.kind == render::PrimitiveKind::Stroke && prim.count > 0) segments += prim.count - 1;
  EXPECT_EQ(m[1].str(), std::to_string(list.primitives.size()));
  EXPECT_EQ(m[2].str(), std::to_string(segments));
}

}  // namespace
}  // namespace quodra::cli
