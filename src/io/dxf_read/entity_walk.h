// The walk over a run of entity records (the ENTITIES section or a block body).
#pragma once

#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "io/dxf_read/read_context.h"

namespace quodra::io {

/// Reads the records in file order into entities with their owner and paper-space
/// flag; multi-record entities consume their follow-up records; handles are settled
/// against the drawing's seed and duplicates renumbered. Dropped records that the file
/// should not have had are added to `skipped`.
std::vector<PlacedEntity> read_entity_section(const std::vector<PositionedRecord>& records, doc::Drawing& d,
                                              DxfReadContext& ctx, std::uint64_t& skipped);

/// The entity of a self-contained record (one made from its own pairs alone) with what
/// the walk notes about it, made before the record's turn in the walk comes.
struct PreparedRecord {
  bool numbered = false;  ///< the record has a handle of its own
  bool top_handle = false;  ///< its own handle was one of kTopHandles and is dropped
  PlacedEntity placed;    ///< entity null: the record makes none; its owner is set in the walk
  std::optional<std::string> owner;
  std::optional<std::string> plot_style_handle;
  std::vector<std::uint64_t> column_links;
  std::vector<doc::RawTag> extension;  ///< kept extension pairs (record_extension.h)
};

/// The same walk over runs of records as they come off the file, before the objects
/// that name plot styles have been read: finish() completes what needs the whole file.
class EntityRecordReader {
 public:
  /// The entities of the self-contained records of a run, one per record (empty for
  /// the others). Reading them changes no shared state, so runs may be prepared on
  /// several threads at once; `parallel` spreads a long run over a few threads.
  static std::vector<PreparedRecord> prepare(const std::vector<PositionedRecord>& records, bool parallel);
  /// The same into `out`, whose room is used again.
  static void prepare(const std::vector<PositionedRecord>& records, bool parallel, std::vector<PreparedRecord>& out);
  /// Reads a run of records in file order, taking (moving out) the entities `prepare`
  /// made for it, or making them itself when `prepared` is empty; a run never ends
  /// inside a vertex or attribute sequence. Entities without a handle get one in finish();
  /// the drawing's seed passes each record's own handle at once, so that the blocks
  /// read before finish() take none of them.
  void add(const std::vector<PositionedRecord>& records, std::vector<PreparedRecord>& prepared, doc::Drawing& d,
           DxfReadContext& ctx, std::uint64_t& skipped);
  /// Numbers the entities without a handle, names their plot styles, joins linked
  /// column texts and renumbers duplicate handles. `walk_seed` is the seed as it stood
  /// when the walk reached these records in file order: an entity without a handle
  /// takes the seed as it stands when its record is met.
  std::vector<PlacedEntity> finish(doc::Drawing& d, const DxfReadContext& ctx, std::uint64_t walk_seed);
  /// The layer names of finish()'s entities, each once, in the order they first
  /// occur: the layers the drawing must hold for them, gathered as the entities come
  /// (none while no ENTITIES section was read).
  const std::vector<doc::SharedName>& layers_used() const { return layers_used_; }
  bool empty() const { return out_.empty(); }
  /// Room for this many entities, so that a large section is not moved as it grows.
  void reserve(std::size_t entities) { out_.reserve(entities); }

 private:
  void push(PlacedEntity pe);
  void note_layer(const doc::SharedName& layer);

  std::vector<PlacedEntity> out_;
  std::vector<doc::SharedName> layers_used_;
  std::unordered_set<const std::string*> layer_seen_;  // interned texts of layers_used_
  const std::string* last_layer_ = nullptr;            // of the last entity noted
  bool handles_rising_ = true;                         // the handles pushed so far, in order
  std::uint64_t last_handle_ = 0;
  std::vector<std::size_t> unnumbered_;
  std::vector<std::pair<std::size_t, std::string>> plot_style_handles_;
  std::vector<std::pair<std::size_t, std::vector<std::uint64_t>>> column_links_;
  std::vector<std::pair<std::size_t, std::vector<doc::RawTag>>> extensions_;
};

/// The next free handle of the drawing, the seed passing it (saturating).
doc::Handle take_seed_handle(doc::Drawing& d);

/// Handles from here to the largest leave the drawing no room for the handles it gives
/// out after them (the seed would stop at the largest and hand it out again): an entity
/// holding one takes a new handle, and such handles do not raise the seed.
inline constexpr std::uint64_t kTopHandles = 0xFFFFFFFF00000000;

}  // namespace quodra::io
