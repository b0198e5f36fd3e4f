// Transforming objects in place or as copies, erasing them, and the displacement and
// elevation readers of the structured calls.
#include "engine/grips/transform_entities.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <tbb/parallel_for.h>

#include "doc/drawing_lookup.h"
#include "doc/dynamic/dynamic_kept.h"
#include "doc/entity/grips.h"
#include "doc/entity/transform.h"
#include "doc/entity_edits.h"
#include "doc/header_vars.h"
#include "engine/args/arg_helpers.h"
#include "engine/args/call_args.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/entities/entity_places.h"
#include "engine/session/associative_index.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

using EntityEdit = std::function<void(doc::Entity&)>;
constexpr std::uint32_t kUnreached = 0xFFFFFFFFu;

// Where a handle is stored: its space's store, chunk position and slot. A handle that
// an index names but its chunk does not hold has slot kUnreached; one that no index
// names has store kUnreached.
struct Place {
  std::uint32_t store = kUnreached;
  std::uint32_t chunk = 0;
  std::uint32_t slot = kUnreached;
  bool kept_as_read = false;  // an object of a kind only kept as read (see below)
};

// Objects of kinds the drawing only keeps as they were read (their data is not
// understood) cannot follow a transform: they are left out, and the command line says
// so rather than report them moved.
const doc::Unknown* kept_as_read(const doc::Entity& e) { return e.kind.get_if<doc::Unknown>(); }

void report_kept_as_read(Session& session, std::uint64_t count, const std::vector<std::string>& kinds) {
  if (count == 0) return;
  std::string names;
  for (const std::string& k : kinds) names += (names.empty() ? "" : ", ") + k;
  session_echo(session, count == 1 ? fmt::format("1 object ({}) cannot be transformed and stays where it was.", names)
                                   : fmt::format("{} objects ({}) cannot be transformed and stay where they were.",
                                                 count, names));
}

void note_kind(std::vector<std::string>& kinds, const std::string& kind) {
  if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end() && kinds.size() < 8) kinds.push_back(kind);
}

std::vector<Place> locate_all(const doc::Drawing& d, const std::vector<doc::Handle>& handles) {
  const std::vector<const doc::EntityStore*> stores = space_stores(d);
  std::vector<ChunkPositions> positions;
  positions.reserve(stores.size());
  for (const doc::EntityStore* s : stores) positions.emplace_back(*s);
  // The place of a handle found through the handle index.
  auto indexed = [&](doc::Handle h) {
    Place p;
    for (std::size_t s = 0; s < stores.size(); ++s) {
      std::optional<doc::HandleSlot> slot = stores[s]->shard(doc::shard_of_handle(h))->find(h);
      if (!slot) continue;
      p.store = std::uint32_t(s);
      const auto& chunks = stores[s]->chunks();
      std::optional<std::uint32_t> pos = positions[s].find(slot->chunk_id, chunks.size());
      if (!pos) break;
      const auto& list = chunks[*pos]->entities;
      p.chunk = *pos;
      if (slot->slot_hint < list.size() && list[slot->slot_hint]->handle == h) {
        p.slot = slot->slot_hint;
      } else {
        for (std::size_t k = 0; k < list.size(); ++k)
          if (list[k]->handle == h) p.slot = std::uint32_t(k);
      }
      break;
    }
    return p;
  };
  // Selections mostly run in draw order (select all, windows): the next handle is
  // first looked for right after the previous one, which spares the index lookup.
  auto next_to = [&](const Place& prev, doc::Handle h) -> std::optional<Place> {
    if (prev.store == kUnreached || prev.slot == kUnreached) return std::nullopt;
    const auto& chunks = stores[prev.store]->chunks();
    Place p = prev;
    if (++p.slot >= chunks[p.chunk]->entities.size()) {
      if (++p.chunk >= chunks.size()) return std::nullopt;
      p.slot = 0;
    }
    if (chunks[p.chunk]->entities[p.slot]->handle != h) return std::nullopt;
    return p;
  };
  // The records of a selection in draw order lie one after the other: asking for those
  // a few places ahead hides most of the wait for memory.
  constexpr std::size_t kAhead = 8;
  std::vector<Place> out(handles.size());
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, handles.size(), 4096), [&](const auto& range) {
    Place prev;
    for (std::size_t i = range.begin(); i != range.end(); ++i) {
      std::optional<Place> p = next_to(prev, handles[i]);
      out[i] = p ? *p : indexed(handles[i]);
      Place& q = out[i];
      if (q.store != kUnreached && q.slot != kUnreached) {
        const auto& list = stores[q.store]->chunks()[q.chunk]->entities;
        q.kept_as_read = kept_as_read(*list[q.slot]) != nullptr;
        if (q.slot + kAhead < list.size()) {
          const doc::Entity* ahead = list[q.slot + kAhead].get();
          __builtin_prefetch(&ahead->handle);
          __builtin_prefetch(&ahead->kind);
        }
      }
      prev = q;
    }
  });
  return out;
}

