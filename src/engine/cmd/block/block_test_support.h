// The block family's test fixture: a session with a small block DOOR (a line and an
// attribute definition TAG) ready to be referenced.
#pragma once

#include "doc/block_definition.h"
#include "doc/entity_store.h"
#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine::testing {

struct BlockFixture : SessionFixture {
  void SetUp() override {
    SessionFixture::SetUp();
    define_door();
  }
  void define_door(std::string name = "DOOR") {
    doc::BlockDefinition b = doc::new_block_definition(name);
    b.base_point = {1, 0, 0};
    doc::Drawing& d = edit();
    doc::store_upsert_entity(b.entities, doc::Entity{*doc::take_handle(d), doc::default_common(),
                                                     doc::Line{{1, 0, 0}, {3, 0, 0}}});
    doc::AttDef def;
    def.tag = "TAG";
    def.text.value = "default";
    def.text.insert = {2, 1, 0};
    doc::store_upsert_entity(b.entities, doc::Entity{*doc::take_handle(d), doc::default_common(), def});
    d.blocks[name] = std::make_shared<const doc::BlockDefinition>(std::move(b));
  }
  const doc::Insert* insert_of(doc::Handle h) {
    const doc::Entity* e = entity(h);
    return e ? e->kind.get_if<doc::Insert>() : nullptr;
  }
  // The call fails with the text and leaves the drawing and the undo history alone.
  void expect_refused(std::string_view id, const Json& args, std::string_view text) {
    const doc::SharedDrawing before = doc().drawing;
    const std::size_t steps = undo_steps();
    auto r = call(id, args);
    ASSERT_FALSE(r) << id << " " << args.dump();
    EXPECT_EQ(r.error().text(), text) << args.dump();
    EXPECT_EQ(doc().drawing, before) << args.dump();
    EXPECT_EQ(undo_steps(), steps);
  }
};

}  // namespace quodra::engine::testing
