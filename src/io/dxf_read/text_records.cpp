// Single-line text, multiline text and attributes from their records: justification,
// caret escapes, mirroring by the extrusion, columns and backgrounds.
#include <algorithm>
#include <cmath>

#include "base/ascii.h"
#include "text/mtext_codes.h"

#include "io/dxf_read/entity_record.h"
#include "io/dxf_read/pair_values.h"
#include "io/payloads/program_xdata.h"

namespace quodra::io {

std::string decode_caret(std::string s) {
  if (s.find('^') == std::string::npos) return s;
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '^' && i + 1 < s.size()) {
      char n = s[i + 1];
      if (n == ' ') { out += '^'; ++i; continue; }
      if (n >= '@' && n <= '_') { out += char(n - '@'); ++i; continue; }
    }
    out += s[i];
  }
  return out;
}

namespace {

doc::Text text_from(DxfPairs pairs, DxfPairs valign_pairs, doc::Vec3 ex, std::int32_t valign_code) {
  doc::Text t;
  std::int64_t h = pair_int_or(pairs, 72, 0), v = pair_int_or(valign_pairs, valign_code, 0);
  t.halign = (h >= 0 && h <= 5) ? doc::TextHAlign(h) : doc::TextHAlign::Left;
  t.valign = (v >= 1 && v <= 3) ? doc::TextVAlign(v) : doc::TextVAlign::Baseline;
  const bool vertical = t.valign != doc::TextVAlign::Baseline;
  const bool has_align = has_code(pairs, 11);
  const doc::Vec3 insert = pair_point(pairs, 10), align = pair_point(pairs, 11);
  const double height = pair_real_or(pairs, 40, 0.2);
  // A text of no height would vanish from every view and divide its fit by zero.
  t.height = height > 1e-9 ? height : 1e-9;
  t.value = decode_caret(pair_text_or(pairs, 1, ""));
  t.rotation = deg_to_rad(pair_real_or(pairs, 50, 0.0));
  t.width_factor = pair_real_or(pairs, 41, 1.0);
  t.oblique = deg_to_rad(pair_real_or(pairs, 51, 0.0));
  t.style = pair_text_or(pairs, 7, "Standard");
  if (ex.z >= 0) {
    t.insert = insert;
    // Left-baseline text is placed by its first point only.
    if (has_align && (t.halign != doc::TextHAlign::Left || vertical)) t.align_pt = align;
    return t;
  }
  // Seen from below the text runs backwards: it becomes the readable text over the same
  // place, its baseline turned the other way and its anchor on the other end.
  const doc::Vec3 iw = ocs_to_wcs_point(ex, insert);
  const std::optional<doc::Vec3> aw = has_align ? std::optional(ocs_to_wcs_point(ex, align)) : std::nullopt;
  t.rotation = norm_angle(-t.rotation);
  switch (t.halign) {
    case doc::TextHAlign::Left:
      t.halign = doc::TextHAlign::Right;
      t.insert = iw;
      t.align_pt = aw && vertical ? *aw : iw;
      break;
    case doc::TextHAlign::Right:
      t.halign = doc::TextHAlign::Left;
      t.insert = aw.value_or(iw);
      if (vertical) t.align_pt = t.insert;
      break;
    case doc::TextHAlign::Aligned:
    case doc::TextHAlign::Fit:
      t.insert = aw.value_or(iw);
      t.align_pt = iw;
      break;
    default:
      t.insert = iw;
      t.align_pt = aw;
      break;
  }
  return t;
}

// Columns kept in the embedded object of 2018 files (the pairs from its 101 pair on),
// with the column width; none when its column type is neither static nor dynamic.
std::optional<std::pair<doc::MTextColumns, double>> embedded_columns(DxfPairs emb, double main_height) {
  if (!emb.empty() && emb.front().code == 101) emb = emb.subspan(1);
  emb = own_pairs(emb);
  std::int64_t kind = pair_int_or(emb, 71, 0);
  if (kind != 1 && kind != 2) return std::nullopt;
  doc::MTextColumns c;
  c.kind = kind == 2 ? doc::MTextColumnKind::Dynamic : doc::MTextColumnKind::Static;
  std::vector<double> heights;
  for (const auto& p : emb)
    if (p.code == 46 && heights.size() < 1000) {
      double h = pair_real_value(p);
      heights.push_back(h > 0 ? h : 0.0);
    }
  c.auto_height = pair_int_or(emb, 73, 0) != 0;
  c.flow_reversed = pair_int_or(emb, 74, 0) != 0;
  double raw_width = pair_real_or(emb, 44, 0.0), raw_gutter = pair_real_or(emb, 45, 0.0);
  double extents = pair_real_or(emb, 42, 0.0);
  c.gutter = raw_gutter > 0 ? raw_gutter : 0.0;
  double width = raw_width > 0 ? raw_width : 0.0;
  double inner = pair_real_or(emb, 41, 0.0);
  c.height = main_height > 0 ? main_height : inner > 0 ? inner : !heights.empty() && heights.front() > 0 ? heights.front() : 0.0;
  std::int64_t count = 1;
  if (auto n = pair_int_opt(emb, 72); n && *n > 0) count = *n;
  else if (n && raw_width + raw_gutter > 0 && extents > 0)
    count = std::int64_t(std::llround(std::clamp((extents + raw_gutter) / (raw_width + raw_gutter), 0.0, 1000.0)));
  c.count = std::uint16_t(std::clamp<std::int64_t>(count, 1, 1000));
  if (c.kind == doc::MTextColumnKind::Dynamic && !c.auto_height) {
    c.height = 0.0;
    for (double h : heights) c.height = std::max(c.height, h);
    c.heights = std::move(heights);
  }
  return std::make_pair(std::move(c), width);
}

// Columns that files before 2018 keep in the "ACAD" extended data, between
// ACAD_MTEXT_COLUMN_INFO_BEGIN and _END: each setting a 1070 with its group code, then
// its value; the manual heights follow their count (50). The defined height of equal
// columns is the record's own 46, else (files before 2007 have none) the 46 setting
// between ACAD_MTEXT_DEFINED_HEIGHT_BEGIN and _END. With the column width, when set.
std::optional<std::pair<doc::MTextColumns, double>> xdata_columns(DxfPairs pairs, std::optional<double> main_height) {
  DxfPairs acad = xdata_for_app(pairs, "ACAD");
  std::string scratch;
  if (!main_height)
    for (std::size_t k = 0; k + 2 < acad.size(); ++k)
      if (acad[k].code == 1000 && pair_text(acad[k], scratch) == "ACAD_MTEXT_DEFINED_HEIGHT_BEGIN" &&
          acad[k + 1].code == 1070 && dxf::pair_value_as_int(acad[k + 1]) == 46 && acad[k + 2].code == 1040) {
        main_height = pair_real_value(acad[k + 2]);
        break;
      }
  std::size_t i = 0;
  while (i < acad.size() && !(acad[i].code == 1000 && pair_text(acad[i], scratch) == "ACAD_MTEXT_COLUMN_INFO_BEGIN")) ++i;
  if (i == acad.size()) return std::nullopt;
  std::int64_t kind = 0, count = 1;
  doc::MTextColumns c;
  double width = 0.0, defined = std::max(0.0, main_height.value_or(0.0));
  std::vector<double> heights;
  for (++i; i + 1 < acad.size() && acad[i].code == 1070; i += 2) {
    const std::int64_t code = dxf::pair_value_as_int(acad[i]);
    const auto& v = acad[i + 1];
    if (code == 75) kind = dxf::pair_value_as_int(v);
    else if (code == 76) count = dxf::pair_value_as_int(v);
    else if (code == 78) c.flow_reversed = dxf::pair_value_as_int(v) != 0;
    else if (code == 79) c.auto_height = dxf::pair_value_as_int(v) != 0;
    else if (code == 48) width = pair_real_value(v);
    else if (code == 49) c.gutter = std::max(0.0, pair_real_value(v));
    else if (code == 46) defined = std::max(0.0, pair_real_value(v));
    else if (code == 50) {
      std::int64_t n = std::clamp<std::int64_t>(dxf::pair_value_as_int(v), 0, 1000);
      for (; n > 0 && i + 2 < acad.size() && acad[i + 2].code == 1040; --n, ++i) {
        const double h = pair_real_value(acad[i + 2]);
        heights.push_back(h > 0 ? h : 0.0);
      }
    }
  }
  if (kind != 1 && kind != 2) return std::nullopt;
  c.kind = kind == 2 ? doc::MTextColumnKind::Dynamic : doc::MTextColumnKind::Static;
  c.count = std::uint16_t(std::clamp<std::int64_t>(count, 1, 1000));
  c.height = defined;
  if (c.kind == doc::MTextColumnKind::Dynamic && !c.auto_height) {
    c.height = 0.0;
    for (double h : heights) c.height = std::max(c.height, h);
    c.heights = std::move(heights);
  }
  // One column that no set height can break lays out as plain text: the groups stay
  // in the kept extended data as read, which other readers take as they wrote them.
  const bool can_break = c.kind == doc::MTextColumnKind::Dynamic && !c.auto_height && c.height > 0;
  if (c.count <= 1 && !can_break) return std::nullopt;
  return std::make_pair(std::move(c), width > 0 ? width : 0.0);
}

// The parts of a multiline text record: its own pairs before the embedded object, that
// object from its 101 pair on, and the pairs before the column data (the first 75 pair).
struct MTextPairs {
  DxfPairs main;
  DxfPairs embedded;
  DxfPairs front;
};

MTextPairs split_mtext_pairs(DxfPairs pairs) {
  MTextPairs out{pairs, {}, {}};
  for (std::size_t i = 0; i < pairs.size(); ++i)
    if (pairs[i].code == 101) {
      out.main = pairs.subspan(0, i);
      out.embedded = pairs.subspan(i);
      break;
    }
  out.main = own_pairs(out.main);
  out.front = out.main;
  for (std::size_t i = 0; i < out.main.size(); ++i)
    if (out.main[i].code == 75) {
      out.front = out.main.subspan(0, i);
      break;
    }
  return out;
}

}  // namespace