// Whether any object of the drawing may be refused for editing: a locked layer or an
// open reference edit. Without either the per-object test is skipped.
bool any_edit_lock(const doc::Drawing& d) {
  if (d.reference_edit) return true;
  return std::any_of(d.layers.begin(), d.layers.end(), [](const doc::Layer& l) { return l.locked; });
}

struct ChunkEdits {
  std::uint32_t store;
  std::uint32_t chunk;
  std::vector<std::uint32_t> slots;  // in input order, repeats kept
};

// Runs `edit` on every listed entity of the changed chunks, the chunks in parallel. The
// associative objects of each edited chunk are noted while its records are still warm,
// so the walks after the edit need not look through them again.
void apply_edits(doc::Drawing& d, std::vector<ChunkEdits>& groups, const EntityEdit& edit) {
  // Each chunk is made private and edited by one task; the chunk list itself does not change.
  std::vector<std::vector<AssociativeObject>> found(groups.size());
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, groups.size(), 1), [&](const auto& range) {
    for (std::size_t g = range.begin(); g != range.end(); ++g) {
      doc::EntityChunk& chunk = space_store_mut(d, groups[g].store).chunk_mut(groups[g].chunk);
      for (std::uint32_t slot : groups[g].slots) edit(doc::make_entity_unique(chunk.entities[slot]));
      found[g] = chunk_associative_objects(chunk);
    }
  });
  for (std::size_t g = 0; g < groups.size(); ++g)
    remember_associative_objects(space_store_mut(d, groups[g].store).chunks()[groups[g].chunk], std::move(found[g]));
}

bool all_listed(const std::vector<doc::Handle>& sources, const std::unordered_set<std::uint64_t>& moved) {
  return !sources.empty() && std::all_of(sources.begin(), sources.end(),
                                         [&](doc::Handle h) { return moved.contains(h.value); });
}

// Associative hatches that were not edited themselves follow when every object of their
// boundary was edited: the same edit carries them along, pattern and all. One that keeps
// some of its objects in place is left to the rebuild after the command. Dimensions are
// not carried: the update after the command puts each attached point on its object.
void follow_associated(const Session& session, doc::Drawing& d, const std::vector<doc::Handle>& edited,
                       bool check_locks, const EntityEdit& edit) {
  std::vector<AssociativeObject> followers = associative_objects(d);
  std::erase_if(followers, [](const AssociativeObject& f) { return !f.hatch; });
  if (followers.empty()) return;
  // Only the handles that matter are looked for among the edited ones.
  std::unordered_set<std::uint64_t> wanted;
  for (const AssociativeObject& f : followers) {
    wanted.insert(f.handle.value);
    for (doc::Handle h : f.sources) wanted.insert(h.value);
  }
  std::unordered_set<std::uint64_t> moved;
  for (doc::Handle h : edited)
    if (wanted.contains(h.value)) moved.insert(h.value);
  for (const AssociativeObject& f : followers) {
    if (moved.contains(f.handle.value) || !all_listed(f.sources, moved)) continue;
    if (check_locks && entity_is_locked(session, f.handle)) continue;
    if (auto e = doc::entity_for_edit(d, f.handle)) edit(**e);
  }
}

