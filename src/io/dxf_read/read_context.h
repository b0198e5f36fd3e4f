// The state one DXF read shares between its section readers: records as views into
// the parsed pairs, handle-to-name maps of the tables, and the queues of later passes.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "doc/drawing.h"
#include "dxf/pair.h"
#include "io/payloads/program_xdata.h"

namespace quodra::io {

/// A record of a section: its type (the code-0 text, as read), where that code-0 pair
/// stands in the section's pair list (from 0), and the pairs after it up to the next
/// record, viewed in the parsed pair list.
struct PositionedRecord {
  std::string_view type;
  std::size_t position = 0;
  DxfPairs pairs;
};

/// A section: its name (the code-2 text after SECTION) and its pairs up to ENDSEC.
struct SectionView {
  std::string_view name;
  DxfPairs pairs;
};

/// Cuts pairs into records at every code-0 pair, each with its position; pairs before
/// the first belong to no record and are dropped.
std::vector<PositionedRecord> split_records_with_positions(DxfPairs pairs);
/// The same into `out` (cleared first), whose room is used again.
void split_records_with_positions(DxfPairs pairs, std::vector<PositionedRecord>& out);
/// Cuts the pair list into its sections; pairs outside sections are dropped.
std::vector<SectionView> split_section_views(DxfPairs pairs);

/// The properties of a BLOCK_RECORD that the block definition takes.
struct BlockRecordProps {
  bool explodable = true;
  std::uint8_t insertion_units = 0;
  bool scalable = false;
};

/// An entity as the walk returns it, with what its placement needs.
/// The entity is allocated as the record the store keeps, so placing it copies nothing.
struct PlacedEntity {
  std::uint32_t owner = 0;  ///< its owner handle text in DxfReadContext::owner_texts (from 1); 0: none
  bool paper_space = false;
  std::shared_ptr<doc::Entity> entity;
};

struct DxfReadContext {
  // Keys are handle texts trimmed and ASCII upper-cased.
  std::unordered_map<std::string, std::string> text_style_names;
  std::unordered_map<std::string, std::string> block_record_names;
  std::unordered_map<std::string, std::string> linetype_names;
  std::unordered_map<std::string, std::string> layer_names;
  std::unordered_map<std::string, std::string> plot_style_name_handles;
  std::unordered_map<std::string, std::string> dim_style_names;
  // Keys are block names ASCII upper-cased.
  std::unordered_map<std::string, BlockRecordProps> block_record_options;
  /// Handle key of the extension dictionary each block names (its BLOCK_RECORD's first).
  std::unordered_map<std::string, std::string> block_xdictionaries;
  /// The extended data of each block record, other programs' groups only.
  std::unordered_map<std::string, std::vector<doc::RawTag>> block_record_xdata;
  /// record_extension_key -> what a symbol record carried beyond the model (its
  /// extension dictionary not yet checked against the objects kept); the first wins.
  std::unordered_map<std::string, std::vector<doc::RawTag>> table_record_extensions;
  std::unordered_map<std::string, doc::ArrayParams> block_arrays;
  std::unordered_map<std::string, std::string> xref_paths;
  std::unordered_set<std::string> table_block_names;  // upper-cased names of blocks drawn for tables
  /// Each table read: its handle and the text of its table-style handle (group 342).
  /// A table read without the program's own table data, which takes its style from the
  /// TABLESTYLE object its 342 handle names once the objects are read.
  struct PendingTable {
    std::uint64_t handle = 0;
    std::string style_handle;
  };
  std::vector<PendingTable> pending_tables;
  /// What entity records name by handle, named once the tables and objects are read
  /// (entities are read as the file streams in, before the TABLES section is).
  /// What a multileader's record names by handle, settled once the file is read.
  struct MLeaderFixup {
    std::uint64_t handle = 0;
    std::optional<std::string> style, text_style, block;  // handle keys, context values
    std::optional<std::string> top_text_style, top_block;  // tried when the context's name nothing
    std::vector<std::pair<std::string, std::string>> attributes;  ///< (definition handle, text)
  };
  std::vector<MLeaderFixup> pending_mleaders;
  /// Viewports whose frozen layers were read by name, not as layer handles to look up.
  std::unordered_set<std::uint64_t> viewports_frozen_by_name;
  struct DimOverrideRef {
    std::uint64_t handle = 0;
    std::string field;       // a text style, block or linetype field
    std::string target;      // its handle key
  };
  std::vector<DimOverrideRef> dim_override_refs;
  /// The owner handle texts (group 330) of the entities read, each once: an entity names
  /// its owner by position (from 1) rather than holding the text.
  std::vector<std::string> owner_texts;
  std::unordered_map<std::string, std::uint32_t> owner_ids;
  std::vector<std::string> warnings;
  /// Regions of other programs whose outline their modeler data did not give.
  std::uint64_t unread_region_outlines = 0;
  /// Records left out because writing them back would make an unreadable file: by type,
  /// how many and the first reason (UnsoundRecords).
  std::map<std::string, std::pair<std::uint64_t, std::string>> unsound_records;
  /// Entities whose handle was one of kTopHandles, given new ones.
  std::uint64_t top_handles_renumbered = 0;
  std::uint64_t table_cell_budget = 4'000'000;
  /// Spline points that hatch edges of this file may still be flattened to (taken in
  /// file order, so that a read always gives the same outlines).
  std::uint64_t curve_point_budget = 8'000'000;
  bool utf8_hint = false;
};

/// The number of an owner handle text in ctx.owner_texts (added when new); 0 for none.
std::uint32_t intern_owner(DxfReadContext& ctx, std::optional<std::string> text);

/// A handle text as a key: the handle in upper-case hexadecimal without leading zeros
/// (blanks around it allowed), or, for a text that is no hexadecimal handle, the text
/// trimmed and ASCII upper-cased.
std::string handle_key(std::string_view text);

/// Saturating add for counters read from files.
inline std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) { return a + b < a ? UINT64_MAX : a + b; }

}  // namespace quodra::io
