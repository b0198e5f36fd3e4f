// MULTILEADER: the annotation context (leader roots and lines, the text or block
// content) and the entity's own overrides, as DXF writes them in nested groups.
#include "dwg/codec/entities/entity_fields.h"

namespace quodra::dwg::entities {

namespace {

// A colour of this entity as DXF writes it: the method byte and payload of a full colour
// value (0xC0000000 ByLayer, 0xC1000000 ByBlock, 0xC3 ACI, 0xC2 true colour).
std::int64_t mleader_color_value(const DwgColor& c) {
  // An explicit colour value wins over the index, and a stored value of 0 counts as no value at
  // all. Without one, index 256 gives 0xC0000000, index 0 gives 0xC1000000 and index 1 gives
  // 0xC3000001.
  std::uint32_t v;
  if (c.has_rgb && c.rgb_value != 0) v = c.rgb_value;
  else if (c.index == 256) v = 0xC0000000u;
  else if (c.index == 0) v = 0xC1000000u;
  else v = 0xC3000000u | std::uint32_t(c.index & 0xFF);
  // The cast through a signed 32-bit type makes these values negative in DXF, because their top
  // bit is set: 0xC0000000 comes out as -1073741824 and 0xC3000001 as -1023410175.
  return std::int32_t(v);
}

// The inverse of mleader_color_value. Narrowing to 32 unsigned bits undoes the sign, so
// -1073741824 is 0xC0000000 again and its top byte can be switched on.
DwgColor color_from_value(std::int64_t value) {
  auto v = std::uint32_t(value);
  DwgColor c;
  switch (v >> 24) {
    case 0xC0: c.index = 256; break;
    case 0xC1: c.index = 0; break;
    case 0xC3: c.index = std::int16_t(v & 0xFF); break;
    // A true colour has no index of its own and gets 7 here; its real value travels in rgb_value.
    default: c.index = 7; break;
  }
  // The whole value is kept beside the index, method byte included. A nonzero value therefore
  // passes back through mleader_color_value unchanged, whichever case was taken above.
  c.has_rgb = true;
  c.rgb_value = v;
  return c;
}

DwgColor read_mleader_color(DecodeContext& ctx) { return read_cmc(ctx); }
void write_mleader_color(EncodeContext& ctx, std::int64_t value) {
  write_cmc(ctx, color_from_value(value));
}

// Reads one leader line into the pairs between "304 LEADER_LINE{" and "305 }". The order of the
// reads is the DWG bit order, so no read can be moved or dropped without shifting the fields after
// it.
bool read_leader_line(DecodeContext& ctx, PairOut& o) {
  BitReader& r = *ctx.data;
  o.text(304, "LEADER_LINE{");
  std::int32_t n = r.bl();
  // The last argument is the least number of bits one element can take: three coordinates of at
  // least 2 bits each make 6. A count the remaining data cannot hold ends the decode before the
  // loop runs.
  if (!fits(r, n, 6)) return false;
  for (std::int32_t i = 0; i < n; ++i) o.point(10, r.point3bd());
  std::int32_t breaks = r.bl();
  if (!fits(r, breaks, 4)) return false;
  // Each break holds a list of its own, so the loop also stops as soon as the reader has failed.
  for (std::int32_t b = 0; b < breaks && !r.failed(); ++b) {
    o.integer(90, r.bl());
    std::int32_t pairs = r.bl();
    // One pair is two points, hence 2 * 6 = 12 bits at the least.
    if (!fits(r, pairs, 12)) return false;
    for (std::int32_t p = 0; p < pairs; ++p) {
      o.point(11, r.point3bd());
      o.point(12, r.point3bd());
    }
  }
  o.integer(91, r.bl());
  // These per-line overrides exist from 2010 on. Older records end the line after group 91, and
  // reading on would eat the bits of the next line or of the root.
  if (ctx.r2010_plus()) {
    o.integer(170, r.bs());
    o.integer(92, mleader_color_value(read_mleader_color(ctx)));
    o.handle(340, ctx.ref());
    o.integer(171, r.bl());
    o.real(40, r.bd());
    o.handle(341, ctx.ref());
    o.integer(93, r.bl());
  }
  o.text(305, "}");
  return ctx.ok();
}

// Reads one leader root with its break points and nested lines. A false from a line is passed
// straight up, since the position in the bit stream is then of no further use.
bool read_root(DecodeContext& ctx, PairOut& o) {
  BitReader& r = *ctx.data;
  o.text(302, "LEADER{");
  o.integer(290, r.b() ? 1 : 0);
  o.integer(291, r.b() ? 1 : 0);
  o.point(10, r.point3bd());
  o.point(11, r.point3bd());
  std::int32_t breaks = r.bl();
  if (!fits(r, breaks, 12)) return false;
  for (std::int32_t b = 0; b < breaks; ++b) {
    o.point(12, r.point3bd());
    o.point(13, r.point3bd());
  }
  o.integer(90, r.bl());
  o.real(40, r.bd());
  std::int32_t lines = r.bl();
  if (!fits(r, lines, 8)) return false;
  for (std::int32_t l = 0; l < lines; ++l)
    if (!read_leader_line(ctx, o)) return false;
  if (ctx.r2010_plus()) o.integer(271, r.bs());
  o.text(303, "}");
  return ctx.ok();
}

bool read_context(DecodeContext& ctx, PairOut& o) {
  BitReader& r = *ctx.data;
  o.text(300, "CONTEXT_DATA{");
  std::int32_t roots = r.bl();
  if (!fits(r, roots, 16)) return false;
  // The roots come first in DWG and last in DXF.
  std::vector<dxf::DxfPair> root_pairs;
  // Roots are collected apart from the context's own pairs and appended once those are out. Both
  // use codes such as 10, 40, 90 and 290, so mixing them would break the positional reading in
  // Seq.
  PairOut rp{root_pairs};
  for (std::int32_t i = 0; i < roots; ++i)
    if (!read_root(ctx, rp)) return false;
  o.real(40, r.bd());
  o.point(10, r.point3bd());
  o.real(41, r.bd());
  o.real(140, r.bd());
  o.real(145, r.bd());
  o.integer(174, r.bs());
  o.integer(175, r.bs());
  o.integer(176, r.bs());
  o.integer(177, r.bs());
  // Text and block content exclude each other here: the block flag is read from the data when
  // there is no text, and stays false otherwise.
  bool has_text = r.b();
  o.integer(290, has_text ? 1 : 0);
  bool has_block = false;
  if (has_text) {
    o.text(304, ctx.text());
    o.point(11, r.point3bd());
    o.handle(340, ctx.ref());
    o.point(12, r.point3bd());
    o.point(13, r.point3bd());
    o.real(42, r.bd());
    o.real(43, r.bd());
    o.real(44, r.bd());
    o.real(45, r.bd());
    o.integer(170, r.bs());
    o.integer(90, mleader_color_value(read_mleader_color(ctx)));
    o.integer(171, r.bs());
    o.integer(172, r.bs());
    o.integer(91, mleader_color_value(read_mleader_color(ctx)));
    o.real(141, r.bd());
    o.integer(92, r.bl());
    o.integer(291, r.b() ? 1 : 0);
    o.integer(292, r.b() ? 1 : 0);
    o.integer(173, r.bs());
    o.integer(293, r.b() ? 1 : 0);
    o.real(142, r.bd());
    o.real(143, r.bd());
    o.integer(294, r.b() ? 1 : 0);
    std::int32_t columns = r.bl();
    if (!fits(r, columns, 2)) return false;
    for (std::int32_t i = 0; i < columns; ++i) o.real(144, r.bd());
    o.integer(295, r.b() ? 1 : 0);
    // One more bit follows the text fields. It has no DXF group, but it must be read to keep the
    // fields after it aligned; the encoder writes a false in its place.
    r.b();
  } else {
    has_block = r.b();
  }
  // Written in both cases, so after text content the pairs still hold a 296 of 0, which the
  // encoder has to step over.
  o.integer(296, has_block ? 1 : 0);
  if (has_block) {
    o.handle(341, ctx.ref());
    o.point(14, r.point3bd());
    o.point(15, r.point3bd());
    o.point(16, r.point3bd());
    o.real(46, r.bd());
    o.integer(93, mleader_color_value(read_mleader_color(ctx)));
    for (int i = 0; i < 16; ++i) o.real(47, r.bd());
  }
  o.point(110, r.point3bd());
  o.point(111, r.point3bd());
  o.point(112, r.point3bd());
  o.integer(297, r.b() ? 1 : 0);
  // This is the point where the roots belong in DXF: after 297 and before the closing "301 }".
  o.v.insert(o.v.end(), root_pairs.begin(), root_pairs.end());
  if (ctx.r2010_plus()) {
    o.integer(272, r.bs());
    o.integer(273, r.bs());
  }
  o.text(301, "}");
  return ctx.ok();
}

// Reads the context first and then the entity's own overrides. Many codes occur in both parts with
// different meanings, 340, 90 and 170 among them, so position tells them apart and not the code.
bool decode_multileader(DecodeContext& ctx, std::vector<dxf::DxfPair>& v) {
  BitReader& r = *ctx.data;
  PairOut o{v};
  o.marker("AcDbMLeader");
  if (ctx.r2010_plus()) o.integer(270, r.bs());
  if (!read_context(ctx, o)) return false;
  o.handle(340, ctx.ref());
  o.integer(90, r.bl());
  o.integer(170, r.bs());
  o.integer(91, mleader_color_value(read_mleader_color(ctx)));
  o.handle(341, ctx.ref());
  o.integer(171, r.bl());
  o.integer(290, r.b() ? 1 : 0);
  o.integer(291, r.b() ? 1 : 0);
  o.real(41, r.bd());
  std::uint64_t arrow = ctx.ref();
  // Null arrow and block handles are left out of the pairs. The encoder copes because Seq::handle
  // returns 0 for an absent code and leaves the cursor where it is.
  if (arrow != 0) o.handle(342, arrow);
  o.real(42, r.bd());
  o.integer(172, r.bs());
  o.handle(343, ctx.ref());
  o.integer(173, r.bs());
  o.integer(95, r.bs());
  o.integer(174, r.bs());
  o.integer(175, r.bs());
  o.integer(92, mleader_color_value(read_mleader_color(ctx)));
  o.integer(292, r.b() ? 1 : 0);
  std::uint64_t block = ctx.ref();
  if (block != 0) o.handle(344, block);
  o.integer(93, mleader_color_value(read_mleader_color(ctx)));
  o.point(10, r.point3bd());
  o.real(43, r.bd());
  o.integer(176, r.bs());
  o.integer(293, r.b() ? 1 : 0);
  // Arrowheads per leader line: from 2010 on each line carries its own.
  std::int32_t arrows = ctx.r2010_plus() ? 0 : r.bl();
  if (!fits(r, arrows, 1)) return false;
  for (std::int32_t i = 0; i < arrows; ++i) {
    o.integer(94, r.b() ? 1 : 0);
    o.handle(345, ctx.ref());
  }
  std::int32_t labels = r.bl();
  if (!fits(r, labels, 6)) return false;
  for (std::int32_t i = 0; i < labels; ++i) {
    o.handle(330, ctx.ref());
    o.text(302, ctx.text());
    o.integer(177, r.bs());
    o.real(44, r.bd());
  }
  o.integer(294, r.b() ? 1 : 0);
  o.integer(178, r.bs());
  o.integer(179, r.bs());
  o.real(45, r.bd());
  if (ctx.r2010_plus()) {
    o.integer(271, r.bs());
    o.integer(272, r.bs());
    o.integer(273, r.bs());
  }
  if (ctx.r2013_plus()) o.integer(295, r.b() ? 1 : 0);
  return ctx.ok();
}

// The pairs read in their fixed order: a field takes the next pair when it has the
// field's code, and its default otherwise, so that a writer leaving fields out still
// encodes.
class Seq {
 public:
  explicit Seq(std::span<const dxf::DxfPair> p) : p_(p) {}
  // The cursor moves only when a pair matches. A pair that no call asks for therefore holds it in
  // place, and the fields after it take their defaults until a skip_past or seek moves on. Calls
  // must follow the order in which the decoder emits the pairs.
  bool done() const { return i_ >= p_.size(); }
  bool at(std::int32_t code) const { return !done() && p_[i_].code == code; }
  // Tells a group's opening or closing line from another pair of the same code: 304 is both
  // "LEADER_LINE{" and the text content.
  bool at(std::int32_t code, std::string_view text) const {
    return at(code) && pair_string(p_[i_]) == text;
  }
  double real(std::int32_t code, double fallback = 0.0) { return at(code) ? pair_real(p_[i_++]) : fallback; }
  std::int64_t integer(std::int32_t code, std::int64_t fallback = 0) {
    return at(code) ? pair_int(p_[i_++]) : fallback;
  }
  std::string text(std::int32_t code) { return at(code) ? pair_string(p_[i_++]) : std::string(); }
  std::uint64_t handle(std::int32_t code) { return at(code) ? pair_handle(p_[i_++]) : 0; }
  // The coordinates sit at code, code + 10 and code + 20, for example 11, 21, 31 or 110, 120, 130.
  // Each has its own fallback, so a point without its third pair keeps the fallback's z.
  Vec3 point(std::int32_t code, Vec3 fallback = {}) {
    Vec3 v = fallback;
    v.x = real(code, v.x);
    v.y = real(code + 10, v.y);
    v.z = real(code + 20, v.z);
    return v;
  }
  /// Moves past the next pair of this code and text; false when there is none.
  bool skip_past(std::int32_t code, std::string_view text) {
    while (!done() && !at(code, text)) ++i_;
    // On failure the cursor is left at the end, and each later field then yields its default.
    if (done()) return false;
    ++i_;
    return true;
  }
  std::size_t position() const { return i_; }
  void seek(std::size_t i) { i_ = i; }

