// Every entity of a drawing in one pass: model space, then each layout's paper space in
// layout order, then each block definition in block-map order, each in draw order.
#pragma once

#include <cstddef>
#include <iterator>
#include <vector>

#include "doc/drawing.h"

namespace quodra::doc {

class AllEntities {
 public:
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = SharedEntity;
    using difference_type = std::ptrdiff_t;
    using pointer = const SharedEntity*;
    using reference = const SharedEntity&;

    iterator() = default;
    reference operator*() const { return (*stores_)[store_]->chunks()[chunk_]->entities[entity_]; }
    pointer operator->() const { return &**this; }
    iterator& operator++() {
      ++entity_;
      settle();
      return *this;
    }
    iterator operator++(int) {
      iterator was = *this;
      ++*this;
      return was;
    }
    friend bool operator==(const iterator& a, const iterator& b) {
      return a.store_ == b.store_ && a.chunk_ == b.chunk_ && a.entity_ == b.entity_;
    }

   private:
    friend class AllEntities;
    iterator(const std::vector<const EntityStore*>* stores, std::size_t store) : stores_(stores), store_(store) {
      settle();
    }
    // Moves past the ends of chunks and stores onto the next entity, or onto the end.
    void settle() {
      while (store_ < stores_->size()) {
        const std::vector<SharedChunk>& chunks = (*stores_)[store_]->chunks();
        while (chunk_ < chunks.size() && entity_ >= chunks[chunk_]->entities.size()) {
          ++chunk_;
          entity_ = 0;
        }
        if (chunk_ < chunks.size()) return;
        ++store_;
        chunk_ = 0;
      }
    }
    const std::vector<const EntityStore*>* stores_ = nullptr;
    std::size_t store_ = 0, chunk_ = 0, entity_ = 0;
  };

  explicit AllEntities(const Drawing& d) {
    stores_.reserve(1 + d.layouts.size() + d.blocks.size());
    stores_.push_back(&d.model);
    for (const DrawingLayout& l : d.layouts) stores_.push_back(&l.entities);
    for (const auto& entry : d.blocks)
      if (entry.second) stores_.push_back(&entry.second->entities);
  }
  // The iterators point into this object: it stays where it was made while they are used.
  AllEntities(const AllEntities&) = delete;
  AllEntities& operator=(const AllEntities&) = delete;

  iterator begin() const { return iterator(&stores_, 0); }
  iterator end() const { return iterator(&stores_, stores_.size()); }

 private:
  std::vector<const EntityStore*> stores_;
};

/// Every entity of the drawing as shared references, in the order above. The drawing
/// must not change while the range is walked.
inline AllEntities all_entities_iter(const Drawing& d) { return AllEntities(d); }

}  // namespace quodra::doc