// A copied associative hatch or dimension follows the copies of its boundary objects
// when they were copied with it; otherwise the copy keeps no association, so that it
// never follows objects it was not made from.
void rebind_copied_associations(doc::Drawing& d, const std::vector<doc::Handle>& made,
                                const std::unordered_map<std::uint64_t, doc::Handle>& copies) {
  auto rebound = [&](doc::Handle& h) {
    auto it = copies.find(h.value);
    if (it == copies.end()) return false;
    h = it->second;
    return true;
  };
  for (doc::Handle h : made) {
    const doc::SharedEntity* e = stored_entity_in_spaces(d, h);
    if (!e || !*e) continue;
    const auto* hatch = (*e)->kind.get_if<doc::Hatch>();
    const auto* dim = (*e)->kind.get_if<doc::Dimension>();
    if (!(hatch && hatch->associative) && !(dim && !dim->assoc.empty())) continue;
    auto edited = doc::entity_for_edit(d, h);
    if (!edited) continue;
    if (auto* hh = (*edited)->kind.get_if<doc::Hatch>()) {
      bool all = true;
      for (doc::HatchLoop& loop : hh->loops)
        for (doc::Handle& source : loop.sources) all = rebound(source) && all;
      if (!all) {
        hh->associative = false;
        for (doc::HatchLoop& loop : hh->loops) loop.sources.clear();
      }
    } else if (auto* dd = (*edited)->kind.get_if<doc::Dimension>()) {
      bool all = true;
      for (doc::DimAssoc& a : dd->assoc) {
        all = rebound(a.handle) && all;
        if (auto* x = std::get_if<doc::DimSnap::Intersection>(&a.snap.v)) all = rebound(x->other) && all;
      }
      if (!all) dd->assoc.clear();
    }
  }
}

// The shared walk of the three editing operations: copies get `edit` after they are
// made, objects in place get it where they are stored.
std::expected<std::vector<doc::Handle>, CommandError> edit_walk(Session& session, const std::vector<doc::Handle>& handles,
                                                                bool copy, const EntityEdit& edit) {
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  std::vector<doc::Handle> out;
  DrawingPtr working = doc->drawing;
  if (copy) {
    doc::Drawing* d = nullptr;
    std::unordered_map<std::uint64_t, doc::Handle> copies;
    std::vector<std::pair<doc::Handle, doc::Handle>> made_from;  // (source, copy), repeats kept
    std::uint64_t left = 0;
    std::vector<std::string> left_kinds;
    std::optional<CommandError> failure;
    for (doc::Handle h : handles) {
      const doc::SharedEntity* found = stored_entity_in_spaces(*working, h);
      if (!found || !*found) continue;
      if (const doc::Unknown* u = kept_as_read(**found)) {
        ++left;
        note_kind(left_kinds, u->dxf_type);
        continue;
      }
      doc::Entity copied = **found;
      edit(copied);
      if (!d) d = &doc::drawing_make_mut(working);
      auto nh = add_entity_copy(*d, copied, std::move(copied.kind));
      if (!nh) {
        // The copies made before the failure stay in the drawing; the caller learns
        // why the rest are missing.
        failure = command_error_from_display(nh.error());
        break;
      }
      out.push_back(*nh);
      copies[h.value] = *nh;
      made_from.emplace_back(h, *nh);
    }
    if (d) {
      // A copy owns data of its own as its source does (a dynamic block reference its
      // parameter values), so that it stays what its source is and changes apart from it.
      doc::copy_owned_objects(*d, made_from);
      rebind_copied_associations(*d, out, copies);
      doc->drawing = std::move(working);
    }
    report_kept_as_read(session, left, left_kinds);
    if (failure) return std::unexpected(std::move(*failure));
    return out;
  }

  const std::vector<Place> places = locate_all(*working, handles);
  const bool check_locks = any_edit_lock(*working);
  std::unordered_map<std::uint64_t, std::size_t> group_of;
  std::vector<ChunkEdits> groups;
  std::optional<CommandError> failure;
  std::uint64_t left = 0;
  std::vector<std::string> left_kinds;
  std::uint64_t last_key = ~std::uint64_t(0);
  std::size_t last_group = 0;
  out.reserve(handles.size());
  for (std::size_t i = 0; i < handles.size(); ++i) {
    const Place& p = places[i];
    if (p.store == kUnreached) continue;
    if (p.slot == kUnreached) {
      failure = command_error_from_display(doc::DocError::no_such_entity(handles[i]));
      break;
    }
    if (check_locks && entity_is_locked(session, handles[i])) continue;
    if (p.kept_as_read) {
      ++left;
      note_kind(left_kinds, kept_as_read(**stored_entity_in_spaces(*working, handles[i]))->dxf_type);
      continue;
    }
    const std::uint64_t key = (std::uint64_t(p.store) << 32) | p.chunk;
    if (key != last_key) {  // runs of one chunk need one lookup
      auto [it, fresh] = group_of.try_emplace(key, groups.size());
      if (fresh) groups.push_back(ChunkEdits{p.store, p.chunk, {}});
      last_key = key;
      last_group = it->second;
    }
    groups[last_group].slots.push_back(p.slot);
    out.push_back(handles[i]);
  }
  if (!groups.empty()) {
    doc::Drawing& d = doc::drawing_make_mut(working);
    apply_edits(d, groups, edit);
    follow_associated(session, d, out, check_locks, edit);
    doc->drawing = std::move(working);
  }
  report_kept_as_read(session, left, left_kinds);
  if (failure) return std::unexpected(*failure);
  return out;
}

}  // namespace

