// Extended entity data between its DWG items and its DXF pairs.
#include "dwg/codec/records/extended_data.h"

#include <cstring>

#include "dwg/codec/code_page_text.h"
#include "dwg/codec/hex_text.h"
#include "dwg/codec/pair_text.h"

namespace quodra::dwg {
namespace {

// A cursor over one application's item bytes; reads past the end fail.
struct ItemCursor {
  // Views the caller's bytes without owning them. In decode_extended_data they sit in a string
  // that lives for one turn of the loop.
  std::string_view b;
  std::size_t pos = 0;
  bool bad = false;
  // pos stays at or below b.size(), so the subtraction cannot wrap. Once bad is set it stays set,
  // and later reads yield zero or an empty view without moving pos. decode_items can therefore
  // read a whole item and test bad once at its end.
  bool have(std::size_t n) {
    if (b.size() - pos < n) bad = true;
    return !bad;
  }
  // Assembles up to 8 bytes, least significant first: the bytes 34 12 give 0x1234.
  std::uint64_t le(std::size_t n) {
    if (!have(n)) return 0;
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t(std::uint8_t(b[pos + i])) << (8 * i);
    pos += n;
    return v;
  }
  // Handles in extended data are stored with their most significant byte first.
  std::uint64_t handle() {
    if (!have(8)) return 0;
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < 8; ++i) v = (v << 8) | std::uint8_t(b[pos + i]);
    pos += 8;
    return v;
  }
  // The bits are copied rather than reached through a cast pointer, which could break alignment
  // and aliasing rules.
  double rd() {
    std::uint64_t u = le(8);
    double d;
    std::memcpy(&d, &u, 8);
    return d;
  }
  std::string_view take(std::size_t n) {
    if (!have(n)) return {};
    auto s = b.substr(pos, n);
    pos += n;
    return s;
  }
};

// Stops at the first character pair that is not hexadecimal and keeps what came before it; a lone
// last digit is dropped. "0AFF1" gives the two bytes 0A FF.
std::string bytes_of_hex(std::string_view hex) {
  auto v = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    int hi = v(hex[i]), lo = v(hex[i + 1]);
    if (hi < 0 || lo < 0) break;
    out.push_back(char(hi * 16 + lo));
  }
  return out;
}

// One application's items as pairs; false when an item is malformed.
bool decode_items(ItemCursor& in, DwgFileVersion version, std::uint16_t code_page, std::vector<dxf::DxfPair>& out,
                  std::vector<std::size_t>& name_refs) {
  // Each item is a one-byte code followed by its value, and the value's length depends on the
  // code. An unknown code leaves no way to find the next item, so it makes the block malformed.
  while (in.pos < in.b.size()) {
    const int code = int(in.le(1));
    switch (code) {
      case 0: {
        if (version >= DwgFileVersion::R2007) {
          // From 2007 on the count is in 16-bit units, not bytes: a count of 3 takes 6 bytes. The
          // text ends at a zero unit, but the cursor moves past the full count, so the next item
          // is still found.
          std::size_t n = std::size_t(in.le(2));
          std::string_view units = in.take(n * 2);
          std::string s;
          for (std::size_t i = 0; i + 1 < units.size(); i += 2) {
            char32_t c = char32_t(std::uint8_t(units[i]) | (std::uint8_t(units[i + 1]) << 8));
            if (c == 0) break;
            // Units below 0x80 take one UTF-8 byte, those below 0x800 two and the others three:
            // 0x00E9 becomes C3 A9.
            if (c < 0x80) s.push_back(char(c));
            else if (c < 0x800) { s.push_back(char(0xC0 | (c >> 6))); s.push_back(char(0x80 | (c & 0x3F))); }
            else { s.push_back(char(0xE0 | (c >> 12))); s.push_back(char(0x80 | ((c >> 6) & 0x3F))); s.push_back(char(0x80 | (c & 0x3F))); }
          }
          out.push_back(dxf::DxfPair::text(1000, s));
        } else {
          std::size_t n = std::size_t(in.le(1));
          // The code page is read straight from the buffer, so its two bytes are checked for here;
          // take does its own check for the text.
          if (!in.have(2)) return false;
          // The item's code page is stored big-endian.
          std::uint16_t cp = std::uint16_t((std::uint8_t(in.b[in.pos]) << 8) | std::uint8_t(in.b[in.pos + 1]));
          in.pos += 2;
          std::string_view raw = in.take(n);
          if (auto z = raw.find('\0'); z != std::string_view::npos) raw = raw.substr(0, z);
          // An item whose code page is 0 is read with the drawing's code page.
          out.push_back(dxf::DxfPair::text(1000, code_page_to_utf8(raw, cp != 0 ? cp : code_page)));
        }
        break;
      }
      case 2: out.push_back(dxf::DxfPair::text(1002, in.le(1) == 0 ? "{" : "}")); break;
      case 3: {
        std::uint64_t h = in.handle();
        // A zero handle becomes text at once, with no lookup. Any other goes out as an integer
        // whose index is noted in name_refs, marking a name still to be looked up; the index must
        // be taken before the push.
        if (h == 0) {
          out.push_back(dxf::DxfPair::text(1003, "0"));
        } else {
          name_refs.push_back(out.size());
          out.push_back(dxf::DxfPair::integer(1003, std::int64_t(h)));
        }
        break;
      }
      case 4: {
        std::size_t n = std::size_t(in.le(1));
        out.push_back(dxf::DxfPair::raw(1004, hex_of(in.take(n))));
        break;
      }
      case 5: out.push_back(handle_pair(1005, in.handle())); break;
      case 10: case 11: case 12: case 13: {
        // The three reads run from left to right, in stored order. Code 11 gives the groups 1011,
        // 1021 and 1031.
        double x = in.rd(), y = in.rd(), z = in.rd();
        out.push_back(dxf::DxfPair::real(1000 + code, x));
        out.push_back(dxf::DxfPair::real(1010 + code, y));
        out.push_back(dxf::DxfPair::real(1020 + code, z));
        break;
      }
      case 40: case 41: case 42: out.push_back(dxf::DxfPair::real(1000 + code, in.rd())); break;
      // The signed casts restore negative values: the bytes FF FF give -1, not 65535.
      case 70: out.push_back(dxf::DxfPair::integer(1070, std::int16_t(in.le(2)))); break;
      case 71: out.push_back(dxf::DxfPair::integer(1071, std::int32_t(in.le(4)))); break;
      default: return false;
    }
    // A failed read may already have pushed a pair made of zeros; the false return lets
    // decode_extended_data remove it.
    if (in.bad) return false;
  }
  return true;
}

