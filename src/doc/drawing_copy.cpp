// Ending a reference edit in a copy, and annotative copies at a scale ratio.
#include "doc/drawing_copy.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing_lookup.h"
#include "doc/store_walks.h"

namespace quodra::doc {

// Gives a writer the drawing as it stood before its open reference edit, and makes enlarged copies
// of annotative entities. PreEditSpaces::decide works out, without changing the drawing, which
// handles drop out of which store and how the edited reference looked. The query methods answer
// from that decision; end_reference_edit carries it out on a drawing, and SavedDrawingView does so
// on a copy. Stores are told apart by address, so a decision fits only the drawing object it was
// made from, while its layouts stay where they are in memory.
SavedDrawingView::SavedDrawingView(const Drawing& source) : source_(&source) {
  // Without an edit the view only points at the source, which must outlive it.
  if (!source.reference_edit) return;
  owned_ = std::make_unique<Drawing>(clone_document(source));
  end_reference_edit(*owned_, *source.reference_edit);
}

PreEditSpaces::PreEditSpaces(const Drawing& d) {
  if (d.reference_edit) decide(d, *d.reference_edit);
}

// Order matters: placed copies are passed by first, then the originals, and the reference is
// sought last, among what remains.
void PreEditSpaces::decide(const Drawing& d, const ReferenceEdit& edit) {
  auto left_out = [&](const EntityStore& store) -> std::unordered_set<std::uint64_t>& {
    for (auto& [s, handles] : left_out_)
      if (s == &store) return handles;
    // Adding an entry may move the earlier sets, so callers use the returned reference at once and
    // do not keep it.
    return left_out_.emplace_back(&store, std::unordered_set<std::uint64_t>()).second;
  };
  // Whether the store still holds the handle once those before it are passed by.
  auto holds = [&](const EntityStore& store, std::uint64_t h) {
    // A handle already passed by counts as gone, so passing the same one twice takes it from the
    // model first and from a layout next, as two real removals would.
    if (!store.indexes(Handle{h})) return false;
    for (const auto& [s, handles] : left_out_)
      if (s == &store) return !handles.contains(h);
    return true;
  };
  // Each goes from the model when it holds it, else from the first layout that does.
  auto pass_by = [&](std::uint64_t h) {
    if (holds(d.model, h)) return void(left_out(d.model).insert(h));
    for (const DrawingLayout& l : d.layouts)
      if (holds(l.entities, h)) return void(left_out(l.entities).insert(h));
  };
  // Only the copies the edit placed go: objects that joined the working set, and those
  // drawn while it was open, are objects of the drawing in their own right.
  for (const auto& placed : edit.placed)
    if (placed[0] == kPlacedCopy) pass_by(placed[2]);
  for (const auto& original : edit.originals) pass_by(original[0]);
  const EntityStore* store = nullptr;
  if (holds(d.model, edit.reference.value)) {
    store = &d.model;
  } else {
    for (const DrawingLayout& l : d.layouts) {
      if (!holds(l.entities, edit.reference.value)) continue;
      // The first layout of that name holds the reference shown (names may repeat in a
      // damaged file).
      for (const DrawingLayout& named : d.layouts)
        if (named.name == l.name) {
          store = &named.entities;
          break;
        }
      break;
    }
  }
  // The name may have led to another layout than the one holding the reference, so the handle is
  // checked again; if absent, reference_ stays null and no visibility is restored.
  if (store && holds(*store, edit.reference.value)) {
    if (const SharedEntity* e = store->find(edit.reference)) {
      // The old visibility goes on a private copy, because the stored record may be shared with
      // other drawings.
      auto shown = std::make_shared<Entity>(**e);
      shown->common.visible = edit.reference_visible;
      reference_store_ = store;
      reference_ = std::move(shown);
    }
  }
}

const Entity* PreEditSpaces::look(const EntityStore& store, const Entity& e) const {
  for (const auto& [s, handles] : left_out_)
    if (s == &store && handles.contains(e.handle.value)) return nullptr;
  // The replacement is owned by this object, so the returned pointer must not outlive it.
  if (reference_ && &store == reference_store_ && e.handle == reference_->handle) return reference_.get();
  return &e;
}

const Entity* PreEditSpaces::find(const Drawing& d, Handle h) const {
  // An entity the edit placed does not end the search: a layout may hold the same handle.
  if (const SharedEntity* e = store_entity_by_handle(d.model, h); e && *e)
    if (const Entity* w = as_was(d.model, **e)) return w;
  for (const DrawingLayout& l : d.layouts)
    if (const SharedEntity* e = store_entity_by_handle(l.entities, h); e && *e)
      if (const Entity* w = as_was(l.entities, **e)) return w;
  return nullptr;
}

bool PreEditSpaces::holds(const Drawing& d, Handle h) const {
  return idle() ? entity_by_handle(d, h) != nullptr : find(d, h) != nullptr;
}

void end_reference_edit(Drawing& d, const ReferenceEdit& edit) {
  PreEditSpaces before;
  // Everything is decided on the intact stores before the first removal. Removing entities does
  // not move the stores themselves, so the recorded addresses still match.
  before.decide(d, edit);
  // The stores the decision names are the drawing's own.
  auto own = [&](const EntityStore* s) -> EntityStore& {
    if (s == &d.model) return d.model;
    for (DrawingLayout& l : d.layouts)
      if (s == &l.entities) return l.entities;
    return d.model;
  };
  for (const auto& [s, handles] : before.left_out_) {
    EntityStore& store = own(s);
    for (std::uint64_t h : handles) store_remove_entity(store, Handle{h});
  }
  if (before.reference_)
    set_entity_visible(own(before.reference_store_), edit.reference, edit.reference_visible);
  // Comes last because edit may be d.reference_edit itself, and it is read just above.
  d.reference_edit.reset();
}

namespace {

// Scales the distance from base: x = 12 about 10 at ratio 3 gives 10 + 3 * 2 = 16, and base itself
// stays put.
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

// The insertion point is the fixed centre. Attributes have positions of their own, so the block
// scale alone would leave them behind.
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
      // The override is replaced, not multiplied: 7 at ratio 4 becomes 4.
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
  // The check runs against the growing list, so from's own duplicates are dropped too: "0" plus
  // "0", "Walls", "WALLS" gives "0", "Walls".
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