const doc::SharedEntity* stored_entity_in_spaces(const doc::Drawing& d, doc::Handle h) {
  if (const doc::SharedEntity* e = doc::store_entity_by_handle(d.model, h)) return e;
  for (const doc::DrawingLayout& l : d.layouts)
    if (const doc::SharedEntity* e = doc::store_entity_by_handle(l.entities, h)) return e;
  return nullptr;
}

std::optional<doc::Entity> entity_copy_by_handle(const doc::Drawing& drawing, doc::Handle handle) {
  const doc::SharedEntity* e = stored_entity_in_spaces(drawing, handle);
  if (!e || !*e) return std::nullopt;
  return **e;
}

std::vector<doc::Entity> distinct_entities_of(std::span<const doc::Handle> handles, const doc::Drawing& d) {
  std::vector<doc::Entity> out;
  std::unordered_set<doc::Handle> seen;
  for (doc::Handle h : handles)
    if (seen.insert(h).second)
      if (const doc::SharedEntity* e = stored_entity_in_spaces(d, h); e && *e) out.push_back(**e);
  return out;
}

std::vector<doc::EntityKind> transformed_geometries(const doc::Drawing& d, std::span<const doc::Handle> handles,
                                                    const geom::Affine2& transform) {
  std::vector<doc::EntityKind> out;
  for (doc::Handle h : handles)
    if (const doc::SharedEntity* e = stored_entity_in_spaces(d, h); e && *e) {
      out.push_back((*e)->kind);
      doc::transform_entity(out.back(), transform);
    }
  return out;
}

std::expected<doc::Handle, doc::DocError> add_entity_copy(doc::Drawing& d, const doc::Entity& source,
                                                          doc::EntityKind geometry) {
  std::optional<doc::Space> space = doc::space_of_entity(d, source.handle);
  // The handle is taken only once the space is known to exist, so a failed copy
  // uses no handle.
  if (!space || !doc::space_entities_mut(d, *space)) return std::unexpected(doc::DocError::no_such_entity(source.handle));
  auto handle = doc::take_handle(d);
  if (!handle) return std::unexpected(handle.error());
  doc::EntityStore* store = doc::space_entities_mut(d, *space);
  store->upsert(doc::Entity{*handle, source.common, std::move(geometry)});
  return *handle;
}

