// Dictionaries (plain and with a default entry), extension records with every value
// kind, dictionary variables and plot-style placeholders.
#include <algorithm>
#include <cctype>

#include "dwg/codec/code_page_text.h"
#include "dwg/codec/objects/object_fields.h"
#include "dwg/codec/objects/object_lists.h"

namespace quodra::dwg::obj {

namespace {

using dxf::DxfPair;

// ---- DICTIONARY and ACDBDICTIONARYWDFLT ----

bool decode_dictionary_part(DecodeContext& ctx, std::vector<DxfPair>& v) {
  // The names and the entry handles lie in different streams and match only by position: the first
  // name goes with the first handle. All names are read before any handle is taken.
  BitReader& d = *ctx.data;
  Out o{v};
  const std::int32_t n = d.bl();
  // The names lie in the string stream (the main data before 2007), two bits at least each.
  if (!fits(*ctx.handles, n, 8) || !fits(*ctx.strings, n, 2)) return false;
  // The values for versions that do not store these fields, so an R14 dictionary gives 281 as 1
  // and its entries as group 350.
  std::int64_t cloning = 1, hard = 0;
  // R14 alone has one byte here. Its value is dropped, and the encoder writes 0 in its place.
  if (ctx.version == DwgFileVersion::R14) d.rc();
  if (ctx.r2000_plus()) {
    cloning = d.bs();
    hard = d.rc();
  }
  std::vector<std::string> names;
  names.reserve(std::size_t(n));
  for (std::int32_t i = 0; i < n && ctx.ok(); ++i) names.push_back(ctx.text());
  o.marker("AcDbDictionary");
  // Group 280 appears only when the flag is set, while 281 is always given. The encoder takes a
  // missing 280 as 0.
  if (hard != 0) o.integer(280, hard);
  o.integer(281, cloning);
  for (const std::string& name : names) {
    o.text(3, name);
    o.handle(hard ? 360 : 350, ctx.ref());
  }
  return ctx.ok();
}

// Gathers the entries first, because the file wants their number ahead of them and then all names
// apart from all handles.
bool encode_dictionary_part(EncodeContext& ctx, const View& s) {
  BitWriter& w = *ctx.data;
  std::vector<std::pair<std::string, std::uint64_t>> items;
  for (const auto& p : s.all()) {
    // A name opens an entry with handle 0, and the next 350 or 360 fills it. A handle with no open
    // entry is ignored, and a name with no handle keeps 0. Thus 3 A, 3 B, 350 1F gives A the null
    // handle and B the handle 1F.
    if (p.code == 3) items.emplace_back(pair_string(p), 0);
    else if ((p.code == 350 || p.code == 360) && !items.empty() && items.back().second == 0)
      items.back().second = pair_handle(p);
  }
  // This flag decides the kind of every reference. Whether an entry came as 350 or 360 makes no
  // difference.
  const std::int64_t hard = s.integer(280, 0);
  w.bl(std::int32_t(items.size()));
  if (ctx.version == DwgFileVersion::R14) w.rc(0);
  if (ctx.r2000_plus()) {
    w.bs(std::int16_t(s.integer(281, 1)));
    w.rc(std::uint8_t(hard));
  }
  for (const auto& it : items) ctx.text(it.first);
  for (const auto& it : items) ctx.ref(hard ? RefKind::HardOwner : RefKind::SoftOwner, it.second);
  return true;
}

bool decode_dictionary(DecodeContext& ctx, std::vector<DxfPair>& v) { return decode_dictionary_part(ctx, v); }

bool encode_dictionary(EncodeContext& ctx, PairCursor& in) {
  bool ok = encode_dictionary_part(ctx, View(in.all()).sub("AcDbDictionary"));
  // The section was read through a view, which leaves the cursor where it was. Moving it to the
  // end marks all pairs as used.
  in.seek(in.all().size());
  return ok;
}

bool decode_dictionary_with_default(DecodeContext& ctx, std::vector<DxfPair>& v) {
  if (!decode_dictionary_part(ctx, v)) return false;
  Out o{v};
  o.marker("AcDbDictionaryWithDefault");
  // The default entry's reference follows those of the entries in the handle stream, so it can be
  // read only after the dictionary part has taken all of its own.
  o.handle(340, ctx.ref());
  return ctx.ok();
}

bool encode_dictionary_with_default(EncodeContext& ctx, PairCursor& in) {
  View all(in.all());
  // Each part looks only below its own marker, so the 340 of the default is not searched for among
  // the entries.
  if (!encode_dictionary_part(ctx, all.sub("AcDbDictionary"))) return false;
  ctx.ref(RefKind::HardPointer, all.sub("AcDbDictionaryWithDefault").handle(340));
  in.seek(in.all().size());
  return true;
}

// ---- XRECORD ----

enum class Item : std::uint8_t { Text, Point, Real, Short, Long, Char, Int64, Binary, Handle };

// An item in the data has no type tag, only its group code, so the reader and writer must both
// decide its layout here. The ranges tested first are those stored otherwise than their general
// kind suggests: 10 to 17 hold a whole point, and 280 to 299 take a single byte.
Item item_kind(std::int32_t c) {
  if ((c >= 10 && c <= 17) || (c >= 1010 && c <= 1013)) return Item::Point;
  if ((c >= 310 && c <= 319) || c == 1004) return Item::Binary;
  if ((c >= 320 && c <= 369) || (c >= 390 && c <= 399) || (c >= 480 && c <= 481) || c == 1005) return Item::Handle;
  if (c >= 280 && c <= 299) return Item::Char;
  if (c >= 160 && c <= 169) return Item::Int64;
  switch (dxf::group_code_kind(c)) {
    case dxf::GroupCodeKind::Real: return Item::Real;
    case dxf::GroupCodeKind::Int16: return Item::Short;
    case dxf::GroupCodeKind::Int32: return Item::Long;
    case dxf::GroupCodeKind::Int64: return Item::Int64;
    case dxf::GroupCodeKind::Bool: return Item::Char;
    case dxf::GroupCodeKind::Binary: return Item::Binary;
    case dxf::GroupCodeKind::Text: return Item::Text;
  }
  return Item::Text;
}

std::string to_hex(std::string_view bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (unsigned char b : bytes) {
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

// Reads digits of either case in pairs and stops at the first pair that is not hexadecimal. An odd
// last digit is dropped: 1F0 gives the single byte 1F.
std::string from_hex(std::string_view hex) {
  std::string out;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    c = char(std::toupper(static_cast<unsigned char>(c)));
    return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
  };
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    int a = nibble(hex[i]), b = nibble(hex[i + 1]);
    if (a < 0 || b < 0) break;
    out += char(a << 4 | b);
  }
  return out;
}

bool decode_xrecord(DecodeContext& ctx, std::vector<DxfPair>& v) {
  BitReader& d = *ctx.data;
  Out o{v};
  const std::int32_t size = d.bl();
  // The size counts bytes and comes from the file, so it is checked against what remains before it
  // sets the end of the items.
  if (size < 0 || std::uint64_t(size) > d.remaining() / 8) return false;
  const std::uint64_t end = d.position() + std::uint64_t(size) * 8;
  const std::uint16_t code_page = ctx.document ? ctx.document->code_page : 30;
  // Held apart from the result because the file stores the cloning flag after the items, while the
  // pairs give it ahead of them.
  std::vector<DxfPair> items;
  while (d.position() < end && !d.failed()) {
    const std::int32_t code = d.rs();
    switch (item_kind(code)) {
      case Item::Text: {
        // Counts 16-bit units from 2007 on and bytes before that: a length of 5 takes ten bytes in
        // the one and five in the other.
        std::uint16_t n = d.rs();
        if (ctx.r2007_plus()) {
          // The text must end within the item data, not merely within the record. The min keeps
          // the unsigned difference at 0 when the position is already past the end.
          if (std::uint64_t(n) * 16 > end - std::min(end, d.position())) return false;
          std::string units = d.bytes(std::size_t(n) * 2);
          std::string utf8;
          for (std::size_t k = 0; k + 1 < units.size(); k += 2) {
            unsigned u = unsigned(std::uint8_t(units[k])) | unsigned(std::uint8_t(units[k + 1])) << 8;
            // A zero unit ends the text early. The position is not affected, as all n units have
            // been read by then.
            if (u == 0) break;
            // Turns the unit into one, two or three bytes of UTF-8 by its size: 41 stays 41, and
            // E9 becomes C3 A9.
            if (u < 0x80) utf8 += char(u);
            else if (u < 0x800) utf8 += char(0xC0 | (u >> 6)), utf8 += char(0x80 | (u & 0x3F));
            else utf8 += char(0xE0 | (u >> 12)), utf8 += char(0x80 | ((u >> 6) & 0x3F)), utf8 += char(0x80 | (u & 0x3F));
          }
          items.push_back(DxfPair::text(code, utf8));
        } else {
          d.rc();  // the string's code page: the drawing's
          if (std::uint64_t(n) * 8 > end - std::min(end, d.position())) return false;
          std::string bytes = d.bytes(n);
          if (auto z = bytes.find('\0'); z != std::string::npos) bytes.resize(z);
          items.push_back(DxfPair::text(code, code_page_to_utf8(bytes, code_page)));
        }
        break;
      }
      case Item::Point: {
        Vec3 p = d.point3rd();
        push_point(items, code, p);
        break;
      }
      case Item::Real: items.push_back(DxfPair::real(code, d.rd())); break;
      // The cast brings back the sign: FFFF is read as -1, not 65535.
      case Item::Short: items.push_back(DxfPair::integer(code, std::int16_t(d.rs()))); break;
      case Item::Long: items.push_back(DxfPair::integer(code, std::int32_t(d.rl()))); break;
      case Item::Char: items.push_back(DxfPair::integer(code, d.rc())); break;
      case Item::Int64: items.push_back(DxfPair::integer(code, std::int64_t(d.rll()))); break;
      case Item::Binary: {
        std::uint8_t n = d.rc();
        items.push_back(DxfPair::raw(code, to_hex(d.bytes(n))));
        break;
      }
      // A handle within the items is a plain 64-bit value in the main data and takes nothing from
      // the handle stream.
      case Item::Handle: items.push_back(handle_pair(code, d.rll())); break;
    }
  }
  // The items must fill the stated size exactly. An item that runs past the end would leave the
  // flag below to be read from the wrong place.
  if (d.position() != end) return false;
  std::int64_t cloning = ctx.r2000_plus() ? d.bs() : 1;
  o.marker("AcDbXrecord");
  o.integer(280, cloning);
  v.insert(v.end(), items.begin(), items.end());
  return ctx.ok();
}

bool encode_xrecord(EncodeContext& ctx, PairCursor& in) {
  View s = View(in.all()).sub("AcDbXrecord");
  auto pairs = s.all();
  std::size_t i = 0;
  std::int64_t cloning = 1;
  // Only a 280 in first place is the cloning flag. Any later one is an item of the record, and
  // without a leading one the flag is 1. The decoder always puts the flag first, so its output
  // keeps this rule.
  if (!pairs.empty() && pairs[0].code == 280) cloning = dxf::pair_value_as_int(pairs[0]), i = 1;
  // The items go to a writer of their own because their size in bytes has to stand ahead of them.
  BitWriter items;
  const std::uint16_t code_page = ctx.document ? ctx.document->code_page : 30;
  for (; i < pairs.size(); ++i) {
    const DxfPair& p = pairs[i];
    // A pair whose code does not fit the positive range of a 16-bit number is left out whole,
    // before any of it is written.
    if (p.code < 0 || p.code > 0x7FFF) continue;
    items.rs(std::uint16_t(p.code));
    switch (item_kind(p.code)) {
      case Item::Text: {
        std::string t = pair_string(p);
        if (ctx.r2007_plus()) {
          std::string units;
          for (unsigned char c : t) units += char(c < 0x80 ? c : '?'), units += '\0';
          items.rs(std::uint16_t(std::min<std::size_t>(units.size() / 2, 0xFFFF)));
          items.bytes(std::string_view(units).substr(0, 0xFFFF * 2));
        } else {
          std::string bytes = utf8_to_code_page(t, code_page);
          // The length field has 16 bits, so a longer text is cut to what the field can count.
          if (bytes.size() > 0xFFFF) bytes.resize(0xFFFF);
          items.rs(std::uint16_t(bytes.size()));
          items.rc(std::uint8_t(code_page));
          items.bytes(bytes);
        }
        break;
      }
      case Item::Point: {
        // Gathers one point from up to three pairs, with 0 for a missing y or z. Codes 10, 20, 30
        // make one item, and 10, 20 alone are written with z as 0. Each pair taken moves i on, so
        // the loop does not write it again as an item.
        Vec3 q{dxf::pair_value_as_real(p), 0, 0};
        if (i + 1 < pairs.size() && pairs[i + 1].code == p.code + 10) q.y = dxf::pair_value_as_real(pairs[++i]);
        if (i + 1 < pairs.size() && pairs[i + 1].code == p.code + 20) q.z = dxf::pair_value_as_real(pairs[++i]);
        items.point3rd(q);
        break;
      }
      case Item::Real: items.rd(dxf::pair_value_as_real(p)); break;
      case Item::Short: items.rs(std::uint16_t(dxf::pair_value_as_int(p))); break;
      case Item::Long: items.rl(std::uint32_t(dxf::pair_value_as_int(p))); break;
      case Item::Char: items.rc(std::uint8_t(dxf::pair_value_as_int(p))); break;
      case Item::Int64: items.rll(std::uint64_t(dxf::pair_value_as_int(p))); break;
      case Item::Binary: {
        std::string bytes = from_hex(pair_string(p));
        // The length is a single byte, so at most 255 bytes fit in one group.
        if (bytes.size() > 255) bytes.resize(255);
        items.rc(std::uint8_t(bytes.size()));
        items.bytes(bytes);
        break;
      }
      case Item::Handle: items.rll(pair_handle(p)); break;
    }
  }
  BitWriter& w = *ctx.data;
  // Every item is made of whole bytes, so the division loses nothing and the reader finds the same
  // end.
  w.bl(std::int32_t(items.position() / 8));
  w.append(items);
  if (ctx.r2000_plus()) w.bs(std::int16_t(cloning));
  in.seek(in.all().size());
  return true;
}

// ---- DICTIONARYVAR and ACDBPLACEHOLDER ----

bool decode_dictionary_var(DecodeContext& ctx, std::vector<DxfPair>& v) {
  Out o{v};
  std::int64_t schema = ctx.data->rc();
  o.marker("DictionaryVariables");
  o.integer(280, schema);
  o.text(1, ctx.text());
  return ctx.ok();
}

bool encode_dictionary_var(EncodeContext& ctx, PairCursor& in) {
  View s = View(in.all()).sub("DictionaryVariables");
  // A missing schema number is written as 0.
  ctx.data->rc(std::uint8_t(s.integer(280, 0)));
  ctx.text(s.text(1));
  in.seek(in.all().size());
  return true;
}

// A placeholder has no data of its own, so no pair is added and not even a subclass marker
// appears.
bool decode_placeholder(DecodeContext& ctx, std::vector<DxfPair>&) { return ctx.ok(); }

bool encode_placeholder(EncodeContext&, PairCursor& in) {
  // Nothing is written, but the cursor still has to reach the end so that the pairs count as used.
  in.seek(in.all().size());
  return true;
}

}  // namespace

// The number is the fixed type of the record. Those with -1 have none and depend on an entry for
// their name among the document's classes.
void add_dictionary_codecs(std::vector<ObjectCodec>& list) {
  list.push_back({"DICTIONARY", 42, false, &decode_dictionary, &encode_dictionary, nullptr});
  list.push_back({"ACDBDICTIONARYWDFLT", -1, false, &decode_dictionary_with_default, &encode_dictionary_with_default,
                  nullptr});
  list.push_back({"XRECORD", 79, false, &decode_xrecord, &encode_xrecord, nullptr});
  list.push_back({"DICTIONARYVAR", -1, false, &decode_dictionary_var, &encode_dictionary_var, nullptr});
  list.push_back({"ACDBPLACEHOLDER", 80, false, &decode_placeholder, &encode_placeholder, nullptr});
}

}  // namespace quodra::dwg::obj
