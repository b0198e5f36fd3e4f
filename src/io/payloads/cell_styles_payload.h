// The cell-style payloads: a table style's own cell styles kept under "CELLSTYLES" in
// its TABLESTYLE object's extended data, and the drawing-wide copy under the
// dictionary entry VANTEL_CELLSTYLES.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/drawing.h"

namespace quodra::io {

struct CellStylesPayload {
  std::uint32_t v = 1;
  std::vector<doc::CellStyle> styles;
};

struct KeptCellStyles {
  std::uint32_t version = 1;
  std::vector<std::pair<std::string, std::vector<doc::CellStyle>>> styles;  ///< (table style, its cell styles)
};

std::expected<CellStylesPayload, std::string> parse_cell_styles_payload(std::string_view text);
std::expected<KeptCellStyles, std::string> parse_kept_cell_styles(std::string_view text);

/// Empty for a table style without own cell styles, else "CELLSTYLES" and the pieces
/// of {"v":1,"styles":[...]} for 1000 groups.
std::vector<std::string> table_style_xdata_strings(const doc::TableStyle& t);

/// The drawing-wide payload text, or none when no table style has an own cell style.
std::optional<std::string> kept_cell_styles_payload(const std::vector<doc::TableStyle>& styles);
/// That text cut into the chunks an XRECORD stores (payload_text_chunks).
std::optional<std::vector<std::string>> cell_styles_payload_chunks(const std::vector<doc::TableStyle>& styles);

}  // namespace quodra::io
