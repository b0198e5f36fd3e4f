// Per-layer display lists of model space and their merge in draw order.
#include "render/layer_lists.h"

#include <algorithm>
#include <atomic>
#include <span>
#include <unordered_map>

#include <oneapi/tbb/parallel_for.h>

#include "base/ascii.h"
#include "render/render_view.h"

namespace quodra::render {

namespace {

// Keeps one display list per layer for plain entities and one composite list, group 0, for
// entities that draw block content, and merges them in draw order. An update regroups the model
// when more than the layers changed, redraws the groups affected, then merges either everything or
// only those groups. Regrouping numbers the entities in model order; drawing passes these numbers
// on to the primitives, and both merges sort by them. The sequence and group arrays run parallel
// to the shown primitives and must be replaced together with them.
bool draws_block_content(const doc::Entity& e) {
  return e.kind.get_if<doc::Insert>() || e.kind.get_if<doc::Dimension>() || e.kind.get_if<doc::MLeader>() ||
         e.kind.get_if<doc::Leader>() || e.kind.get_if<doc::Table>();
}

// A layer name without a record in the drawing counts as visible.
bool layer_hidden(const std::optional<doc::Layer>& l) { return l && (!l->on || l->frozen); }

}  // namespace

// Also true when nothing differs at all, as layers are not compared. The chunk counts are checked
// first because this form of `std::equal` reads as many elements from the second range as the
// first one has.
bool differs_only_in_layers(const doc::Drawing& c, const doc::Drawing& d) {
  if (c.model.chunks().size() != d.model.chunks().size() ||
      !std::equal(c.model.chunks().begin(), c.model.chunks().end(), d.model.chunks().begin()))
    return false;
  return c.header == d.header && c.linetypes == d.linetypes && c.text_styles == d.text_styles &&
         c.dim_styles == d.dim_styles && c.mleader_styles == d.mleader_styles && c.table_styles == d.table_styles &&
         c.mline_styles == d.mline_styles && c.blocks == d.blocks && c.hidden_handles == d.hidden_handles &&
         c.scales == d.scales && c.reference_edit == d.reference_edit;
}

// Before the first update there is no context, so the result is false and the model gets grouped.
bool LayerDisplayLists::same_context(const doc::Drawing& d) const {
  return context_ && differs_only_in_layers(*context_, d);
}

// Groups store bare entity pointers, which must stay valid until the next regroup.
void LayerDisplayLists::regroup(const doc::Drawing& d) {
  groups_.clear();
  owner_.clear();
  chunks_.assign(d.model.chunks().begin(), d.model.chunks().end());
  std::unordered_map<std::string, std::size_t> by_layer;
  groups_.emplace_back();  // the composite group
  std::uint32_t seq = 0;
  for (const auto& chunk : chunks_)
    for (const auto& e : chunk->entities) {
      std::size_t g = 0;
      if (!draws_block_content(*e)) {
        std::string folded = base::ascii_to_lower(e->common.layer);
        // The size taken here is the index the new group is about to get. Keys are lower-cased, so
        // "Walls" and "WALLS" share one group.
        auto [it, fresh] = by_layer.try_emplace(folded, groups_.size());
        if (fresh) {
          groups_.emplace_back();
          groups_.back().folded_layer = std::move(folded);
        }
        g = it->second;
      }
      groups_[g].entities.push_back(e.get());
      // `owner_` grows in step with `seq`, so `owner_[seq]` names the entity's group. A line on
      // layer A, an insert and another line on A give owners 1, 0, 1 and sequences {0, 2} for A.
      groups_[g].entity_seq.push_back(seq++);
      owner_.push_back(static_cast<std::uint32_t>(g));
    }
  // The layers are cleared because this copy only serves the comparison that ignores them.
  auto context = std::make_shared<doc::Drawing>(d);
  context->layers.clear();
  context_ = std::move(context);
}

// The old list is cleared before the visibility test, so a hidden layer ends up with an empty
// list. Group 0 never receives a layer record and is therefore not hidden here.
void LayerDisplayLists::draw(Group& g, const doc::Drawing& d, const RenderOptions& options) const {
  g.list = DisplayList{};
  g.primitive_seq.clear();
  if (g.entities.empty() || layer_hidden(g.record)) return;
  ChunkShared shared{std::make_shared<std::atomic<std::uint64_t>>(0), std::make_shared<std::atomic<std::uint64_t>>(0),
                     std::make_shared<const RenderOptions>(make_render_options(d, std::nullopt, options)), false, &d};
  const std::size_t n = g.entities.size();
  const std::size_t parts_n = (n + kChunkEntities - 1) / kChunkEntities;
  std::vector<DisplayList> parts(parts_n);
  // Each task writes only its own slot, and the slots are joined by index, so the order does not
  // depend on which task finishes first.
  tbb::parallel_for(std::size_t{0}, parts_n, [&](std::size_t i) {
    const std::size_t b = i * kChunkEntities;
    parts[i] = render_entity_chunk(shared, std::span<const doc::Entity* const>(g.entities.data() + b,
                                                                              std::min(kChunkEntities, n - b)));
  });
  append_display_lists(g.list, std::move(parts));
  // Primitives come in the group's entity order and name their entity: follow along.
  g.primitive_seq.reserve(g.list.primitives.size());
  // The cursor never moves back, which keeps `primitive_seq` ascending as both merges require.
  // Entities 5, 7, 9 with primitives naming 5, 5, 9 give positions 0, 0, 2. A primitive whose
  // entity is not found ahead takes the number at the cursor.
  std::size_t cursor = 0;
  for (const DisplayPrimitive& p : g.list.primitives) {
    std::size_t k = cursor;
    while (k < n && g.entities[k]->handle.value != p.entity) ++k;
    if (k < n) cursor = k;
    g.primitive_seq.push_back(g.entity_seq[std::min(cursor, n - 1)]);
  }
}

// Returns how many groups were redrawn, including those that came out empty.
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
    // After a regroup all lists are new, so even a matching record must be drawn.
    if (!all && now == g.record) continue;
    // Switching a drawn layer off or freezing it only empties its list.
    g.record = std::move(now);
    dirty.push_back(&g);
  }
  // Block content may lie on any layer, one without top-level objects included.
  if (all || d.layers != layers_seen_) dirty.push_back(&groups_[0]);
  layers_seen_ = d.layers;
  for (Group* g : dirty) draw(*g, d, options);
  std::vector<std::uint32_t> changed;
  // The pointers become indices by subtraction, so `groups_` must not grow once `dirty` is being
  // filled.
  for (Group* g : dirty) changed.push_back(static_cast<std::uint32_t>(g - groups_.data()));
  // A full merge also drops unused points once they outnumber the live ones. With 1,000 points
  // shown, hiding a layer of 600 leaves 400 live, and 1,000 > 800 triggers it.
  if (all || changed.size() > 8 || shown_points_ > 2 * live_points()) compose_all();
  else if (!changed.empty()) recompose(changed);
  return dirty.size();
}

