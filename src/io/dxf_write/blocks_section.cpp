// The BLOCKS section (model space, paper spaces, the drawing's blocks and the
// generated ones) and the ENTITIES section (model space and the first layout).
#include "io/dxf_write/entity_writer.h"
#include "io/dxf_write/section_writers.h"

namespace quodra::io {

namespace {

void block_begin(DxfPairWriter& w, std::string_view record, std::string_view name, const geom::Vec3& base,
                 std::int64_t flags, std::string_view description, bool paper, std::string_view xref_path) {
  w.text(0, "BLOCK");
  w.text(5, w.new_handle());
  w.text(330, record);
  w.text(100, "AcDbEntity");
  if (paper) w.integer(67, 1);
  w.text(8, "0");
  w.text(100, "AcDbBlockBegin");
  w.text(2, name);
  w.integer(70, flags);
  w.point(10, base);
  w.text(3, name);
  w.text(1, xref_path);
  if (!description.empty()) w.text(4, description);
}

void block_end(DxfPairWriter& w, std::string_view record, bool paper) {
  w.text(0, "ENDBLK");
  w.text(5, w.new_handle());
  w.text(330, record);
  w.text(100, "AcDbEntity");
  if (paper) w.integer(67, 1);
  w.text(8, "0");
  w.text(100, "AcDbBlockEnd");
}

// A viewport of ID 1 is the layout's own view of the sheet; readers expect it first.
void write_paper_entities(EntityWriteArgs& a, const doc::DrawingLayout& l) {
  bool has_overall = false;
  l.entities.for_each([&](const doc::Entity& e) {
    if (const auto* v = e.kind.get_if<doc::Viewport>(); v && v->id == 1) {
      has_overall = true;
      write_entity_pairs(a, e);
    }
  });
  if (!has_overall) {
    const doc::PlotSettings& ps = l.plot_settings;
    double wmm = ps.landscape ? ps.height_mm : ps.width_mm;
    double hmm = ps.landscape ? ps.width_mm : ps.height_mm;
    double unit = ps.paper_mm ? 1.0 : 1.0 / 25.4;
    doc::Viewport v;
    v.width = std::isfinite(wmm) && wmm > 0 ? wmm * unit : 11.0;
    v.height = std::isfinite(hmm) && hmm > 0 ? hmm * unit : 8.5;
    v.center = {v.width / 2, v.height / 2, 0};
    v.view_center = {v.width / 2, v.height / 2};
    v.view_height = v.height;
    v.id = 1;
    doc::Entity e{doc::Handle{a.w.take_number()}, doc::Common{}, v};
    write_entity_pairs(a, e);
  }
  l.entities.for_each([&](const doc::Entity& e) {
    if (const auto* v = e.kind.get_if<doc::Viewport>(); v && v->id == 1) return;
    write_entity_pairs(a, e);
  });
}

}  // namespace

void write_blocks_section(DxfPairWriter& w, const doc::Drawing& d, DxfWriteContext& ctx) {
  w.text(0, "SECTION");
  w.text(2, "BLOCKS");
  block_begin(w, ctx.model_record, "*Model_Space", {0, 0, 0}, 0, "", false, "");
  block_end(w, ctx.model_record, false);
  for (std::size_t i = 0; i < ctx.layouts.size(); ++i) {
    const LayoutBlock& lb = ctx.layouts[i];
    block_begin(w, lb.record_handle, lb.name, {0, 0, 0}, 0, "", true, "");
    if (i > 0) {
      EntityWriteArgs a{w, d, ctx, lb.record_handle, true};
      write_paper_entities(a, *lb.layout);
    }
    block_end(w, lb.record_handle, true);
  }
  for (const WrittenBlock& b : ctx.blocks) {
    const doc::BlockDefinition& def = *b.def;
    std::int64_t flags = def.anonymous ? 1 : 0;
    if (def.xref_path) flags |= 4 | (def.overlay ? 8 : 0);
    block_begin(w, b.record_handle, b.name, def.base_point, flags, def.description, false,
                def.xref_path ? std::string_view(*def.xref_path) : std::string_view());
    EntityWriteArgs a{w, d, ctx, b.record_handle, false};
    def.entities.for_each([&](const doc::Entity& e) { write_entity_pairs(a, e); });
    block_end(w, b.record_handle, false);
  }
  for (GeneratedBlock& g : ctx.generated_blocks)
    for (doc::Entity& e : g.entities)
      if (e.handle.value == 0) e.handle.value = w.take_number();
  for (const GeneratedBlock& g : ctx.generated_blocks) {
    block_begin(w, g.record_handle, g.name, {0, 0, 0}, g.flags, "", false, "");
    EntityWriteArgs a{w, d, ctx, g.record_handle, false};
    for (const doc::Entity& e : g.entities) write_entity_pairs(a, e);
    block_end(w, g.record_handle, false);
  }
  w.text(0, "ENDSEC");
}

void write_entities_section(DxfPairWriter& w, const doc::Drawing& d, const DxfWriteContext& ctx) {
  w.text(0, "SECTION");
  w.text(2, "ENTITIES");
  EntityWriteArgs a{w, d, ctx, ctx.model_record, false};
  d.model.for_each([&](const doc::Entity& e) { write_entity_pairs(a, e); });
  if (!ctx.layouts.empty()) {
    EntityWriteArgs p{w, d, ctx, ctx.layouts[0].record_handle, true};
    write_paper_entities(p, *ctx.layouts[0].layout);
  }
  w.text(0, "ENDSEC");
}

}  // namespace quodra::io
