// Per-layer display lists of model space and their merge in draw order.
#include "render/layer_lists.h"

#include <algorithm>
#include <atomic>
#include <queue>
#include <span>
#include <unordered_map>

#include <oneapi/tbb/parallel_for.h>

#include "base/ascii.h"
#include "render/render_view.h"

namespace quodra::render {

namespace {

bool draws_block_content(const doc::Entity& e) {
  return e.kind.get_if<doc::Insert>() || e.kind.get_if<doc::Dimension>() || e.kind.get_if<doc::MLeader>() ||
         e.kind.get_if<doc::Leader>() || e.kind.get_if<doc::Table>();
}

bool layer_hidden(const std::optional<doc::Layer>& l) { return l && (!l->on || l->frozen); }

}  // namespace

bool LayerDisplayLists::same_context(const doc::Drawing& d) const {
  if (!context_) return false;
  const doc::Drawing& c = *context_;
  if (chunks_.size() != d.model.chunks().size() ||
      !std::equal(chunks_.begin(), chunks_.end(), d.model.chunks().begin()))
    return false;
  return c.header == d.header && c.linetypes == d.linetypes && c.text_styles == d.text_styles &&
         c.dim_styles == d.dim_styles && c.mleader_styles == d.mleader_styles && c.table_styles == d.table_styles &&
         c.mline_styles == d.mline_styles && c.blocks == d.blocks && c.hidden_handles == d.hidden_handles &&
         c.scales == d.scales;
}

void LayerDisplayLists::regroup(const doc::Drawing& d) {
  groups_.clear();
  chunks_.assign(d.model.chunks().begin(), d.model.chunks().end());
  std::unordered_map<std::string, std::size_t> by_layer;
  groups_.emplace_back();  // the composite group
  std::uint32_t seq = 0;
  for (const auto& chunk : chunks_)
    for (const auto& e : chunk->entities) {
      std::size_t g = 0;
      if (!draws_block_content(*e)) {
        std::string folded = base::ascii_to_lower(e->common.layer);
        auto [it, fresh] = by_layer.try_emplace(folded, groups_.size());
        if (fresh) {
          groups_.emplace_back();
          groups_.back().folded_layer = std::move(folded);
        }
        g = it->second;
      }
      groups_[g].entities.push_back(e.get());
      groups_[g].entity_seq.push_back(seq++);
    }
  auto context = std::make_shared<doc::Drawing>(d);
  context->layers.clear();
  context_ = std::move(context);
}

void LayerDisplayLists::draw(Group& g, const doc::Drawing& d, const RenderOptions& options) const {
  g.list = DisplayList{};
  g.primitive_seq.clear();
  if (g.entities.empty() || layer_hidden(g.record)) return;
  ChunkShared shared{std::make_shared<std::atomic<std::uint64_t>>(0), std::make_shared<std::atomic<std::uint64_t>>(0),
                     std::make_shared<const RenderOptions>(make_render_options(d, std::nullopt, options)), false, &d};
  const std::size_t n = g.entities.size();
  const std::size_t parts_n = (n + kChunkEntities - 1) / kChunkEntities;
  std::vector<DisplayList> parts(parts_n);
  tbb::parallel_for(std::size_t{0}, parts_n, [&](std::size_t i) {
    const std::size_t b = i * kChunkEntities;
    parts[i] = render_entity_chunk(shared, std::span<const doc::Entity* const>(g.entities.data() + b,
                                                                              std::min(kChunkEntities, n - b)));
  });
  for (DisplayList& p : parts) append_display_list(g.list, std::move(p));
  // Primitives come in the group's entity order and name their entity: follow along.
  g.primitive_seq.reserve(g.list.primitives.size());
  std::size_t cursor = 0;
  for (const DisplayPrimitive& p : g.list.primitives) {
    std::size_t k = cursor;
    while (k < n && g.entities[k]->handle.value != p.entity) ++k;
    if (k < n) cursor = k;
    g.primitive_seq.push_back(g.entity_seq[std::min(cursor, n - 1)]);
  }
}

std::size_t LayerDisplayLists::update(const doc::Drawing& d, const RenderOptions& options) {
  const bool all = !same_context(d);
  if (all) regroup(d);
  std::vector<Group*> dirty;
  for (std::size_t i = 1; i < groups_.size(); ++i) {
    Group& g = groups_[i];
    std::optional<doc::Layer> now;
    for (const doc::Layer& l : d.layers)
      if (base::ascii_iequal(l.name, g.folded_layer)) {
        now = l;
        break;
      }
    if (!all && now == g.record) continue;
    // Switching a drawn layer off or freezing it only empties its list.
    g.record = std::move(now);
    dirty.push_back(&g);
  }
  // Block content may lie on any layer, one without top-level objects included.
  if (all || d.layers != layers_seen_) dirty.push_back(&groups_[0]);
  layers_seen_ = d.layers;
  for (Group* g : dirty) draw(*g, d, options);
  return dirty.size();
}

DisplayList LayerDisplayLists::compose() const {
  DisplayList out;
  std::size_t prims = 0, verts = 0, fills = 0;
  for (const Group& g : groups_) {
    prims += g.list.primitives.size();
    verts += g.list.vertices.size();
    fills += g.list.fill_vertices.size();
  }
  out.primitives.reserve(prims);
  out.vertices.reserve(verts);
  out.fill_vertices.reserve(fills);
  using Head = std::pair<std::uint32_t, std::uint32_t>;  // (draw position, group)
  std::priority_queue<Head, std::vector<Head>, std::greater<>> heads;
  std::vector<std::size_t> at(groups_.size(), 0);
  for (std::uint32_t i = 0; i < groups_.size(); ++i)
    if (!groups_[i].primitive_seq.empty()) heads.emplace(groups_[i].primitive_seq[0], i);
  while (!heads.empty()) {
    const auto [seq, gi] = heads.top();
    heads.pop();
    const Group& g = groups_[gi];
    std::size_t& k = at[gi];
    // Take every primitive of this entity at once.
    while (k < g.primitive_seq.size() && g.primitive_seq[k] == seq) {
      DisplayPrimitive p = g.list.primitives[k++];
      const auto& src = uses_fill_vertices(p.kind) ? g.list.fill_vertices : g.list.vertices;
      auto& dst = uses_fill_vertices(p.kind) ? out.fill_vertices : out.vertices;
      const std::uint32_t first = static_cast<std::uint32_t>(dst.size());
      dst.insert(dst.end(), src.begin() + p.first, src.begin() + p.first + p.count);
      p.first = first;
      out.primitives.push_back(p);
    }
    if (k < g.primitive_seq.size()) heads.emplace(g.primitive_seq[k], gi);
  }
  for (const Group& g : groups_) {
    if (!g.list.extents.is_empty()) {
      out.extents.add(g.list.extents.min);
      out.extents.add(g.list.extents.max);
    }
    out.block_instances = saturating_add(out.block_instances, g.list.block_instances);
  }
  return out;
}

}  // namespace quodra::render
