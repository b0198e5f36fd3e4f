/*
 * Prepares hatch patterns as preview tiles and lays them out as a clickable gallery. Each call of
 * the picker fetches the pattern list, reduces it to a key and asks the cache for entries; the
 * swatches are computed again only if the key differs. Entries are shared and const, so a rebuild
 * swaps the cache's pointer and never alters a list still being drawn. The column variant
 * estimates its height from the number of patterns, then runs the same picker with an empty filter
 * inside a child window.
 */
#include "ui/pickers/pattern_gallery.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>

#include "base/ascii.h"
#include "base/utf8.h"
#include "engine/hatches/user_hatch_patterns.h"
#include "render/hatch/hatch_swatch.h"
#include "text/unicode.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/theme.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

struct PatternPaletteCache {
  HatchPatternListKey key;
  // Starts as an empty list rather than null: an empty pattern list has an empty key, which equals
  // the initial key, so this very pointer is returned and then dereferenced.
  HatchPatternEntries entries = std::make_shared<const std::vector<HatchPatternPaletteEntry>>();
};

// One cache per thread, so no lock is needed, and a thread's first request with any patterns
// builds its own entries.
PatternPaletteCache& hatch_pattern_palette_cache() {
  thread_local PatternPaletteCache cache;
  return cache;
}

constexpr float kNameSize = 11.5f;

// Paints over the button already placed at `at` through the draw list alone, so the layout does
// not move. The 56 point square holds the preview and the remaining 16 of the 72 points hold the
// name.
void paint_pattern_tile(ImDrawList& draw, ImVec2 at, const HatchPatternPaletteEntry& entry, bool current,
                        bool hovered) {
  const Palette p = theme_palette();
  const ImU32 accent = packed(p[palette_index::kAccent]);
  const ImU32 ink = packed(p[palette_index::kText]);
  const ImVec2 square_max{at.x + kPatternTileWidth, at.y + kPatternTileWidth};
  draw.AddRectFilled(at, square_max, packed(p[palette_index::kPanelFill]), 3);
  const float left = at.x + 3, bottom = square_max.y - 3, side = kPatternTileWidth - 6;
  // Flips y, since unit coordinates grow upwards and screen coordinates downwards. With a side of
  // 50, the point (0.5, 0.25) lands 25 right of `left` and 12.5 above `bottom`.
  const auto place = [&](geom::Vec2 q) {
    return ImVec2(left + static_cast<float>(q.x) * side, bottom - static_cast<float>(q.y) * side);
  };
  // The last argument intersects with the clip already in force; without it a tile half scrolled
  // out would paint outside its window.
  draw.PushClipRect({left, bottom - side}, {left + side, bottom}, true);
  if (entry.solid) {
    draw.AddRectFilled({left, bottom - side}, {left + side, bottom}, ink, 1);
  } else {
    for (const std::vector<geom::Vec2>& piece : entry.prepared_lines) {
      // A dot has no segment, so it gets a small disc, and the loop below does not run for it.
      if (piece.size() == 1) draw.AddCircleFilled(place(piece[0]), 0.7f, ink);
      for (std::size_t i = 1; i < piece.size(); ++i) draw.AddLine(place(piece[i - 1]), place(piece[i]), ink, 1);
    }
  }
  draw.PopClipRect();
  const ImU32 outline = current || hovered ? accent : ImGui::GetColorU32(ImGuiCol_Border);
  draw.AddRect(at, square_max, outline, 3, 0, current ? 2.0f : 1.0f);
  // Measured at the size it is drawn at, so that the name is centred under the square.
  const ImVec2 size = ImGui::GetFont()->CalcTextSizeA(kNameSize, FLT_MAX, 0.0f, entry.name.c_str());
  // A name 40 wide is shifted by 8. One wider than the tile would get a negative shift, so it
  // starts at the left edge and loses only its end to the clip.
  const float x = at.x + std::max(0.0f, (kPatternTileWidth - size.x) / 2);
  draw.PushClipRect({at.x, square_max.y}, {at.x + kPatternTileWidth, at.y + kPatternTileHeight}, true);
  draw.AddText(ImGui::GetFont(), kNameSize, {x, square_max.y + 2}, ink, entry.name.c_str());
  draw.PopClipRect();
}

}  // namespace

HatchPatternListKey hatch_pattern_list_key(const std::vector<doc::HatchPattern>& patterns) {
  HatchPatternListKey key;
  key.reserve(patterns.size());
  for (const doc::HatchPattern& p : patterns) key.emplace_back(p.name, p.lines.size());
  return key;
}

// Takes the pattern by value so that the name and description can be moved out; the lines are only
// read. A pattern without lines skips the renderer and is painted as a filled square.
HatchPatternPaletteEntry hatch_pattern_palette_entry(doc::HatchPattern pattern) {
  HatchPatternPaletteEntry entry;
  entry.solid = pattern.lines.empty();
  if (!entry.solid) entry.prepared_lines = render::hatch_pattern_swatch(pattern.lines, 1.0);
  entry.name = std::move(pattern.name);
  entry.description = std::move(pattern.description);
  return entry;
}

