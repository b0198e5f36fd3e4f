// CELLSTYLEMAP: the cell styles of a table style, each its whole format (fill, content,
// margins, borders) with its id, type and name, in the groups DXF writes them in.
#include <array>
#include <optional>

#include "dwg/codec/objects/object_fields.h"
#include "dwg/codec/objects/object_lists.h"
#include "dwg/codec/pair_text.h"

namespace quodra::dwg::obj {

namespace {

using dxf::DxfPair;

// A colour of a cell format: DXF's number (257 for none), with the true colour's value
// and the colour's book name when it has them.
void put_color(std::vector<DxfPair>& v, const DwgColor& c) {
  // The top byte of rgb_value says how the colour is given and overrides the index: 0xC3000005
  // gives 62 = 5. For 0xC2 the index stays in 62 and the low 24 bits follow as 420; for a top byte
  // not listed here the index stands alone.
  const std::uint32_t method = c.rgb_value >> 24;
  std::int64_t number = c.index;
  if (method == 0xC8) number = 257;
  else if (method == 0xC0) number = 256;
  else if (method == 0xC1) number = 0;
  else if (method == 0xC3) number = c.rgb_value & 0xFF;
  v.push_back(DxfPair::integer(62, number));
  if (method == 0xC2) v.push_back(DxfPair::integer(420, c.rgb_value & 0xFFFFFF));
  // A book name is joined to the colour's name with "$", which color() splits again; a name
  // without a book is written alone.
  if (!c.name.empty() || !c.book_name.empty())
    v.push_back(DxfPair::text(430, c.book_name.empty() ? c.name : c.book_name + "$" + c.name));
}

// The pairs of a cell style map in order, read one after the other; a pair not of the
// code expected ends the writing.
class Groups {
 public:
  explicit Groups(std::span<const DxfPair> pairs) : pairs_(pairs) {}
  bool ok() const { return ok_; }
  bool at(std::int32_t code) const { return pos_ < pairs_.size() && pairs_[pos_].code == code; }
  // All reads pass through here. A pair of another code clears ok_ for good and leaves the
  // position where it is, while the getters return 0 or empty text. Encoders can therefore write
  // straight on and test ok() at the end or in a loop condition.
  const DxfPair* take(std::int32_t code) {
    if (!at(code)) {
      ok_ = false;
      return nullptr;
    }
    return &pairs_[pos_++];
  }
  std::int64_t integer(std::int32_t code) {
    const DxfPair* p = take(code);
    return p ? dxf::pair_value_as_int(*p) : 0;
  }
  double real(std::int32_t code) {
    const DxfPair* p = take(code);
    return p ? dxf::pair_value_as_real(*p) : 0.0;
  }
  std::string text(std::int32_t code) {
    const DxfPair* p = take(code);
    return p ? std::string(pair_text_view(*p)) : std::string();
  }
  std::uint64_t handle(std::int32_t code) {
    const DxfPair* p = take(code);
    return p ? pair_handle(*p) : 0;
  }
  /// A marker text (TABLEFORMAT_BEGIN and the like) of the code.
  void marker(std::int32_t code, std::string_view text) {
    // The text must match as well as the code, since several markers share code 1 or 309 and the
    // code alone would not show which part begins or ends.
    const DxfPair* p = take(code);
    if (p && pair_text_view(*p) != text) ok_ = false;
  }
  DwgColor color() {
    // Files keep 0 in the index field of a colour given by its method.
    DwgColor c;
    c.index = 0;
    const std::int64_t number = integer(62);
    // The 420 must be tested before the number: 62 = 0 with 420 = 0x123456 is the true colour
    // 0xC2123456, while 62 = 0 alone becomes 0xC1000000.
    if (at(420)) {
      c.rgb_value = 0xC2000000u | std::uint32_t(integer(420) & 0xFFFFFF);
      c.index = std::int16_t(number >= 0 && number <= 256 ? number : 0);
    } else if (number == 257) {
      c.rgb_value = 0xC8000000u;
    } else if (number == 256) {
      c.rgb_value = 0xC0000000u;
    } else if (number == 0) {
      c.rgb_value = 0xC1000000u;
    } else if (number > 0 && number < 256) {
      c.rgb_value = 0xC3000000u | std::uint32_t(number);
    } else {
      // A number below 0 or above 257 without a true colour has no method to stand for it, so the
      // whole encoding fails.
      ok_ = false;
    }
    c.has_rgb = c.rgb_value != 0;
    if (at(430)) {
      const std::string name = text(430);
      // Splits at the first "$", so any later one stays part of the colour's name.
      if (const auto at = name.find('$'); at != std::string::npos) {
        c.book_name = name.substr(0, at);
        c.name = name.substr(at + 1);
      } else {
        c.name = name;
      }
    }
    return c;
  }

