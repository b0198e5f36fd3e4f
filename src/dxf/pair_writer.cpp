// Text and binary DXF writing, appending in place into a buffer reserved up front.
#include "dxf/pair_writer.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>

#include "dxf/modeler_lines.h"
#include "dxf/pair_reader.h"
#include "base/utf8.h"

namespace quodra::dxf {

namespace {

// The code line (the code right-aligned in three characters, then CR LF) at p, which
// has room for kCodeLine bytes; gives the end.
constexpr std::size_t kCodeLine = 16;
char* put_code_line(char* p, std::int32_t code) {
  if (code >= 0 && code < 1000) {  // nearly every code: five bytes
    p[0] = code >= 100 ? char('0' + code / 100) : ' ';
    p[1] = code >= 10 ? char('0' + code / 10 % 10) : ' ';
    p[2] = char('0' + code % 10);
    p[3] = '\r';
    p[4] = '\n';
    return p + 5;
  }
  char digits[12];
  const auto r = std::to_chars(digits, digits + sizeof digits, code);
  const std::size_t len = std::size_t(r.ptr - digits);
  for (std::size_t i = len; i < 3; ++i) *p++ = ' ';
  std::memcpy(p, digits, len);
  p += len;
  *p++ = '\r';
  *p++ = '\n';
  return p;
}

void append_code_line(std::string& out, std::int32_t code) {
  char buf[kCodeLine];
  out.append(buf, std::size_t(put_code_line(buf, code) - buf));
}

void append_hex4(std::string& out, unsigned v) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += "\\U+";
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kDigits[(v >> shift) & 15]);
}

