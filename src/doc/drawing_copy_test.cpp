// Drawing copies share entities until one side writes; the saved view of a drawing
// leaves an open reference edit out; annotative copies at a scale ratio.
#include "doc/drawing_copy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"

namespace quodra::doc {
namespace {

Entity line_entity(std::uint64_t h, double x = 0) { return Entity{Handle{h}, {}, Line{{x, 0, 0}, {x + 1, 0, 0}}}; }

TEST(DrawingCopy, SharesUntilOneSideWrites) {
  Drawing d = new_drawing();
  d.model.upsert(line_entity(0x100));
  d.model.upsert(line_entity(0x101));
  d.layouts.at(0).entities.upsert(line_entity(0x200));
  Drawing copy = clone_document(d);
  EXPECT_EQ(copy.model.chunks().at(0), d.model.chunks().at(0));
  EXPECT_EQ(copy.layouts[0].entities.chunks().at(0), d.layouts[0].entities.chunks().at(0));
  store_edit_entity(copy.model, Handle{0x100}, [](Entity& e) { e.kind.get_if<Line>()->b.x = 99; });
  set_header_var(copy.header, "CLAYER", std::string("X"));
  copy.layouts[0].name = "Renamed";
  EXPECT_EQ((*store_entity_by_handle(d.model, Handle{0x100}))->kind.get_if<Line>()->b.x, 1);
  EXPECT_EQ(header_var(d.header, "CLAYER"), nullptr);
  EXPECT_EQ(d.layouts[0].name, "Layout1");
  // The entity that was not written is still one record for both.
  EXPECT_EQ(*store_entity_by_handle(d.model, Handle{0x101}), *store_entity_by_handle(copy.model, Handle{0x101}));
}

// A drawing with a reference edit open on the reference 0x100 (hidden while edited),
// two working entities and a placed one.
Drawing editing(bool in_paper) {
  Drawing d = new_drawing();
  Entity ref{Handle{0x100}, {}, Insert{"B"}};
  ref.common.visible = false;
  (in_paper ? d.layouts.at(1).entities : d.model).upsert(ref);
  d.model.upsert(line_entity(0x300));
  d.model.upsert(line_entity(0x301));
  d.model.upsert(line_entity(0x302));
  d.model.upsert(line_entity(0x303));
  ReferenceEdit r;
  r.reference = Handle{0x100};
  r.reference_visible = true;
  r.placed = {{kPlacedCopy, 0x50, 0x300}, {kPlacedJoined, 0, 0x303}, {kPlacedDrawn, 0, 0x302}};
  r.originals = {{0x301, 0x52}};
  r.working_set = {Handle{0x300}, Handle{0x303}, Handle{0x302}};
  d.reference_edit = r;
  return d;
}

TEST(DrawingCopy, TheSavedViewEndsAReferenceEdit) {
  for (bool in_paper : {false, true}) {
    const Drawing d = editing(in_paper);
    const SavedDrawingView view = clone_drawing(d);
    ASSERT_TRUE(view.is_copy());
    const Drawing& saved = view.get();
    EXPECT_FALSE(saved.reference_edit);
    // The copies go; what joined the working set or was drawn during the edit stays.
    for (std::uint64_t h : {0x300, 0x301}) EXPECT_EQ(entity_by_handle(saved, Handle{h}), nullptr) << h;
    for (std::uint64_t h : {0x302, 0x303}) EXPECT_NE(entity_by_handle(saved, Handle{h}), nullptr) << h;
    EXPECT_TRUE((*entity_by_handle(saved, Handle{0x100}))->common.visible);
    // The document keeps its edit and its working entities.
    EXPECT_TRUE(d.reference_edit);
    EXPECT_NE(entity_by_handle(d, Handle{0x300}), nullptr);
    EXPECT_FALSE((*entity_by_handle(d, Handle{0x100}))->common.visible);
  }
  const Drawing plain = new_drawing();
  const SavedDrawingView same = clone_drawing(plain);
  EXPECT_FALSE(same.is_copy());
  EXPECT_EQ(&same.get(), &plain);
}

TEST(DrawingCopy, AnnotativeCopiesAtARatio) {
  Text t;
  t.height = 2.5;
  t.insert = {1, 2, 0};
  const Entity text{Handle{1}, {}, t};
  const Entity twice = entity_at_anno_ratio(text, 2);
  EXPECT_EQ(twice.kind.get_if<Text>()->height, 5);
  EXPECT_EQ(twice.kind.get_if<Text>()->insert, t.insert);
  for (double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    EXPECT_EQ(entity_at_anno_ratio(text, bad), text) << bad;

  Insert ins;
  ins.insert = {10, 0, 0};
  Attrib a;
  a.text.insert = {12, 1, 0};
  a.text.height = 1;
  ins.attribs = {a};
  const Entity thrice = entity_at_anno_ratio(Entity{Handle{2}, {}, ins}, 3);
  const Insert& got = *thrice.kind.get_if<Insert>();
  EXPECT_EQ(got.attribs[0].text.insert, (Vec3{16, 3, 0}));
  EXPECT_EQ(got.attribs[0].text.height, 3);
  EXPECT_EQ(got.insert, ins.insert);
  EXPECT_EQ(got.scale, (Vec3{3, 3, 3}));

  Hatch solid;
  Hatch pattern;
  pattern.solid = false;
  EXPECT_EQ(entity_at_anno_ratio(Entity{Handle{3}, {}, solid}, 4).kind.get_if<Hatch>()->scale, 1);
  EXPECT_EQ(entity_at_anno_ratio(Entity{Handle{3}, {}, pattern}, 4).kind.get_if<Hatch>()->scale, 4);
  Dimension dim;
  dim.overrides.emplace();
  (*dim.overrides)["scale"] = nlohmann::json(7);
  const Entity scaled = entity_at_anno_ratio(Entity{Handle{4}, {}, dim}, 4);
  EXPECT_EQ(scaled.kind.get_if<Dimension>()->overrides->at("scale").get(), nlohmann::json(4.0));
}

}  // namespace
}  // namespace quodra::doc
