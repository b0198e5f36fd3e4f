// Multiline text layout: the contents broken into measured lines of positioned runs,
// placed by the attachment point, with the block's corners and column boxes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "geom/types.h"
#include "text/font_face.h"
#include "text/mtext_codes.h"

namespace quodra::text {

/// What the layout needs of an MText entity and its text style.
struct MTextLayoutInput {
  /// Absent without columns; present (maybe empty) with them, holding the manual heights
  /// of dynamic columns without auto height.
  std::optional<std::vector<double>> column_heights;
  std::uint64_t column_count = 1;
  double gutter = 0.0;
  double column_height = 0.0;
  std::uint8_t column_kind = 0;  // 0 static, 1 dynamic
  bool flow_reversed = false;
  geom::Vec2 insert;
  double height = 1.0;
  double width = 0.0;  // wrapping width; not positive means no wrapping
  double rotation = 0.0;
  double line_spacing = 1.0;
  std::optional<FontFace> font;
  double width_factor = 1.0;
  double oblique = 0.0;
  bool line_spacing_exact = false;
  std::uint8_t attach = 1;  // 1 top left ... 9 bottom right
};

enum class LayoutRunKind : std::uint8_t { Piece, Space, Tab };

struct StackContent {
  std::u32string upper;
  std::u32string lower;
  char32_t separator = '/';
};
/// A Text piece's text, a Stack piece's parts, or nothing (Space and Tab runs).
using RunContent = std::variant<std::monostate, std::u32string, StackContent>;

/// One positioned run of a line; `char_offset` is where a piece's text starts within its
/// source piece (a piece cut at tabs gives several runs).
struct LayoutRun {
  LayoutRunKind kind = LayoutRunKind::Piece;
  std::size_t entry = 0;
  std::size_t piece = 0;
  std::size_t char_offset = 0;
  RunContent content;
  std::size_t style = 0;
  double x = 0.0;
  double width = 0.0;
  geom::Vec2 origin;  // the line's left x and baseline
  bool right_to_left = false;
};

struct LayoutLine {
  std::optional<std::size_t> break_entry;
  std::vector<LayoutRun> runs;  // visual order
  std::string text;
  double baseline = 0.0;
  double height = 0.0;
  double start_x = 0.0;  // reading order: left then right, or right then left
  double end_x = 0.0;
  double width = 0.0;
};

using Quad = std::array<geom::Vec2, 4>;

/// Text coordinates have the insertion point at the origin; drawing coordinates are
/// insert + R(rotation) · p. Corners are top-left, top-right, bottom-right, bottom-left.
struct MTextLayout {
  std::vector<MTextStyle> styles;
  std::vector<SourceMark> source_marks;
  std::vector<LayoutLine> lines;
  std::vector<Quad> column_boxes;
  Quad corners{};
  double width = 0.0;
  double height = 0.0;
  MTextStyle base_style;
  geom::Vec2 insert;
  double rotation = 0.0;
};

/// Lays out the contents. Never fails.
MTextLayout layout_mtext(std::string_view contents, const MTextLayoutInput& input);
/// True when the contents need the paragraph and column engine (columns, tabs, \p).
bool needs_paragraph_layout(std::string_view contents, const MTextLayoutInput& input);

/// Widths of pieces and blanks in a style.
double measure_text_piece(const std::u32string& text, const MTextStyle& style);
double measure_stack_piece(const std::u32string& upper, const std::u32string& lower, char32_t separator,
                           const MTextStyle& style);
double measure_space(const MTextStyle& style);

/// The paragraph and column engine: fills lines, column boxes, corners, width and height
/// of `out` from the code reader's entries and styles.
void layout_mtext_paragraphs(std::string_view contents, const MTextLayoutInput& input, const MTextCodes& codes,
                             const MTextStyle& base, MTextLayout& out);

}  // namespace quodra::text