 private:
  std::span<const dxf::DxfPair> p_;
  std::size_t i_ = 0;
};

// Turns a handle into 0 when the lookup knows no such object, so that no hard pointer to a missing
// object is written. Without a lookup the handle is passed on unchecked.
std::uint64_t known(EncodeContext& ctx, std::uint64_t h) {
  return h != 0 && ctx.lookup && !ctx.lookup->object(h) ? 0 : h;
}

// Expects the cursor just after "304 LEADER_LINE{" and leaves it after the matching "305 }".
// Points and breaks are gathered before writing, because DWG puts each count ahead of its items
// while DXF gives no count.
void write_leader_line(EncodeContext& ctx, Seq& s) {
  BitWriter& w = *ctx.data;
  std::vector<Vec3> pts;
  while (s.at(10)) pts.push_back(s.point(10));
  w.bl(std::int32_t(pts.size()));
  for (const Vec3& p : pts) w.point3bd(p);
  // Breaks: a 90 segment index, then its 11/12 pairs.
  std::vector<std::pair<std::int64_t, std::vector<std::pair<Vec3, Vec3>>>> breaks;
  while (s.at(90)) {
    breaks.push_back({s.integer(90), {}});
    while (s.at(11)) {
      Vec3 a = s.point(11);
      breaks.back().second.push_back({a, s.point(12)});
    }
  }
  w.bl(std::int32_t(breaks.size()));
  for (const auto& [index, pairs] : breaks) {
    w.bl(std::int32_t(index));
    w.bl(std::int32_t(pairs.size()));
    for (const auto& [a, b] : pairs) {
      w.point3bd(a);
      w.point3bd(b);
    }
  }
  w.bl(std::int32_t(s.integer(91)));
  if (ctx.r2010_plus()) {
    w.bs(std::int16_t(s.integer(170)));
    write_mleader_color(ctx, s.integer(92, std::int32_t(0xC1000000u)));
    ctx.ref(RefKind::HardPointer, known(ctx, s.handle(340)));
    w.bl(std::int32_t(s.integer(171, -2)));
    w.bd(s.real(40));
    ctx.ref(RefKind::HardPointer, known(ctx, s.handle(341)));
    w.bl(std::int32_t(s.integer(93)));
  }
  // Jumps over whatever is left of the line, such as the 2010 fields when an older version is
  // being written.
  s.skip_past(305, "}");
}

void write_root(EncodeContext& ctx, Seq& s) {
  BitWriter& w = *ctx.data;
  w.b(s.integer(290, 1) != 0);
  w.b(s.integer(291, 1) != 0);
  w.point3bd(s.point(10));
  w.point3bd(s.point(11, Vec3{1, 0, 0}));
  std::vector<std::pair<Vec3, Vec3>> breaks;
  while (s.at(12)) {
    Vec3 a = s.point(12);
    breaks.push_back({a, s.point(13)});
  }
  w.bl(std::int32_t(breaks.size()));
  for (const auto& [a, b] : breaks) {
    w.point3bd(a);
    w.point3bd(b);
  }
  w.bl(std::int32_t(s.integer(90)));
  w.bd(s.real(40));
  // Lines, each "304 LEADER_LINE{" ... "305 }".
  std::vector<std::size_t> lines;
  // The first pass only notes where each line starts, since the number of lines must be written
  // before the first of them. The second pass seeks back to each start.
  while (s.at(304, "LEADER_LINE{")) {
    s.seek(s.position() + 1);
    lines.push_back(s.position());
    s.skip_past(305, "}");
  }
  std::size_t after = s.position();
  w.bl(std::int32_t(lines.size()));
  for (std::size_t at : lines) {
    s.seek(at);
    write_leader_line(ctx, s);
  }
  // Field 271 follows the last line, so the cursor returns to where the first pass ended.
  s.seek(after);
  if (ctx.r2010_plus()) w.bs(std::int16_t(s.integer(271)));
  s.skip_past(303, "}");
}

bool encode_multileader(EncodeContext& ctx, PairCursor& in) {
  PairView view = PairView(in).sub("AcDbMLeader");
  Seq s(view.all());
  BitWriter& w = *ctx.data;
  if (ctx.r2010_plus()) w.bs(std::int16_t(s.integer(270, 2)));
  if (!s.skip_past(300, "CONTEXT_DATA{")) return false;
  const std::size_t context = s.position();
  // The roots, first in DWG: each "302 LEADER{" ... "303 }" before the context's end.
  std::vector<std::size_t> roots;
  {
    // The search runs on a copy, which leaves s at the start of the context. Each root is jumped
    // as a whole, so nothing nested in it can be taken for a root or for the context's end.
    Seq scan = s;
    while (!scan.done() && !scan.at(301, "}")) {
      if (scan.at(302, "LEADER{")) {
        scan.seek(scan.position() + 1);
        roots.push_back(scan.position());
        scan.skip_past(303, "}");
      } else {
        scan.seek(scan.position() + 1);
      }
    }
  }
  w.bl(std::int32_t(roots.size()));
  for (std::size_t at : roots) {
    s.seek(at);
    write_root(ctx, s);
  }
  // Writing the roots moved the cursor to the end of the context, and the context's own fields
  // come before them in the pairs.
  s.seek(context);
  w.bd(s.real(40, 1.0));
  w.point3bd(s.point(10));
  w.bd(s.real(41, 0.18));
  w.bd(s.real(140, 0.18));
  w.bd(s.real(145, 0.09));
  for (int code : {174, 175, 176, 177}) w.bs(std::int16_t(s.integer(code, code == 177 ? 0 : 1)));
  bool has_text = s.integer(290) != 0;
  w.b(has_text);
  bool has_block = false;
  if (has_text) {
    ctx.text(s.text(304));
    w.point3bd(s.point(11, Vec3{0, 0, 1}));
    ctx.ref(RefKind::HardPointer, known(ctx, s.handle(340)));
    w.point3bd(s.point(12));
    w.point3bd(s.point(13, Vec3{1, 0, 0}));
    w.bd(s.real(42));
    w.bd(s.real(43));
    w.bd(s.real(44));
    w.bd(s.real(45, 1.0));
    w.bs(std::int16_t(s.integer(170, 1)));
    write_mleader_color(ctx, s.integer(90, std::int32_t(0xC0000000u)));
    w.bs(std::int16_t(s.integer(171, 1)));
    w.bs(std::int16_t(s.integer(172, 5)));
    write_mleader_color(ctx, s.integer(91, std::int32_t(0xC0000000u)));
    w.bd(s.real(141, 1.5));
    w.bl(std::int32_t(s.integer(92)));
    w.b(s.integer(291) != 0);
    w.b(s.integer(292) != 0);
    w.bs(std::int16_t(s.integer(173)));
    w.b(s.integer(293) != 0);
    w.bd(s.real(142));
    w.bd(s.real(143));
    w.b(s.integer(294) != 0);
    std::vector<double> columns;
    while (s.at(144)) columns.push_back(s.real(144));
    w.bl(std::int32_t(columns.size()));
    for (double c : columns) w.bd(c);
    w.b(s.integer(295) != 0);
    w.b(false);
    // Consumes the 296 that follows text content; left in place, it would block the points from
    // 110 on.
    s.integer(296);
  } else {
    has_block = s.integer(296) != 0;
    w.b(has_block);
  }
  if (has_block) {
    ctx.ref(RefKind::HardPointer, known(ctx, s.handle(341)));
    w.point3bd(s.point(14, Vec3{0, 0, 1}));
    w.point3bd(s.point(15));
    w.point3bd(s.point(16, Vec3{1, 1, 1}));
    w.bd(s.real(46));
    write_mleader_color(ctx, s.integer(93, std::int32_t(0xC1000000u)));
    // The defaults form an identity 4 x 4 matrix: i % 5 is 0 at 0, 5, 10 and 15, which are the
    // diagonal.
    for (int i = 0; i < 16; ++i) w.bd(s.real(47, i % 5 == 0 ? 1.0 : 0.0));
  }
  w.point3bd(s.point(110));
  w.point3bd(s.point(111, Vec3{1, 0, 0}));
  w.point3bd(s.point(112, Vec3{0, 1, 0}));
  w.b(s.integer(297) != 0);
  // The roots lie between 297 and this closing pair and have been written already, so they are
  // passed over here.
  if (!s.skip_past(301, "}")) return false;
  if (ctx.r2010_plus()) {
    w.bs(0);
    w.bs(0);
  }
  // The entity's own properties.
  ctx.ref(RefKind::HardPointer, known(ctx, s.handle(340)));
  w.bl(std::int32_t(s.integer(90)));
  w.bs(std::int16_t(s.integer(170, 1)));
  write_mleader_color(ctx, s.integer(91, std::int32_t(0xC1000000u)));
  ctx.ref(RefKind::HardPointer, known(ctx, s.handle(341)));
  w.bl(std::int32_t(s.integer(171, -2)));
  w.b(s.integer(290, 1) != 0);
  w.b(s.integer(291, 1) != 0);
  w.bd(s.real(41));
  ctx.ref(RefKind::HardPointer, known(ctx, s.handle(342)));
  w.bd(s.real(42, 0.18));
  w.bs(std::int16_t(s.integer(172, 2)));
  ctx.ref(RefKind::HardPointer, known(ctx, s.handle(343)));
  w.bs(std::int16_t(s.integer(173, 1)));
  w.bs(std::int16_t(s.integer(95, 1)));
  w.bs(std::int16_t(s.integer(174, 1)));
  w.bs(std::int16_t(s.integer(175)));
  write_mleader_color(ctx, s.integer(92, std::int32_t(0xC1000000u)));
  w.b(s.integer(292) != 0);
  ctx.ref(RefKind::HardPointer, known(ctx, s.handle(344)));
  write_mleader_color(ctx, s.integer(93, std::int32_t(0xC1000000u)));
  w.point3bd(s.point(10, Vec3{1, 1, 1}));
  w.bd(s.real(43));
  w.bs(std::int16_t(s.integer(176)));
  w.b(s.integer(293) != 0);
  std::vector<std::pair<bool, std::uint64_t>> arrows;
  // The list is read for each version, to bring the cursor to the labels, but written just for
  // versions before 2010.
  while (s.at(94)) {
    bool is_default = s.integer(94) != 0;
    arrows.push_back({is_default, known(ctx, s.handle(345))});
  }
  if (!ctx.r2010_plus()) {
    w.bl(std::int32_t(arrows.size()));
    for (const auto& [d, h] : arrows) {
      w.b(d);
      ctx.ref(RefKind::HardPointer, h);
    }
  }
  struct Label {
    std::uint64_t def;
    std::string text;
    std::int64_t index;
    double width;
  };
  std::vector<Label> labels;
  while (s.at(330)) {
    Label l;
    l.def = known(ctx, s.handle(330));
    l.text = s.text(302);
    l.index = s.integer(177);
    l.width = s.real(44);
    labels.push_back(l);
  }
  w.bl(std::int32_t(labels.size()));
  for (const Label& l : labels) {
    ctx.ref(RefKind::HardPointer, l.def);
    ctx.text(l.text);
    w.bs(std::int16_t(l.index));
    w.bd(l.width);
  }
  w.b(s.integer(294) != 0);
  w.bs(std::int16_t(s.integer(178)));
  w.bs(std::int16_t(s.integer(179, 1)));
  w.bd(s.real(45, 1.0));
  if (ctx.r2010_plus()) {
    w.bs(std::int16_t(s.integer(271)));
    w.bs(std::int16_t(s.integer(272, 9)));
    w.bs(std::int16_t(s.integer(273, 9)));
  }
  if (ctx.r2013_plus()) w.b(s.integer(295) != 0);
  consume(in);
  return true;
}

}  // namespace

void add_multileader_codecs(std::vector<ObjectCodec>& list) {
  // The -1 stands where the polyline codecs give a fixed type number: DWG numbers this type per
  // drawing, through its class table. The name alone identifies it, so there is no match function.
  list.push_back({"MULTILEADER", -1, true, decode_multileader, encode_multileader, nullptr});
}

}  // namespace quodra::dwg::entities
