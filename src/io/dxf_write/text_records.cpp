// TEXT, MTEXT and ATTDEF records, and the text bodies that ATTRIB records share, with
// the embedded multiline text of multiline attributes.
#include <algorithm>
#include <cmath>

#include "base/ascii.h"
#include "io/dxf_write/entity_writer.h"
#include "io/dxf_write/kept_pairs.h"
#include "io/dxf_write/text_escape.h"
#include "render/style_font.h"
#include "render/text_boxes.h"
#include "text/text_codes.h"
#include "text/text_placement.h"

namespace quodra::io {

geom::Vec3 text_first_alignment_point(const doc::Drawing& d, const doc::Text& t) {
  const geom::Vec3 insert = t.insert;
  if (!t.align_pt || t.halign == doc::TextHAlign::Aligned || t.halign == doc::TextHAlign::Fit ||
      (t.halign == doc::TextHAlign::Left && t.valign == doc::TextVAlign::Baseline))
    return insert;
  const geom::Vec3 align = *t.align_pt;
  // Where the text starts when laid out from its alignment point, as it is drawn.
  const text::TextLayout layout =
      text::layout_text_outlines(render::style_font(d, t.style), t.value, render::text_layout_params(d, t), false);
  geom::Vec2 start = text::place_point(layout, geom::Vec2{0.0, 0.0});
  if (!std::isfinite(start.x) || !std::isfinite(start.y)) start = insert.xy();
  const geom::Vec3 computed{start.x, start.y, insert.z};
  if (insert.x == align.x && insert.y == align.y) return computed;
  // A stored insertion point close to that start is kept as the file had it.
  const double h = std::fabs(t.height), r = t.rotation;
  const double dx = insert.x - computed.x, dy = insert.y - computed.y;
  const double u = dx * std::cos(r) + dy * std::sin(r);
  const double v = dy * std::cos(r) - dx * std::sin(r);
  bool near = false;
  if (t.value.find('\n') == std::string::npos) {
    const double width = text::text_width(t.value, h, std::fabs(t.width_factor));
    near = std::fabs(u) <= 0.5 * h + 0.1 * width && std::fabs(v) <= 0.2 * h;
  } else {
    near = std::hypot(u, v) <= 0.5 * h + 0.2 * std::hypot(align.x - computed.x, align.y - computed.y);
  }
  return near ? insert : computed;
}

void write_text_geometry(DxfPairWriter& w, const doc::Text& t, geom::Vec3 first, const DxfWriteContext& ctx) {
  w.push_point_pairs(10, first);
  w.real(40, t.height);
  w.text(1, single_line_value(ctx, t.value));
  if (t.rotation != 0.0) w.angle_deg(50, t.rotation);
  if (!(std::fabs(t.width_factor - 1.0) <= 1e-12)) w.real(41, t.width_factor);
  if (t.oblique != 0.0) w.angle_deg(51, t.oblique);
  w.text(7, t.style);
  if (t.halign != doc::TextHAlign::Left) w.push_int_pair(72, std::int64_t(t.halign));
  if (t.align_pt) w.push_point_pairs(11, *t.align_pt);
}

namespace {

void write_attribute_tail(DxfPairWriter& w, const doc::Attrib& at, const std::string* prompt,
                          const DxfWriteContext& ctx) {
  const std::uint8_t version = ctx.content_version;
  w.text(100, prompt ? "AcDbAttributeDefinition" : "AcDbAttribute");
  if (version > 2) w.push_int_pair(280, 0);
  if (prompt) w.text(3, single_line_value(ctx, *prompt));
  w.text(2, at.tag);
  w.push_int_pair(70, (at.invisible ? 1 : 0) | (at.constant ? 2 : 0) | (at.modes.verify ? 4 : 0) | (at.modes.preset ? 8 : 0));
  if (at.text.valign != doc::TextVAlign::Baseline) w.push_int_pair(74, std::int64_t(at.text.valign));
  if (version > 1) w.push_int_pair(280, at.modes.lock_position ? 1 : 0);
}

// The layout of MText columns: the DWG route reads the column data without the count,
// 2018 files carry the embedded object unless the caller asks for column data, older
// ones the column data.
std::uint8_t column_mode(const DxfWriteContext& ctx) {
  if (ctx.content_version_given) return 2;
  return ctx.content_version >= 5 && !ctx.mtext_column_data ? 0 : 1;
}

// Multiline attributes exist from 2007 files on; the DWG route keeps them for 2018 only.
bool writes_embedded_mtext(const DxfWriteContext& ctx) {
  return ctx.content_version >= (ctx.content_version_given ? 5 : 2);
}

}  // namespace

void write_attribute_mtext(DxfPairWriter& w, const doc::Attrib& at, bool definition, const DxfWriteContext& ctx) {
  std::optional<doc::MText> mt = doc::attrib_mtext(at);
  if (!mt) return;
  w.push_int_pair(71, definition ? 4 : 2);
  w.push_int_pair(72, definition ? 0 : 1);
  w.push_point_pairs(11, at.text.align_pt ? *at.text.align_pt : at.text.insert);
  w.text(101, "Embedded Object");
  w.push_point_pairs(10, mt->insert);
  w.real(40, mt->height);
  w.real(41, mt->width);
  w.real(46, 0.0);
  w.push_int_pair(71, mt->attach >= 1 && mt->attach <= 9 ? mt->attach : 1);
  w.push_int_pair(72, 5);
  std::string contents = multiline_value(ctx, mt->contents);
  auto pieces = split_text_chunks(contents);
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) w.text(3, pieces[i]);
  w.text(1, pieces.back());
  w.text(7, mt->style);
  if (mt->rotation != 0.0) w.push_point_pairs(11, std::cos(mt->rotation), std::sin(mt->rotation), 0.0);
  w.push_int_pair(73, mt->line_spacing_exact ? 2 : 1);
  w.real(44, mt->line_spacing);
}

