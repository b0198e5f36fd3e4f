// A document for codec tests held in plain maps: owned entities, SEQENDs and objects by
// handle. Each test gives its own way of resolving names (`handle_of`).
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "dwg/codec/object_codec.h"

namespace quodra::dwg {

struct MapLookup : DocumentLookup {
  std::map<std::uint64_t, std::vector<std::uint64_t>> owned;
  std::map<std::uint64_t, std::uint64_t> seqends;
  std::map<std::uint64_t, DwgObject> objects;

  std::span<const std::uint64_t> owned_entities(std::uint64_t owner) const override {
    auto it = owned.find(owner);
    return it == owned.end() ? std::span<const std::uint64_t>{} : std::span<const std::uint64_t>(it->second);
  }
  std::uint64_t seqend_of(std::uint64_t owner) const override {
    auto it = seqends.find(owner);
    return it == seqends.end() ? 0 : it->second;
  }
  std::uint64_t block_entity_of(std::uint64_t) const override { return 0; }
  std::uint64_t endblk_of(std::uint64_t) const override { return 0; }
  std::span<const std::uint64_t> table_entries(std::uint64_t) const override { return {}; }
  const DwgObject* object(std::uint64_t h) const override {
    auto it = objects.find(h);
    return it == objects.end() ? nullptr : &it->second;
  }
};

}  // namespace quodra::dwg
