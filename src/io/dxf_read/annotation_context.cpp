// Annotation scales of objects read from their context-data objects.
#include "io/dxf_read/annotation_context.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "doc/anno_scales.h"

namespace quodra::io {

namespace {

// The value of the first group with the code inside the subclass section `marker`.
const std::string* section_value(const std::vector<doc::RawTag>& tags, std::string_view marker, int code) {
  // Each group 100 opens or closes the section, so a group with the same code under another marker
  // is not picked up. The result points into `tags` and lasts only as long as they do.
  bool inside = false;
  for (const doc::RawTag& t : tags) {
    if (t.code == 100) inside = base::ascii_iequal(base::trim_ascii(t.value), marker);
    else if (inside && t.code == code) return &t.value;
  }
  return nullptr;
}

// Whether the dictionary has an entry of that name (ASCII case ignored) naming `target`.
bool has_entry(const doc::StoredObject& dictionary, std::string_view name, doc::Handle target) {
  const std::vector<doc::RawTag>& tags = dictionary.tags;
  // An entry is a name (3) with its handle (350 or 360) in the very next group. The search goes on
  // past an entry of the right name that names another object.
  for (std::size_t i = 0; i + 1 < tags.size(); ++i)
    if (tags[i].code == 3 && (tags[i + 1].code == 350 || tags[i + 1].code == 360) &&
        base::ascii_iequal(base::trim_ascii(tags[i].value), name))
      if (auto h = doc::parse_hex_handle(base::trim_ascii(tags[i + 1].value)); h && *h == target) return true;
  return false;
}

bool is_context_data(std::string_view type) {
  const std::string up = base::ascii_to_upper(type);
  return up.starts_with("ACDB_") && up.ends_with("CONTEXTDATA_CLASS");
}

// One scale named for an object, with the flag that moves it to the front of the object's list.
struct Found {
  doc::AnnoScale scale;
  bool is_default = false;
};

// Handles found in this store are erased from `found`, even when their entity is left as it is;
// the rest stay for the next store. The caller can therefore stop once `found` is empty.
void give_scales(doc::EntityStore& store, std::unordered_map<std::uint64_t, std::vector<Found>>& found) {
  for (auto it = found.begin(); it != found.end();) {
    const doc::Handle h{it->first};
    if (!store.indexes(h)) {
      ++it;
      continue;
    }
    const doc::SharedEntity* e = store.find(h);
    // Scales the entity already has win over those from the context data.
    if (e && *e && doc::takes_anno_scales((*e)->kind) && (*e)->common.anno_scales().empty()) {
      std::vector<Found>& list = it->second;
      // The partition must be stable to keep file order within both groups: B, A (default), C
      // becomes A, B, C. It also has to come before duplicates are dropped, so that the first of
      // two equal names is the default one.
      std::stable_partition(list.begin(), list.end(), [](const Found& f) { return f.is_default; });
      std::vector<doc::AnnoScale> scales;
      for (const Found& f : list)
        if (std::none_of(scales.begin(), scales.end(),
                         [&](const doc::AnnoScale& s) { return base::ascii_iequal(s.name, f.scale.name); }))
          scales.push_back(f.scale);
      store.edit(h)->common.set_anno_scales(std::move(scales));
    }
    it = found.erase(it);
  }
}

}  // namespace

void apply_annotation_context_scales(doc::Drawing& d, const DxfObjectCollection& octx) {
  if (!d.objects || octx.scales_by_handle.empty()) return;
  const doc::DrawingObjects& kept = *d.objects;
  // The pointers lead into the stored dictionaries, which stay untouched here because only
  // entities are changed. Handle 0 is left out, so an owner of 0 finds no dictionary, and the
  // first of two dictionaries with the same handle is kept.
  std::unordered_map<std::uint64_t, const doc::StoredObject*> dictionaries;
  for (const doc::StoredObject& o : kept.dictionaries)
    if (o.handle.value != 0) dictionaries.emplace(o.handle.value, &o);
  auto dictionary = [&](doc::Handle h) -> const doc::StoredObject* {
    auto it = dictionaries.find(h.value);
    return it == dictionaries.end() ? nullptr : it->second;
  };

  // Object handle -> the scales its context data names. The chain upwards is the scale
  // dictionary (one entry per scale), the context data manager, the extension
  // dictionary, and the object that owns it.
  std::unordered_map<std::uint64_t, std::vector<Found>> found;
  // Walking the objects in stored order is what gives each list its file order.
  for (const doc::StoredObject& o : kept.objects) {
    if (!is_context_data(o.type)) continue;
    const std::string* scale_ref = section_value(o.tags, "AcDbAnnotScaleObjectContextData", 340);
    if (!scale_ref) continue;
    const auto scale_handle = doc::parse_hex_handle(base::trim_ascii(*scale_ref));
    if (!scale_handle) continue;
    const auto scale = octx.scales_by_handle.find(scale_handle->value);
    if (scale == octx.scales_by_handle.end()) continue;
    // Each step up follows the owner handle, and a missing dictionary makes all later steps null.
    const doc::StoredObject* scales = dictionary(o.owner);
    const doc::StoredObject* manager = scales ? dictionary(scales->owner) : nullptr;
    const doc::StoredObject* extension = manager ? dictionary(manager->owner) : nullptr;
    // The owner links alone are not enough: the manager must list the scale dictionary and the
    // extension dictionary must list the manager, each under its expected name.
    if (!extension || extension->owner.value == 0 || !has_entry(*manager, "ACDB_ANNOTATIONSCALES", scales->handle) ||
        !has_entry(*extension, "AcDbContextDataManager", manager->handle))
      continue;
    const std::string* is_default = section_value(o.tags, "AcDbObjectContextData", 290);
    // A missing group 290, or any value other than 1, means the scale is not the default.
    found[extension->owner.value].push_back(
        {scale->second, is_default && base::trim_ascii(*is_default) == "1"});
  }
  if (found.empty()) return;

  // Model space comes first, then the layouts and then the blocks, each taking its own handles out
  // of `found`.
  give_scales(d.model, found);
  for (doc::DrawingLayout& l : d.layouts)
    if (!found.empty()) give_scales(l.entities, found);
  for (auto& [name, block] : d.blocks) {
    if (found.empty()) break;
    if (!block) continue;
    bool here = false;
    // The block's index is asked first so that make_block_unique runs only for a block that holds
    // one of the wanted objects.
    for (const auto& [h, list] : found) here = here || block->entities.indexes(doc::Handle{h});
    if (here) give_scales(doc::make_block_unique(block).entities, found);
  }
}

}  // namespace quodra::io