void LayerDisplayLists::compose_all() {
  DisplayList out;
  std::size_t prims = 0, verts = 0, fills = 0;
  for (const Group& g : groups_) {
    prims += g.list.primitives.size();
    verts += g.list.vertices.size();
    fills += g.list.fill_vertices.size();
  }
  // The points go in whole, group after group; only the primitives are put back in
  // draw order, and they index the points wherever those lie.
  out.primitives.reserve(prims);
  out.vertices.reserve(verts);
  out.fill_vertices.reserve(fills);
  std::vector<std::uint32_t> vertex_base(groups_.size()), fill_base(groups_.size());
  for (std::size_t i = 0; i < groups_.size(); ++i) {
    const DisplayList& l = groups_[i].list;
    // A primitive's `first` counts from the start of its own group's points, so each group's
    // offset in the merged arrays is noted before its points go in.
    vertex_base[i] = static_cast<std::uint32_t>(out.vertices.size());
    fill_base[i] = static_cast<std::uint32_t>(out.fill_vertices.size());
    out.vertices.insert(out.vertices.end(), l.vertices.begin(), l.vertices.end());
    out.fill_vertices.insert(out.fill_vertices.end(), l.fill_vertices.begin(), l.fill_vertices.end());
    if (!l.extents.is_empty()) {
      out.extents.add(l.extents.min);
      out.extents.add(l.extents.max);
    }
    out.block_instances = saturating_add(out.block_instances, l.block_instances);
    add_left_out(out.left_out, l.left_out);
  }
  shown_seq_.clear();
  shown_group_.clear();
  std::vector<std::size_t> at(groups_.size(), 0);
  for (std::uint32_t seq = 0; seq < owner_.size(); ++seq) {
    const std::uint32_t gi = owner_[seq];
    const Group& g = groups_[gi];
    // The reference advances the group's own position across rounds. An entity may have several
    // primitives or none: {0, 0, 2} emits two at 0, nothing at 1 and one at 2.
    for (std::size_t& k = at[gi]; k < g.primitive_seq.size() && g.primitive_seq[k] == seq; ++k) {
      DisplayPrimitive p = g.list.primitives[k];
      p.first += uses_fill_vertices(p.kind) ? fill_base[gi] : vertex_base[gi];
      out.primitives.push_back(p);
      shown_seq_.push_back(seq);
      shown_group_.push_back(gi);
    }
  }
  shown_ = std::move(out);
  shown_points_ = shown_.vertices.size() + shown_.fill_vertices.size();
}