// The key must have been made from these same patterns, because nothing here compares the two. On
// a match the patterns are dropped unused.
HatchPatternEntries hatch_pattern_palette_entries(std::vector<doc::HatchPattern> patterns, HatchPatternListKey key) {
  PatternPaletteCache& cache = hatch_pattern_palette_cache();
  if (key == cache.key) return cache.entries;
  std::vector<HatchPatternPaletteEntry> built;
  built.reserve(patterns.size());
  for (doc::HatchPattern& p : patterns) built.push_back(hatch_pattern_palette_entry(std::move(p)));
  cache.key = std::move(key);
  cache.entries = std::make_shared<const std::vector<HatchPatternPaletteEntry>>(std::move(built));
  return cache.entries;
}

HatchPatternEntries available_pattern_entries() {
  std::vector<doc::HatchPattern> patterns = engine::all_hatch_patterns();
  // Copies the names, so it has to run before the patterns are moved away in the call below.
  HatchPatternListKey key = hatch_pattern_list_key(patterns);
  return hatch_pattern_palette_entries(std::move(patterns), std::move(key));
}

bool pattern_passes_filter(const HatchPatternPaletteEntry& entry, std::string_view filter) {
  // Case is ignored in every script: a pattern named in another language is found too.
  const std::string wanted = text::unicode_lower(base::trim_unicode(filter));
  if (wanted.empty()) return true;
  return text::unicode_lower(entry.name).find(wanted) != std::string::npos ||
         text::unicode_lower(entry.description).find(wanted) != std::string::npos;
}

std::optional<std::string> pattern_swatch_picker(AppState& app, std::string_view current, std::string_view filter) {
  // Holding the shared pointer for the whole loop keeps the entries alive even if the cache is
  // replaced.
  const HatchPatternEntries entries = available_pattern_entries();
  std::optional<std::string> picked;
  // The same 6 points are assumed by the row estimate in pattern_swatch_column, so the two must
  // change together.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {6, 6});
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  bool first = true;
  for (const HatchPatternPaletteEntry& entry : *entries) {
    if (!pattern_passes_filter(entry, filter)) continue;
    if (!first) {
      // Wrap before a tile that would pass the right edge.
      ImGui::SameLine();
      // With tiles 56 wide and 6 apart, the third starts at 124 and ends at 180: it stays in a row
      // 180 wide, and the fourth wraps.
      if (ImGui::GetCursorScreenPos().x + kPatternTileWidth > right) ImGui::NewLine();
    }
    // Cleared only after the filter, so the first tile shown never continues a line begun by a
    // skipped one.
    first = false;
    // Every button has the label "tile"; the pattern name is what makes their ids differ.
    ImGui::PushID(entry.name.c_str());
    const ImVec2 at = ImGui::GetCursorScreenPos();
    if (ImGui::InvisibleButton("tile", {kPatternTileWidth, kPatternTileHeight})) picked = entry.name;
    const bool is_current = base::ascii_iequal(entry.name, current);
    observe_last_item(app.control, entry.name, "tile", true, is_current);
    const bool hovered = ImGui::IsItemHovered();
    // Tiles scrolled out of sight still take their space and are reported, but cost no painting.
    if (ImGui::IsItemVisible()) paint_pattern_tile(draw, at, entry, is_current, hovered);
    if (hovered) {
      const std::string tip = entry.description.empty() ? entry.name : entry.name + "\n" + entry.description;
      // The fixed format keeps a percent sign in a description from being read as a conversion.
      ImGui::SetTooltip("%s", tip.c_str());
    }
    ImGui::PopID();
  }
  ImGui::PopStyleVar();
  return picked;
}

std::optional<std::string> pattern_swatch_column(AppState& app, std::string_view current) {
  constexpr float kWidth = 372, kMostHeight = 360, kSpacing = 6;
  const std::size_t count = available_pattern_entries()->size();
  // The last tile of a row needs no gap after it, hence the added spacing. With a padding of 8
  // this is (372 - 16 + 6) / 62, which truncates to 5.
  const auto per_row = static_cast<std::size_t>((kWidth - 2 * ImGui::GetStyle().WindowPadding.x + kSpacing) /
                                                (kPatternTileWidth + kSpacing));
  // Rounds up: 11 patterns at 5 a row give (11 + 4) / 5 = 3 rows. The lower bound of 1 prevents a
  // division by zero.
  const std::size_t rows = (count + per_row - 1) / std::max<std::size_t>(per_row, 1);
  // With a padding of 8, 3 rows need 3 * 78 + 16 = 250 points, while 5 rows need 406 and are cut
  // to 360, leaving the rest to scrolling.
  const float needed = static_cast<float>(rows) * (kPatternTileHeight + kSpacing) + 2 * ImGui::GetStyle().WindowPadding.y;
  std::optional<std::string> picked;
  if (ImGui::BeginChild("##pattern_swatch_column", {kWidth, std::min(needed, kMostHeight)}))
    picked = pattern_swatch_picker(app, current, {});
  // ImGui requires this call even when BeginChild returned false.
  ImGui::EndChild();
  return picked;
}

}  // namespace quodra::ui
