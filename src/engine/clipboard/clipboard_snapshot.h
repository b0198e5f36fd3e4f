// Carrying copied objects from one drawing into another: a snapshot drawing with just
// the table records and blocks the objects need (nested blocks followed), its merge into
// a receiving drawing (records it lacks added, taken anonymous block names renumbered),
// and each pasted object given a handle of the receiving drawing and the merged names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "doc/drawing.h"

namespace quodra::engine {

/// Source block name (as stored) to the name its copy has in the receiving drawing.
using BlockRenames = std::map<std::string, std::string>;

/// Upper-cased names an entity needs, per table.
struct ReferencedNames {
  std::unordered_set<std::string> layers, linetypes, text_styles, dim_styles, mleader_styles, table_styles, blocks;
};

/// Adds the entity's record names; answers the block names it refers to directly.
std::vector<std::string> collect_entity_references(ReferencedNames& names, const doc::Entity& entity);

/// A drawing with the source's header, the records the entities need and the blocks they
/// use (shared with the source), and nothing else.
doc::Drawing clipboard_snapshot(const doc::Drawing& source, const std::vector<doc::Entity>& entities);

/// The same, leaving out the layers that only the given entities themselves are on (and
/// what only those layers need); the layers the blocks' contents are on stay. For a
/// paste that adds the entities' own layers with layer 0's defaults.
doc::Drawing snapshot_without_entity_layers(const doc::Drawing& source, const std::vector<doc::Entity>& entities);

/// What a merge added to the receiving drawing.
struct MergedTables {
  std::size_t layers = 0;  ///< layer records
  std::size_t styles = 0;  ///< linetype, text, dimension, multileader and table style records
  BlockRenames blocks;     ///< the blocks copied, each under its name in the receiving drawing
};

/// Adds the records and blocks the receiving drawing lacks: a record or named block it
/// has (ASCII case ignored) stays as it is there, a taken anonymous block name is
/// renumbered. Fails with doc::kHandlesExhausted when no handle is left for a copied
/// block's content.
std::expected<MergedTables, std::string> merge_drawing_tables(doc::Drawing& into, const doc::Drawing& source);

/// The upper-case (ASCII) forms of all block names of a drawing, against which the
/// names of blocks coming in are compared.
std::set<std::string> uppercase_block_names(const std::map<std::string, doc::SharedBlock>& blocks);

/// "{base}{n}" unless that name (upper-cased) is taken.
std::optional<std::string> free_block_name_candidate(const std::set<std::string>& taken, std::string_view base,
                                                     std::uint32_t n);

/// A copy with the receiving drawing's next handle, block names mapped, dimensions no
/// longer associative.
doc::Entity prepare_pasted_entity(doc::Drawing& into, const doc::Entity& entity, const BlockRenames& renames);

}  // namespace quodra::engine
