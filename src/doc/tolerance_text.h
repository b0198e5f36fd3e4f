// Tolerance frame text from its fields: rows of a characteristic, two tolerance values
// and up to three datums, a projected zone height and a datum identifier; and the
// geometric tolerance symbols found by name or font letter.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/tolerance_frame.h"

namespace quodra::doc {

struct ToleranceValue {
  std::string value;
  std::optional<std::string> material;  // a material condition name (M, L, S, mmc ...)
  bool diameter = false;
};

struct Datum {
  std::string letter;
  std::optional<std::string> material;
};

struct FrameLine {
  std::optional<GdtSymbol> symbol;
  std::optional<ToleranceValue> tol1;
  std::optional<ToleranceValue> tol2;
  std::vector<Datum> datums;
};

struct FrameSpec {
  std::vector<FrameLine> lines;
  std::string height;  // projected tolerance zone height
  bool projected = false;
  std::string datum_id;
};

/// The frame text: symbols as "{\Fgdt;x}", cells joined with "%%v", lines with "^J"
/// (at most 8 rows of 3 datums); empty when nothing is set.
std::string build_tolerance_text(const FrameSpec& content);
/// Whether any cell of a parsed frame shows something: a symbol or some text. A frame
/// of empty cells and line breaks is empty.
bool frame_has_content(const std::vector<ToleranceLine>& lines);
/// The text of one tolerance value's cell; empty when absent or showing nothing.
std::string tolerance_cell_text(const std::optional<ToleranceValue>& value);
/// A user text with the frame's control characters neutralised, limited to its first
/// 256 characters.
std::string escape_tolerance_value(std::string_view text);

/// By name: spaces, hyphens and underscores dropped and letters lower-cased first
/// ("True Position", "Total_Runout", "%%C", "Ø").
std::optional<GdtSymbol> gdt_symbol_by_name(std::string_view name);

}  // namespace quodra::doc
