// Space placement of section entities and reordering by draw-order tables.
#include "io/dxf_read/placement.h"

#include <algorithm>

#include "base/ascii.h"
#include "doc/drawing_lookup.h"
#include "io/dxf_read/pair_values.h"

namespace quodra::io {

void place_section_entities(doc::Drawing& d, std::vector<PlacedEntity> entities,
                            const std::vector<doc::SharedName>& layers_used, const DxfReadContext& ctx,
                            const LayoutTargets& targets) {
  // The layout an entity goes to, null for model space. Nearly every entity names the
  // same owner as the one before it: its block name is looked up once per run of equal
  // owners.
  std::uint32_t last_owner = 0;
  std::optional<std::string> owner_upper;
  bool have_owner = false;
  auto layout_of = [&](const PlacedEntity& pe) -> const std::string* {
    if (!have_owner || pe.owner != last_owner) {
      owner_upper.reset();
      if (pe.owner != 0) {
        auto it = ctx.block_record_names.find(handle_key(ctx.owner_texts[pe.owner - 1]));
        if (it != ctx.block_record_names.end()) owner_upper = base::ascii_to_upper(it->second);
      }
      last_owner = pe.owner;
      have_owner = true;
    }
    if (!pe.paper_space && !(owner_upper && is_paper_block_key(*owner_upper))) return nullptr;
    if (owner_upper)
      if (auto it = targets.layout_of_block.find(*owner_upper); it != targets.layout_of_block.end()) return &it->second;
    return &targets.default_paper_layout;
  };
  // Only the names are gone through: the records lie scattered, each a cache miss.
  for (const doc::SharedName& layer : layers_used) doc::ensure_layer(d, layer);
  // The few paper space entities go to their layouts; the model's close up in the list,
  // whose memory is already in use, and its store takes them all at once from there,
  // sized once for them and its handle index filled on several threads.
  std::size_t model_count = 0;
  for (std::size_t i = 0; i < entities.size(); ++i) {
    PlacedEntity& pe = entities[i];
    if (const std::string* layout = layout_of(pe)) {
      for (auto& l : d.layouts)
        if (l.name == *layout) {
          doc::store_upsert_entity(l.entities, std::move(pe.entity));
          break;
        }
      continue;
    }
    if (model_count != i) entities[model_count].entity = std::move(pe.entity);
    ++model_count;
  }
  doc::store_upsert_entities(
      d.model, model_count, [&](std::size_t i) { return doc::SharedEntity(std::move(entities[i].entity)); },
      [&] { std::vector<PlacedEntity>().swap(entities); });
}

std::optional<DrawOrderTable> read_sortents_table(DxfPairs pairs) {
  std::size_t i = 0;
  for (; i < pairs.size(); ++i) {
    const auto* s = std::get_if<dxf::DxfString>(&pairs[i].value);
    if (pairs[i].code == 100 && s && s->view() == "AcDbSortentsTable") break;
  }
  if (i == pairs.size()) return std::nullopt;
  DrawOrderTable t;
  std::size_t j = i + 1;
  std::string scratch;
  while (j < pairs.size() && pairs[j].code != 330) ++j;
  if (j == pairs.size()) return std::nullopt;
  t.owner_key = handle_key(pair_text(pairs[j], scratch));
  std::optional<doc::Handle> pending;
  for (std::size_t k = i + 1; k < pairs.size(); ++k) {
    if (pairs[k].code == 331) pending = doc::parse_hex_handle(base::trim_ascii(pair_text(pairs[k], scratch)));
    else if (pairs[k].code == 5) {
      if (pending && t.sort_handles.size() < 1'000'000)
        if (auto h = doc::parse_hex_handle(base::trim_ascii(pair_text(pairs[k], scratch))))
          t.sort_handles[pending->value] = h->value;
      pending.reset();
    }
  }
  if (t.sort_handles.empty()) return std::nullopt;
  return t;
}

void apply_sort_order(doc::EntityStore& store, const std::unordered_map<std::uint64_t, std::uint64_t>& sort_handles) {
  std::vector<doc::SharedEntity> entities;
  entities.reserve(store.count());
  for (const auto& c : store.chunks())
    for (const auto& e : c->entities) entities.push_back(e);
  const std::vector<DrawOrderKey> keys = draw_order_key(entities, sort_handles, 0);
  std::vector<std::size_t> order(entities.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  bool same = true;
  for (std::size_t k = 0; k < order.size(); ++k) same = same && order[k] == k;
  if (same) return;
  // The records move as they are: only the order of their references changes.
  std::vector<doc::SharedEntity> sorted;
  sorted.reserve(entities.size());
  for (std::size_t k : order) sorted.push_back(std::move(entities[k]));
  entities.clear();
  doc::EntityStore fresh;
  fresh.upsert_all(std::move(sorted));
  store = std::move(fresh);
}

std::vector<DrawOrderKey> draw_order_key(const std::vector<doc::SharedEntity>& entities,
                                         const std::unordered_map<std::uint64_t, std::uint64_t>& sort_handles,
                                         std::size_t first) {
  std::vector<DrawOrderKey> keys;
  keys.reserve(entities.size());
  for (std::size_t i = 0; i < entities.size(); ++i) {
    const std::uint64_t h = entities[i]->handle.value;
    const auto it = sort_handles.find(h);
    const std::uint64_t v = it != sort_handles.end() ? it->second : h;
    keys.push_back({v == 0, v, first + i});
  }
  return keys;
}

void apply_draw_order_tables(doc::Drawing& d, const std::vector<DrawOrderTable>& tables, const DxfReadContext& ctx,
                             const LayoutTargets& targets) {
  if (ctx.block_record_names.empty()) return;
  for (const auto& t : tables) {
    auto it = ctx.block_record_names.find(t.owner_key);
    if (it == ctx.block_record_names.end()) continue;
    std::string upper = base::ascii_to_upper(it->second);
    if (upper == "*MODEL_SPACE") {
      apply_sort_order(d.model, t.sort_handles);
    } else if (is_paper_block_key(upper)) {
      auto lt = targets.layout_of_block.find(upper);
      const std::string& name = lt != targets.layout_of_block.end() ? lt->second : targets.default_paper_layout;
      for (auto& l : d.layouts)
        if (l.name == name) {
          apply_sort_order(l.entities, t.sort_handles);
          break;
        }
    } else {
      auto bt = d.blocks.find(it->second);
      if (bt == d.blocks.end()) continue;
      apply_sort_order(doc::make_block_unique(bt->second).entities, t.sort_handles);
    }
  }
}

}  // namespace quodra::io
