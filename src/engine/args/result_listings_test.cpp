/*
 * Checks the listing builders mostly against whole JSON values, so a missing, extra or renamed
 * field fails as well as a wrong value. NaN and infinities are put among ordinary numbers to show
 * that just the bad number turns into null and its neighbours stay. The entity listing needs a
 * drawing to look handles up in; the others are given plain records.
 */
#include "engine/args/result_listings.h"

#include <limits>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "doc/drawing_lookup.h"
#include "engine/detail/numbers.h"

namespace quodra::engine {
namespace {

using Json = nlohmann::json;

TEST(ResultListings, NamedViewsNameTheirSpace) {
  // The third field is the layout: unset for model space, empty for paper space without a layout
  // name, and "A1" for a named layout. The second only has to be set for `layerSnapshot` to be
  // true.
  doc::NamedView model{"PLAN", std::nullopt, std::nullopt, {1, 2}, 10, kNaN, 0};
  doc::NamedView paper{"SHEET", std::string("*VIEW SHEET"), std::string(""), {0, 0}, 5, 7, 0};
  doc::NamedView layout{"L", std::nullopt, std::string("A1"), {0, 0}, 5, 7, 0};
  const doc::NamedView* views[] = {&model, &paper, &layout};
  EXPECT_EQ(named_views_json(views), Json::parse(R"([
    {"name": "PLAN", "space": "Model", "center": [1.0, 2.0], "height": 10.0, "width": null, "layerSnapshot": false},
    {"name": "SHEET", "space": "Paper space", "center": [0.0, 0.0], "height": 5.0, "width": 7.0, "layerSnapshot": true},
    {"name": "L", "space": "A1", "center": [0.0, 0.0], "height": 5.0, "width": 7.0, "layerSnapshot": false}])"));
}

TEST(ResultListings, ViewportTiles) {
  // The four tiles are alike, so only their positions can tell them apart in `index` and
  // `current`.
  std::vector<doc::VportTile> four(4, doc::VportTile{{0, 0}, {0.5, 0.5}, {3, kInf}, 8, 1});
  const Json tiles = tiled_viewports_json(four, 0, 2);
  ASSERT_EQ(tiles.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(tiles[i]["index"], i + 1);
    EXPECT_EQ(tiles[i]["current"], i == 2);
  }
  EXPECT_EQ(tiles[0], Json::parse(R"({"index": 1, "min": [0.0, 0.0], "max": [0.5, 0.5], "center": [3.0, null],
                                      "height": 8.0, "current": false})"));
  // After three tiles of an earlier list the numbering goes on, and so does `current`.
  const Json later = tiled_viewports_json(std::span(four).first(2), 3, 4);
  EXPECT_EQ(later[0]["index"], 4);
  EXPECT_EQ(later[1]["index"], 5);
  EXPECT_EQ(later[1]["current"], true);
  EXPECT_EQ(later[0]["current"], false);
}

TEST(ResultListings, PointsAndBoxesWriteNonFiniteAsNull) {
  const geom::Vec3 points[] = {{1, 2, 3}, {4, 5, kNaN}};
  EXPECT_EQ(points_xyz_json(points), Json::parse("[[1.0, 2.0, 3.0], [4.0, 5.0, null]]"));
  geom::Extents box;
  box.min = {0, -kInf};
  box.max = {2, 3};
  const geom::Extents boxes[] = {box};
  EXPECT_EQ(compare_boxes_json(boxes), Json::parse("[[[0.0, null], [2.0, 3.0]]]"));
}

TEST(ResultListings, CompareEntitiesByHandleInEverySpace) {
  doc::Drawing d = doc::new_drawing();
  d.model.upsert(doc::Entity{doc::Handle{255}, doc::default_common(), doc::Line{}});
  const doc::Handle text = *doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::MText{});
  const doc::Handle insert =
      *doc::add_entity(d, doc::Space::paper(d.layouts.front().name), doc::default_common(), doc::Insert{.block = "B"});
  // No entity has the handle 0xFFFFF0, so four handles give three records, still in the order
  // asked. The others cover a fixed handle in model space, which must print as "FF", and entities
  // added to model space and to a layout.
  const doc::Handle handles[] = {doc::Handle{255}, doc::Handle{0xFFFFF0}, text, insert};
  const Json out = compare_entity_json(handles, d);
  EXPECT_EQ(out, (Json{{{"handle", "FF"}, {"type", "Line"}},
                       {{"handle", doc::handle_hex(text)}, {"type", "MText"}},
                       {{"handle", doc::handle_hex(insert)}, {"type", "Block Reference"}}}));
}

}  // namespace
}  // namespace quodra::engine
