// INSERT records with their ATTRIB records and SEQEND.
#include "base/ascii.h"
#include "doc/drawing_lookup.h"
#include "io/dxf_write/entity_writer.h"
#include "io/dxf_write/kept_pairs.h"

namespace quodra::io {

namespace {

// The properties of the ATTDEF of the same tag in the referenced block, or defaults.
doc::Common definition_common(const DxfWriteContext& ctx, const doc::Insert& ins, std::string_view tag) {
  doc::SharedBlock b = ctx.records.block(ins.block);
  doc::Common found;
  if (!b) return found;
  bool done = false;
  ctx.references.entities(*b).for_each([&](const doc::Entity& e) {
    if (done) return;
    if (const auto* def = e.kind.get_if<doc::AttDef>(); def && base::ascii_iequal(def->tag, tag)) {
      found = e.common;
      done = true;
    }
  });
  return found;
}

}  // namespace

void write_insert_entity(EntityWriteArgs& a, const doc::Entity& e) {
  DxfPairWriter& w = a.w;
  const auto& ins = *e.kind.get_if<doc::Insert>();
  std::string own = handle_text(e.handle.value);
  auto xdict = a.ctx.kept_entity_xdicts.find(e.handle.value);
  write_entity_head(a, "INSERT", own, e.common, "AcDbBlockReference",
                    xdict == a.ctx.kept_entity_xdicts.end() ? nullptr : &xdict->second);
  if (!ins.attribs.empty()) w.integer(66, 1);
  w.text(2, ins.block);
  w.point(10, ins.insert);
  w.real(41, ins.scale.x);
  w.real(42, ins.scale.y);
  w.real(43, ins.scale.z);
  w.angle_deg(50, ins.rotation);
  if (ins.cols >= 2 || ins.rows >= 2) {
    w.integer(70, ins.cols);
    w.integer(71, ins.rows);
    w.real(44, ins.col_spacing);
    w.real(45, ins.row_spacing);
  }
  write_kept_xdata(w, xdata_of(e.common));
  if (ins.attribs.empty()) return;
  for (const doc::Attrib& at : ins.attribs) {
    doc::Common def = definition_common(a.ctx, ins, at.tag);
    doc::Common res = def;
    if (at.props.layer) res.layer = *at.props.layer;
    if (at.props.color) res.color = *at.props.color;
    if (at.props.linetype) res.linetype = *at.props.linetype;
    if (at.props.lineweight) res.lineweight = *at.props.lineweight;
    if (res.layer == "0") res.layer = e.common.layer;
    w.text(0, "ATTRIB");
    w.text(5, w.new_handle());
    w.text(330, own);
    w.text(100, "AcDbEntity");
    w.text(8, res.layer.empty() ? std::string_view("0") : std::string_view(res.layer));
    if (!base::ascii_iequal(res.linetype, "ByLayer") || !base::ascii_iequal(def.linetype, "ByLayer"))
      w.text(6, res.linetype);
    if (!res.color.is_by_layer() || !def.color.is_by_layer()) {
      w.integer(62, color_number(res.color));
      if (const auto* t = std::get_if<doc::Color::True>(&res.color.v))
        w.integer(420, std::int64_t(t->value.r) * 65536 + std::int64_t(t->value.g) * 256 + t->value.b);
    }
    bool res_bl = std::holds_alternative<doc::Lineweight::ByLayer>(res.lineweight.v);
    bool def_bl = std::holds_alternative<doc::Lineweight::ByLayer>(def.lineweight.v);
    if (!res_bl || !def_bl) w.integer(370, lineweight_number(res.lineweight));
    if (!def.visible) w.integer(60, 1);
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
