// INSERT records with their ATTRIB records and SEQEND.
#include "base/ascii.h"
#include "doc/drawing_lookup.h"
#include "io/dxf_write/entity_writer.h"
#include "io/dxf_write/kept_pairs.h"

namespace quodra::io {

// The base properties come from the first attribute definition in the insert's block whose tag
// equals the attribute's, ignoring ASCII case. They stay at their defaults when the reference is
// no insert, or when the block or the tag is not found.
AttributeProperties attribute_properties(const DxfWriteContext& ctx, const doc::Entity& ref, const doc::Attrib& at) {
  AttributeProperties out;
  const auto* ins = ref.kind.get_if<doc::Insert>();
  if (doc::SharedBlock b = ins ? ctx.records.block(ins->block) : nullptr) {
    bool done = false;
    ctx.references.entities(*b).for_each([&](const doc::Entity& e) {
      // The walk goes on after a match, so this flag keeps a later definition with the same tag
      // from replacing the first.
      if (done) return;
      if (const auto* def = e.kind.get_if<doc::AttDef>(); def && base::ascii_iequal(def->tag, at.tag)) {
        out.base = e.common;
        done = true;
      }
    });
  }
  out.effective = doc::attrib_common(at, out.base);
  // Layer "0" means the layer of the insert: an attribute on "0" in an insert on "Walls" comes out
  // on "Walls".
  if (out.effective.layer == "0") out.effective.layer = ref.common.layer;
  return out;
}

void write_insert_entity(EntityWriteArgs& a, const doc::Entity& e) {
  DxfPairWriter& w = a.w;
  const auto& ins = *e.kind.get_if<doc::Insert>();
  std::string own = handle_text(e.handle.value);
  auto xdict = a.ctx.kept_entity_xdicts.find(e.handle.value);
  write_entity_head(a, "INSERT", own, e.common, "AcDbBlockReference",
                    xdict == a.ctx.kept_entity_xdicts.end() ? nullptr : &xdict->second);
  // Announces the ATTRIB records, so it must depend on the same test as the loop and the SEQEND
  // below.
  if (!ins.attribs.empty()) w.push_int_pair(66, 1);
  w.text(2, file_block_name(a.ctx, ins.block));
  w.push_point_pairs(10, ins.insert);
  w.real(41, ins.scale.x);
  w.real(42, ins.scale.y);
  w.real(43, ins.scale.z);
  w.angle_deg(50, ins.rotation);
  // A 3 by 1 array writes 70 = 3 and 71 = 1; a single insert has none of these four groups.
  if (ins.cols >= 2 || ins.rows >= 2) {
    w.push_int_pair(70, ins.cols);
    w.push_int_pair(71, ins.rows);
    w.real(44, ins.col_spacing);
    w.real(45, ins.row_spacing);
  }
  write_kept_xdata(w, xdata_of(e.common));
  if (ins.attribs.empty()) return;
  for (const doc::Attrib& at : ins.attribs) {
    const auto [res, def] = attribute_properties(a.ctx, e, at);
    w.text(0, "ATTRIB");
    // ATTRIB and SEQEND take fresh handles on each write, and name the insert as their owner.
    w.text(5, w.new_handle());
    w.text(330, own);
    w.text(100, "AcDbEntity");
    write_common_properties(w, res, &def);
    if (!def.visible) w.push_int_pair(60, 1);
    w.text(100, "AcDbText");
    write_attribute_text(w, a.drawing, at, a.ctx);
  }
  w.text(0, "SEQEND");
  w.text(5, w.new_handle());
  w.text(330, own);
  w.text(100, "AcDbEntity");
  w.text(8, e.common.layer.empty() ? std::string_view("0") : std::string_view(e.common.layer));
}

}  // namespace quodra::io
