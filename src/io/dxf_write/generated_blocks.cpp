// Anonymous block content of tables.
#include "io/dxf_write/generated_blocks.h"

#include "doc/entity/table_layout.h"

namespace quodra::io {

namespace {

doc::Common by_block() {
  doc::Common c;
  c.color = doc::Color::by_block();
  c.linetype = "ByBlock";
  c.lineweight = doc::Lineweight::by_block();
  return c;
}

doc::Entity entity(doc::EntityKind k) { return doc::Entity{doc::Handle{0}, by_block(), std::move(k)}; }

}  // namespace

std::vector<doc::Entity> table_block_entities(const doc::Drawing& d, const doc::Table& t) {
  (void)d;
  // The table's record places the block at its insertion point, so the block holds the
  // grid in its own coordinates: the first fragment's top left corner at the origin.
  std::vector<doc::TableFragment> fragments = doc::table_fragments(t);
  const geom::Vec2 at = t.insert.xy();
  for (doc::TableFragment& f : fragments) f.origin = f.origin - at;
  std::vector<doc::Entity> out;
  for (const geom::LineGeom& l : doc::table_grid_lines(t, fragments))
    out.push_back(entity(doc::Line{{l.start.x, l.start.y, 0}, {l.end.x, l.end.y, 0}}));
  for (const doc::PlacedTableCell& cell : doc::table_placed_cells(t, fragments))
    if (auto m = doc::table_cell_mtext(t, cell)) out.push_back(entity(std::move(*m)));
  return out;
}

}  // namespace quodra::io
