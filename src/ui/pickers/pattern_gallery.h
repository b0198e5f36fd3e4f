// The hatch pattern gallery: every available pattern as a tile with a preview drawn by
// the hatch renderer itself, so a tile shows what hatching with it draws. The prepared
// tiles are kept per interface thread and rebuilt only when the pattern list changes.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/hatch_pattern.h"
#include "geom/types.h"

namespace quodra::ui {

struct AppState;

/// One pattern ready to show: its pieces (a dash of two points or a dot of one) in unit
/// coordinates, 0 to 1 across the preview with y upwards, made at scale 1 by the renderer.
struct HatchPatternPaletteEntry {
  std::string name;
  std::string description;
  std::vector<std::vector<geom::Vec2>> prepared_lines;
  bool solid = false;  ///< no line families: a solid fill
};
using HatchPatternEntries = std::shared_ptr<const std::vector<HatchPatternPaletteEntry>>;

/// (name, number of line families) per pattern, in list order: a rebuild is due exactly
/// when it differs, names compared byte for byte.
using HatchPatternListKey = std::vector<std::pair<std::string, std::size_t>>;
HatchPatternListKey hatch_pattern_list_key(const std::vector<doc::HatchPattern>& patterns);

HatchPatternPaletteEntry hatch_pattern_palette_entry(doc::HatchPattern pattern);

/// The thread's prepared list for this pattern list: the one built before when the key
/// is unchanged, else a new one that replaces it. A list handed out stays valid after
/// the cache moves on.
HatchPatternEntries hatch_pattern_palette_entries(std::vector<doc::HatchPattern> patterns, HatchPatternListKey key);

/// The entries for the built-in patterns followed by those loaded from pattern files.
HatchPatternEntries available_pattern_entries();

/// Whether the entry passes the search text: an empty text passes all; otherwise the
/// trimmed text, ASCII case ignored, is found in the name or the description.
bool pattern_passes_filter(const HatchPatternPaletteEntry& entry, std::string_view filter);

inline constexpr float kPatternTileWidth = 56;
inline constexpr float kPatternTileHeight = 72;

/// The tiles of the patterns that pass the filter, wrapping across the available width,
/// the one named `current` (ASCII case ignored) outlined; the name of the tile clicked
/// in this frame.
std::optional<std::string> pattern_swatch_picker(AppState& app, std::string_view current, std::string_view filter);

/// The picker for the properties palette: every pattern in a column 372 points wide,
/// scrolled once it would pass 360 points.
std::optional<std::string> pattern_swatch_column(AppState& app, std::string_view current);

}  // namespace quodra::ui