// Counts points of the current group lists only, not the replaced ones still lying in the shown
// list.
std::size_t LayerDisplayLists::live_points() const {
  std::size_t n = 0;
  for (const Group& g : groups_) n += g.list.vertices.size() + g.list.fill_vertices.size();
  return n;
}

// Only the changed groups' primitives are taken out and put back in draw order; their
// new points are appended, and the old ones stay unused until the next full merge.
void LayerDisplayLists::recompose(const std::vector<std::uint32_t>& changed) {
  std::vector<char> is_changed(groups_.size(), 0);
  struct Source {
    std::uint32_t group;
    std::size_t next = 0;
    std::uint32_t vertex_base, fill_base;
  };
  std::vector<Source> sources;
  for (std::uint32_t gi : changed) {
    is_changed[gi] = 1;
    const DisplayList& l = groups_[gi].list;
    // Bases are read before appending. Existing points keep their positions, so the primitives of
    // unchanged groups need no adjustment.
    sources.push_back({gi, 0, static_cast<std::uint32_t>(shown_.vertices.size()),
                       static_cast<std::uint32_t>(shown_.fill_vertices.size())});
    shown_.vertices.insert(shown_.vertices.end(), l.vertices.begin(), l.vertices.end());
    shown_.fill_vertices.insert(shown_.fill_vertices.end(), l.fill_vertices.begin(), l.fill_vertices.end());
  }
  ListArray<DisplayPrimitive> prims;
  std::vector<std::uint32_t> seqs, owners;
  prims.reserve(shown_.primitives.size());
  seqs.reserve(shown_.primitives.size());
  owners.reserve(shown_.primitives.size());
  // Emits the changed groups' primitives drawn before `limit`.
  auto flush = [&](std::uint64_t limit) {
    for (bool any = true; any;) {
      any = false;
      Source* best = nullptr;
      for (Source& src : sources) {
        const Group& g = groups_[src.group];
        if (src.next < g.primitive_seq.size() && g.primitive_seq[src.next] < limit &&
            (!best || g.primitive_seq[src.next] < groups_[best->group].primitive_seq[best->next]))
          best = &src;
      }
      if (!best) break;
      any = true;
      const Group& g = groups_[best->group];
      DisplayPrimitive p = g.list.primitives[best->next];
      p.first += uses_fill_vertices(p.kind) ? best->fill_base : best->vertex_base;
      prims.push_back(p);
      seqs.push_back(g.primitive_seq[best->next]);
      owners.push_back(best->group);
      ++best->next;
    }
  };
  for (std::size_t i = 0; i < shown_.primitives.size(); ++i) {
    if (is_changed[shown_group_[i]]) continue;
    // With unchanged numbers 1, 4 and changed ones 0, 2, 5, the calls emit 0 before 1 and 2 before
    // 4; the final flush adds 5.
    flush(shown_seq_[i]);
    prims.push_back(shown_.primitives[i]);
    seqs.push_back(shown_seq_[i]);
    owners.push_back(shown_group_[i]);
  }
  flush(~0ull);
  // The old arrays are read throughout the loop above, so they are replaced only now, all three
  // together.
  shown_.primitives = std::move(prims);
  shown_seq_ = std::move(seqs);
  shown_group_ = std::move(owners);
  // Extents are rebuilt from every group because they may shrink when a layer is hidden.
  shown_.extents = {};
  for (const Group& g : groups_)
    if (!g.list.extents.is_empty()) {
      shown_.extents.add(g.list.extents.min);
      shown_.extents.add(g.list.extents.max);
    }
  // Unused points are included on purpose: `update` compares this total with the live points.
  shown_points_ = shown_.vertices.size() + shown_.fill_vertices.size();
}

}  // namespace quodra::render