void write_text_body(DxfPairWriter& w, const doc::Drawing& d, const doc::Text& t, const doc::Attrib* attribute,
                     const std::string* prompt, const DxfWriteContext& ctx) {
  geom::Vec3 first = text_first_alignment_point(d, t);
  // A definition without a default value is placed by the extent of its tag.
  const geom::Vec3& in = t.insert;
  if (attribute && prompt && t.value.empty() && (first.x != in.x || first.y != in.y || first.z != in.z)) {
    doc::Text tagged = t;
    tagged.value = attribute->tag;
    first = text_first_alignment_point(d, tagged);
  }
  write_text_geometry(w, t, first, ctx);
  if (!attribute) {
    w.text(100, "AcDbText");
    if (t.valign != doc::TextVAlign::Baseline) w.push_int_pair(73, std::int64_t(t.valign));
    return;
  }
  write_attribute_tail(w, *attribute, prompt, ctx);
}

void write_mtext_body(EntityWriteArgs& a, const doc::MText& m) {
  DxfPairWriter& w = a.w;
  w.push_point_pairs(10, m.insert);
  w.real(40, m.height);
  w.real(41, m.width);
  w.push_int_pair(71, m.attach >= 1 && m.attach <= 9 ? m.attach : 1);
  w.push_int_pair(72, 5);
  std::string contents = multiline_value(a.ctx, m.contents);
  auto pieces = split_text_chunks(contents);
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) w.text(3, pieces[i]);
  w.text(1, pieces.back());
  w.text(7, m.style);
  if (a.ctx.content_version_given) {
    // A DWG keeps the direction only (read back to the same angle), and the heights of
    // columns follow under 50, where a reader would take the first for the angle.
    w.push_point_pairs(11, std::cos(m.rotation), std::sin(m.rotation), 0.0);
  } else if (m.rotation != 0.0) {
    w.angle_deg(50, m.rotation);
  }
  w.push_int_pair(73, m.line_spacing_exact ? 2 : 1);
  w.real(44, m.line_spacing);
  if (m.background) {
    std::int64_t mask = m.background->mask & (1 | 2 | 16);
    if (mask != 0) {
      w.push_int_pair(90, mask);
      if ((mask & 3) == 1 && m.background->color) {
        const doc::Color& bc = *m.background->color;
        w.push_int_pair(63, color_number(bc));
        if (const auto* t = std::get_if<doc::Color::True>(&bc.v))
          w.push_int_pair(421, std::int64_t(t->value.r) * 65536 + std::int64_t(t->value.g) * 256 + t->value.b);
      }
      double s = m.background->scale;
      w.real(45, std::isfinite(s) ? std::clamp(s, 1.0, 5.0) : 1.5);
    }
  }
  for (dxf::DxfPair& p : mtext_column_pairs(m, column_mode(a.ctx))) w.pair(std::move(p));
}

