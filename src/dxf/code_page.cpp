// Code-page names, whole-file and per-value decoding, and single-character encoding.
#include "dxf/code_page.h"

#include <spdlog/spdlog.h>

#include <tbb/parallel_for.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/ascii.h"
#include "base/huge_pages.h"
#include "dxf/icu_codec.h"
#include "base/utf8.h"

namespace quodra::dxf {

namespace {

// Bytes without leading and trailing blank, tab, CR, LF and form feed (not VT).
std::string_view trim_dxf_ascii_space(std::string_view bytes) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; };
  std::size_t b = 0, e = bytes.size();
  while (b < e && space(bytes[b])) ++b;
  while (e > b && space(bytes[e - 1])) --e;
  return bytes.substr(b, e - b);
}

struct NamedCodePage {
  std::string_view name;
  CodePage code_page;
};

// Names after normalisation (upper case, blanks and '-' as '_').
const NamedCodePage kCodePages[] = {
    {"UTF8", Utf8{}},
    {"UTF_8", Utf8{}},
    {"UNICODE", Utf8{}},
    {"ASCII", Encoding::Windows1252},
    {"ANSI_1252", Encoding::Windows1252},
    {"ISO8859_1", Encoding::Windows1252},
    {"ISO_8859_1", Encoding::Windows1252},
    {"ANSI_874", Encoding::Windows874},
    {"ANSI_1250", Encoding::Windows1250},
    {"ANSI_1251", Encoding::Windows1251},
    {"ANSI_1253", Encoding::Windows1253},
    {"ANSI_1254", Encoding::Windows1254},
    {"ISO8859_9", Encoding::Windows1254},
    {"ISO_8859_9", Encoding::Windows1254},
    {"ANSI_1255", Encoding::Windows1255},
    {"ANSI_1256", Encoding::Windows1256},
    {"ANSI_1257", Encoding::Windows1257},
    {"ANSI_1258", Encoding::Windows1258},
    {"ISO8859_2", Encoding::Iso8859_2},
    {"ISO_8859_2", Encoding::Iso8859_2},
    {"ISO8859_3", Encoding::Iso8859_3},
    {"ISO_8859_3", Encoding::Iso8859_3},
    {"ISO8859_4", Encoding::Iso8859_4},
    {"ISO_8859_4", Encoding::Iso8859_4},
    {"ISO8859_5", Encoding::Iso8859_5},
    {"ISO_8859_5", Encoding::Iso8859_5},
    {"ISO8859_6", Encoding::Iso8859_6},
    {"ISO_8859_6", Encoding::Iso8859_6},
    {"ISO8859_7", Encoding::Iso8859_7},
    {"ISO_8859_7", Encoding::Iso8859_7},
    {"ISO8859_8", Encoding::Iso8859_8},
    {"ISO_8859_8", Encoding::Iso8859_8},
    {"ANSI_932", Encoding::ShiftJis},
    {"DOS932", Encoding::ShiftJis},
    {"SHIFT_JIS", Encoding::ShiftJis},
    {"ANSI_936", Encoding::Gbk},
    {"GB2312", Encoding::Gbk},
    {"GBK", Encoding::Gbk},
    {"ANSI_949", Encoding::EucKr},
    {"KOREAN", Encoding::EucKr},
    {"KSC5601", Encoding::EucKr},
    {"ANSI_950", Encoding::Big5},
    {"BIG5", Encoding::Big5},
    {"DOS866", Encoding::Ibm866},
    {"MACINTOSH", Encoding::Macintosh},
    {"MAC_ROMAN", Encoding::Macintosh},
    {"DOS437", Table::Ibm437},
    {"DOS850", Table::Ibm850},
    {"DOS852", Table::Ibm852},
};

void warn_unknown_code_page(std::string_view name) {
  // The application may route this target elsewhere by registering a logger of that
  // name; otherwise the default logger's sinks carry it.
  static constexpr const char* kTarget = "vantel_dxf::codepage";
  auto logger = spdlog::get(kTarget);
  if (!logger) {
    try {
      logger = spdlog::default_logger()->clone(kTarget);
      spdlog::register_logger(logger);
    } catch (const spdlog::spdlog_ex&) {
      // Another thread registered it first.
      logger = spdlog::get(kTarget);
    }
  }
  if (logger) logger->warn("DXF: unknown code page `{}`; reading the text as ANSI_1252", name);
}

