// EXPLODE through its structured call: pieces, refusals and what is passed over.
#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/session/operations.h"

namespace quodra::engine {
namespace {

using doc::Handle;

struct ExplodeFixture : ::testing::Test {
  Session s = new_session();
  void SetUp() override { new_drawing_document(s, false); }
  doc::Drawing& drawing() { return doc::drawing_make_mut(s.current_document()->drawing); }
  Handle add(doc::EntityKind kind, std::string layer = "0") {
    doc::Common c = doc::default_common();
    c.layer = std::move(layer);
    return *doc::add_entity(drawing(), doc::Space::model(), c, std::move(kind));
  }
  HandlerResult explode(const Json& args) { return run_command_handler(s, "explode", args); }
  static std::string hex(Handle h) { return fmt::format("{:X}", h.value); }
};

TEST_F(ExplodeFixture, PolylineBecomesItsSegmentsAndBlocksTheirContent) {
  doc::LwPolyline pl;
  pl.vertices = {{{0, 0}, 0.0}, {{10, 0}, 1.0}, {{10, 10}, 0.0}};
  const Handle poly = add(pl);
  const Handle line = add(doc::Line{{0, 0, 0}, {1, 1, 0}});
  auto r = explode({{"handles", {hex(poly), hex(line)}}});
  ASSERT_TRUE(r) << r.error().text();
  ASSERT_EQ((*r)["handles"].size(), 2u);  // a straight and a bulged segment; the line stays
  const doc::Drawing& d = *s.current_document()->drawing;
  EXPECT_EQ(doc::entity_by_handle(d, poly), nullptr);
  ASSERT_NE(doc::entity_by_handle(d, line), nullptr);
  const auto first = std::stoull((*r)["handles"][0].get<std::string>(), nullptr, 16);
  const auto second = std::stoull((*r)["handles"][1].get<std::string>(), nullptr, 16);
  EXPECT_TRUE((*doc::entity_by_handle(d, Handle{first}))->kind.get_if<doc::Line>());
  EXPECT_TRUE((*doc::entity_by_handle(d, Handle{second}))->kind.get_if<doc::Arc>());
  EXPECT_TRUE(s.current_document()->selection.empty());
}

TEST_F(ExplodeFixture, LockedLayersAndForbiddenBlocksArePassedOver) {
  doc::Drawing& d = drawing();
  doc::ensure_layer(d, "fixed");
  for (doc::Layer& l : d.layers)
    if (l.name == "fixed") l.locked = true;
  doc::LwPolyline pl;
  pl.vertices = {{{0, 0}, 0.0}, {{10, 0}, 0.0}};
  const Handle locked = add(pl, "fixed");

  doc::BlockDefinition block;
  block.name = "KEEP";
  block.explodable = false;
  drawing().blocks["KEEP"] = std::make_shared<const doc::BlockDefinition>(std::move(block));
  doc::Insert ins;
  ins.block = "KEEP";
  const Handle ref = add(ins);

  auto r = explode({{"handles", {hex(locked), hex(ref)}}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_TRUE((*r)["handles"].empty());
  EXPECT_NE(doc::entity_by_handle(*s.current_document()->drawing, locked), nullptr);
  EXPECT_NE(doc::entity_by_handle(*s.current_document()->drawing, ref), nullptr);
  EXPECT_NE(std::find(s.history.begin(), s.history.end(),
                      "Block \"KEEP\" can't be exploded: its definition doesn't allow exploding."),
            s.history.end());
}

}  // namespace
}  // namespace quodra::engine
