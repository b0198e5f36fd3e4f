// Recolouring a copy of an entity so that everything it draws shows its comparison
// category's colour: its own colour, its attributes, colour codes in its texts, colours
// its style or block fixes. Blocks and styles are not changed (other entities may still
// use them): recoloured copies are made, once per category, and the entity points at them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "doc/drawing.h"
#include "engine/names/unique_block_names.h"

namespace quodra::engine {

inline const doc::Color kCompareCurrentColor = doc::Color::rgb(76, 217, 123);
inline const doc::Color kCompareComparedColor = doc::Color::rgb(255, 92, 92);
inline const doc::Color kCompareCommonColor = doc::Color::index(8);

/// "CURRENT", "COMPARED", or "COMMON" for every other colour.
std::string compare_category_name(const doc::Color& color);

/// Shared by every entity of one export; bounds its work.
struct RecolorContext {
  // (category, kind, upper-cased source name) → copy name; kinds "block",
  // "table style", "dimension style".
  std::map<std::tuple<std::string, std::string, std::string>, std::string> copies;
  BlockNameCounters name_counters;
  std::optional<TakenBlockNames> taken_block_names;  // filled on first use
  std::uint64_t copied_entities = 0;
  bool own_colours = false;  // some block kept its own colours (limits)
};

/// The entity (a copy not yet stored) and what it draws take the colour; block and
/// style copies are added to the drawing.
void recolor_entity(doc::Drawing& drawing, doc::Entity& entity, const doc::Color& color, RecolorContext& ctx,
                    int depth);
/// The name of the block's copy for the colour's category, or none (no such block, an
/// external reference, or past the limits).
std::optional<std::string> recolor_block_copy(doc::Drawing& drawing, const std::string& name,
                                              const doc::Color& color, RecolorContext& ctx, int depth);
/// The contents without inline colour codes; escaped backslashes are kept.
std::string strip_mtext_color_codes(std::string_view contents);

}  // namespace quodra::engine