// ---- decoding large texts ----
//
// A whole file can be tens of megabytes with a handful of bytes at or above 0x80, so the
// decoders copy ASCII runs as blocks and look up only the high bytes. Single-byte code
// pages decode each byte on its own, from a map. In the double-byte ones a trail byte
// may be ASCII but never LF, so the ASCII start of a line is itself and only the rest of
// a line from its first high byte goes through the converter; the same cut at LF lets a
// large text be decoded in slices on several threads. Both properties are checked on
// the converter once per encoding; one that fails them is decoded whole, as one
// converter run. A few IBM-derived converters give some ASCII control bytes other code
// points; those bytes are looked up like the high ones.

// The UTF-8 of each byte of a single-byte code page.
struct ByteMap {
  std::array<std::array<char, 4>, 256> utf8{};
  std::array<std::uint8_t, 256> size{};
};

struct FastDecoder {
  enum class Kind : std::uint8_t { Bytes, Lines, Whole };
  Kind kind = Kind::Whole;
  Encoding encoding = Encoding::Windows1252;  // Lines and Whole
  ByteMap map;                   // Bytes: every byte; Lines: the bytes below 0x80
  std::string unlike;            // the bytes below 0x80 whose text is not the byte itself
  std::array<bool, 256> plain{};  // the bytes below 0x80 whose text is the byte itself
};

void note_unlike_ascii(FastDecoder& d) {
  for (unsigned b = 0; b < 0x80; ++b) {
    d.plain[b] = d.map.size[b] == 1 && d.map.utf8[b][0] == char(b);
    if (!d.plain[b]) d.unlike.push_back(char(b));
  }
}

std::string icu_decoded(Encoding e, std::string_view bytes) {
  std::string out;
  icu::decode_lossy(e, bytes, out);
  return out;
}

FastDecoder table_decoder(Table t) {
  FastDecoder d;
  d.kind = FastDecoder::Kind::Bytes;
  const auto& entries = table_entries(t);
  for (unsigned b = 0; b < 256; ++b) {
    std::string u;
    if (b < 0x80) u.push_back(char(b));
    else base::append_utf8(u, entries[b - 0x80]);
    std::copy(u.begin(), u.end(), d.map.utf8[b].begin());
    d.map.size[b] = std::uint8_t(u.size());
  }
  note_unlike_ascii(d);
  return d;
}

FastDecoder encoding_decoder(Encoding e) {
  FastDecoder d;
  d.encoding = e;
  const std::size_t char_bytes = icu::stateless_char_bytes(e);
  if (char_bytes != 1 && char_bytes != 2) return d;
  // The bytes that are characters on their own (all of them in a single-byte code page)
  // decode as they do one by one.
  const unsigned singles = char_bytes == 1 ? 256 : 0x80;
  std::string all, each;
  for (unsigned b = 0; b < singles; ++b) all.push_back(char(b));
  for (unsigned b = 0; b < singles; ++b) {
    const std::string u = icu_decoded(e, all.substr(b, 1));
    if (u.size() > 4) return d;
    std::copy(u.begin(), u.end(), d.map.utf8[b].begin());
    d.map.size[b] = std::uint8_t(u.size());
    each += u;
  }
  if (icu_decoded(e, all) != each) return d;
  note_unlike_ascii(d);
  if (char_bytes == 1) {
    d.kind = FastDecoder::Kind::Bytes;
    return d;
  }
  // Whatever byte comes before an LF, the LF ends the character, and what follows
  // decodes as it would at the start.
  for (unsigned b = 0; b < 256; ++b) {
    const std::string lead(1, char(b));
    if (icu_decoded(e, lead + "\nA") != icu_decoded(e, lead) + "\nA") return d;
  }
  d.kind = FastDecoder::Kind::Lines;
  return d;
}

