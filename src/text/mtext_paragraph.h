// MText paragraph settings: the paragraph code \p (indents, spacing, alignment, tab
// stops), the paragraph plan of whole contents, and the writers of list contents.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quodra::text {

enum class TabKind : std::uint8_t { Left = 0, Center = 1, Right = 2, Decimal = 3 };

struct TabStop {
  double position = 0.0;  // never negative
  TabKind kind = TabKind::Left;
  friend bool operator==(const TabStop&, const TabStop&) = default;
};

enum class ParagraphAlignment : std::uint8_t { None = 0, Left = 1, Center = 2, Right = 3, Justify = 4, Distributed = 5 };

/// Indents and tab positions are drawing units; spacing is in text heights. Tab stops
/// are sorted by position, at most 64.
struct ParagraphFormat {
  std::vector<TabStop> tab_stops;
  double first_indent = 0.0;  // relative to left_indent, may be negative
  double left_indent = 0.0;
  double right_indent = 0.0;
  double space_before = 0.0;
  double space_after = 0.0;
  ParagraphAlignment alignment = ParagraphAlignment::None;
  friend bool operator==(const ParagraphFormat&, const ParagraphFormat&) = default;
};

/// The format and break kind of every paragraph of some contents; formats[0] is the
/// default, and there is always at least one paragraph.
struct ParagraphPlan {
  std::vector<ParagraphFormat> formats;
  std::vector<std::size_t> paragraph_format;
  std::vector<bool> column_break;
};

enum class ListKind : std::uint8_t { Bullet = 0, Number = 1, Lower = 2, Upper = 3 };

inline constexpr std::size_t kMaxTabStops = 64;
inline constexpr std::size_t kMaxParagraphFormats = 10000;

/// Applies the text of one paragraph code (what follows \p up to the ';').
void apply_paragraph_code(ParagraphFormat& format, std::u32string_view code);
/// The complete paragraph code of a format ("\px...;").
std::string format_paragraph_code(const ParagraphFormat& format);
/// The code of a format that follows `before` in the same contents. A code keeps every
/// value it leaves out, so a value `before` set and `format` lacks is written as a reset.
std::string format_paragraph_code(const ParagraphFormat& format, const ParagraphFormat& before);
/// At most four decimals, trailing zeros and point removed, "-0" written as "0".
std::string format_code_number(double value);
ParagraphPlan read_paragraph_plan(std::string_view contents);
/// "•", "1.", "a." or "A." for the zero-based item index.
std::string list_marker(ListKind kind, std::size_t index);
/// a ... z, aa ... (at most 16 letters).
std::string list_letters(std::size_t index, bool upper);
/// Contents of a list whose markers hang at the left margin and whose text starts at the
/// indent (3 when the indent is not a positive finite number, at most 10000).
std::string list_contents(const std::vector<std::string>& items, ListKind kind, double indent);

}  // namespace quodra::text