// Counterpart of ItemCursor::le, for n up to 8: 0x1234 with n = 2 gives 34 12.
void put_le(std::string& s, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
}
// Most significant byte first, to match ItemCursor::handle and not put_le.
void put_handle(std::string& s, std::uint64_t h) {
  for (int i = 7; i >= 0; --i) s.push_back(char((h >> (8 * i)) & 0xFF));
}
void put_rd(std::string& s, double d) {
  std::uint64_t u;
  std::memcpy(&u, &d, 8);
  put_le(s, u, 8);
}

}  // namespace

// Each block is a byte size, the application's handle and the items. False means the place in the
// stream is lost, so the caller must give up the fields after it. Bad items alone do not cause
// that, since the size still leads to the next block. Indexes in name_refs count from the start of
// out, including pairs already there.
bool decode_extended_data(BitReader& data, DwgFileVersion version, std::uint16_t code_page, std::uint64_t self,
                          std::vector<dxf::DxfPair>& out, std::vector<std::size_t>& name_refs) {
  for (;;) {
    const std::int32_t size = data.bs();
    if (data.failed() || size < 0) return false;
    if (size == 0) return true;
    // Tested before the bytes are fetched, so a damaged size cannot ask for more than the record
    // holds. The handle in between takes bits too, so failure is tested again after both reads.
    if (std::uint64_t(size) * 8 > data.remaining()) return false;
    const std::uint64_t app = data.handle_ref(self);
    const std::string bytes = data.bytes(std::size_t(size));
    if (data.failed()) return false;
    // Both marks are taken before the 1001 pair and its reference go in. A rollback thus removes
    // the application's heading with its items and leaves no index past the end of out.
    const std::size_t mark = out.size(), mark_refs = name_refs.size();
    name_refs.push_back(out.size());
    out.push_back(dxf::DxfPair::integer(1001, std::int64_t(app)));
    ItemCursor in{bytes};
    if (!decode_items(in, version, code_page, out, name_refs)) {
      // A malformed block is dropped whole rather than kept half-read.
      out.resize(mark);
      name_refs.resize(mark_refs);
    }
  }
}