const FastDecoder& fast_decoder(const CodePage& code_page) {
  static constexpr std::size_t kEncodings = std::size_t(Encoding::EucKr) + 1;
  static constexpr std::size_t kTables = std::size_t(Table::Ibm852) + 1;
  static std::array<std::once_flag, kEncodings + kTables> once;
  static std::array<FastDecoder, kEncodings + kTables> decoders;
  std::size_t i;
  if (const auto* e = std::get_if<Encoding>(&code_page)) {
    i = std::size_t(*e);
    std::call_once(once[i], [&] { decoders[i] = encoding_decoder(*e); });
  } else {
    const Table t = std::get<Table>(code_page);
    i = kEncodings + std::size_t(t);
    std::call_once(once[i], [&] { decoders[i] = table_decoder(t); });
  }
  return decoders[i];
}

// Where decoded bytes go: a count of them, or a buffer of the counted size. A map entry
// is written as four bytes where there is room, only its size kept.
struct Counter {
  std::size_t size = 0;
  void put(std::string_view b) { size += b.size(); }
  void put_entry(const ByteMap& map, unsigned char b) { size += map.size[b]; }
};

struct Writer {
  char* at;
  char* end;
  bool overflow = false;
  void put(std::string_view b) {
    if (std::size_t(end - at) < b.size()) {
      overflow = true;
      return;
    }
    std::memcpy(at, b.data(), b.size());
    at += b.size();
  }
  void put_entry(const ByteMap& map, unsigned char b) {
    if (end - at >= 4) {
      std::memcpy(at, map.utf8[b].data(), 4);
      at += map.size[b];
    } else {
      put(std::string_view(map.utf8[b].data(), map.size[b]));
    }
  }
};

// The number of bytes at the start that the page reads as themselves: ASCII, less the
// bytes it reads otherwise, sixteen at a time where they are few.
std::size_t plain_prefix_length(const FastDecoder& d, std::string_view in) {
  if (d.unlike.empty()) return base::ascii_prefix_length(in);
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  const std::size_t n = in.size();
  std::size_t i = 0;
#if defined(__SSE2__)
  if (d.unlike.size() <= 4) {
    __m128i unlike[4];
    for (std::size_t k = 0; k < d.unlike.size(); ++k) unlike[k] = _mm_set1_epi8(d.unlike[k]);
    for (; i + 16 <= n; i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      __m128i stop = v;  // the high bit of a byte at or above 0x80
      for (std::size_t k = 0; k < d.unlike.size(); ++k) stop = _mm_or_si128(stop, _mm_cmpeq_epi8(v, unlike[k]));
      if (const int mask = _mm_movemask_epi8(stop)) return i + std::size_t(__builtin_ctz(unsigned(mask)));
    }
  }
#endif
  while (i < n && d.plain[p[i]]) ++i;
  return i;
}

// Bytes the map holds (below 0x80 only, for a double-byte page): runs the page reads
// as themselves copied as blocks, the other bytes looked up.
template <class Out>
void put_mapped(const FastDecoder& d, std::string_view in, Out& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  const std::size_t n = in.size();
  std::size_t i = 0;
  while (i < n) {
    const std::size_t run = plain_prefix_length(d, in.substr(i));
    out.put(in.substr(i, run));
    i += run;
    // Bytes in a run of looked-up ones: a single plain one between them does not end it.
    while (i < n && (!d.plain[p[i]] || (i + 1 < n && !d.plain[p[i + 1]]))) out.put_entry(d.map, p[i++]);
  }
}

template <class Out>
void decode_lines(const FastDecoder& d, std::string_view in, Out& out) {
  thread_local std::string line_text;
  // At the start and after each LF the converter would be in its first state, where an
  // ASCII byte is a character; from a high byte to the next LF it decodes on its own.
  std::size_t i = 0;
  while (i < in.size()) {
    const std::size_t high = i + base::ascii_prefix_length(in.substr(i));
    if (high == in.size()) {
      put_mapped(d, in.substr(i), out);
      return;
    }
    put_mapped(d, in.substr(i, high - i), out);
    const std::size_t lf = in.find('\n', high);
    const std::size_t end = lf == std::string_view::npos ? in.size() : lf + 1;
    line_text.clear();
    icu::decode_lossy(d.encoding, in.substr(high, end - high), line_text);
    out.put(line_text);
    i = end;
  }
}

template <class Out>
void decode_slice(const FastDecoder& d, std::string_view in, Out& out) {
  if (d.kind == FastDecoder::Kind::Bytes) put_mapped(d, in, out);
  else decode_lines(d, in, out);
}

