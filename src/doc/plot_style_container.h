// The container of a binary plot style table: header text, marker, 12-byte block of
// checksum and lengths, and the zlib stream of the body.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/plot_style_table.h"

namespace quodra::doc {

/// The body of a container and the kind its header names.
struct PlotStyleContainer {
  PlotStyleKind kind = PlotStyleKind::ColorDependent;
  std::string body;  // valid UTF-8, trailing zero characters removed
};

/// Finds the marker and inflates the body (never more than 4 MiB, checked while
/// inflating), or gives the reason the file is not a readable table.
std::expected<PlotStyleContainer, std::string> read_plot_style_container(std::span<const std::uint8_t> bytes);

/// The complete file for a body text: header of the kind, checksum, lengths and the
/// body with its terminating zero byte compressed at level 6.
std::vector<std::uint8_t> frame_plot_style_body(std::string_view body, PlotStyleKind kind);

}  // namespace quodra::doc
