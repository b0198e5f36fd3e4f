// Opening SVG and SVGZ files: the drawable geometry of the file as lines, polylines,
// circles, ellipses and splines in a new metric drawing, with one note of what was left
// out. Hostile files are bounded: no entity declarations, nothing fetched, capped
// unpacking, nesting, element count, path size and total geometry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "doc/drawing.h"

namespace quodra::io {

/// The most bytes an SVGZ file may unpack to.
inline constexpr std::uint64_t kSvgUnpackedLimit = 67108864;
/// The most matrices on the group stack, the outermost mapping included.
inline constexpr std::size_t kSvgGroupLimit = 64;
/// The most elements open at once, whatever they are.
inline constexpr std::size_t kSvgDepthLimit = 1024;
/// The most entities one file may make.
inline constexpr std::uint64_t kSvgElementLimit = 500000;
/// The polyline vertices and spline control points one file may make in all.
inline constexpr std::uint64_t kSvgGeometryBudget = 8000000;

/// The drawing of an SVG file, plain or gzip-compressed (told by its first bytes, not its
/// name), or the message of why it could not be read. No partial drawing is returned.
std::expected<doc::Drawing, std::string> import_svg(std::string_view bytes);

}  // namespace quodra::io