// Slices of about this size, each begun at a line start, for a text this large or more.
constexpr std::size_t kSliceBytes = std::size_t(256) << 10;

std::vector<std::string_view> line_slices(std::string_view in) {
  std::vector<std::string_view> slices;
  std::size_t from = 0;
  while (from < in.size()) {
    std::size_t to = in.size();
    if (in.size() - from > 2 * kSliceBytes) {
      const std::size_t lf = in.find('\n', from + kSliceBytes);
      if (lf != std::string_view::npos) to = lf + 1;
    }
    slices.push_back(in.substr(from, to - from));
    from = to;
  }
  return slices;
}

// Appends the decoded bytes: each slice is measured, then written in place, so the text
// is built once at its final size.
void decode_code_page(const CodePage& code_page, std::string_view bytes, std::string& out) {
  const FastDecoder& d = fast_decoder(code_page);
  if (d.kind == FastDecoder::Kind::Whole) {
    icu::decode_lossy(d.encoding, bytes, out);
    return;
  }
  if (bytes.empty()) return;
  const std::vector<std::string_view> slices = line_slices(bytes);
  auto each_slice = [&](auto&& f) {
    if (slices.size() == 1) f(0);
    else tbb::parallel_for(std::size_t(0), slices.size(), f);
  };
  std::vector<std::size_t> sizes(slices.size());
  each_slice([&](std::size_t k) {
    Counter c;
    decode_slice(d, slices[k], c);
    sizes[k] = c.size;
  });
  const std::size_t start = out.size();
  std::size_t total = start;
  for (const std::size_t n : sizes) total += n;
  // The new bytes are left unset here and each written once below.
  out.resize_and_overwrite(total, [&](char*, std::size_t) { return total; });
  char* const p = out.data();
  // The text is written once from end to end, so huge pages spare most page faults.
  base::advise_huge_pages(p + start, total - start);
  std::vector<char*> at(slices.size());
  at[0] = p + start;
  for (std::size_t k = 1; k < slices.size(); ++k) at[k] = at[k - 1] + sizes[k - 1];
  std::atomic<bool> overflow = false;
  each_slice([&](std::size_t k) {
    Writer w{at[k], at[k] + sizes[k]};
    decode_slice(d, slices[k], w);
    if (w.overflow || w.at != w.end) overflow = true;
  });
  if (!overflow) return;
  // A converter that gave other text the second time: one run of it instead.
  out.resize(start);
  if (d.kind == FastDecoder::Kind::Lines) {
    icu::decode_lossy(d.encoding, bytes, out);
  } else {
    for (const char ch : bytes) {
      const auto b = static_cast<unsigned char>(ch);
      out.append(d.map.utf8[b].data(), d.map.size[b]);
    }
  }
}

// The pieces between LF bytes, trimmed, up to and excluding the first "ENDSEC": the
// header scans never look past the header.
template <class F>
void scan_header_lines(std::string_view bytes, F&& visit) {
  std::size_t pos = 0;
  while (pos <= bytes.size()) {
    const std::size_t nl = bytes.find('\n', pos);
    const std::size_t end = nl == std::string_view::npos ? bytes.size() : nl;
    const std::string_view line = trim_dxf_ascii_space(bytes.substr(pos, end - pos));
    if (line == "ENDSEC") return;
    if (!visit(line)) return;
    if (nl == std::string_view::npos) return;
    pos = nl + 1;
  }
}

// The two lines after the first header line that matches, when there are two.
template <class Match>
bool header_variable(std::string_view bytes, Match&& match, std::string_view& code_line, std::string_view& value_line) {
  int state = 0;  // 0: looking, 1: want code line, 2: want value line, 3: done
  scan_header_lines(bytes, [&](std::string_view line) {
    if (state == 0) {
      if (match(line)) state = 1;
    } else if (state == 1) {
      code_line = line;
      state = 2;
    } else {
      value_line = line;
      state = 3;
    }
    return state != 3;
  });
  return state == 3;
}

}  // namespace

