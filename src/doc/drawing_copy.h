// Copies the document store makes of its records: a whole drawing (sharing its entity
// chunks, shards and blocks until one side writes), the drawing a file writer saves
// while a reference edit is open, and an annotative entity enlarged to a scale ratio.
#pragma once

#include <memory>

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
inline PlotSettings clone_page_setup(const PlotSettings& p) { return p; }

}  // namespace quodra::doc
