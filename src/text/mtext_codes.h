// The MText inline code language: reading contents into styles, words, blanks and breaks
// with a source map, and stripping the codes to plain text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "text/font_face.h"

namespace quodra::text {

struct ColourIndex {
  std::uint16_t index = 0;
  friend bool operator==(const ColourIndex&, const ColourIndex&) = default;
};
struct TrueColour {
  std::uint32_t rgb = 0;  // 24-bit value
  friend bool operator==(const TrueColour&, const TrueColour&) = default;
};
/// None (the entity's own colour), a colour index, or a true colour.
using MTextColour = std::variant<std::monostate, ColourIndex, TrueColour>;

/// The formatting in force for a stretch of multiline text.
struct MTextStyle {
  MTextColour colour;
  std::optional<FontFace> font;  // none: the built-in stroke font
  double height = 1.0;
  double width_factor = 1.0;
  double oblique = 0.0;  // radians
  bool underline = false;
  bool overline = false;
  std::uint8_t stack_alignment = 1;  // 0 bottom, 1 centre, 2 top
};

struct TextPiece {
  std::u32string text;
  std::size_t style = 0;
};
struct StackPiece {
  std::u32string upper;
  std::u32string lower;
  char32_t separator = '/';
  std::size_t style = 0;
};
using MTextPiece = std::variant<TextPiece, StackPiece>;

struct WordEntry {
  std::vector<MTextPiece> pieces;  // never empty
};
struct SpaceEntry {
  std::size_t style = 0;
};
struct BreakEntry {
  std::size_t style = 0;
};
using MTextEntry = std::variant<WordEntry, SpaceEntry, BreakEntry>;

struct CharMark {
  std::size_t entry = 0, piece = 0, index = 0;
};
struct StackMark {
  std::size_t entry = 0, piece = 0;
};
struct SpaceMark {
  std::size_t entry = 0;
};
struct BreakMark {
  std::size_t entry = 0;
};
struct CodeMark {};
/// One entry of the source map, in reading order.
using SourceMark = std::variant<CharMark, StackMark, SpaceMark, BreakMark, CodeMark>;

/// What the code reader gives. Style 0 is the base style; styles are never edited, a
/// change appends a copy (at most `kMaxMTextStyles`).
struct MTextCodes {
  std::vector<MTextStyle> styles;
  std::vector<MTextEntry> entries;
  std::vector<SourceMark> marks;
};

inline constexpr std::size_t kMaxMTextStyles = 100000;
inline constexpr std::size_t kMaxMTextGroups = 256;
inline constexpr std::size_t kMaxMTextEntries = 200000;

/// Reads the contents against the base style. Never fails.
MTextCodes read_mtext_codes(std::string_view contents, const MTextStyle& base);
/// The readable text of the contents. Never fails.
std::string mtext_to_plain_text(std::string_view contents);
/// The characters from `start` up to the next ';' and the position after it.
std::pair<std::u32string, std::size_t> read_code_argument(const std::u32string& chars, std::size_t start);
/// A trimmed decimal real; `ok` is false for no number or a non-finite one.
struct CodeNumber {
  bool ok = false;
  double value = 0.0;
};
CodeNumber parse_code_number(std::u32string_view text);

/// Trims Unicode white space from both ends of a character string.
std::u32string trim_u32(std::u32string_view s);

}  // namespace quodra::text
