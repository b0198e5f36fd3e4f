/*
 * Bursts block references through the structured `burst` call and, in the last test, through the
 * typed command with a picked object. Most tests build the TAG block, place a reference with its
 * own attribute values and look up the entities that the returned handles name. Results are read
 * by position: TAG's four lines take indexes 0 to 3 and the attribute texts follow from index 4,
 * so the checks depend on the order in which burst_references adds its pieces.
 */
#include "engine/cmd/blockdata/burst.h"

#include <gtest/gtest.h>

#include "engine/cmd/blockdata/blockdata_test_support.h"

namespace quodra::engine::testing {
namespace {

// tag_block() has to run before a reference of TAG is placed if the burst is to find its content.
struct BurstTest : BlockDataFixture {
  // A rectangle of four lines with attribute definitions: ROOM on layer "0" in colour
  // ByBlock, AREA on layer DEFS in red, SECRET, and no definition of EXTRA.
  void tag_block() {
    edit();
    doc::ensure_layer(edit(), "DEFS");
    std::vector<doc::Entity> content;
    const double xs[] = {0, 10, 10, 0, 0};
    const double ys[] = {0, 0, 5, 5, 0};
    for (int i = 0; i < 4; ++i) content.push_back(item(doc::Line{{xs[i], ys[i], 0}, {xs[i + 1], ys[i + 1], 0}}));
    content.push_back(item(attdef("ROOM", "?"), "0", doc::Color::by_block()));
    content.push_back(item(attdef("AREA", "?"), "DEFS", doc::Color::index(1)));
    content.push_back(item(attdef("SECRET", "?")));
    define("TAG", std::move(content));
  }
  // The height of 1.5 differs from the 2.5 of attdef(), so a burst text shows whether it came from
  // the attribute or from the definition.
  doc::Attrib placed(std::string tag, std::string value, geom::Vec2 at, double rotation = 0.0) {
    doc::Attrib a = attrib(std::move(tag), std::move(value));
    a.text.insert = {at.x, at.y, 0};
    a.text.height = 1.5;
    a.text.rotation = rotation;
    return a;
  }
};

// Four attributes cover the cases of attribute_text_common: properties inherited from the
// reference, the definition's own, a layer override without a definition, and an invisible value
// that must leave no text.
TEST_F(BurstTest, AttributeValuesBecomeTextsAfterTheContent) {
  tag_block();
  doc::Attrib secret = placed("SECRET", "hidden", {0, 0});
  secret.invisible = true;
  // The lower-case tag checks that it is matched to the definition ROOM without regard to case.
  doc::Attrib own = placed("room", "Kitchen", {2, 2}, 0.5);
  doc::Attrib layered = placed("EXTRA", "x", {3, 3});
  layered.props.layer = "NOTES";
  const doc::Handle ref = reference("TAG", {100, 0}, {own, placed("AREA", "12 m2", {1, 1}), secret, layered}, "ROOMS");
  // Colour 3 occurs nowhere else in the setup, so finding it on a text proves that it came from
  // the reference.
  edit().model.edit(ref)->common.color = doc::Color::index(3);
  const doc::Handle line = this->line(0, 0, 1, 1);

  auto r = call("burst", {{"handles", Json::array({hex(ref), hex(line)})}});
  ASSERT_TRUE(r) << r.error().text();
  // Four lines and three visible attributes make seven; SECRET adds nothing, and the loose line
  // passed in the same call is left in place.
  ASSERT_EQ((*r)["handles"].size(), 7u);
  EXPECT_EQ(entity(ref), nullptr);
  EXPECT_NE(entity(line), nullptr);
  std::vector<const doc::Entity*> made;
  for (const Json& h : (*r)["handles"]) made.push_back(entity(handle_of(h)));
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(made[i]->kind.get_if<doc::Line>());
  // The block's content is moved by the insertion, 0 + 100 = 100, unlike the attribute texts
  // checked further down.
  EXPECT_EQ(made[0]->kind.get_if<doc::Line>()->a.x, 100.0);

  struct Expected {
    std::string value, layer;
    doc::Color color;
  };
  const std::vector<Expected> texts{{"Kitchen", "ROOMS", doc::Color::index(3)},  // "0" and ByBlock take the reference's
                                    {"12 m2", "DEFS", doc::Color::index(1)},     // the definition's own
                                    {"x", "NOTES", doc::Color::index(3)}};       // no definition: the override, ByBlock
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const doc::Text* t = made[4 + i]->kind.get_if<doc::Text>();
    ASSERT_NE(t, nullptr) << i;
    EXPECT_EQ(t->value, texts[i].value);
    EXPECT_EQ(made[4 + i]->common.layer, texts[i].layer) << i;
    EXPECT_EQ(made[4 + i]->common.color, texts[i].color) << i;
  }
  // Still (2, 2) although the reference sits at x = 100: attribute texts are already in the
  // drawing's coordinates.
  const doc::Text& kitchen = *made[4]->kind.get_if<doc::Text>();
  EXPECT_EQ(kitchen.insert.x, 2.0);
  EXPECT_EQ(kitchen.height, 1.5);
  EXPECT_EQ(kitchen.rotation, 0.5);
  EXPECT_TRUE(doc().selection.empty());
  // Removing the reference and adding its seven pieces must undo as one step.
  EXPECT_EQ(undo_steps(), 1u);
}

// Three references that yield no new entity for different reasons: one bursts into nothing and is
// removed, one has a block that forbids exploding and one names an undefined block. The last two
// stay, and the call still succeeds.
TEST_F(BurstTest, PassesOverWhatCannotBurst) {
  define("ONLYDEFS", {item(attdef("A", "?"))});
  define("FIXED", {item(doc::Line{{0, 0, 0}, {1, 0, 0}})});
  doc::make_block_unique(edit().blocks["FIXED"]).explodable = false;
  doc::Attrib hidden = attrib("A", "v");
  hidden.invisible = true;
  const doc::Handle empty = reference("ONLYDEFS", {0, 0}, {hidden});
  const doc::Handle fixed = reference("FIXED", {0, 0});
  const doc::Handle missing = reference("NOWHERE", {0, 0});
  auto r = call("burst", {{"handles", Json::array({hex(empty), hex(fixed), hex(missing)})}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["handles"], Json::array());
  EXPECT_EQ(entity(empty), nullptr);  // nothing to show: removed, replaced by nothing
  EXPECT_NE(entity(fixed), nullptr);
  EXPECT_NE(entity(missing), nullptr);
  EXPECT_EQ(last_echo(), "Block \"FIXED\" can't be exploded: its definition doesn't allow exploding.");
}

// The stored MText is empty and read_as differs from the value, so the expected contents can only
// come from the attribute's text, its line break turned into the MText code \P.
TEST_F(BurstTest, MultilineAttributeBecomesMText) {
  tag_block();
  doc::Attrib note = placed("ROOM", "first\nsecond", {1, 1});
  note.multiline = doc::MultilineAttrib{.mtext = doc::MText{}, .read_as = "old"};
  const doc::Handle ref = reference("TAG", {0, 0}, {note});
  auto r = call("burst", {{"handle", hex(ref)}});
  ASSERT_TRUE(r) << r.error().text();
  // Four lines and one text; the other definitions of TAG have no attribute on this reference and
  // so leave nothing.
  ASSERT_EQ((*r)["handles"].size(), 5u);
  const doc::MText* m = entity(handle_of((*r)["handles"][4]))->kind.get_if<doc::MText>();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->contents, "first\\Psecond");
}

// The reference is picked after the command starts, so this goes through input() and not the
// preselection branch of start(). Five entities remain in model space: four lines and one text.
TEST_F(BurstTest, TypedBurstOfTheSelection) {
  tag_block();
  const doc::Handle ref = reference("TAG", {0, 0}, {placed("ROOM", "Hall", {1, 1})});
  type("burst");
  pick(ref);
  enter();
  EXPECT_EQ(entity(ref), nullptr);
  EXPECT_EQ(model_count(), 5u);
}

}  // namespace
}  // namespace quodra::engine::testing