std::string_view encoding_name(Encoding e) {
  switch (e) {
    case Encoding::Windows874: return "windows-874";
    case Encoding::Windows1250: return "windows-1250";
    case Encoding::Windows1251: return "windows-1251";
    case Encoding::Windows1252: return "windows-1252";
    case Encoding::Windows1253: return "windows-1253";
    case Encoding::Windows1254: return "windows-1254";
    case Encoding::Windows1255: return "windows-1255";
    case Encoding::Windows1256: return "windows-1256";
    case Encoding::Windows1257: return "windows-1257";
    case Encoding::Windows1258: return "windows-1258";
    case Encoding::Iso8859_2: return "ISO-8859-2";
    case Encoding::Iso8859_3: return "ISO-8859-3";
    case Encoding::Iso8859_4: return "ISO-8859-4";
    case Encoding::Iso8859_5: return "ISO-8859-5";
    case Encoding::Iso8859_6: return "ISO-8859-6";
    case Encoding::Iso8859_7: return "ISO-8859-7";
    case Encoding::Iso8859_8: return "ISO-8859-8";
    case Encoding::Ibm866: return "IBM866";
    case Encoding::Macintosh: return "macintosh";
    case Encoding::ShiftJis: return "Shift_JIS";
    case Encoding::Gbk: return "GBK";
    case Encoding::Big5: return "Big5";
    case Encoding::EucKr: return "EUC-KR";
  }
  return "windows-1252";
}

std::optional<CodePage> lookup_code_page(std::string_view name) {
  std::string key(base::trim_unicode(name));
  for (char& c : key) {
    c = base::ascii_upper(c);
    if (c == ' ' || c == '-') c = '_';
  }
  for (const NamedCodePage& entry : kCodePages)
    if (entry.name == key) return entry.code_page;
  return std::nullopt;
}

DxfCharset code_page_by_name(std::string_view name) {
  if (base::ascii_iequal(base::trim_unicode(name), "ascii")) return AsciiEscaped{};
  const auto cp = lookup_code_page(name);
  if (!cp) return AsciiEscaped{};
  if (const auto* e = std::get_if<Encoding>(&*cp)) return *e;
  if (const auto* t = std::get_if<Table>(&*cp)) return *t;
  return AsciiEscaped{};
}

std::string decode_with_code_page(std::string_view bytes, const std::optional<CodePage>& code_page) {
  std::string out;
  if (!code_page || std::holds_alternative<Utf8>(*code_page)) {
    if (base::is_valid_utf8(bytes)) return std::string(bytes);
    decode_code_page(Encoding::Windows1252, bytes, out);
  } else {
    decode_code_page(*code_page, bytes, out);
  }
  return out;
}

DecodedText decode_dxf_file_text(std::string_view bytes) { return decode_dxf_file_text(bytes, base::is_ascii(bytes)); }

DecodedText decode_dxf_file_text(std::string_view bytes, bool all_ascii) {
  if (all_ascii) return DecodedText::borrowed(bytes);
  const bool utf8 = base::is_valid_utf8(bytes);
  // One rule for UTF-8 text, shared with the read that parses a file while it arrives.
  if (utf8 && valid_utf8_text_kept(bytes, true).value_or(false)) return DecodedText::borrowed(bytes);
  std::string_view code, name;
  const bool named = header_variable(
                         bytes, [](std::string_view l) { return base::ascii_iequal(l, "$DWGCODEPAGE"); }, code, name) &&
                     code == "3" && !name.empty();
  if (named) {
    const std::string text_name = base::utf8_lossy(name);
    std::optional<CodePage> cp = lookup_code_page(text_name);
    if (!cp) warn_unknown_code_page(text_name);
    // UTF-8 read as UTF-8 is the bytes themselves.
    if (utf8 && (!cp || std::holds_alternative<Utf8>(*cp))) return DecodedText::borrowed(bytes);
    return DecodedText::owned(decode_with_code_page(bytes, cp));
  }
  if (utf8) return DecodedText::borrowed(bytes);
  return DecodedText::owned(decode_with_code_page(bytes, std::nullopt));
}

