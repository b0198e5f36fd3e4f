// Ending a reference edit in a copy, and annotative copies at a scale ratio.
#include "doc/drawing_copy.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing_lookup.h"
#include "doc/store_walks.h"

namespace quodra::doc {

SavedDrawingView::SavedDrawingView(const Drawing& source) : source_(&source) {
  if (!source.reference_edit) return;
  owned_ = std::make_unique<Drawing>(clone_document(source));
  end_reference_edit(*owned_, *source.reference_edit);
}

void end_reference_edit(Drawing& d, const ReferenceEdit& edit) {
  // Only the copies the edit placed go: objects that joined the working set, and those
  // drawn while it was open, are objects of the drawing in their own right.
  for (const auto& placed : edit.placed)
    if (placed[0] == kPlacedCopy) remove_entity_by_handle(d, Handle{placed[2]});
  for (const auto& original : edit.originals) remove_entity_by_handle(d, Handle{original[0]});
  if (d.model.indexes(edit.reference)) {
    set_entity_visible(d.model, edit.reference, edit.reference_visible);
  } else {
    for (const DrawingLayout& l : d.layouts) {
      if (!l.entities.indexes(edit.reference)) continue;
      // The first layout of that name takes the flag (names may repeat in a damaged file).
      for (DrawingLayout& named : d.layouts)
        if (named.name == l.name) {
          set_entity_visible(named.entities, edit.reference, edit.reference_visible);
          break;
        }
      break;
    }
  }
  d.reference_edit.reset();
}

namespace {

Vec3 about(Vec3 q, Vec3 base, double r) {
  return {base.x + r * (q.x - base.x), base.y + r * (q.y - base.y), base.z + r * (q.z - base.z)};
}
Vec3 times(Vec3 v, double r) { return {v.x * r, v.y * r, v.z * r}; }

void scale_mtext(MText& m, double r) {
  m.height *= r;
  m.width *= r;
  if (m.columns) {
    m.columns->gutter *= r;
    m.columns->height *= r;
    for (double& h : m.columns->heights) h *= r;
  }
}

void scale_insert(Insert& ins, double r) {
  ins.scale = times(ins.scale, r);
  ins.col_spacing *= r;
  ins.row_spacing *= r;
  for (Attrib& a : ins.attribs) {
    a.text.insert = about(a.text.insert, ins.insert, r);
    if (a.text.align_pt) a.text.align_pt = about(*a.text.align_pt, ins.insert, r);
    a.text.height *= r;
    if (a.multiline) {
      a.multiline->mtext.insert = about(a.multiline->mtext.insert, ins.insert, r);
      a.multiline->mtext.height *= r;
      a.multiline->mtext.width *= r;
    }
  }
}

}  // namespace

Entity entity_at_anno_ratio(const Entity& e, double ratio) {
  Entity out = clone_entity(e);
  const double r = std::isfinite(ratio) && ratio > 0 ? ratio : 1.0;
  if (r == 1.0) return out;
  out.kind.visit([&](auto& k) {
    using T = std::decay_t<decltype(k)>;
    if constexpr (std::is_same_v<T, Text>) {
      k.height *= r;
    } else if constexpr (std::is_same_v<T, MText>) {
      scale_mtext(k, r);
    } else if constexpr (std::is_same_v<T, Insert>) {
      scale_insert(k, r);
    } else if constexpr (std::is_same_v<T, Dimension>) {
      if (!k.overrides) k.overrides.emplace();
      (*k.overrides)["scale"] = nlohmann::json(r);
    } else if constexpr (std::is_same_v<T, MLeader>) {
      k.dogleg *= r;
      k.arrow_size *= r;
      if (k.text) {
        k.text->insert = about(k.text->insert, k.landing, r);
        scale_mtext(*k.text, r);
      }
      if (k.block) {
        k.block->insert = about(k.block->insert, k.landing, r);
        k.block->scale = times(k.block->scale, r);
      }
    } else if constexpr (std::is_same_v<T, Hatch>) {
      if (!k.solid) k.scale *= r;
    }
  });
  return out;
}

namespace {

template <class Record>
void append_missing(std::vector<Record>& into, const std::vector<Record>& from) {
  for (const Record& r : from)
    if (std::none_of(into.begin(), into.end(), [&](const Record& x) { return base::ascii_iequal(x.name, r.name); }))
      into.push_back(r);
}

}  // namespace

void add_missing_table_records(Drawing& into, const Drawing& from) {
  append_missing(into.layers, from.layers);
  append_missing(into.linetypes, from.linetypes);
  append_missing(into.text_styles, from.text_styles);
  append_missing(into.dim_styles, from.dim_styles);
  append_missing(into.mleader_styles, from.mleader_styles);
  append_missing(into.table_styles, from.table_styles);
  append_missing(into.mline_styles, from.mline_styles);
}

}  // namespace quodra::doc
