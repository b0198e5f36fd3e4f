// NCOPY: objects nested in block references come out where they appear, through nested
// references, without attribute definitions; by structured call and typed.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <numbers>

#include "doc/block_definition.h"
#include "doc/drawing_lookup.h"
#include "engine/cmd/curve/curve_test_support.h"
#include "engine/cmd/curve/ncopy.h"
#include "engine/session/session.h"

namespace quodra::engine {
namespace {

using doc::Handle;

struct Ncopy : testing::CurveFixture {
  void block(const std::string& name, std::vector<doc::EntityKind> kinds) {
    doc::Drawing& d = doc::drawing_make_mut(doc().drawing);
    doc::BlockDefinition def = doc::new_block_definition(name);
    for (doc::EntityKind& k : kinds) {
      doc::Common c;
      c.color = doc::Color::by_block();
      def.entities.upsert(doc::Entity{*doc::take_handle(d), c, std::move(k)});
    }
    d.blocks[name] = std::make_shared<const doc::BlockDefinition>(std::move(def));
  }
  static doc::Insert ref(std::string block, double x, double y, double scale = 1, double rotation = 0) {
    doc::Insert i;
    i.block = std::move(block);
    i.insert = {x, y, 0};
    i.scale = {scale, scale, 1};
    i.rotation = rotation;
    return i;
  }
  std::vector<doc::Line> copied_lines(const Json& result) {
    std::vector<doc::Line> out;
    for (const Json& h : result["handles"]) out.push_back(line_of(handle_of(h)));
    return out;
  }
};

void expect_line(const doc::Line& got, geom::Vec2 a, geom::Vec2 b) {
  EXPECT_NEAR(got.a.x, a.x, 1e-12);
  EXPECT_NEAR(got.a.y, a.y, 1e-12);
  EXPECT_NEAR(got.b.x, b.x, 1e-12);
  EXPECT_NEAR(got.b.y, b.y, 1e-12);
}

TEST_F(Ncopy, NestedObjectsComeOutWhereTheyAppear) {
  block("C", {doc::Line{{0, 0, 0}, {1, 0, 0}}});
  block("B", {doc::Line{{1, 0, 0}, {2, 0, 0}}, doc::AttDef{}, ref("C", 5, 5)});
  const Handle r = add(ref("B", 10, 0, 2, std::numbers::pi / 2));
  auto all = call("ncopy", {{"handle", hex(r)}, {"pick", "bad"}});
  ASSERT_TRUE(all) << all.error().text();
  const std::vector<doc::Line> lines = copied_lines(*all);
  ASSERT_EQ(lines.size(), 2u);
  expect_line(lines[0], {10, 2}, {10, 4});
  expect_line(lines[1], {0, 10}, {0, 12});
  EXPECT_EQ(entity(handle_of((*all)["handles"][0]))->common.color, doc::Color::by_block());

  // One object, the nearest to the pick, moved by from → to.
  auto one = call("ncopy", {{"handle", hex(r)}, {"pick", {0, 11}}, {"from", {0, 0}}, {"to", {1, 1}}});
  ASSERT_TRUE(one);
  ASSERT_EQ((*one)["handles"].size(), 1u);
  expect_line(copied_lines(*one)[0], {1, 11}, {1, 13});

  // A block holding itself is opened sixteen levels deep.
  block("S", {doc::Line{{0, 0, 0}, {1, 0, 0}}, ref("S", 0, 1)});
  auto deep = call("ncopy", {{"handle", hex(add(ref("S", 0, 0)))}});
  ASSERT_TRUE(deep);
  EXPECT_EQ((*deep)["handles"].size(), kMaxNestingDepth);

  block("EMPTY", {doc::AttDef{}});
  expect_refused("ncopy", {{"handle", hex(add(ref("EMPTY", 0, 0)))}}, "The block reference has no nested objects.");
  expect_refused("ncopy", {{"handle", hex(line(0, 0, 1, 1))}}, "Select a block reference.");
  s.current_document()->selection.clear();
  expect_refused("ncopy", Json::object(), "`handle` (block reference) is required");
}

TEST_F(Ncopy, TypedPicksThenBasePointAndSecondPoint) {
  block("B", {doc::Line{{0, 0, 0}, {4, 0, 0}}, doc::Circle{{0, 10, 0}, 1}});
  add(ref("B", 0, 0));
  ASSERT_TRUE(store_layout_view(doc(), {0, 5}, 30));
  (void)submit_typed_line(s, "ncopy");
  EXPECT_EQ(prompt(), "Select nested objects to copy or");
  (void)submit_typed_line(s, "2,0");
  EXPECT_EQ(s.history.back(), "Nested object: Line");
  (void)submit_typed_line(s, "2,0");  // the same object twice is copied twice
  (void)submit_input(s, CommandInput::enter());
  (void)submit_typed_line(s, "0,0");
  (void)submit_input(s, CommandInput::enter());  // the base point itself as the displacement
  ASSERT_FALSE(s.running);
  std::vector<doc::Line> copies;
  doc().drawing->model.for_each([&](const doc::Entity& e) {
    if (const auto* l = e.kind.get_if<doc::Line>()) copies.push_back(*l);
  });
  ASSERT_EQ(copies.size(), 2u);
  expect_line(copies[1], {0, 0}, {4, 0});

  // Enter with nothing picked cancels.
  (void)submit_typed_line(s, "ncopy");
  (void)submit_input(s, CommandInput::enter());
  EXPECT_FALSE(s.running);
}

// Commands that pick their own objects start from an empty selection: what was selected
// before them is neither kept nor acted on.
TEST_F(Ncopy, PickingCommandsDropTheEarlierSelection) {
  const Handle l = line(0, 0, 10, 0);
  for (const char* command : {"ncopy", "lengthen"}) {
    set_selection(s, {l});
    type(command);
    ASSERT_TRUE(s.running) << command;
    EXPECT_TRUE(doc().selection.empty()) << command;
    cancel_command(s);
  }
}

}  // namespace
}  // namespace quodra::engine
