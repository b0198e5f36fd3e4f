// Tables drawn from their layout.
#include "render/table_drawing.h"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "doc/header_vars.h"
#include "render/entity_style.h"
#include "render/table_layout.h"

namespace quodra::render {

namespace {

PackedColor piece_color(const doc::Color& c, PackedColor entity) {
  return c.is_by_layer() || c.is_by_block() ? entity : pack_color(c);
}

// Millimetres of a border: its own width, the drawing's default for Default, the
// entity's for ByLayer and ByBlock.
float border_width(const doc::Drawing& d, const doc::Lineweight& lw, float entity) {
  if (const auto* mm = std::get_if<doc::Lineweight::Mm100>(&lw.v)) return static_cast<float>(mm->value) / 100.0f;
  if (std::holds_alternative<doc::Lineweight::Default>(lw.v)) {
    const std::int64_t v = doc::header_int_or(d.header, "LWDEFAULT", -1);
    return v >= 0 && v <= 211 ? static_cast<float>(v) / 100.0f : 0.25f;
  }
  return entity;
}

// Layouts kept between draws, by the table's entity: a redraw of an unchanged table
// takes its layout as it was, an edit of cell texts places those texts again, and any
// other edit lays the table out anew (the kept layout compares the table and its style
// with what it was made from). A draw takes a snapshot, so tables drawn on several
// threads never wait on one another's glyphs.
struct KeptLayout {
  std::mutex mutex;
  TableLayoutCache cache;
  std::shared_ptr<const TableLayout> layout;
  std::uint64_t version = 0;  // of `cache` when `layout` was taken
  std::uint64_t used = 0;
};

constexpr std::size_t kKeptTables = 64;
std::mutex g_kept_mutex;
std::unordered_map<std::uint64_t, std::shared_ptr<KeptLayout>> g_kept;
std::uint64_t g_kept_clock = 0;

std::shared_ptr<KeptLayout> kept_for(std::uint64_t entity_id) {
  std::lock_guard lock(g_kept_mutex);
  auto it = g_kept.find(entity_id);
  if (it == g_kept.end()) {
    if (g_kept.size() >= kKeptTables)
      g_kept.erase(std::min_element(g_kept.begin(), g_kept.end(),
                                    [](const auto& a, const auto& b) { return a.second->used < b.second->used; }));
    it = g_kept.emplace(entity_id, std::make_shared<KeptLayout>()).first;
  }
  it->second->used = ++g_kept_clock;
  return it->second;
}

// Tables inside blocks share their reference's entity id: they are laid out each time.
std::shared_ptr<const TableLayout> layout_for_drawing(const DrawState& ds, const doc::Table& t) {
  if (ds.depth > 0 || ds.entity_id == 0) return std::make_shared<const TableLayout>(table_layout(*ds.drawing, t));
  const std::shared_ptr<KeptLayout> kept = kept_for(ds.entity_id);
  std::lock_guard lock(kept->mutex);
  const TableLayout& now = kept->cache.layout(*ds.drawing, t);
  if (!kept->layout || kept->version != kept->cache.version()) {
    kept->layout = std::make_shared<const TableLayout>(now);
    kept->version = kept->cache.version();
  }
  return kept->layout;
}

}  // namespace

void draw_table(RenderContext& ctx, const DrawState& ds, const doc::Table& t, PackedColor color, float width,
                const TableTextDrawer& draw_text) {
  const std::shared_ptr<const TableLayout> kept = layout_for_drawing(ds, t);
  const TableLayout& layout = *kept;
  if (ctx.options->fills)
    for (const TableFill& f : layout.fills) {
      const auto& c = f.corners;
      const std::array<Vec2, 6> tris{c[0], c[1], c[2], c[0], c[2], c[3]};
      emit_styled_polygon(ctx, ds.entity_id, piece_color(f.color, color), tris, ds.transform);
    }
  for (const TableBorderSegment& b : layout.borders) {
    const float w = ctx.options->lineweights ? border_width(*ds.drawing, b.lineweight, width) : 0.0f;
    emit_styled_polyline(ctx, ds, piece_color(b.color, color), w, std::array<Vec2, 2>{b.start, b.end});
  }
  if (ctx.options->text && draw_text)
    for (const TableCellText& text : layout.texts) draw_text(table_text_mtext(text), piece_color(text.color, color));
}

}  // namespace quodra::render
