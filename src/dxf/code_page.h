// Character sets of DXF files: code-page names, how a whole text file or one binary
// string value is decoded, and how a writer encodes characters outside ASCII.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace quodra::dxf {

/// UTF-8 text.
struct Utf8 {
  friend bool operator==(Utf8, Utf8) = default;
};

/// ASCII as it is and every other character as \U+XXXX escapes (writers only).
struct AsciiEscaped {
  friend bool operator==(AsciiEscaped, AsciiEscaped) = default;
};

/// A standard legacy encoding, decoded and encoded by ICU; named as in the Encoding
/// Standard (see encoding_name).
enum class Encoding : std::uint8_t {
  Windows874, Windows1250, Windows1251, Windows1252, Windows1253, Windows1254, Windows1255,
  Windows1256, Windows1257, Windows1258, Iso8859_2, Iso8859_3, Iso8859_4, Iso8859_5,
  Iso8859_6, Iso8859_7, Iso8859_8, Ibm866, Macintosh, ShiftJis, Gbk, Big5, EucKr,
};

/// An IBM single-byte code page held as our own table: bytes below 0x80 are ASCII and
/// byte 0x80+i is entry i of the table.
enum class Table : std::uint8_t { Ibm437, Ibm850, Ibm852 };

/// What a code-page name resolves to.
using CodePage = std::variant<Utf8, Encoding, Table>;

/// How a writer writes the characters of text values.
using DxfCharset = std::variant<Utf8, AsciiEscaped, Encoding, Table>;

/// The Encoding Standard name ("windows-1252", "Shift_JIS", ...).
std::string_view encoding_name(Encoding e);

/// The 128 code points of an IBM table's upper half.
const std::array<char32_t, 128>& table_entries(Table t);

/// The state with which the string values of one binary DXF file are decoded; the header
/// pairs $ACADVER and $DWGCODEPAGE arrive in the same stream and change it.
struct PairTextDecoder {
  enum class Pending : std::uint8_t { None, AcadVer, DwgCodePage };
  std::optional<CodePage> code_page;  ///< named by $DWGCODEPAGE, once seen
  bool utf8 = false;                  ///< $ACADVER says 2007 or later
  Pending pending = Pending::None;    ///< header variable named by the last string value
};

/// Text of a whole file: a view of the input bytes when they needed no decoding, else
/// the decoded copy.
class DecodedText {
 public:
  static DecodedText borrowed(std::string_view bytes) { return DecodedText(bytes); }
  static DecodedText owned(std::string text) { return DecodedText(std::move(text)); }
  std::string_view view() const { return owned_ ? std::string_view(text_) : view_; }
  bool is_borrowed() const { return !owned_; }

 private:
  explicit DecodedText(std::string_view v) : view_(v), owned_(false) {}
  explicit DecodedText(std::string s) : text_(std::move(s)), owned_(true) {}
  std::string text_;
  std::string_view view_;
  bool owned_;
};

/// Resolves a code-page name ($DWGCODEPAGE value or writer option); none when unknown.
/// Blanks and '-' count as '_' and letter case is ignored, so "Shift-JIS" is known.
std::optional<CodePage> lookup_code_page(std::string_view name);

/// The writer's character set for a code-page name: "ascii", UTF-8 names and unknown
/// names give AsciiEscaped.
DxfCharset code_page_by_name(std::string_view name);

/// Decodes bytes: with none or Utf8, valid UTF-8 as it is and anything else as
/// windows-1252; malformed bytes of a code page become U+FFFD.
std::string decode_with_code_page(std::string_view bytes, const std::optional<CodePage>& code_page);

/// Decodes a whole text DXF file by its bytes, $ACADVER and $DWGCODEPAGE; plain ASCII
/// and accepted UTF-8 are returned as a view without copying.
DecodedText decode_dxf_file_text(std::string_view bytes);

/// decode_dxf_file_text for a caller that has already checked whether the bytes are all
/// ASCII, which spares a pass over a large file.
DecodedText decode_dxf_file_text(std::string_view bytes, bool all_ascii);

/// Decodes one string value of a binary DXF file and follows the header variables.
std::string decode_pair_text(PairTextDecoder& decoder, std::int32_t code, std::string_view bytes);

/// Appends the bytes of a character (code point 0x80 or above) in an Encoding or Table
/// code page; false, appending nothing, when the code page cannot hold it safely.
bool encode_char_in_code_page(char32_t c, const DxfCharset& charset, std::string& out);

/// For the text of a file that is valid UTF-8: whether decode_dxf_file_text gives it as
/// it is (or bytes equal to it) and warns of nothing, which its lines up to the first
/// ENDSEC line decide. With
/// `whole` false the bytes are the file's first ones only: nothing when that line is not
/// among their whole lines.
std::optional<bool> valid_utf8_text_kept(std::string_view bytes, bool whole);

/// True for $ACADVER values of 2007 and later (AC1021 on; "AC+1024" too).
bool acadver_means_utf8(std::string_view value);

/// The one character that two bytes give in the \M+ escape's encoding, decoded without
/// replacement; none when they are malformed or give other than one character.
std::optional<char32_t> decode_double_byte(Encoding e, unsigned char high, unsigned char low);

}  // namespace quodra::dxf