std::string decode_pair_text(PairTextDecoder& decoder, std::int32_t code, std::string_view bytes) {
  std::string text = decode_with_code_page(bytes, decoder.utf8 ? std::nullopt : decoder.code_page);
  const auto pending = decoder.pending;
  decoder.pending = PairTextDecoder::Pending::None;
  if (code == 1 && pending == PairTextDecoder::Pending::AcadVer) decoder.utf8 = acadver_means_utf8(text);
  if (code == 3 && pending == PairTextDecoder::Pending::DwgCodePage) {
    decoder.code_page = lookup_code_page(text);
    if (!decoder.code_page) warn_unknown_code_page(base::trim_unicode(text));
  }
  if (code == 9) {
    const std::string_view name = base::trim_unicode(text);
    decoder.pending = name == "$DWGCODEPAGE" ? PairTextDecoder::Pending::DwgCodePage
                      : name == "$ACADVER"   ? PairTextDecoder::Pending::AcadVer
                                             : PairTextDecoder::Pending::None;
  }
  return text;
}

std::optional<bool> valid_utf8_text_kept(std::string_view bytes, bool whole) {
  if (!whole) {
    // The first whole line that is ENDSEC ends the lines that decide; the search runs
    // over the bytes at memchr speed, since a file may have no header.
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f'; };
    std::size_t end = std::string_view::npos;
    for (std::size_t at = bytes.find("ENDSEC"); at != std::string_view::npos; at = bytes.find("ENDSEC", at + 1)) {
      const std::size_t lf = bytes.find('\n', at + 6);
      if (lf == std::string_view::npos) break;
      std::size_t b = at;
      while (b > 0 && space(bytes[b - 1])) --b;
      std::size_t e = at + 6;
      while (e < lf && space(bytes[e])) ++e;
      if ((b == 0 || bytes[b - 1] == '\n') && e == lf) {
        end = lf + 1;
        break;
      }
    }
    if (end == std::string_view::npos) return std::nullopt;
    bytes = bytes.substr(0, end);
  }
  std::string_view code, value;
  if (header_variable(bytes, [](std::string_view l) { return l == "$ACADVER"; }, code, value) && code == "1" &&
      acadver_means_utf8(value))
    return true;
  std::string_view name;
  if (header_variable(bytes, [](std::string_view l) { return base::ascii_iequal(l, "$DWGCODEPAGE"); }, code, name) &&
      code == "3" && !name.empty()) {
    // A named code page decodes, unless it names UTF-8; an unknown name is also warned of.
    const std::optional<CodePage> cp = lookup_code_page(base::utf8_lossy(name));
    return cp && std::holds_alternative<Utf8>(*cp);
  }
  return true;
}

bool encode_char_in_code_page(char32_t c, const DxfCharset& charset, std::string& out) {
  if (const auto* t = std::get_if<Table>(&charset)) {
    const auto& entries = table_entries(*t);
    const auto it = std::find(entries.begin(), entries.end(), c);
    if (it == entries.end()) return false;
    out.push_back(char(0x80 + (it - entries.begin())));
    return true;
  }
  if (const auto* e = std::get_if<Encoding>(&charset)) {
    std::string bytes;
    if (!icu::encode_strict(*e, c, bytes) || bytes.empty()) return false;
    if (static_cast<unsigned char>(bytes[0]) < 0x80) return false;
    if (bytes.find_first_of(std::string_view("\0\n\r", 3)) != std::string::npos) return false;
    out += bytes;
    return true;
  }
  return false;
}

bool acadver_means_utf8(std::string_view value) {
  std::string_view v = base::trim_unicode(value);
  if (v.size() < 3 || v[0] != 'A' || v[1] != 'C') return false;
  v.remove_prefix(2);
  if (v.front() == '+') v.remove_prefix(1);
  if (v.empty()) return false;
  std::uint64_t number = 0;
  for (const char ch : v) {
    if (ch < '0' || ch > '9') return false;
    number = number * 10 + std::uint64_t(ch - '0');
    if (number > 0xFFFFFFFFull) return false;
  }
  return number > 1020;
}

std::optional<char32_t> decode_double_byte(Encoding e, unsigned char high, unsigned char low) {
  const char bytes[2] = {char(high), char(low)};
  const auto text = icu::decode_strict(e, std::string_view(bytes, 2));
  if (!text || text->empty()) return std::nullopt;
  std::size_t i = 0;
  const char32_t c = base::next_code_point(*text, i);
  if (i != text->size()) return std::nullopt;
  return c;
}

}  // namespace quodra::dxf
