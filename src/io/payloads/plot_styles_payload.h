// The plot-styles payload (dictionary entry VANTEL_PLOTSTYLES): the drawing's own plot
// style tables with their styles.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/plot_style_table.h"

namespace quodra::io {

struct PlotStylesPayload {
  std::uint32_t version = 1;
  std::vector<doc::PlotStyleTable> tables;
};

/// Reads the payload text; values are taken as read (normalising is the caller's).
std::expected<PlotStylesPayload, std::string> decode_plot_styles_payload(std::string_view text);

/// The payload text, or none when there is no table; keys at their defaults are left out.
std::optional<std::string> plot_styles_payload_text(const std::vector<doc::PlotStyleTable>& tables);
/// That text cut into the chunks an XRECORD stores (payload_text_chunks).
std::optional<std::vector<std::string>> plot_styles_payload_chunks(const std::vector<doc::PlotStyleTable>& tables);

}  // namespace quodra::io