doc::Text read_text_geometry(DxfPairs pairs, doc::Vec3 ex) {
  return text_from(pairs, pairs, ex, has_code(pairs, 73) ? 73 : 74);
}

std::string decode_mtext_carets(std::string s) {
  if (s.find('^') == std::string::npos) return s;
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '^' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    char n = s[i + 1];
    if (n == ' ') { out += '^'; ++i; }
    else if (n == 'I') { out += '\t'; ++i; }
    else if (n == 'J') { out += '\n'; ++i; }
    else if (n == 'M') { out += '\r'; ++i; }
    else if (n == '^') out += '^';
    else { out += '^'; out += n; ++i; }
  }
  return out;
}

std::optional<std::pair<doc::MTextColumns, double>> read_mtext_columns(DxfPairs pairs) {
  const auto [main, embedded, front] = split_mtext_pairs(pairs);
  if (front.size() == main.size()) {
    if (auto c = embedded_columns(embedded, pair_real_or(main, 46, 0.0))) return c;
  } else if (front.size() < main.size()) {
    DxfPairs cols = main.subspan(front.size());
    std::int64_t kind = pair_int_or(cols, 75, 0);
    if (kind == 1 || kind == 2) {
      doc::MTextColumns c;
      c.kind = kind == 2 ? doc::MTextColumnKind::Dynamic : doc::MTextColumnKind::Static;
      std::vector<double> heights;
      for (const auto& p : cols)
        if (p.code == 50 && heights.size() < 1000) {
          double h = pair_real_value(p);
          heights.push_back(h > 0 ? h : 0.0);
        }
      auto count = pair_int_opt(cols, 76);
      if (count && std::int64_t(heights.size()) == *count + 1) heights.erase(heights.begin());
      c.count = std::uint16_t(std::clamp<std::int64_t>(count ? *count : std::int64_t(heights.size()), 1, 1000));
      c.auto_height = pair_int_or(cols, 79, 0) != 0;
      c.flow_reversed = pair_int_or(cols, 78, 0) != 0;
      double g = pair_real_or(cols, 49, 0.0);
      c.gutter = g > 0 ? g : 0.0;
      double cw = pair_real_or(cols, 48, 0.0);
      double defined = std::max(0.0, pair_real_or(main, 46, 0.0));
      if (c.kind == doc::MTextColumnKind::Dynamic && !c.auto_height) {
        for (double h : heights) c.height = std::max(c.height, h);
        c.heights = std::move(heights);
      } else {
        c.height = !heights.empty() && heights.front() > 0 ? heights.front() : defined;
      }
      return std::make_pair(std::move(c), cw > 0 ? cw : 0.0);
    }
  }
  return xdata_columns(pairs, pair_real_opt(main, 46));
}