// Collects each application's items in a string first, because their size stands ahead of them in
// the stream. Pairs before the first 1001 are skipped, and groups without a branch below add
// nothing.
void encode_extended_data(BitWriter& data, DwgFileVersion version, std::uint16_t code_page,
                          std::span<const dxf::DxfPair> xdata, const DocumentLookup* lookup) {
  std::size_t i = 0;
  while (i < xdata.size()) {
    if (xdata[i].code != 1001) {
      ++i;
      continue;
    }
    // Without a lookup the handle is 0, and the test after the inner loop leaves the block out.
    const std::uint64_t app = lookup ? lookup->handle_of("APPID", pair_text_view(xdata[i])) : 0;
    std::string items;
    std::size_t j = i + 1;
    for (; j < xdata.size() && xdata[j].code != 1001; ++j) {
      const auto& p = xdata[j];
      const int c = p.code;
      if (c == 1000) {
        if (version >= DwgFileVersion::R2007) {
          // Only the Basic Multilingual Plane fits one unit; others become '?'.
          std::u16string u;
          std::string_view t = pair_text_view(p);
          for (std::size_t k = 0; k < t.size();) {
            unsigned char b = t[k];
            char32_t cp = b;
            // The lead byte gives the sequence length, and the shifted mask keeps its payload
            // bits. E2 82 AC has length 3 and mask 0x0F, and builds up as 0x2, 0x82, 0x20AC. The
            // bound on k + m stops a text that ends inside a sequence.
            int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
            if (len > 1) {
              cp = b & (0x3F >> (len - 1));
              for (int m = 1; m < len && k + m < t.size(); ++m) cp = (cp << 6) | (std::uint8_t(t[k + m]) & 0x3F);
            }
            k += len;
            u.push_back(cp > 0xFFFF ? u'?' : char16_t(cp));
          }
          if (u.size() > 0x7FFF) u.resize(0x7FFF);
          items.push_back(0);
          put_le(items, u.size(), 2);
          for (char16_t ch : u) put_le(items, ch, 2);
        } else {
          std::string s = utf8_to_code_page(pair_text_view(p), code_page);
          if (s.size() > 255) s.resize(255);
          items.push_back(0);
          items.push_back(char(s.size()));
          // High byte first, as decode_items expects: code page 1252 is 0x04E4 and goes out as 04
          // E4.
          items.push_back(char(code_page >> 8));
          items.push_back(char(code_page & 0xFF));
          items += s;
        }
      } else if (c == 1002) {
        items.push_back(2);
        items.push_back(pair_text_view(p).find('}') != std::string_view::npos ? 1 : 0);
      } else if (c == 1003) {
        items.push_back(3);
        // Without a lookup this writes handle 0, which decode_items gives back as the text "0".
        put_handle(items, lookup ? lookup->handle_of("LAYER", pair_text_view(p)) : 0);
      } else if (c == 1004) {
        std::string b = bytes_of_hex(pair_text_view(p));
        // The length field is one byte, so a chunk is cut to 255 bytes.
        if (b.size() > 255) b.resize(255);
        items.push_back(4);
        items.push_back(char(b.size()));
        items += b;
      } else if (c == 1005) {
        items.push_back(5);
        put_handle(items, pair_handle(p));
      } else if (c >= 1010 && c <= 1013) {
        // A point: its y and z pairs follow as 1020+ and 1030+.
        double x = dxf::pair_value_as_real(p), y = 0, z = 0;
        // Advancing j consumes the y and z pairs, so the loop does not meet them again. A missing
        // coordinate stays 0: 1011 followed directly by 1031 gives y = 0.
        if (j + 1 < xdata.size() && xdata[j + 1].code == c + 10) y = dxf::pair_value_as_real(xdata[++j]);
        if (j + 1 < xdata.size() && xdata[j + 1].code == c + 20) z = dxf::pair_value_as_real(xdata[++j]);
        items.push_back(char(c - 1000));
        put_rd(items, x);
        put_rd(items, y);
        put_rd(items, z);
      } else if (c >= 1040 && c <= 1042) {
        items.push_back(char(c - 1000));
        put_rd(items, dxf::pair_value_as_real(p));
      } else if (c == 1070) {
        items.push_back(70);
        // The value is cut to 16 bits before it is widened again: -2 goes out as FE FF.
        put_le(items, std::uint16_t(std::int16_t(dxf::pair_value_as_int(p))), 2);
      } else if (c == 1071) {
        items.push_back(71);
        put_le(items, std::uint32_t(std::int32_t(dxf::pair_value_as_int(p))), 4);
      }
    }
    // The reader takes size 0 as the end of the data and a negative 16-bit size as damage. An
    // empty block, or one above 32767 bytes, is therefore left out whole.
    if (app != 0 && !items.empty() && items.size() <= 0x7FFF) {
      data.bs(std::int16_t(items.size()));
      data.handle_ref(RefKind::HardPointer, app);
      data.bytes(items);
    }
    i = j;
  }
  // Written even when no block was, since decode_extended_data reads on until it meets a zero
  // size.
  data.bs(0);
}

}  // namespace quodra::dwg