namespace {

// An MText's kept extended data without the column groups of older files: the reader
// took the columns into the model, which writes them in its own form, and joined the
// further column records those groups point at.
std::vector<doc::RawTag> without_mtext_column_groups(std::span<const doc::RawTag> xdata) {
  static constexpr std::string_view kGroups[] = {"ACAD_MTEXT_COLUMN_INFO", "ACAD_MTEXT_COLUMNS", "ACAD_MTEXT_DEFINED_HEIGHT"};
  std::vector<doc::RawTag> out;
  bool acad = false;
  std::string_view inside;  // the group being left out
  std::size_t acad_at = 0;
  for (const doc::RawTag& t : xdata) {
    if (t.code == 1001) {
      if (acad && out.size() == acad_at + 1) out.pop_back();  // nothing else of "ACAD" is left
      acad = base::ascii_iequal(base::trim_ascii(t.value), "ACAD");
      acad_at = out.size();
      inside = {};
    } else if (acad && t.code == 1000) {
      const std::string_view v = base::trim_ascii(t.value);
      if (!inside.empty()) {
        if (v.size() == inside.size() + 4 && v.starts_with(inside) && v.ends_with("_END")) inside = {};
        continue;
      }
      const auto* g = std::find_if(std::begin(kGroups), std::end(kGroups), [&](std::string_view k) {
        return v.size() == k.size() + 6 && v.starts_with(k) && v.ends_with("_BEGIN");
      });
      if (g != std::end(kGroups)) {
        inside = *g;
        continue;
      }
    } else if (!inside.empty()) {
      continue;
    }
    out.push_back(t);
  }
  if (acad && out.size() == acad_at + 1) out.pop_back();
  return out;
}

}  // namespace

void write_text_entity(EntityWriteArgs& a, const doc::Entity& e) {
  DxfPairWriter& w = a.w;
  const doc::Common& c = e.common;
  std::string h = handle_text(e.handle.value);
  if (const auto* t = e.kind.get_if<doc::Text>()) {
    write_entity_head(a, "TEXT", h, c, "AcDbText");
    if (c.thickness() != 0.0) w.real(39, c.thickness());
    write_text_body(w, a.drawing, *t, nullptr, nullptr, a.ctx);
  } else if (const auto* m = e.kind.get_if<doc::MText>()) {
    write_entity_head(a, "MTEXT", h, c, "AcDbMText");
    write_mtext_body(a, *m);
    // Column groups the reader did not take into the model are written back as read.
    if (m->columns)
      write_kept_xdata(w, without_mtext_column_groups(xdata_of(c)));
    else
      write_kept_xdata(w, xdata_of(c));
    return;
  } else if (const auto* d = e.kind.get_if<doc::AttDef>()) {
    write_entity_head(a, "ATTDEF", h, c, "AcDbText");
    write_text_body(w, a.drawing, d->text, d, &d->prompt, a.ctx);
    if (writes_embedded_mtext(a.ctx)) write_attribute_mtext(w, *d, true, a.ctx);
  }
  write_kept_xdata(w, xdata_of(c));
}

void write_attribute_text(DxfPairWriter& w, const doc::Drawing& d, const doc::Attrib& at, const DxfWriteContext& ctx) {
  write_text_body(w, d, at.text, &at, nullptr, ctx);
  if (writes_embedded_mtext(ctx)) write_attribute_mtext(w, at, false, ctx);
}

}  // namespace quodra::io
