// Code-page names, whole-file and per-value decoding, and single-character encoding.
#include "dxf/code_page.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstring>

#include "base/ascii.h"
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

void decode_table(Table t, std::string_view bytes, std::string& out) {
  const auto& entries = table_entries(t);
  out.reserve(out.size() + bytes.size());
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) out.push_back(ch);
    else base::append_utf8(out, entries[b - 0x80]);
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
    icu::decode_lossy(Encoding::Windows1252, bytes, out);
  } else if (const auto* e = std::get_if<Encoding>(&*code_page)) {
    icu::decode_lossy(*e, bytes, out);
  } else {
    decode_table(std::get<Table>(*code_page), bytes, out);
  }
  return out;
}

DecodedText decode_dxf_file_text(std::string_view bytes) { return decode_dxf_file_text(bytes, base::is_ascii(bytes)); }

DecodedText decode_dxf_file_text(std::string_view bytes, bool all_ascii) {
  if (all_ascii) return DecodedText::borrowed(bytes);
  const bool utf8 = base::is_valid_utf8(bytes);
  if (utf8) {
    std::string_view code, value;
    if (header_variable(bytes, [](std::string_view l) { return l == "$ACADVER"; }, code, value) && code == "1" &&
        acadver_means_utf8(value))
      return DecodedText::borrowed(bytes);
  }
  std::string_view code, name;
  const bool named = header_variable(
                         bytes, [](std::string_view l) { return base::ascii_iequal(l, "$DWGCODEPAGE"); }, code, name) &&
                     code == "3" && !name.empty();
  if (named) {
    const std::string text_name = base::utf8_lossy(name);
    std::optional<CodePage> cp = lookup_code_page(text_name);
    if (!cp) warn_unknown_code_page(text_name);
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
