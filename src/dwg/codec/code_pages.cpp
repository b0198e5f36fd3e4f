// The file header's code-page index and the DXF names of code pages, and the text
// conversions between them and UTF-8.
#include <array>
#include <mutex>
#include <optional>

#include <fmt/core.h>

#include "base/ascii.h"
#include "dwg/codec/code_page_text.h"
#include "dwg/codec/dwg_codec.h"
#include "dxf/code_page.h"
#include "dxf/escapes.h"
#include "base/utf8.h"

namespace quodra::dwg {
namespace {

// Index i names code page kNames[i]; the names are those $DWGCODEPAGE uses.
constexpr std::array<std::string_view, 45> kNames{
    "ANSI_1252", "ASCII",     "ISO8859_1", "ISO8859_2", "ISO8859_3", "ISO8859_4", "ISO8859_5",
    "ISO8859_6", "ISO8859_7", "ISO8859_8", "ISO8859_9", "DOS437",    "DOS850",    "DOS852",
    "DOS855",    "DOS857",    "DOS860",    "DOS861",    "DOS863",    "DOS864",    "DOS865",
    "DOS869",    "DOS932",    "MACINTOSH", "BIG5",      "KSC5601",   "JOHAB",     "DOS866",
    "ANSI_1250", "ANSI_1251", "ANSI_1252", "GB2312",    "ANSI_1253", "ANSI_1254", "ANSI_1255",
    "ANSI_1256", "ANSI_1257", "ANSI_874",  "ANSI_932",  "ANSI_936",  "ANSI_949",  "ANSI_950",
    "ANSI_1361", "ANSI_1200", "ANSI_1258"};

bool all_ascii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Code pages resolved once per index: the look-up parses names and is far slower than
// the texts it serves.
const std::optional<dxf::CodePage>& resolved(std::uint16_t index) {
  static std::array<std::optional<dxf::CodePage>, kNames.size()> cache;
  static std::once_flag once;
  std::call_once(once, [] {
    for (std::size_t i = 0; i < kNames.size(); ++i) cache[i] = dxf::lookup_code_page(kNames[i]);
  });
  return cache[index < kNames.size() ? index : 30];
}

}  // namespace

std::string_view code_page_name(std::uint16_t index) { return index < kNames.size() ? kNames[index] : kNames[30]; }

std::uint16_t code_page_index(std::string_view name) {
  name = base::trim_ascii(name);
  // Index 0 ("none") shares its name with 30; the real index is the later one.
  for (std::size_t i = kNames.size(); i-- > 1;)
    if (base::ascii_iequal(kNames[i], name)) return std::uint16_t(i);
  return 30;
}

std::string code_page_to_utf8(std::string_view bytes, std::uint16_t code_page) {
  // Characters the code page lacks are stored as \U+XXXX escapes, as in DXF files.
  std::string text = all_ascii(bytes) ? std::string(bytes) : dxf::decode_with_code_page(bytes, resolved(code_page));
  return dxf::has_dxf_escape(text) ? dxf::decode_dxf_escapes(text) : text;
}

std::string utf8_to_code_page(std::string_view utf8, std::uint16_t code_page) {
  if (all_ascii(utf8)) return std::string(utf8);
  const auto& cp = resolved(code_page);
  dxf::DxfCharset charset = dxf::AsciiEscaped{};
  if (cp) {
    if (const auto* e = std::get_if<dxf::Encoding>(&*cp)) charset = *e;
    if (const auto* t = std::get_if<dxf::Table>(&*cp)) charset = *t;
  }
  const std::string text = base::is_valid_utf8(utf8) ? std::string(utf8) : base::utf8_lossy(utf8);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = base::next_code_point(text, i);
    if (c < 0x80) {
      out.push_back(char(c));
    } else if (!dxf::encode_char_in_code_page(c, charset, out)) {
      out += fmt::format("\\U+{:04X}", std::uint32_t(c));
    }
  }
  return out;
}

}  // namespace quodra::dwg
