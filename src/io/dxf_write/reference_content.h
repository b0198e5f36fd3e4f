// What attached references brought into a drawing is theirs, not the drawing's: a save
// leaves it out as it walks the drawing, which it never changes for that. Decided once
// per save: the blocks named reference|block, where the drawing holds that reference, go (but for those the drawing's own
// objects use, directly or through other blocks), a reference's own block keeps its
// record without the content loaded into it, and the reference|symbol records go but
// for those that something written names (a linetype a layer draws with, a text style
// of an own text). An open reference edit is passed by the same way: the file holds the
// spaces as they were before it.
#pragma once

#include <array>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "doc/drawing.h"
#include "doc/drawing_copy.h"

namespace quodra::io {

class ReferenceContent {
 public:
  enum class Symbol : std::uint8_t { Linetype, TextStyle, DimStyle, MLeaderStyle, TableStyle };

  ReferenceContent() = default;
  /// The blocks of the drawing the file leaves out, wholly or for their content.
  explicit ReferenceContent(const doc::Drawing& d);

  /// Whether the file holds the block's record.
  bool record_written(const doc::BlockDefinition& block) const { return !records_left_out_.contains(&block); }
  /// The block's entities as the file holds them: none for a block left out or an
  /// attached reference's own block.
  const doc::EntityStore& entities(const doc::BlockDefinition& block) const;
  /// The blocks whose entities the file leaves out (those whose records it leaves out
  /// among them); null when there are none.
  const std::unordered_set<const doc::BlockDefinition*>* contents_left_out() const {
    return contents_left_out_.empty() ? nullptr : &contents_left_out_;
  }
  /// The blocks whose records the file leaves out; null when there are none.
  const std::unordered_set<const doc::BlockDefinition*>* records_left_out() const {
    return records_left_out_.empty() ? nullptr : &records_left_out_;
  }

  /// The entity of a space (the model's or a layout's store) as the file holds it: null
  /// for one an open reference edit placed; the edited reference as it was shown.
  const doc::Entity* written(const doc::EntityStore& space, const doc::Entity& e) const {
    return spaces_.as_was(space, e);
  }
  /// Each entity of a space as the file holds it, in the space's order.
  template <class F>
  void for_each_written(const doc::EntityStore& space, F&& f) const {
    spaces_.for_each(space, f);
  }
  /// Each entity the file holds, of the model, the layouts and then the blocks.
  template <class F>
  void for_each_entity(const doc::Drawing& d, F&& f) const {
    for_each_written(d.model, f);
    for (const doc::DrawingLayout& l : d.layouts) for_each_written(l.entities, f);
    for (const auto& [name, b] : d.blocks) entities(*b).for_each(f);
  }
  /// The spaces as the file holds them (every entity as it is, unless an edit is open).
  const doc::PreEditSpaces& spaces() const { return spaces_; }
  /// The entity of the model or a layout of this handle as the file holds it (model
  /// space first); null when the file holds none.
  const doc::Entity* space_entity(const doc::Drawing& d, doc::Handle h) const { return spaces_.find(d, h); }
  bool holds_space_entity(const doc::Drawing& d, doc::Handle h) const { return spaces_.holds(d, h); }

  /// Notes that something the file holds names a symbol: one named reference|name is
  /// then written too.
  void keep(Symbol kind, std::string_view name);
  /// Whether the file holds the symbol record of this name.
  bool written(Symbol kind, std::string_view name) const;

  /// Whether the name is of the form reference|name for a reference the drawing holds:
  /// what that reference brought in. A record named with a '|' in a drawing that holds
  /// no reference of that name is the drawing's own, and is written.
  bool from_reference(std::string_view name) const;

 private:
  std::set<std::string> references_;  // upper-cased names of the attached references
  doc::PreEditSpaces spaces_;
  std::unordered_set<const doc::BlockDefinition*> records_left_out_, contents_left_out_;
  std::array<std::set<std::string>, 5> kept_;  // upper-cased reference|name symbols still written
};

/// The records of one symbol table that the file holds, in their order.
template <class Record>
std::vector<const Record*> written_records(const std::vector<const Record*>& records, const ReferenceContent& refs,
                                           ReferenceContent::Symbol kind) {
  std::vector<const Record*> out;
  out.reserve(records.size());
  for (const Record* r : records)
    if (refs.written(kind, r->name)) out.push_back(r);
  return out;
}

}  // namespace quodra::io