doc::MText read_mtext_geometry(DxfPairs pairs, doc::Vec3 ex) {
  doc::MText m;
  const auto [main, embedded, front] = split_mtext_pairs(pairs);
  m.insert = pair_point(front, 10);
  const double height = pair_real_or(front, 40, 0.2);
  m.height = height > 1e-9 ? height : 1e-9;
  double w = pair_real_or(main, 41, 0.0);
  m.width = w > 0 ? w : 0.0;
  std::int64_t a = pair_int_or(main, 71, 1);
  m.attach = std::uint8_t(std::clamp<std::int64_t>(a, 1, 9));
  m.rotation = deg_to_rad(pair_real_or(front, 50, 0.0));
  bool by_direction = false;
  if (has_code(front, 11) && has_code(front, 21)) {
    double dx = pair_real_or(front, 11, 0.0), dy = pair_real_or(front, 21, 0.0);
    if (dx != 0 || dy != 0) {
      m.rotation = direction_angle(dx, dy);
      by_direction = true;
    }
  }
  if (ex.z < 0) {
    // Seen from below the text runs backwards: it becomes the readable text over the same
    // place, anchored on its other side and turned half round its direction. A direction
    // is a world vector, and so is the world x axis that a text with neither a direction
    // nor an angle runs along; a bare angle is measured in the plane seen from below,
    // where it turns the other way.
    const bool world_direction = by_direction || !has_code(front, 50);
    m.rotation = world_direction ? norm_angle(m.rotation + 3.141592653589793) : norm_angle(-m.rotation);
    int col = (m.attach - 1) % 3;
    if (col == 0) m.attach = std::uint8_t(m.attach + 2);
    else if (col == 2) m.attach = std::uint8_t(m.attach - 2);
  }
  m.style = pair_text_or(front, 7, "Standard");
  std::string contents, scratch, last;
  bool has1 = false;
  for (const auto& p : main) {
    if (p.code == 3) contents.append(pair_text(p, scratch));
    else if (p.code == 1 && !has1) {
      last = std::string(pair_text(p, scratch));
      has1 = true;
    }
  }
  m.contents = decode_mtext_carets(contents + last);
  m.line_spacing = pair_real_or(front, 44, 1.0);
  m.line_spacing_exact = pair_int_or(front, 73, 1) == 2;
  if (auto mask = pair_int_opt(front, 90); mask && (*mask & 0x13)) {
    doc::MTextBackground bg;
    bg.mask = std::uint8_t(*mask & 0x13);
    if (auto t = pair_int_opt(front, 421)) bg.color = true_color_from_int(*t);
    else if (auto i = pair_int_opt(front, 63)) {
      std::int64_t low = *i & 0xFFFF;
      bg.color = low == 0 ? doc::Color::by_block() : low <= 255 ? doc::Color::index(std::uint8_t(low)) : doc::Color::by_layer();
    }
    bg.scale = std::clamp(pair_real_or(front, 45, 1.5), 1.0, 5.0);
    m.background = bg;
  }
  if (auto c = read_mtext_columns(pairs)) {
    if (c->second > 0) m.width = c->second;
    m.columns = std::move(c->first);
  }
  return m;
}