std::expected<std::vector<doc::Handle>, CommandError> copy_entities_transformed(Session& session,
                                                                               const std::vector<doc::Handle>& handles,
                                                                               const geom::Affine2& transform,
                                                                               bool copy) {
  return edit_walk(session, handles, copy, [&](doc::Entity& e) { doc::transform_entity(e.kind, transform); });
}

std::expected<std::vector<doc::Handle>, CommandError> displace_entities(Session& session,
                                                                       const std::vector<doc::Handle>& handles,
                                                                       geom::Vec3 displacement, bool copy) {
  const geom::Affine2 t = geom::Affine2::translation(displacement.x, displacement.y);
  const double dz = displacement.z;
  const std::function<double(double)> lift = doc::shift_elevation(dz);
  return edit_walk(session, handles, copy, [&](doc::Entity& e) {
    doc::transform_entity(e.kind, t);
    if (dz != 0) doc::map_entity_elevations(e.kind, lift);
  });
}

std::expected<std::vector<doc::Handle>, CommandError> scale_entities_3d(Session& session,
                                                                       const std::vector<doc::Handle>& handles,
                                                                       geom::Vec3 base, double factor, bool copy) {
  const geom::Affine2 t{factor, 0, 0, factor, base.x - factor * base.x, base.y - factor * base.y};
  const std::function<double(double)> stretch = doc::scale_elevation(base.z, factor);
  return edit_walk(session, handles, copy, [&](doc::Entity& e) {
    doc::transform_entity(e.kind, t);
    doc::map_entity_elevations(e.kind, stretch);
    e.common.set_thickness(e.common.thickness() * factor);
  });
}

std::expected<std::uint64_t, CommandError> erase_entities(Session& session, const std::vector<doc::Handle>& handles) {
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  std::uint64_t count = 0;
  DrawingPtr working = doc->drawing;
  doc::Drawing* d = nullptr;
  for (doc::Handle h : handles) {
    const doc::SharedEntity* found = stored_entity_in_spaces(*working, h);
    if (!found || !*found || entity_is_locked(session, h)) continue;
    if (!d) d = &doc::drawing_make_mut(working);
    if (doc::remove_entity_by_handle(*d, h)) ++count;
  }
  if (d) doc->drawing = std::move(working);
  set_selection(session, {});
  return count;
}

std::expected<geom::Vec3, CommandError> displacement_arg(std::string_view command, const nlohmann::json& args) {
  if (args.is_object())
    if (auto it = args.find("delta"); it != args.end())
      if (std::optional<geom::Vec2> d = json_point2(*it)) {
        auto z = json_point_z(command, "delta", *it);
        if (!z) return std::unexpected(z.error());
        return geom::Vec3{d->x, d->y, z->value_or(0.0)};
      }
  auto from = require_point_arg(args, "from", command);
  if (!from) return std::unexpected(from.error());
  auto to = require_point_arg(args, "to", command);
  if (!to) return std::unexpected(to.error());
  double zfrom = 0, zto = 0;
  if (args.is_object()) {
    auto t = json_point_z(command, "to", args.at("to"));
    if (!t) return std::unexpected(t.error());
    auto f = json_point_z(command, "from", args.at("from"));
    if (!f) return std::unexpected(f.error());
    zto = t->value_or(0.0);
    zfrom = f->value_or(0.0);
  }
  return geom::Vec3{to->x - from->x, to->y - from->y, zto - zfrom};
}

geom::Vec3 point_at_elevation(const Session& session, double x, double y) {
  const DocumentSlot* doc = session.current_document();
  const double z = doc && doc->drawing ? doc::header_real_or(doc->drawing->header, "ELEVATION", 0.0) : 0.0;
  return geom::Vec3{x, y, std::isfinite(z) ? z : 0.0};
}

}  // namespace quodra::engine
