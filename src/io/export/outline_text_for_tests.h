// For the output tests: one text in an outline face three times, upright at (0, 0),
// turned by 0.6 radians at (60, 0) and mirrored by the block reference at (140, 0) that
// holds it.
#pragma once

#include <memory>
#include <string>

#include "doc/block_definition.h"
#include "doc/drawing.h"
#include "doc/text_style.h"

namespace quodra::io {

inline doc::Drawing outline_text_drawing(const std::string& value, double height) {
  doc::Drawing d = doc::new_drawing();
  doc::TextStyle tt = doc::standard_text_style();
  tt.name = "Outline";
  tt.font = "DejaVuSans.ttf";
  d.text_styles.push_back(tt);
  doc::Text t;
  t.height = height;
  t.value = value;
  t.style = "Outline";
  (void)doc::add_entity(d, doc::Space::model(), doc::Common{}, t);
  t.insert = {60, 0, 0};
  t.rotation = 0.6;
  (void)doc::add_entity(d, doc::Space::model(), doc::Common{}, t);
  auto blk = std::make_shared<doc::BlockDefinition>(doc::new_block_definition("FLIP"));
  t.insert = {0, 0, 0};
  t.rotation = 0;
  blk->entities.upsert(doc::Entity{doc::Handle{0x9000}, doc::Common{}, t});
  d.blocks["FLIP"] = blk;
  doc::Insert ins;
  ins.block = "FLIP";
  ins.insert = {140, 0, 0};
  ins.scale = {-1, 1, 1};
  (void)doc::add_entity(d, doc::Space::model(), doc::Common{}, ins);
  return d;
}

}  // namespace quodra::io
