/*
 * Checks the block reference helpers on small entities and drawings built by hand, with no session
 * involved. The attribute tests share one builder, whose reference has a layer and colour of its
 * own, so that a text showing them must have taken them from the reference. The other tests make
 * their own stores, JSON lists or layouts.
 */
#include "engine/blocks/nested_picks.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace quodra::engine {
namespace {

doc::Entity reference_with(std::vector<doc::Attrib> attribs) {
  doc::Common c = doc::default_common();
  c.layer = "DOORS";
  c.color = doc::Color::index(3);
  doc::Insert ins{.block = "DOOR"};
  ins.attribs = std::move(attribs);
  return doc::Entity{doc::Handle{1}, c, ins};
}

TEST(AttributeTexts, ModesAndPropertiesThatFollowTheReference) {
  doc::Attrib shown, hidden;
  shown.tag = "W";
  shown.text.value = "900";
  hidden.tag = "H";
  hidden.invisible = true;
  // Mode 1 leaves out the hidden attribute and mode 2 brings it back, so the counts below are 0, 1
  // and 2.
  const doc::Entity ref = reference_with({shown, hidden});
  EXPECT_TRUE(attribute_texts(ref, nullptr, 0).empty());
  EXPECT_EQ(attribute_texts(ref, nullptr, 1).size(), 1u);
  const std::vector<doc::Entity> all = attribute_texts(ref, nullptr, 2);
  ASSERT_EQ(all.size(), 2u);
  // No definition left in the block: layer 0 and ByBlock follow the reference.
  EXPECT_EQ(all[0].common.layer, "DOORS");
  EXPECT_EQ(all[0].common.color, doc::Color::index(3));
  EXPECT_EQ(all[0].kind.get_if<doc::Text>()->value, "900");
}

TEST(JsonHandleList, StopsAtTheFirstElementThatIsNoHandle) {
  // The text is read as hexadecimal, while the number 42 is taken as it is.
  auto ok = json_handle_list(nlohmann::json::array({"1A", 42}), "refset", "handles");
  ASSERT_TRUE(ok);
  EXPECT_EQ((*ok)[1], doc::Handle{42});
  auto bad = json_handle_list(nlohmann::json::array({"1A", 42, -1}), "refedit", "path");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().text(), "invalid parameters for `refedit`: `path`: -1 is not an object handle");
}

TEST(NearestPickableEntity, ScaledReferenceHalvesTheRadiusAndTiesKeepTheFirst) {
  doc::Drawing d = doc::new_drawing();
  doc::EntityStore store = doc::new_entity_store();
  // The two lines mirror each other about y = 0, so a point on that axis is equally far from both
  // and only their order in the store decides.
  doc::store_upsert_entity(store, doc::Entity{doc::Handle{10}, doc::default_common(), doc::Line{{0, 1, 0}, {4, 1, 0}}});
  doc::store_upsert_entity(store, doc::Entity{doc::Handle{11}, doc::default_common(), doc::Line{{0, -1, 0}, {4, -1, 0}}});
  const geom::Affine2 by_two = geom::Affine2::scaling(2, 2);
  // (4, 0) maps to (2, 0): both lines lie 1 away; a radius of 2 becomes 1 inside.
  auto hit = nearest_pickable_entity(d, store, {4, 0}, 2, by_two);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->first, doc::Handle{10});
  // A radius of 1.9 becomes 0.95 inside the block, just short of the lines. The zero scale below
  // has no inverse, so nothing is found at any radius.
  EXPECT_FALSE(nearest_pickable_entity(d, store, {4, 0}, 1.9, by_two));
  EXPECT_FALSE(nearest_pickable_entity(d, store, {4, 0}, 2, geom::Affine2::scaling(0, 0)));
}

TEST(TakeLayoutPaperSpaces, EveryLayoutInOrderLeftEmpty) {
  doc::Drawing d = doc::new_drawing();
  ASSERT_GE(d.layouts.size(), 1u);
  // A second layout with one line in it shows that the order is kept and that the objects move
  // along with the name.
  d.layouts.push_back(doc::new_layout("Second", 2));
  (void)doc::add_entity(d, doc::Space::paper("Second"), doc::default_common(), doc::Line{});
  const std::size_t n = d.layouts.size();
  auto taken = take_layout_paper_spaces(d.layouts);
  ASSERT_EQ(taken.size(), n);
  EXPECT_EQ(taken.back().first, "Second");
  EXPECT_EQ(taken.back().second.count(), 1u);
  for (const doc::DrawingLayout& l : d.layouts) EXPECT_TRUE(l.entities.empty());
}

}  // namespace
}  // namespace quodra::engine
