// A session with one new drawing and builders of blocks, attribute definitions and
// references with attribute values, for the block data family's tests.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "doc/block_definition.h"
#include "doc/drawing.h"
#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine::testing {

// The static builders return loose values and touch no drawing; define() and reference() are the
// ones that store them, through edit(). A test therefore composes content first and hands it over
// by value.
struct BlockDataFixture : SessionFixture {
  // The height of 2.5 is fixed so that a test can tell a definition's text from an attribute given
  // another height.
  static doc::AttDef attdef(std::string tag, std::string value, bool constant = false, geom::Vec2 at = {}) {
    doc::AttDef a;
    a.tag = std::move(tag);
    a.text.value = std::move(value);
    a.text.insert = {at.x, at.y, 0};
    a.text.height = 2.5;
    a.constant = constant;
    return a;
  }
  static doc::Attrib attrib(std::string tag, std::string value) {
    doc::Attrib a;
    a.tag = std::move(tag);
    a.text.value = std::move(value);
    return a;
  }

  /// Defines (or replaces) the block with these entities, each on layer "0" unless given.
  void define(const std::string& name, std::vector<doc::Entity> content) {
    doc::Drawing& d = edit();
    doc::BlockDefinition b = doc::new_block_definition(name);
    for (doc::Entity& e : content) {
      // Entities from item() carry no handle, so each takes a fresh one from the drawing that will
      // hold the block.
      e.handle = *doc::take_handle(d);
      b.entities.upsert(std::move(e));
    }
    // The name is used as the key exactly as given, and a second define() of it replaces the whole
    // definition, earlier content included. The stored block is const, so a test that changes one
    // afterwards goes through doc::make_block_unique.
    d.blocks[name] = std::make_shared<const doc::BlockDefinition>(std::move(b));
  }
  static doc::Entity item(doc::EntityKind k, std::string layer = "0", doc::Color color = doc::Color::by_layer()) {
    doc::Entity e;
    e.common.layer = std::move(layer);
    e.common.color = color;
    e.kind = std::move(k);
    return e;
  }
  static doc::Entity nested_reference(std::string block) { return item(doc::Insert{.block = std::move(block)}); }

  // Neither the block's existence nor the match of the values to its definitions is checked here,
  // so a test can place a reference of an undefined block. Without a layout name the reference
  // goes to model space.
  doc::Handle reference(std::string block, geom::Vec2 at, std::vector<doc::Attrib> values = {}, std::string layer = "0",
                        std::optional<std::string> layout = std::nullopt) {
    doc::Insert ref;
    ref.block = std::move(block);
    ref.insert = {at.x, at.y, 0};
    ref.attribs = std::move(values);
    doc::Drawing& d = edit();
    // This has to read the layer name before it is moved into the common properties below.
    doc::ensure_layer(d, layer);
    doc::Common c = doc::default_common();
    c.layer = std::move(layer);
    return *doc::add_entity(d, layout ? doc::Space::paper(*layout) : doc::Space::model(), c, std::move(ref));
  }
  std::string first_layout() { return drawing().layouts.front().name; }
};

}  // namespace quodra::engine::testing