doc::AttribModes read_attrib_modes(DxfPairs front) {
  doc::AttribModes m;
  std::int64_t f = pair_int_or(front, 70, 0);
  m.verify = f & 4;
  m.preset = f & 8;
  // The lock flag is a 280 after the tag; the 280 before it is the record's version.
  std::string scratch;
  std::size_t tag = 0;
  for (std::size_t i = 0; i < front.size(); ++i)
    if (front[i].code == 100 && base::trim_ascii(pair_text(front[i], scratch)).starts_with("AcDbAttribute")) {
      tag = i;
      break;
    }
  while (tag < front.size() && front[tag].code != 2) ++tag;
  for (std::size_t i = tag + 1; i < front.size(); ++i)
    if (front[i].code == 280 && dxf::pair_value_as_int(front[i]) != 0) m.lock_position = true;
  return m;
}

doc::AttribProps read_attrib_props(DxfPairs pairs, const doc::Common& c, std::string_view owner_layer) {
  doc::AttribProps props;
  DxfPairs cp = entity_common_pairs(pairs);
  std::string scratch;
  if (const auto* l = first_pair(cp, 8)) {
    std::string_view layer = pair_text(*l, scratch);
    if (!layer.empty() && !base::ascii_iequal(layer, owner_layer)) props.layer = c.layer;
  }
  if (has_code(cp, 62) || has_code(cp, 420)) props.color = c.color;
  if (const auto* lt = first_pair(cp, 6); lt && !pair_text(*lt, scratch).empty()) props.linetype = c.linetype;
  if (has_code(cp, 370)) props.lineweight = c.lineweight;
  return props;
}

