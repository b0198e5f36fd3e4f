// The writer's view of a whole document for the codecs: records by type and name,
// the entities each record owns, the brackets of blocks and sequences.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dwg/codec/object_codec.h"
#include "dwg/codec/records/record_framing.h"

namespace quodra::dwg {

/// Indexes a document once; the document must outlive it and stay unchanged.
class IndexedLookup final : public DocumentLookup, public EntityLinks {
 public:
  explicit IndexedLookup(const DwgDocument& doc);
  std::uint64_t handle_of(std::string_view type, std::string_view name) const override;
  std::span<const std::uint64_t> owned_entities(std::uint64_t owner) const override;
  std::uint64_t seqend_of(std::uint64_t owner) const override;
  std::uint64_t block_entity_of(std::uint64_t block_record) const override;
  std::uint64_t endblk_of(std::uint64_t block_record) const override;
  std::span<const std::uint64_t> table_entries(std::uint64_t control) const override;
  const DwgObject* object(std::uint64_t handle) const override;
  std::pair<std::uint64_t, std::uint64_t> neighbours(std::uint64_t entity) const override;
  bool stores_block_whole(std::uint64_t block_record) const override;

 private:
  static std::string key(std::string_view type, std::string_view name);
  const DwgDocument& doc_;
  std::unordered_map<std::string, std::uint64_t> names_;
  std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> owned_, entries_;
  std::unordered_map<std::uint64_t, std::uint64_t> seqend_, block_, endblk_;
  std::unordered_map<std::uint64_t, std::pair<std::uint64_t, std::uint64_t>> neighbours_;
  // Worked out for the whole block table at the first question.
  mutable std::optional<std::unordered_set<std::uint64_t>> blocks_stored_whole_;
};

}  // namespace quodra::dwg
