// Geometric tolerance frames: the frame text with its control codes parsed into lines
// of cells of runs, and laid out into frame lines, symbol geometry and placed texts.
// The extents, the renderer and explode all draw a frame from this one layout.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "geom/types.h"

namespace quodra::doc {

/// The 19 geometric tolerance symbols, in code order 0 to 18.
enum class GdtSymbol : std::uint8_t {
  Position, Concentricity, Symmetry, Parallelism, Perpendicularity, Angularity, Cylindricity,
  Flatness, Circularity, Straightness, SurfaceProfile, LineProfile, CircularRunout, TotalRunout,
  Diameter, Mmc, Lmc, Rfs, Projected,
};
inline constexpr std::size_t kGdtSymbolCount = 19;

/// A symbol with the letter that stands for it in the symbol font ("gdt") and its word.
struct GdtSymbolEntry {
  GdtSymbol code;
  char letter;
  std::string_view name;
};
/// Every symbol in code order: 0-13 are geometric characteristics, 14-18 modifiers.
inline constexpr std::array<GdtSymbolEntry, kGdtSymbolCount> GDT_SYMBOLS = {{
    {GdtSymbol::Position, 'j', "position"},
    {GdtSymbol::Concentricity, 'r', "concentricity"},
    {GdtSymbol::Symmetry, 'i', "symmetry"},
    {GdtSymbol::Parallelism, 'f', "parallelism"},
    {GdtSymbol::Perpendicularity, 'b', "perpendicularity"},
    {GdtSymbol::Angularity, 'a', "angularity"},
    {GdtSymbol::Cylindricity, 'g', "cylindricity"},
    {GdtSymbol::Flatness, 'c', "flatness"},
    {GdtSymbol::Circularity, 'e', "circularity"},
    {GdtSymbol::Straightness, 'u', "straightness"},
    {GdtSymbol::SurfaceProfile, 'd', "surfaceprofile"},
    {GdtSymbol::LineProfile, 'k', "lineprofile"},
    {GdtSymbol::CircularRunout, 'h', "circularrunout"},
    {GdtSymbol::TotalRunout, 't', "totalrunout"},
    {GdtSymbol::Diameter, 'n', "diameter"},
    {GdtSymbol::Mmc, 'm', "mmc"},
    {GdtSymbol::Lmc, 'l', "lmc"},
    {GdtSymbol::Rfs, 's', "rfs"},
    {GdtSymbol::Projected, 'p', "projected"},
}};

/// The letter that stands for the symbol in the symbol font ("gdt").
char gdt_symbol_font_letter(GdtSymbol s);
/// The word used for the symbol ("position", "mmc" ...).
std::string_view gdt_symbol_name(GdtSymbol s);
/// The symbol whose symbol-font letter this is (lower case only); none for any other.
std::optional<GdtSymbol> gdt_symbol_by_font_letter(char32_t letter);

/// A text run (non-empty UTF-8) or a symbol run.
using ToleranceRun = std::variant<std::string, GdtSymbol>;
using ToleranceCell = std::vector<ToleranceRun>;
using ToleranceLine = std::vector<ToleranceCell>;

inline constexpr std::size_t kMaxToleranceChars = 4096;
inline constexpr std::size_t kMaxToleranceLines = 8;
inline constexpr std::size_t kMaxToleranceCells = 12;

/// The lines of cells of runs of a frame text (its first 4096 characters, at most 8
/// lines of 12 cells). Every line has at least one cell, perhaps empty.
std::vector<ToleranceLine> parse_frame_text(std::string_view text);

struct FramePolyline {
  std::vector<geom::Vec2> points;
  friend bool operator==(const FramePolyline&, const FramePolyline&) = default;
};
struct FrameCircle {
  geom::Vec2 center;
  double radius = 0.0;
  friend bool operator==(const FrameCircle&, const FrameCircle&) = default;
};
/// Counter-clockwise from start to end, radians.
struct FrameArc {
  geom::Vec2 center;
  double radius = 0.0;
  double start = 0.0;
  double end = 0.0;
  friend bool operator==(const FrameArc&, const FrameArc&) = default;
};
struct FrameTriangle {
  std::array<geom::Vec2, 3> points;
  friend bool operator==(const FrameTriangle&, const FrameTriangle&) = default;
};
using FramePrimitive = std::variant<FramePolyline, FrameCircle, FrameArc, FrameTriangle>;

/// One text run at the lower left corner of its box (half a height below the middle
/// of its frame line).
struct PlacedText {
  std::string text;
  double x = 0.0;
  double y = 0.0;
  double height = 0.0;
  double rotation = 0.0;
  friend bool operator==(const PlacedText&, const PlacedText&) = default;
};

struct FrameLayout {
  std::vector<FramePrimitive> frame;  // two-point polylines
  std::vector<FramePrimitive> symbols;
  std::vector<PlacedText> texts;
  geom::Extents extents;
};

/// The width of a text at a height, in drawing units.
using TextWidthFn = std::function<double(std::string_view text, double height)>;

/// Lays the frame out at `insert` along `rotation`: each line 2h tall, the insertion
/// point at the left end of the first line's middle. Height, gap, rotation and point
/// are brought into range first; the widths the function gives are clamped.
FrameLayout layout_tolerance_frame(std::string_view text, geom::Vec2 insert, double rotation, double height,
                                   double gap, const TextWidthFn& width);

/// The symbol's shape in a unit box (x and y from 0 to 1).
std::vector<FramePrimitive> gdt_symbol_geometry(GdtSymbol s);

}  // namespace quodra::doc