doc::Attrib read_attdef(DxfPairs pairs, const doc::Common& c) {
  const doc::Vec3 ex = c.extrusion();
  doc::Attrib a;
  // The text part stands before any embedded multiline object (group 101).
  std::size_t cut = pairs.size();
  for (std::size_t i = 0; i < pairs.size(); ++i)
    if (pairs[i].code == 101) {
      cut = i;
      break;
    }
  DxfPairs head = pairs.subspan(0, cut);
  // The text's own pairs stand before the attribute subclass marker: after it, a
  // multiline attribute repeats 71, 72 and 11 for its embedded text.
  std::size_t text_end = head.size();
  std::string scratch;
  for (std::size_t i = 0; i < head.size(); ++i)
    if (head[i].code == 100 && base::trim_ascii(pair_text(head[i], scratch)).starts_with("AcDbAttribute")) {
      text_end = i;
      break;
    }
  a.text = text_from(head.subspan(0, text_end), head, ex, 74);
  a.tag = pair_text_or(head, 2, "");
  a.prompt = decode_caret(pair_text_or(head, 3, ""));
  std::int64_t f = pair_int_or(head, 70, 0);
  a.invisible = f & 1;
  a.constant = f & 2;
  a.modes = read_attrib_modes(head);
  if (cut + 1 < pairs.size()) {
    DxfPairs emb = pairs.subspan(cut + 1);
    doc::MultilineAttrib ml;
    ml.mtext = read_mtext_geometry(emb, {0, 0, 1});
    // The single-line value is the plain text of the multiline one.
    ml.read_as = text::mtext_to_plain_text(ml.mtext.contents);
    a.text.value = ml.read_as;
    a.multiline = std::move(ml);
  }
  return a;
}

std::vector<doc::Attrib> read_attrib_sequence(const std::vector<PositionedRecord>& records, std::size_t& cursor) {
  std::vector<doc::Attrib> out;
  // The sequence follows its block reference: an attribute on the reference's own layer
  // has no layer of its own, so that it follows the reference when that one moves.
  std::string owner_layer;
  if (cursor > 0 && records[cursor - 1].type == "INSERT")
    owner_layer = pair_text_or(entity_common_pairs(records[cursor - 1].pairs), 8, "");
  std::string scratch;
  while (cursor < records.size()) {
    const auto& r = records[cursor];
    if (r.type == "ATTRIB") {
      doc::Common c = read_entity_common(r.pairs);
      doc::Attrib a = read_attdef(r.pairs, c);
      a.props = read_attrib_props(r.pairs, c, owner_layer);
      if (out.size() < 100'000) out.push_back(std::move(a));
      ++cursor;
      continue;
    }
    if (r.type == "SEQEND") ++cursor;
    break;
  }
  return out;
}

}  // namespace quodra::io