 private:
  std::span<const DxfPair> pairs_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

// One cell format (a table format in DXF's words): its kind and flags, and when the
// flags say it has them its properties, content format, margins and borders.
bool decode_format(DecodeContext& ctx, std::vector<DxfPair>& v) {
  // The reads follow the order of the fields in the record, and encode_format mirrors them one for
  // one. A field added, dropped or moved here needs the same change there, or everything after it
  // shifts.
  BitReader& d = *ctx.data;
  Out o{v};
  o.text(1, "TABLEFORMAT_BEGIN");
  o.integer(90, d.bl());
  const std::int16_t flags = d.bs();
  o.integer(170, flags);
  // Flags of 0 mean that nothing but the end marker follows; the encoder makes the same test to
  // know which groups to expect.
  if (flags != 0) {
    o.integer(91, d.bl());
    o.integer(92, d.bl());
    put_color(v, read_named_color(ctx));
    o.integer(93, d.bl());
    o.text(300, "CONTENTFORMAT");
    o.text(1, "CONTENTFORMAT_BEGIN");
    o.integer(90, d.bl());
    o.integer(91, d.bl());
    o.integer(92, d.bl());
    o.integer(93, d.bl());
    o.text(300, ctx.text());
    o.real(40, d.bd());
    o.real(140, d.bd());
    o.integer(94, d.bl());
    put_color(v, read_named_color(ctx));
    o.handle(340, ctx.ref());
    o.real(144, d.bd());
    o.text(309, "CONTENTFORMAT_END");
    const std::int16_t margins = d.bs();
    o.integer(171, margins);
    if (margins != 0) {
      o.text(301, "MARGIN");
      o.text(1, "CELLMARGIN_BEGIN");
      for (int i = 0; i < 6; ++i) o.real(40, d.bd());
      o.text(309, "CELLMARGIN_END");
    }
    // The count comes from the file, so it is checked against the data left before the loop starts
    // to append pairs for it.
    const std::int32_t borders = d.bl();
    // A border takes its edge mask at least.
    if (borders < 0 || !fits(d, borders, 2)) return false;
    o.integer(94, borders);
    for (std::int32_t i = 0; i < borders && ctx.ok(); ++i) {
      const std::int32_t edges = d.bl();
      // A border without edges gets neither a 95 nor a format, only its GRIDFORMAT_END. That lone
      // end marker keeps the number of borders equal to the count in 94.
      if (edges != 0) {
        o.integer(95, edges);
        o.text(302, "GRIDFORMAT");
        o.text(1, "GRIDFORMAT_BEGIN");
        o.integer(90, d.bl());
        o.integer(91, d.bl());
        put_color(v, read_named_color(ctx));
        o.integer(92, d.bl());
        o.handle(340, ctx.ref());
        o.integer(93, d.bl());
        o.real(40, d.bd());
      }
      o.text(309, "GRIDFORMAT_END");
    }
  }
  o.text(309, "TABLEFORMAT_END");
  return ctx.ok();
}

bool encode_format(EncodeContext& ctx, Groups& g) {
  BitWriter& w = *ctx.data;
  g.marker(1, "TABLEFORMAT_BEGIN");
  w.bl(std::int32_t(g.integer(90)));
  const auto flags = std::int16_t(g.integer(170));
  w.bs(flags);
  if (flags != 0) {
    w.bl(std::int32_t(g.integer(91)));
    w.bl(std::int32_t(g.integer(92)));
    write_named_color(ctx, g.color());
    w.bl(std::int32_t(g.integer(93)));
    g.marker(300, "CONTENTFORMAT");
    g.marker(1, "CONTENTFORMAT_BEGIN");
    // The codes repeat with other meanings elsewhere in the format, so values are found by their
    // place in the sequence and not by searching for a code.
    for (std::int32_t code : {90, 91, 92, 93}) w.bl(std::int32_t(g.integer(code)));
    ctx.text(g.text(300));
    w.bd(g.real(40));
    w.bd(g.real(140));
    w.bl(std::int32_t(g.integer(94)));
    write_named_color(ctx, g.color());
    ctx.ref(HP, g.handle(340));
    w.bd(g.real(144));
    g.marker(309, "CONTENTFORMAT_END");
    const auto margins = std::int16_t(g.integer(171));
    w.bs(margins);
    if (margins != 0) {
      g.marker(301, "MARGIN");
      g.marker(1, "CELLMARGIN_BEGIN");
      for (int i = 0; i < 6; ++i) w.bd(g.real(40));
      g.marker(309, "CELLMARGIN_END");
    }
    const std::int64_t borders = g.integer(94);
    // The value is held in 64 bits and written in 32, so it is limited before the cast; a larger
    // one would be written as a different count.
    if (borders < 0 || borders > INT32_MAX) return false;
    w.bl(std::int32_t(borders));
    // Testing ok() here ends the loop soon after a count that is too high. With 94 = 1000 and two
    // borders present, the third pass meets TABLEFORMAT_END where GRIDFORMAT_END is due, and the
    // loop stops.
    for (std::int64_t i = 0; i < borders && g.ok(); ++i) {
      // An absent 95 stands for the edge mask 0 that the decoder left out, and the 0 is written
      // back so that the record keeps its entry for that border.
      const std::int64_t edges = g.at(95) ? g.integer(95) : 0;
      w.bl(std::int32_t(edges));
      if (edges != 0) {
        g.marker(302, "GRIDFORMAT");
        g.marker(1, "GRIDFORMAT_BEGIN");
        w.bl(std::int32_t(g.integer(90)));
        w.bl(std::int32_t(g.integer(91)));
        write_named_color(ctx, g.color());
        w.bl(std::int32_t(g.integer(92)));
        ctx.ref(HP, g.handle(340));
        w.bl(std::int32_t(g.integer(93)));
        w.bd(g.real(40));
      }
      g.marker(309, "GRIDFORMAT_END");
    }
  }
  g.marker(309, "TABLEFORMAT_END");
  return g.ok();
}

bool decode_cell_style_map(DecodeContext& ctx, std::vector<DxfPair>& v) {
  BitReader& d = *ctx.data;
  Out o{v};
  o.marker("AcDbCellStyleMap");
  const std::int32_t n = d.bl();
  // A cell style takes its kind, flags, id, type and name at least.
  if (n < 0 || !fits(d, n, 8)) return false;
  // Written only after the check, so a refused count never reaches the pairs.
  o.integer(90, n);
  for (std::int32_t i = 0; i < n && ctx.ok(); ++i) {
    o.text(300, "CELLSTYLE");
    // The format comes before the CELLSTYLE_BEGIN part with the id, type and name, both in the
    // record and in the pairs.
    if (!decode_format(ctx, v)) return false;
    o.text(1, "CELLSTYLE_BEGIN");
    o.integer(90, d.bl());
    o.integer(91, d.bl());
    o.text(300, ctx.text());
    o.text(309, "CELLSTYLE_END");
  }
  return ctx.ok();
}

bool encode_cell_style_map(EncodeContext& ctx, PairCursor& in) {
  if (!in.enter("AcDbCellStyleMap")) return false;
  // Groups starts at the cursor's place after the subclass marker and counts its own position from
  // there; `in` does not move while g reads.
  Groups g(in.all().subspan(in.position()));
  BitWriter& w = *ctx.data;
  const std::int64_t n = g.integer(90);
  if (n < 0 || n > INT32_MAX) return false;
  w.bl(std::int32_t(n));
  for (std::int64_t i = 0; i < n && g.ok(); ++i) {
    g.marker(300, "CELLSTYLE");
    if (!encode_format(ctx, g)) return false;
    g.marker(1, "CELLSTYLE_BEGIN");
    w.bl(std::int32_t(g.integer(90)));
    w.bl(std::int32_t(g.integer(91)));
    ctx.text(g.text(300));
    g.marker(309, "CELLSTYLE_END");
  }
  // Since g read through its own position, the shared cursor is moved here, to the end of all the
  // pairs and not to where g stopped.
  in.seek(in.all().size());
  return g.ok();
}

}  // namespace

// The codec functions have internal linkage, so this entry is how code outside gets at them. Both
// sit under the one type name and have to agree on the order of the groups.
void add_cell_style_map_codecs(std::vector<ObjectCodec>& list) {
  list.push_back({"CELLSTYLEMAP", -1, false, &decode_cell_style_map, &encode_cell_style_map, nullptr});
}

}  // namespace quodra::dwg::obj
