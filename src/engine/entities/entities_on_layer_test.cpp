// A batch of new entities on a named layer: an existing layer is used as the drawing
// spells it, a missing one is made with the colour, each entity keeps its own data.
#include "engine/entities/entities_on_layer.h"

#include <gtest/gtest.h>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/layer.h"

namespace quodra::engine {
namespace {

// Runs batches of points through add_entities_on_layer and checks the layer table, the shared
// properties and the extended data of each entity. The first test adds the same items twice, once
// to a layer that exists in another spelling and once to a missing one; the second names a space
// the drawing lacks.
base::ThinVec<doc::RawTag> tagged(std::string text) {
  base::ThinVec<doc::RawTag> x;
  x.push_back({1001, "QUODRA_SURVEY"});
  x.push_back({1000, std::move(text)});
  return x;
}

// The first dereference takes the lookup's pointer, the second the shared entity, so the handle
// must be one the drawing holds.
const doc::Entity& entity(const doc::Drawing& d, doc::Handle h) { return **doc::entity_by_handle(d, h); }

TEST(EntitiesOnLayer, AnExistingLayerIsUsedAsSpelledAndAMissingOneIsMadeWithTheColour) {
  doc::Drawing d = doc::new_drawing();
  doc::Layer ground = doc::new_layer("section-ground");
  ground.color = doc::Color::index(3);
  d.layers.push_back(ground);
  const std::size_t layers = d.layers.size();
  doc::Common props = doc::default_common();
  props.color = doc::Color::index(5);
  // Extended data on the shared properties, there to show that it is replaced by each item's own,
  // also by an empty one.
  props.set_xdata(tagged("template"));
  std::vector<NewEntity> items;
  items.push_back({doc::Point{{1, 2, 0}}, tagged("7")});
  items.push_back({doc::Point{{3, 4, 0}}, {}});
  // Passed as a copy, so `items` still holds its geometry and data for the second call.
  auto added = add_entities_on_layer(d, doc::Space::model(), props, "SECTION-GROUND", doc::Color::index(8), items);
  ASSERT_TRUE(added);
  ASSERT_EQ(added->size(), 2u);
  EXPECT_LT((*added)[0].value, (*added)[1].value);
  EXPECT_EQ(d.layers.size(), layers);
  // The existing layer is still the last one and keeps colour 3; the 8 passed in counts only for a
  // layer that has to be made.
  EXPECT_EQ(d.layers.back().color, doc::Color::index(3));
  for (doc::Handle h : *added) {
    EXPECT_EQ(entity(d, h).common.layer, "section-ground");
    EXPECT_EQ(entity(d, h).common.color, doc::Color::index(5));
  }
  EXPECT_EQ(entity(d, (*added)[0]).common.xdata(), tagged("7"));
  EXPECT_TRUE(entity(d, (*added)[1]).common.xdata().empty());

  auto levels = add_entities_on_layer(d, doc::Space::model(), props, "LEVELS", doc::Color::index(8), std::move(items));
  ASSERT_TRUE(levels);
  ASSERT_EQ(d.layers.size(), layers + 1);
  EXPECT_EQ(d.layers.back().name, "LEVELS");
  EXPECT_EQ(d.layers.back().color, doc::Color::index(8));
  EXPECT_EQ(d.layers.back().linetype, doc::new_layer("0").linetype);
}

TEST(EntitiesOnLayer, AFailureStopsWithItsTextAndKeepsWhatCameBefore) {
  doc::Drawing d = doc::new_drawing();
  std::vector<NewEntity> items;
  items.push_back({doc::Point{{1, 2, 0}}, {}});
  auto r = add_entities_on_layer(d, doc::Space::paper("Nowhere"), doc::default_common(), "PTS", doc::Color::index(7),
                                 std::move(items));
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().text().starts_with("no such space")) << r.error().text();
  EXPECT_EQ(d.layers.back().name, "PTS");  // the made layer stays; callers put the drawing back
}

}  // namespace
}  // namespace quodra::engine
