// The binary plot style table form (.ctb colour-dependent, .stb named): a text header,
// a 12-byte block and a zlib-compressed body of nested `key=value` blocks; its reader,
// its writer and the value codes both share.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/plot_style_table.h"

namespace quodra::doc {

/// One block of a decompressed body: its name (empty for the root), its entries in file
/// order (keys may repeat) and its child blocks in file order.
struct PlotStyleSection {
  std::string name;
  std::vector<std::pair<std::string, std::string>> entries;
  std::vector<PlotStyleSection> children;
  friend bool operator==(const PlotStyleSection&, const PlotStyleSection&) = default;
};

/// One linetype the binary form can name: its row name and the other names it stands for.
struct PlotStyleLinetype {
  std::string_view name;
  std::array<std::string_view, 1> aliases;  // empty entries are unused
};

/// Index 31 in a file (one past the last row) means the object's linetype.
inline constexpr std::array<PlotStyleLinetype, 31> PLOT_STYLE_LINETYPES = {{
    {"Continuous", {"Solid"}},
    {"DASHED", {}},
    {"DOT", {"Dotted"}},
    {"DASHDOT", {"Dash Dot"}},
    {"Short Dash", {"HIDDEN"}},
    {"Medium Dash", {}},
    {"Long Dash", {"DASHEDX2"}},
    {"Short Dash x2", {}},
    {"Medium Dash x2", {}},
    {"Long Dash x2", {}},
    {"Medium Long Dash", {}},
    {"Medium Dash Short Dash Short Dash", {"PHANTOM"}},
    {"Long Dash Short Dash", {"CENTER"}},
    {"Long Dash Dot Dot", {"DIVIDE"}},
    {"Long Dash Dot", {}},
    {"Medium Dash Dot Short Dash Dot", {}},
    {"Sparse Dot", {}},
    {"ISO Dash", {}},
    {"ISO Dash Space", {}},
    {"ISO Long Dash Dot", {}},
    {"ISO Long Dash Double Dot", {}},
    {"ISO Long Dash Triple Dot", {}},
    {"ISO Dot", {}},
    {"ISO Long Dash Short Dash", {}},
    {"ISO Long Dash Double Short Dash", {}},
    {"ISO Dash Dot", {}},
    {"ISO Double Dash Dot", {}},
    {"ISO Dash Double Dot", {}},
    {"ISO Double Dash Double Dot", {}},
    {"ISO Dash Triple Dot", {}},
    {"ISO Double Dash Triple Dot", {}},
}};

/// The lineweight list (millimetres) of a table that has none of its own; index 0 is
/// the object's lineweight.
inline constexpr std::array<double, 27> DEFAULT_PLOT_LINEWEIGHTS = {
    0.00, 0.05, 0.09, 0.10, 0.13, 0.15, 0.18, 0.20, 0.25, 0.30, 0.35, 0.40, 0.45, 0.50,
    0.53, 0.60, 0.65, 0.70, 0.80, 0.90, 1.00, 1.06, 1.20, 1.40, 1.58, 2.00, 2.11};

/// Colour number of "the object's colour" (bits C3FFFFFF); a true colour is C2rrggbb.
inline constexpr std::uint32_t kPlotStyleObjectColor = 0xC3FFFFFFu;
inline constexpr std::uint32_t kPlotStyleTrueColorBase = 0xC2000000u;

/// The largest file, and the largest decompressed body, that is read.
inline constexpr std::size_t kMaxPlotStyleBinaryBytes = 4 * 1024 * 1024;
/// Blocks that may be open below the root at once.
inline constexpr std::size_t kMaxPlotStyleBlockDepth = 8;

/// Whether a built-in linetype carries this name (ASCII case-insensitive).
bool is_standard_linetype_name(std::string_view name);

/// Parses a decompressed body text into its root block, or fails on a stray `}` or on
/// blocks nested deeper than kMaxPlotStyleBlockDepth. Blocks left open are closed.
std::expected<PlotStyleSection, std::string> parse_plot_style_body(std::string_view text);

/// The first entry of the block whose key matches (ASCII case-insensitive), if any.
const std::string* section_value(const PlotStyleSection& section, std::string_view key);
/// The first child block whose name matches (ASCII case-insensitive), if any.
const PlotStyleSection* section_child(const PlotStyleSection& section, std::string_view name);

/// The first matching entry read as a flag: "true" in any case or "1" is true, any other
/// value false; none when the key is missing.
std::optional<bool> section_bool(const PlotStyleSection& section, std::string_view key);

/// The first word of the text (after leading white space) read as a finite decimal
/// number such as 1, -0.5, .5, 2. or 1e3; none for anything else.
std::optional<double> parse_leading_number(std::string_view text);

/// One child block of `plot_style` read into its index (from the block name, at most
/// 1023) and style; `lineweights` is the list that lineweight indices point into.
/// Unreadable values leave defaults; an unusable block name gives none.
std::optional<std::pair<std::size_t, PlotStyle>> read_plot_style_section(const PlotStyleSection& section,
                                                                          std::span<const double> lineweights);

/// Reads a .ctb or .stb file into a normalised table (name left empty), or the reason it
/// cannot be read. Only the container and the block structure can fail.
std::expected<PlotStyleTable, std::string> read_ctb_stb(std::span<const std::uint8_t> bytes);

/// A written binary table with what the form could not hold.
struct EncodedPlotStyleTable {
  std::vector<std::uint8_t> bytes;
  std::vector<std::string> warnings;
  /// False when a style setting was lost (a linetype the form cannot name, a lineweight
  /// that does not fit).
  bool complete = true;
};

/// The linetype name with everything but ASCII letters and digits left out, lower-cased.
std::string linetype_match_key(std::string_view name);

/// Writes the table (normalised first) as a .ctb or .stb file by its kind. Never fails.
EncodedPlotStyleTable write_ctb_stb(const PlotStyleTable& table);

}  // namespace quodra::doc