void append_escapes(std::string& out, char32_t c) {
  if (c >= 0x10000) {
    append_hex4(out, 0xD800 + ((c - 0x10000) >> 10));
    append_hex4(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
  } else {
    append_hex4(out, c);
  }
}

// Whether the two characters after byte i are U or M and then '+'.
bool escape_follows(std::string_view text, std::size_t i) {
  return i + 2 < text.size() && (text[i + 1] == 'U' || text[i + 1] == 'M') && text[i + 2] == '+';
}

// Values that hold no CR, LF or backslash, and for the byte charsets only ASCII, are
// written as they are: nearly all of them.
bool needs_care(std::string_view text, bool utf8) {
  for (const char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    if (b == '\r' || b == '\n' || b == '\\' || (!utf8 && b >= 0x80)) return true;
  }
  return false;
}

void append_le(std::string& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

namespace {

// How a text value's CR and LF go out. A DXF text line cannot hold them: files for other
// programs get a blank in their place (those programs read an escape as its letters);
// the text handed between this program's own DWG codec and its drawing escapes them,
// since a DWG string holds them and must get them back. Binary strings end at their
// zero byte and keep them as they are.
enum class Breaks { Blank, Escape, Keep };

Breaks breaks_of(LineBreaks b) { return b == LineBreaks::Escape ? Breaks::Escape : Breaks::Blank; }

void encode_text(std::string_view text, const DxfCharset& charset, Breaks breaks, std::string& out) {
  const bool utf8 = std::holds_alternative<Utf8>(charset);
  if (!needs_care(text, utf8)) {
    out += text;
    return;
  }
  const bool ascii_escaped = std::holds_alternative<AsciiEscaped>(charset);
  std::size_t i = 0;
  while (i < text.size()) {
    const char ch = text[i];
    if ((ch == '\n' || ch == '\r') && breaks != Breaks::Keep) {
      if (breaks == Breaks::Escape) append_hex4(out, static_cast<unsigned char>(ch));
      else out.push_back(' ');
      ++i;
      continue;
    }
    if (ch == '\\' && escape_follows(text, i)) {
      out += "\\U+005C";
      ++i;
      continue;
    }
    const std::size_t start = i;
    const char32_t c = base::next_code_point(text, i);
    if (utf8 || c < 0x80) {
      out.append(text.substr(start, i - start));
      continue;
    }
    if (ascii_escaped) {
      append_escapes(out, c);
      continue;
    }
    const std::size_t before = out.size();
    if (!encode_char_in_code_page(c, charset, out)) {
      append_escapes(out, c);
      continue;
    }
    // A multi-byte character ending in 0x5C would read as a backslash starting an
    // escape with the U+ or M+ after it.
    if (out.size() - before >= 2 && out.back() == '\\' && i < text.size() && escape_follows(text, i - 1)) {
      out.resize(before);
      append_escapes(out, c);
    }
  }
}

}  // namespace

void encode_dxf_text_value(std::string_view text, const DxfCharset& charset, std::string& out, LineBreaks breaks) {
  encode_text(text, charset, breaks_of(breaks), out);
}

std::string dxf_pairs_to_bytes(std::span<const DxfPair> pairs, const DxfCharset& charset, LineBreaks breaks) {
  std::string out;
  // Pairs of drawings run 16 to 20 bytes (a real alone takes up to 17): a reserve that
  // is outgrown copies the whole text once more, one that is not written costs nothing.
  out.reserve(24 * pairs.size());
  for (const DxfPair& p : pairs) append_dxf_pair(out, p, charset, breaks);
  return out;
}

void append_dxf_pair(std::string& out, const DxfPair& p, const DxfCharset& charset, LineBreaks breaks) {
  switch (p.value.index()) {
    case 0:
      append_dxf_text_pair(out, p.code, std::get<0>(p.value), charset, breaks);
      return;
    case 1: append_dxf_real_pair(out, p.code, std::get<1>(p.value)); return;
    case 2: append_dxf_int_pair(out, p.code, std::get<2>(p.value)); return;
    case 3:
      append_code_line(out, p.code);
      out.push_back(std::get<3>(p.value) ? '1' : '0');
      break;
    case 4:
      append_code_line(out, p.code);
      out += std::get<4>(p.value).bytes.view();
      break;
  }
  out += "\r\n";
}

namespace {

// Appends what `put` writes at the end of `out`, at most `most` bytes, without copying
// it there from a buffer of its own: a pair's few bytes cost one capacity check.
template <class Put>
void append_put(std::string& out, std::size_t most, Put put) {
  const std::size_t at = out.size();
  out.resize_and_overwrite(at + most, [&](char* p, std::size_t) { return std::size_t(put(p + at) - p); });
}

// Copies n bytes; the short runs of nearly every value without a call.
void copy_bytes(char* to, const char* from, std::size_t n) {
  if (n > 16) {
    std::memcpy(to, from, n);
  } else if (n >= 8) {
    std::uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + n - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + n - 8, &tail, 8);
  } else if (n >= 4) {
    std::uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + n - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + n - 4, &tail, 4);
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

char* put_line_end(char* p) {
  p[0] = '\r';
  p[1] = '\n';
  return p + 2;
}

}  // namespace

void append_dxf_text_pair(std::string& out, std::int32_t code, std::string_view text) {
  append_dxf_text_pair(out, code, text, Utf8{});
}

void append_dxf_text_pair(std::string& out, std::int32_t code, std::string_view text, const DxfCharset& charset,
                          LineBreaks breaks) {
  const bool utf8 = std::holds_alternative<Utf8>(charset);
  if (!needs_care(text, utf8)) {
    append_put(out, kCodeLine + text.size() + 2, [&](char* p) {
      p = put_code_line(p, code);
      copy_bytes(p, text.data(), text.size());
      return put_line_end(p + text.size());
    });
    return;
  }
  append_code_line(out, code);
  encode_dxf_text_value(text, charset, out, breaks);
  out += "\r\n";
}

void append_dxf_real_pair(std::string& out, std::int32_t code, double x) {
  append_put(out, kCodeLine + kMaxDxfRealChars + 2,
             [&](char* p) { return put_line_end(put_dxf_real(put_code_line(p, code), x)); });
}

void append_dxf_int_pair(std::string& out, std::int32_t code, std::int64_t i) {
  append_put(out, kCodeLine + 20 + 2, [&](char* p) {
    p = put_code_line(p, code);
    return put_line_end(std::to_chars(p, p + 20, i).ptr);
  });
}

std::string dxf_pairs_to_text(std::span<const DxfPair> pairs, bool utf8, LineBreaks breaks) {
  return utf8 ? dxf_pairs_to_bytes(pairs, Utf8{}, breaks) : dxf_pairs_to_bytes(pairs, AsciiEscaped{}, breaks);
}

std::string dxf_pairs_to_code_page_text(std::span<const DxfPair> pairs, std::string_view code_page_name) {
  const DxfCharset charset = code_page_by_name(code_page_name);
  std::string bytes = dxf_pairs_to_bytes(pairs, charset);
  if (base::is_ascii(bytes) || !base::is_valid_utf8(bytes)) return bytes;
  // Legacy bytes that happen to form UTF-8 would be read back as UTF-8.
  return dxf_pairs_to_bytes(pairs, AsciiEscaped{});
}

std::string dxf_pairs_to_binary(std::span<const DxfPair> pairs, const DxfCharset& charset) {
  std::string out;
  out.reserve(kBinaryDxfSentinel.size() + 12 * pairs.size());
  out += kBinaryDxfSentinel;
  std::string scratch;
  ModelerLineWalk modeler;
  for (const DxfPair& p : pairs) {
    if (p.code < std::numeric_limits<std::int16_t>::min() || p.code > std::numeric_limits<std::int16_t>::max()) continue;
    const auto code = std::uint16_t(std::int16_t(p.code));
    auto put_code = [&] { append_le(out, code, 2); };
    // A modeller line's carets go bare, as binary files hold them.
    if (modeler.line(p))
      if (const std::string_view line = std::get<DxfString>(p.value).view(); has_caret(line)) {
        put_code();
        scratch.clear();
        encode_text(unescape_modeler_line(line), charset, Breaks::Keep, scratch);
        for (const char ch : scratch)
          if (ch != '\0') out.push_back(ch);
        out.push_back('\0');
        continue;
      }
    switch (group_code_kind(p.code)) {
      case GroupCodeKind::Real: {
        const double x = pair_value_as_real(p);
        std::uint64_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        put_code();
        append_le(out, bits, 8);
        break;
      }
      case GroupCodeKind::Int16: {
        const std::int64_t i = std::clamp<std::int64_t>(pair_value_as_int(p), INT16_MIN, INT16_MAX);
        put_code();
        append_le(out, std::uint64_t(i), 2);
        break;
      }
      case GroupCodeKind::Int32: {
        const std::int64_t i = std::clamp<std::int64_t>(pair_value_as_int(p), INT32_MIN, INT32_MAX);
        put_code();
        append_le(out, std::uint64_t(i), 4);
        break;
      }
      case GroupCodeKind::Int64:
        put_code();
        append_le(out, std::uint64_t(pair_value_as_int(p)), 8);
        break;
      case GroupCodeKind::Bool:
        put_code();
        out.push_back(pair_value_as_int(p) != 0 ? 1 : 0);
        break;
      case GroupCodeKind::Binary: {
        const std::string text = pair_value_to_string(p);
        scratch.clear();
        int high = -1;
        for (const char ch : text) {
          const int d = hex_value(ch);
          if (d < 0) continue;
          if (high < 0) {
            high = d;
          } else {
            scratch.push_back(char((high << 4) | d));
            high = -1;
          }
        }
        std::size_t at = 0;
        do {
          const std::size_t n = std::min<std::size_t>(255, scratch.size() - at);
          put_code();
          out.push_back(char(n));
          out.append(scratch, at, n);
          at += n;
        } while (at < scratch.size());
        break;
      }
      case GroupCodeKind::Text: {
        put_code();
        scratch.clear();
        if (const auto* s = std::get_if<DxfString>(&p.value)) {
          encode_text(*s, charset, Breaks::Keep, scratch);
        } else {
          encode_text(pair_value_to_string(p), charset, Breaks::Keep, scratch);
        }
        for (const char ch : scratch)
          if (ch != '\0') out.push_back(ch);
        out.push_back('\0');
        break;
      }
    }
  }
  return out;
}

}  // namespace quodra::dxf
