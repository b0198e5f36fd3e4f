// Copies the document store makes of its records: a whole drawing (sharing its entity
// chunks, shards and blocks until one side writes), the drawing a file writer saves
// while a reference edit is open, and an annotative entity enlarged to a scale ratio.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "doc/drawing.h"

namespace quodra::doc {

/// A copy that shares every chunk, shard, block definition, the kept file objects and
/// the Block Editor's saved content with the drawing, and duplicates everything else.
/// Entity records are shared until one drawing writes them.
inline Drawing clone_document(const Drawing& d) { return d; }

/// The drawing a writer saves: the drawing itself when no reference edit is open,
/// otherwise a copy with the edit ended (its working entities left out, the edited
/// reference shown as it was before the edit). The document keeps its edit either way.
class SavedDrawingView {
 public:
  explicit SavedDrawingView(const Drawing& source);
  const Drawing& get() const { return owned_ ? *owned_ : *source_; }
  bool is_copy() const { return owned_ != nullptr; }

 private:
  const Drawing* source_;
  std::unique_ptr<Drawing> owned_;
};
inline SavedDrawingView clone_drawing(const Drawing& d) { return SavedDrawingView(d); }

/// Appends, table by table (layers, linetypes, text, dimension, multileader, table and
/// multiline styles), copies of the records of `from` whose names `into` lacks (ASCII
/// case ignored), in `from`'s order; a name both have keeps `into`'s record.
void add_missing_table_records(Drawing& into, const Drawing& from);

/// A drawing's spaces as they were before its open reference edit, read from the drawing
/// as it is, which stays as it is: the copies the edit placed and its working entities are
/// passed by, and the edited reference shows as it did before the edit. With no edit open
/// every entity stands for itself. A save asks it of every entity of the model and the
/// layouts it writes, counts or measures.
class PreEditSpaces {
 public:
  PreEditSpaces() = default;
  explicit PreEditSpaces(const Drawing& d);
  /// No edit is open: every entity stands for itself.
  bool idle() const { return left_out_.empty() && !reference_; }
  /// The entity of `store` (the model's or a layout's) as it was: null for one the edit
  /// placed.
  const Entity* as_was(const EntityStore& store, const Entity& e) const { return idle() ? &e : look(store, e); }
  /// The entity of this handle in the model, else in the first layout that held one
  /// before the edit, as it was; null when none did.
  const Entity* find(const Drawing& d, Handle h) const;
  /// Whether the model or a layout held an entity of this handle before the edit.
  bool holds(const Drawing& d, Handle h) const;
  /// Each entity of the store as it was, in the store's order.
  template <class F>
  void for_each(const EntityStore& store, F&& f) const {
    if (idle()) return store.for_each(f);
    store.for_each([&](const Entity& e) {
      if (const Entity* w = look(store, e)) f(*w);
    });
  }

 private:
  friend void end_reference_edit(Drawing& d, const ReferenceEdit& edit);
  void decide(const Drawing& d, const ReferenceEdit& edit);
  const Entity* look(const EntityStore& store, const Entity& e) const;
  std::vector<std::pair<const EntityStore*, std::unordered_set<std::uint64_t>>> left_out_;
  const EntityStore* reference_store_ = nullptr;
  std::shared_ptr<const Entity> reference_;  // the edited reference as it was shown
};

/// Takes the copies the edit placed (working, faded and context copies of the block's
/// objects) out of the drawing, keeps the objects that joined the working set or were
/// drawn during the edit, gives the edited reference
/// back its visibility from before the edit and clears the drawing's edit.
void end_reference_edit(Drawing& d, const ReferenceEdit& edit);

/// An independent copy whose annotative sizes are multiplied by the ratio (a ratio that
/// is not finite and positive counts as 1): text heights and widths, block scales and
/// attribute positions about the reference's insertion point, a dimension's "scale"
/// override, multileader content about its landing, a pattern hatch's scale.
Entity entity_at_anno_ratio(const Entity& e, double ratio);

inline Layer clone_layer(const Layer& l) { return l; }
/// Independent copies of every record of the list, in order.
inline std::vector<DimStyle> clone_dim_styles(const std::vector<DimStyle>& styles) { return styles; }
inline std::vector<Linetype> clone_linetypes(const std::vector<Linetype>& linetypes) { return linetypes; }
inline PlotSettings clone_page_setup(const PlotSettings& p) { return p; }

}  // namespace quodra::doc
