/*
 * Finds tables that hold formulas, recalculates them and stores the results in the session's
 * drawing. recalculate_tables works in two passes: it first recalculates copies and keeps the
 * changed ones, then writes those back through the session. All results are thus computed from the
 * drawing as it was before the call.
 */
#include "engine/entities/table_recalculation.h"

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/table/table_recalc.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/session.h"

namespace quodra::engine {

std::vector<doc::Handle> tables_with_formulas(const doc::Drawing& d) {
  std::vector<doc::Handle> out;
  const auto in = [&](const doc::EntityStore& store) {
    store.for_each([&](const doc::Entity& e) {
      const doc::Table* t = e.kind.get_if<doc::Table>();
      if (!t) return;
      for (const auto& row : t->cells)
        for (const doc::TableCell& cell : row)
          if (cell.formula) {
            out.push_back(e.handle);
            // Leaves the visit of this entity only, so a table with three formula cells is listed
            // once.
            return;
          }
    });
  };
  in(d.model);
  for (const doc::DrawingLayout& layout : d.layouts) in(layout.entities);
  return out;
}

doc::TableStyle table_style_of(const doc::Drawing& drawing, const doc::Table& table) {
  if (const doc::TableStyle* s = doc::table_style_by_name(drawing, table.style)) return *s;
  return doc::standard_table_style();
}

bool recalculate_table_in(const doc::Drawing& drawing, doc::Table& table) {
  return doc::recalculate_table_formulas(table, table_style_of(drawing, table));
}

std::expected<std::uint64_t, CommandError> recalculate_tables(Session& session,
                                                              const std::optional<std::vector<doc::Handle>>& handles) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::Drawing& d = *slot->drawing;
  // No list means every table with a formula, while a list that is given but empty means none.
  const std::vector<doc::Handle> targets = handles ? *handles : tables_with_formulas(d);
  // Every table is recalculated on a copy first, so that a call that changes nothing
  // leaves the drawing untouched.
  std::vector<std::pair<doc::Handle, doc::Table>> changed;
  for (doc::Handle h : targets) {
    const doc::SharedEntity* e = doc::entity_by_handle(d, h);
    const doc::Table* t = e ? (*e)->kind.get_if<doc::Table>() : nullptr;
    // Handles that name nothing or something other than a table are passed over without an error.
    if (!t) continue;
    doc::Table copy = *t;
    if (recalculate_table_in(d, copy)) changed.emplace_back(h, std::move(copy));
  }
  // All or nothing: a failing write puts back the tables written before it.
  const auto before = slot->drawing;
  for (auto& [h, table] : changed)
    if (auto r = active_doc_set_entity_geometry(session, h, doc::EntityKind(std::move(table))); !r) {
      slot->drawing = before;
      return std::unexpected(r.error());
    }
  // Counts the writes: 0 when no shown text changed, and a changed table whose handle is listed
  // twice counts as 2.
  return changed.size();
}

}  // namespace quodra::engine
