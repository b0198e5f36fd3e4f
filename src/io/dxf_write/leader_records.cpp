// LEADER and MULTILEADER records; before 2007 a multileader is written as its parts.
#include <algorithm>
#include <cmath>

#include "base/ascii.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "io/dxf_write/entity_writer.h"
#include "io/dxf_write/kept_pairs.h"
#include "io/dxf_write/text_escape.h"

namespace quodra::io {

std::string handle_by_name_or_first(const std::vector<std::pair<std::string, std::string>>& list,
                                    std::string_view name) {
  for (const auto& [n, h] : list)
    if (base::ascii_iequal(n, name)) return h;
  return list.empty() ? "0" : list.front().second;
}

namespace {

void write_leader(EntityWriteArgs& a, std::string_view handle, const doc::Common& c, const doc::Leader& l) {
  DxfPairWriter& w = a.w;
  write_entity_head(a, "LEADER", handle, c, "AcDbLeader");
  w.text(3, l.style);
  w.push_int_pair(71, l.arrow ? 1 : 0);
  w.push_int_pair(72, l.spline ? 1 : 0);
  w.push_int_pair(76, std::int64_t(l.vertices.size()));
  for (const geom::Vec3& v : l.vertices) w.push_point_pairs(10, v);
}

}  // namespace

std::uint64_t mleader_part_count(const doc::MLeader& m) {
  // As write_mleader_parts: a line with the landing added needs two points.
  std::uint64_t n = 0;
  for (std::size_t i = 0; i < m.leaders.size() && i < kMaxMLeaderLines; ++i) n += m.leaders[i].empty() ? 0 : 1;
  return n + (m.text ? 1 : 0) + (m.block ? 1 : 0);
}

namespace {

void write_mleader_parts(EntityWriteArgs& a, const doc::Entity& e, const doc::MLeader& m) {
  // Each part takes its handle from the counter as it is written; the multileader's
  // entry (where the plan made one) then lists them for the groups and sort tables.
  const auto planned = a.ctx.mleader_part_handles.find(e.handle.value);
  std::vector<std::uint64_t> taken;
  auto take = [&] {
    taken.push_back(a.w.take_number());
    return taken.back();
  };
  std::string style = doc::header_text_or(a.drawing.header, "DIMSTYLE", "Standard");
  std::size_t n = 0;
  for (const auto& line : m.leaders) {
    if (n++ == kMaxMLeaderLines) break;
    doc::Leader l;
    l.vertices = line;
    l.vertices.push_back(m.landing);
    l.style = style;
    l.arrow = true;
    l.spline = m.spline;
    if (l.vertices.size() < 2) continue;
    write_leader(a, handle_text(take()), e.common, l);
  }
  if (m.text) {
    doc::Entity t{doc::Handle{take()}, e.common, doc::clone_mtext(*m.text)};
    t.common.set_xdata({});
    write_entity_pairs(a, t);
  }
  if (m.block) {
    doc::Entity b{doc::Handle{take()}, e.common, *m.block};
    b.common.set_xdata({});
    write_entity_pairs(a, b);
  }
  if (planned != a.ctx.mleader_part_handles.end()) planned->second = std::move(taken);
}

// The attribute values of a block content, each under the handle of the first
// attribute definition of the block with its tag; values without one are left out.
void write_content_attributes(DxfPairWriter& w, const DxfWriteContext& ctx, const doc::Insert& content) {
  if (content.attribs.empty()) return;
  doc::SharedBlock block = ctx.records.block(content.block);
  if (!block) return;
  std::vector<std::pair<std::uint64_t, const std::string*>> defs;
  ctx.references.entities(*block).for_each([&](const doc::Entity& e) {
    if (const auto* def = e.kind.get_if<doc::AttDef>()) defs.emplace_back(e.handle.value, &def->tag);
  });
  std::int64_t written = 0;
  for (const doc::Attrib& at : content.attribs) {
    auto def = std::find_if(defs.begin(), defs.end(), [&](const auto& p) { return base::ascii_iequal(*p.second, at.tag); });
    if (def == defs.end()) continue;
    w.handle(330, def->first);
    w.push_int_pair(177, written++);
    w.real(44, 0.0);
    w.text(302, at.text.value);
  }
}

}  // namespace

void write_multileader_body(DxfPairWriter& w, const DxfWriteContext& ctx, const doc::MLeader& m,
                            const MultileaderHandles& h) {
  // One content only: a block that is written wins over the text.
  const bool has_block = m.block && h.block != "0";
  const doc::MText* text = has_block ? nullptr : (m.text ? &*m.text : nullptr);
  double style_height = 0.18, style_gap = 0.09;
  for (const doc::MLeaderStyle* s : ctx.records.mleader_styles())
    if (base::ascii_iequal(s->name, m.style) && ctx.references.written(ReferenceContent::Symbol::MLeaderStyle, s->name)) {
      style_height = s->text_height;
      style_gap = s->landing_gap;
      break;
    }
  // The dogleg runs from the landing towards the content.
  const double content_x = has_block ? m.block->insert.x : text ? text->insert.x : m.landing.x;
  const double dir = (has_block || text) && m.landing.x > content_x ? -1.0 : 1.0;
  // Attachment classes of the text: vertical 0 top, 2 middle, 4 bottom; horizontal
  // 0 left, 1 centre, 2 right.
  std::int64_t att_v = 0, att_h = 0;
  if (text && text->attach > 0) {
    std::int64_t at = std::min<std::int64_t>(text->attach, 9);
    att_v = at <= 3 ? 0 : at <= 6 ? 2 : 4;
    att_h = (at - 1) % 3;
  }
  w.push_int_pair(270, 2);
  w.text(300, "CONTEXT_DATA{");
  w.real(40, 1.0);
  // The dogleg's end, on the content's side of the landing.
  w.push_point_pairs(10, m.landing.x + dir * m.dogleg, m.landing.y, m.landing.z);
  w.real(41, text ? text->height : style_height);
  w.real(140, m.arrow_size);
  w.real(145, style_gap);
  w.push_int_pair(174, att_v);
  w.push_int_pair(175, att_v);
  w.push_int_pair(176, att_h);
  w.push_int_pair(177, 1);
  w.push_int_pair(290, text ? 1 : 0);
  if (text) {
    const doc::MText& t = *text;
    w.text(304, t.contents);
    w.push_point_pairs(11, 0.0, 0.0, 1.0);
    if (h.text_style != "0") w.text(340, h.text_style);
    w.push_point_pairs(12, t.insert);
    w.push_point_pairs(13, std::cos(t.rotation), std::sin(t.rotation), 0.0);
    w.real(42, t.rotation);
    w.real(43, t.width);
    w.real(44, 0.0);
    w.real(45, t.line_spacing);
    w.push_int_pair(170, t.line_spacing_exact ? 2 : 1);
    w.push_int_pair(90, -1056964608);
    w.push_int_pair(171, att_h + 1);
    w.push_int_pair(172, 1);
    w.push_int_pair(91, -939524096);
    w.real(141, 1.5);
    w.push_int_pair(92, 0);
    w.push_int_pair(291, 0);
    w.push_int_pair(292, 0);
    w.push_int_pair(173, 0);
    w.push_int_pair(293, 0);
    w.real(142, 0.0);
    w.real(143, 0.0);
    w.push_int_pair(294, 0);
    w.push_int_pair(295, 0);
  }
  w.push_int_pair(296, has_block ? 1 : 0);
  if (has_block) {
    const doc::Insert& b = *m.block;
    w.text(341, h.block);
    w.push_point_pairs(14, 0.0, 0.0, 1.0);
    w.push_point_pairs(15, b.insert);
    w.push_point_pairs(16, b.scale);
    w.real(46, b.rotation);
    w.push_int_pair(93, -1056964608);
    // Insert point, rotation and scale about the block's base point, as a reference
    // places the block.
    doc::Vec3 base{};
    if (doc::SharedBlock def = ctx.records.block(b.block)) base = def->base_point;
    const double c = std::cos(b.rotation), s = std::sin(b.rotation);
    const double sx = b.scale.x, sy = b.scale.y, sz = b.scale.z;
    const double mtx[16] = {sx * c, -sy * s, 0, b.insert.x - (sx * c * base.x - sy * s * base.y),
                            sx * s, sy * c,  0, b.insert.y - (sx * s * base.x + sy * c * base.y),
                            0,      0,       sz, b.insert.z - sz * base.z,
                            0,      0,       0,  1};
    for (double v : mtx) w.real(47, v);
  }
  w.push_point_pairs(110, 0.0, 0.0, m.landing.z);
  w.push_point_pairs(111, 1.0, 0.0, 0.0);
  w.push_point_pairs(112, 0.0, 1.0, 0.0);
  w.push_int_pair(297, 0);
  // Without leader lines there is no leader block: the content's own position places
  // the content.
  if (!m.leaders.empty()) {
    w.text(302, "LEADER{");
    w.push_int_pair(290, 1);
    w.push_int_pair(291, 1);
    w.push_point_pairs(10, m.landing);
    w.push_point_pairs(11, dir, 0.0, 0.0);
    w.push_int_pair(90, 0);
    w.real(40, m.dogleg);
    std::int64_t index = 0;
    for (const auto& line : m.leaders) {
      w.text(304, "LEADER_LINE{");
      for (const geom::Vec3& v : line) w.push_point_pairs(10, v);
      w.push_int_pair(91, index++);
      w.text(305, "}");
    }
    w.push_int_pair(271, 0);
    w.text(303, "}");
  }
  w.push_int_pair(272, 9);
  w.push_int_pair(273, 9);
  w.text(301, "}");
  w.text(340, h.style);
  // Every property is the entity's own, not its style's.
  w.push_int_pair(90, 593617);
  w.push_int_pair(170, m.leaders.empty() ? 0 : m.spline ? 2 : 1);
  w.push_int_pair(91, -1056964608);
  w.push_int_pair(171, -2);
  w.push_int_pair(290, 1);
  w.push_int_pair(291, m.dogleg > 0 ? 1 : 0);
  w.real(41, m.dogleg);
  w.real(42, m.arrow_size);
  w.push_int_pair(172, has_block ? 1 : text ? 2 : 0);
  if (h.text_style != "0") w.text(343, h.text_style);
  w.push_int_pair(173, att_v);
  w.push_int_pair(95, att_v);
  w.push_int_pair(174, 1);
  w.push_int_pair(175, att_h);
  w.push_int_pair(92, -1056964608);
  w.push_int_pair(292, 0);
  if (has_block) {
    w.text(344, h.block);
    w.push_int_pair(93, -1056964608);
    w.push_point_pairs(10, m.block->scale);
    w.real(43, m.block->rotation);
    w.push_int_pair(176, 1);
    write_content_attributes(w, ctx, *m.block);
  }
  w.push_int_pair(293, 0);
  w.push_int_pair(294, 0);
  w.push_int_pair(178, 0);
  w.push_int_pair(179, 1);
  w.real(45, 1.0);
  w.push_int_pair(271, 0);
  w.push_int_pair(272, 9);
  w.push_int_pair(273, 9);
}

namespace {

void write_multileader(EntityWriteArgs& a, const doc::Entity& e, const doc::MLeader& m) {
  write_entity_head(a, "MULTILEADER", handle_text(e.handle.value), e.common, "AcDbMLeader");
  MultileaderHandles h;
  h.style = handle_by_name_or_first(a.ctx.objects.mleader_style_handles, m.style);
  // "0" when the text's style is not written: the record then names none.
  h.text_style = m.text ? writer_handle_by_name(a.ctx, m.text->style) : "0";
  h.block = m.block ? writer_block_handle(a.ctx, m.block->block) : "0";
  write_multileader_body(a.w, a.ctx, m, h);
  write_kept_xdata(a.w, xdata_of(e.common));
}

}  // namespace

void write_leader_entity(EntityWriteArgs& a, const doc::Entity& e) {
  if (const auto* l = e.kind.get_if<doc::Leader>()) {
    // A leader of fewer than two points has no path; readers discard it as invalid.
    if (l->vertices.size() < 2) return;
    write_leader(a, handle_text(e.handle.value), e.common, *l);
    write_kept_xdata(a.w, xdata_of(e.common));
  } else if (const auto* m = e.kind.get_if<doc::MLeader>()) {
    if (a.ctx.content_version >= 2) write_multileader(a, e, *m);
    else write_mleader_parts(a, e, *m);
  }
}

}  // namespace quodra::io
