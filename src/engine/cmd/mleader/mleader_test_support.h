// The multileader family's test fixture: a session with a 1 × 1 block BOX (base point
// at its lower left corner), an empty block EMPTY, and builders for stored multileaders.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "doc/block_definition.h"
#include "doc/entity_store.h"
#include "engine/cmd/testing/session_fixture.h"
#include "engine/session/prompt.h"

namespace quodra::engine::testing {

using V3 = geom::Vec3;

struct MleaderFixture : SessionFixture {
  void SetUp() override {
    SessionFixture::SetUp();
    define_block("BOX", {doc::Line{{0, 0, 0}, {1, 1, 0}}});
    define_block("EMPTY", {});
  }
  void define_block(const std::string& name, std::vector<doc::EntityKind> contents) {
    doc::BlockDefinition b = doc::new_block_definition(name);
    doc::Drawing& d = edit();
    for (doc::EntityKind& k : contents)
      doc::store_upsert_entity(b.entities, doc::Entity{*doc::take_handle(d), doc::default_common(), std::move(k)});
    d.blocks[name] = std::make_shared<const doc::BlockDefinition>(std::move(b));
  }
  // A stored multileader with the given leader lines (each its vertices) and landing.
  doc::Handle mleader(std::vector<std::vector<geom::Vec3>> leaders, geom::Vec3 landing, std::string layer = "0",
                      std::optional<std::string> block = std::nullopt) {
    doc::MLeader m;
    m.leaders = std::move(leaders);
    m.landing = landing;
    m.dogleg = 0.36;
    if (block) {
      doc::Insert ins;
      ins.block = *block;
      ins.insert = landing;
      m.block = std::move(ins);
    } else {
      doc::MText t;
      t.contents = "T";
      t.insert = {landing.x + 0.45, landing.y, 0};
      m.text = std::move(t);
    }
    return add(std::move(m), std::move(layer));
  }
  const doc::MLeader* ml(doc::Handle h) {
    const doc::Entity* e = entity(h);
    return e ? e->kind.get_if<doc::MLeader>() : nullptr;
  }
  const doc::MLeader* last_mleader() {
    const doc::MLeader* found = nullptr;
    drawing().model.for_each([&](const doc::Entity& e) {
      if (const auto* m = e.kind.get_if<doc::MLeader>()) found = m;
    });
    return found;
  }
  std::string prompt_line() {
    return s.running ? prompt_line_text(s.running->command->prompt(s)) : std::string("(no command)");
  }
  // The call fails with the text and leaves the drawing and the undo history alone.
  void expect_refused(std::string_view id, const Json& args, std::string_view text) {
    const auto before = doc().drawing;
    const std::size_t steps = undo_steps();
    auto r = call(id, args);
    ASSERT_FALSE(r) << id << " " << args.dump();
    EXPECT_EQ(r.error().text(), text) << args.dump();
    EXPECT_EQ(doc().drawing, before) << args.dump();
    EXPECT_EQ(undo_steps(), steps) << args.dump();
  }
};

}  // namespace quodra::engine::testing
