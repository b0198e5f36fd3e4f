// What PURGE may delete: the named records of each kind that nothing references, the
// blocks the drawing reaches, and the entities without geometry or text.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "doc/block_definition.h"
#include "doc/entity/entity.h"
#include "engine/state/command_error.h"

namespace quodra::doc {
struct DimStyle;
struct Drawing;
}

namespace quodra::engine {

struct Session;

enum class PurgeKind : std::uint8_t {
  Blocks,
  DimStyles,
  Groups,
  Layers,
  Linetypes,
  MLeaderStyles,
  MLineStyles,
  PlotStyles,
  TableStyles,
  TextStyles,
  ZeroLength,
  EmptyText,
  Other,  // types the drawing model does not hold
  All,
};

/// Names compared ignoring ASCII case (held in ASCII lower case).
using NameSet = std::unordered_set<std::string>;

/// The arrow blocks a dimension's style overrides name, in key order: the text values of
/// the keys that name arrowBlock, arrowBlock1, arrowBlock2 or leaderArrowBlock (in any of
/// their spellings), trimmed, empty ones left out.
std::vector<std::string> override_arrow_block_names(const doc::DimOverrides& overrides);

/// A style's arrowBlock, arrowBlock1, arrowBlock2 and leaderArrowBlock, in that order,
/// trimmed, empty ones left out.
std::vector<std::string> dim_style_arrow_block_names(const doc::DimStyle& style);

/// The style names the entities of the block definitions refer to, one per referring
/// entity, as stored: definitions by name, each in draw order, one unit of the shared
/// budget per entity looked at; the walk ends, also inside a block, when it runs out.
/// Dimension styles are named by dimensions, tolerances and leaders.
std::vector<std::string> block_dim_style_names(const std::map<std::string, doc::SharedBlock>& blocks, std::size_t& budget);
std::vector<std::string> block_mleader_style_names(const std::map<std::string, doc::SharedBlock>& blocks,
                                                   std::size_t& budget);
std::vector<std::string> block_mline_style_names(const std::map<std::string, doc::SharedBlock>& blocks,
                                                 std::size_t& budget);
std::vector<std::string> block_table_style_names(const std::map<std::string, doc::SharedBlock>& blocks,
                                                 std::size_t& budget);
/// The style name a dimension or a tolerance carries; null for every other kind.
const std::string* entity_dim_style_name(const doc::EntityKind& kind);

/// The dimension-style names in use: model space, each layout's paper space, then the
/// block definitions, at most `limit` entities looked at.
std::vector<std::string> dimension_style_users(const doc::Drawing& d, std::size_t limit);

/// Every block the drawing reaches from its spaces and dimension styles (and from the
/// extra block, which counts as reached): a walk of at most 100,000 names.
NameSet referenced_block_names(const doc::Drawing& d, const std::optional<std::string>& extra);

/// The records of a named kind (blocks to text styles) that may be purged, in the order
/// the drawing lists them; other kinds give none.
std::vector<std::string> unreferenced_names(const doc::Drawing& d, PurgeKind kind,
                                            const std::optional<std::string>& extra_block);

/// The unreferenced names of a named kind in the current document that match one of
/// the comma-separated patterns (at most 1000); the block open in the Block Editor and
/// what it refers to are kept.
std::expected<std::vector<std::string>, CommandError> purge_candidates(const Session& session, PurgeKind kind,
                                                                        std::string_view patterns);

/// Zero-length lines, circles, arcs and polylines (ZeroLength) or texts without text
/// (any other kind).
bool is_zero_length_or_empty_text(PurgeKind kind, const doc::EntityKind& e);
/// The handles of model space, then of each layout's paper space, whose entity is
/// purgeable geometry of the kind; block definitions are not looked at.
std::vector<doc::Handle> purgeable_geometry_handles(const doc::Drawing& d, PurgeKind kind);
/// Removes from the drawing's plot style names those the set holds (exact text) and
/// answers them in the order they stood.
std::vector<std::string> purge_plot_style_names(doc::Drawing& d, const std::unordered_set<std::string>& names);

}  // namespace quodra::engine
