// The array engine: item layout, creation, lookup, rebuild and purge.
#include "engine/cmd/array/array_engine.h"

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing_lookup.h"
#include "doc/dynamic/dynamic_kept.h"
#include "doc/entity_edits.h"
#include "doc/entity/transform.h"
#include "doc/extents/extents.h"
#include "doc/header_vars.h"
#include "engine/args/arg_helpers.h"
#include "engine/cmd/array/array_internal.h"
#include "engine/curves/piece_gathering.h"
#include "engine/entities/current_space_edits.h"
#include "engine/grips/transform_entities.h"
#include "engine/modify/array_transforms.h"
#include "engine/session/current_properties.h"
#include "engine/session/session.h"
#include "engine/state/command_messages.h"

namespace quodra::engine {

namespace {

using array_detail::kDegree;
using array_detail::msg;

// Stores an associative array as two anonymous blocks, a source block with the objects and an
// array block with one reference per item and the parameters, shown in the drawing by a single
// insert. `create_array` builds both; `rebuild_array` makes a new array block, points the insert
// at it and purges old blocks that nothing uses. A new base point or replacement starts as a new
// block that a rebuild then takes up. Creation, rebuild and replacement hold on to the earlier
// drawing and put it back when a later step fails. Plain arrays need no blocks and become separate
// copies.
constexpr std::uint32_t kDepthCap = 17;
// The array block and the source block add two levels to the objects' own nesting.
constexpr std::uint32_t kNestingLimit = 16;

// The copy of plain arrays: the turn about the base point, then the move by the offset.
geom::Affine2 plain_copy_transform(const ArrayItem& it, geom::Vec2 base) {
  // With base (10, 0), a quarter turn and offset (5, 0), the point (11, 0) first turns to (10, 1)
  // and then moves to (15, 1). Adding the offset to `e` and `f` applies it after the turn, so it
  // is not turned itself.
  geom::Affine2 t = geom::rotation_about_point(base, it.rotation);
  t.e += it.offset.x;
  t.f += it.offset.y;
  return t;
}

// The item block references of the array block, in item order, each with a new handle.
// A drawing without handles left refuses rather than give two items one handle.
std::expected<std::vector<doc::Entity>, CommandError> array_item_entities(const doc::ArrayParams& p, doc::Drawing& d) {
  std::vector<ArrayItem> items = array_item_offsets(p);
  // A layout without items is reported as invalid parameters, so no empty array block is made.
  if (items.empty()) return std::unexpected(msg(array_parameters_invalid()));
  std::vector<doc::Entity> out;
  out.reserve(items.size());
  // ByBlock lets the item references take colour, linetype and lineweight from the array's own
  // insert, so changing the insert's properties reaches the items.
  doc::Common common = doc::default_common();
  common.color = doc::Color::by_block();
  common.linetype = "ByBlock";
  common.lineweight = doc::Lineweight::by_block();
  for (const ArrayItem& it : items) {
    auto h = doc::take_handle(d);
    // Handles taken before the failure stay used up in `d`; the callers undo that by putting the
    // earlier drawing back.
    if (!h) return std::unexpected(msg(h.error().message()));
    doc::Insert ref;
    // The block is looked up item by item, which is how replaced items come to show their own
    // block while the others show the source.
    ref.block = doc::array_item_block(p, it.i, it.j, it.level);
    ref.insert = {it.offset.x, it.offset.y, it.z};
    ref.rotation = it.rotation;
    out.push_back(doc::Entity{*h, common, std::move(ref)});
  }
  return out;
}

// The geometry added to that space with the session's current properties.
std::expected<doc::Handle, CommandError> add_with_current_properties(Session& session, const doc::Space& space,
                                                                     doc::EntityKind geometry) {
  // Takes the space as an argument, so the new entity can go to a space other than the current
  // one.
  std::expected<doc::Common, CommandError> common = new_entity_properties(session, geometry);
  if (!common) return std::unexpected(common.error());
  return add_entity_to_space(session, space, std::move(*common), std::move(geometry));
}

// Adds a new anonymous block holding the entities; its name.
std::expected<std::string, CommandError> add_anonymous_block(doc::Drawing& d, std::vector<doc::Entity> entities,
                                                             std::optional<doc::ArrayParams> params) {
  // The entities need their handles beforehand: they are stored here exactly as given. A failure
  // to find a name comes before the first change to `d`.
  std::optional<std::string> name = doc::unused_block_name(d, "*U");
  if (!name) return std::unexpected(msg("No anonymous block name is free."));
  doc::BlockDefinition def = doc::new_block_definition(*name);
  for (doc::Entity& e : entities) def.entities.upsert(std::move(e));
  // Parameters are given for array blocks; source and replacement blocks pass none.
  def.array = std::move(params);
  d.blocks[*name] = std::make_shared<const doc::BlockDefinition>(std::move(def));
  return *name;
}


// Names are compared without regard to case. Besides inserts, a multileader can show a block as
// its content, and missing that would let a block still on display be purged.
bool refers_to(const doc::Entity& e, std::string_view name) {
  if (const auto* ins = e.kind.get_if<doc::Insert>()) return base::ascii_iequal(ins->block, name);
  if (const auto* ml = e.kind.get_if<doc::MLeader>())
    return ml->block && base::ascii_iequal(ml->block->block, name);
  return false;
}

// Looks through model space, the layouts and the contents of the blocks. A reference from a block
// that is itself unused still counts, so the order in which blocks are purged matters.
bool block_in_use(const doc::Drawing& d, std::string_view name) {
  bool found = false;
  auto scan = [&](const doc::EntityStore& store) {
    if (!found) store.for_each([&](const doc::Entity& e) { found = found || refers_to(e, name); });
  };
  scan(d.model);
  for (const doc::DrawingLayout& l : d.layouts) scan(l.entities);
  for (const auto& [_, b] : d.blocks) {
    if (found) break;
    if (!b) continue;
    scan(b->entities);
    // The source counts as used even when no item shows it, as when each item has been replaced; a
    // reset needs it to bring the items back.
    if (b->array && base::ascii_iequal(b->array->source, name)) found = true;
  }
  return found;
}

// Plain copies of simple objects are made in one pass over the drawing, item by item;
// associative hatches and dimensions (whose copies follow copied boundaries) and
// objects kept only as read go through the transform service one transform at a time.
std::expected<std::uint64_t, CommandError> plain_copies(Session& session, const std::vector<doc::Handle>& handles,
                                                        const doc::ArrayParams& params, geom::Vec2 base) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  std::vector<doc::SharedEntity> sources;
  std::vector<doc::Space> spaces;
  for (doc::Handle h : handles) {
    const doc::SharedEntity* e = stored_entity_in_spaces(*slot->drawing, h);
    if (!e || !*e) continue;
    const doc::EntityKind& k = (*e)->kind;
    const auto* hatch = k.get_if<doc::Hatch>();
    const auto* dim = k.get_if<doc::Dimension>();
    // Decided before anything is copied, so the other service receives the complete list of
    // handles and no object is copied twice.
    if (k.is<doc::Unknown>() || (hatch && hatch->associative) || (dim && !dim->assoc.empty()))
      return copy_objects_for_each_transform(session, handles, array_item_transforms(params, base));
    // The shared pointers keep the source objects available while the stores are being changed,
    // and copies added later don't become sources themselves.
    sources.push_back(*e);
    spaces.push_back(*doc::space_of_entity(*slot->drawing, h));
  }
  // With fewer than two items there is nothing besides the original, and the result is zero
  // copies, not an error.
  if (sources.empty() || !doc::array_params_valid(params) || array_item_count(params) < 2) return 0;
  // The copies go into a working drawing that replaces the session's in one step at the end, so a
  // half-filled drawing is never current.
  DrawingPtr working = slot->drawing;
  doc::Drawing& d = doc::drawing_make_mut(working);
  std::vector<doc::EntityStore*> stores;
  // One store per source object, at the same index as in `sources`, so a copy lands in the space
  // its original came from.
  for (const doc::Space& sp : spaces) stores.push_back(doc::space_entities_mut(d, sp));
  std::uint64_t made = 0;
  std::vector<std::pair<doc::Handle, doc::Handle>> made_from;  // (source, copy)
  bool full = false;
  for_each_array_item(params, 1, [&](const ArrayItem& it) {
    // The item at (0, 0) is the selected object itself and is skipped. Once the handles run out,
    // `full` turns the remaining calls into no-ops, as the walk has no early exit, and the copies
    // made so far are kept.
    if (full || (it.i == 0 && it.j == 0)) return;
    const geom::Affine2 t = plain_copy_transform(it, base);
    for (std::size_t n = 0; n < sources.size() && !full; ++n) {
      auto h = doc::take_handle(d);
      if (!h) {
        full = true;
        break;
      }
      doc::Entity copy{*h, sources[n]->common, sources[n]->kind};
      doc::transform_entity(copy.kind, t);
      stores[n]->upsert(std::move(copy));
      made_from.emplace_back(sources[n]->handle, *h);
      ++made;
    }
  });
  // Runs after the copying, because it needs the complete list of pairs of source and copy.
  doc::copy_owned_objects(d, made_from);
  slot->drawing = std::move(working);
  return made;
}

}  // namespace

// Returns the largest value in place of a wrapped one. 4294967296 * 4294967296 would wrap to 0 and
// pass a limit check that the real product fails.
std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) {
  std::uint64_t r = 0;
  return __builtin_mul_overflow(a, b, &r) ? std::numeric_limits<std::uint64_t>::max() : r;
}

// An object count of zero is taken as 1, so an array of an empty source is still held to the limit
// by its items. A total equal to the limit is accepted.
std::expected<std::uint64_t, CommandError> check_array_size(std::uint64_t items, std::uint64_t objects,
                                                            const Session& session) {
  const std::uint64_t total = saturating_mul(items, std::max<std::uint64_t>(objects, 1));
  const std::uint64_t limit = session.settings.maxarray;
  if (limit < total)
    return std::unexpected(msg(fmt::format(
        "The array would create {} objects; the limit is {} (MAXARRAY). Use fewer items or select fewer objects.",
        total, limit)));
  return total;
}

// The transforms of the copies alone, on one level; the item at (0, 0) is left out. Invalid
// parameters give an empty list.
std::vector<geom::Affine2> array_item_transforms(const doc::ArrayParams& p, geom::Vec2 base) {
  std::vector<geom::Affine2> out;
  if (!doc::array_params_valid(p)) return out;
  for_each_array_item(p, 1, [&](const ArrayItem& it) {
    if (it.i != 0 || it.j != 0) out.push_back(plain_copy_transform(it, base));
  });
  return out;
}

// Counts the levels of block references below these entities: 0 without an insert, 1 for an insert
// of a block of plain objects, also when that block is missing. `memo` holds finished depths by
// block name, so a block used in many places is measured once per memo.
std::uint32_t array_nesting_depth(const doc::Drawing& d, const std::vector<doc::Entity>& entities,
                                  std::map<std::string, std::uint32_t>& memo, std::uint32_t depth) {
  std::uint32_t result = 0;
  for (const doc::Entity& e : entities) {
    const auto* ins = e.kind.get_if<doc::Insert>();
    if (!ins) continue;
    // Upper case makes differently written references to one block share an entry, in line with
    // the names being matched without case.
    const std::string key = base::ascii_to_upper(ins->block);
    // Stands if the recursion is already at its cap, so nesting that is too deep to measure counts
    // as too deep.
    std::uint32_t value = kDepthCap;
    if (auto it = memo.find(key); it != memo.end()) {
      value = it->second;
    } else if (depth < kDepthCap) {
      memo[key] = kDepthCap;  // met again while measured: a cycle
      std::vector<doc::Entity> inner;
      if (doc::SharedBlock b = doc::block_by_name(d, ins->block))
        b->entities.for_each([&](const doc::Entity& x) { inner.push_back(x); });
      // The provisional entry makes a cycle come back as the cap, and the minimum holds it there.
      // At 17 it is above what the callers accept, so a block that contains itself is refused.
      value = std::min(array_nesting_depth(d, inner, memo, depth + 1) + 1, kDepthCap);
      memo[key] = value;
    }
    result = std::max(result, value);
  }
  return result;
}

// On unless the drawing says otherwise: no drawing, no such variable or a value that can't be read
// as an integer gives true, and only a stored 0 gives false.
bool array_associativity_default(const Session& session) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return true;
  const doc::HeaderValue* v = doc::header_var(slot->drawing->header, "ARRAYASSOCIATIVITY");
  if (!v) return true;
  std::optional<std::int64_t> n = doc::header_value_as_int(*v);
  return !n || *n != 0;
}

geom::Extents objects_extents(const doc::Drawing& d, const std::vector<doc::Handle>& handles) {
  geom::Extents box;
  for (doc::Handle h : handles) {
    const doc::SharedEntity* e = stored_entity_in_spaces(d, h);
    if (!e || !*e) continue;
    geom::Extents x = doc::entity_extents(d, **e);
    // Empty extents are skipped, as their corners are no real points and would spoil the box.
    if (x.is_empty()) continue;
    box.add(x.min);
    box.add(x.max);
  }
  return box;
}

// An empty box, or one whose middle isn't finite, gives the origin, so the result can be used as a
// base point without another check.
geom::Vec2 box_middle(const geom::Extents& box) {
  if (box.is_empty()) return {0, 0};
  // Two ways of halving, so that neither overflows. With equal signs, 1e308 and 1.5e308 have a sum
  // that is too large, but half their difference added to the lower gives 1.25e308. With opposite
  // signs the difference could overflow, so each end is halved first.
  auto mid = [](double lo, double hi) { return (lo < 0) == (hi < 0) ? (hi - lo) / 2 + lo : hi / 2 + lo / 2; };
  geom::Vec2 m{mid(box.min.x, box.max.x), mid(box.min.y, box.max.y)};
  if (!std::isfinite(m.x) || !std::isfinite(m.y)) return {0, 0};
  return m;
}

geom::Vec2 handles_extents_center(const doc::Drawing& d, const std::vector<doc::Handle>& handles) {
  return box_middle(objects_extents(d, handles));
}

// The plain branch returns early and leaves the originals in place. The associative branch moves
// the objects into a source block, so the originals are removed and their new insert is returned
// by handle.
std::expected<nlohmann::json, CommandError> create_array(Session& session, const std::vector<doc::Handle>& handles,
                                                         geom::Vec2 base, doc::ArrayParams params, bool associative) {
  const std::uint64_t n = array_item_count(params);
  const std::uint64_t total = saturating_mul(n == 0 ? 0 : n - 1, handles.size());
  if (!associative) {
    if (params.levels > 1) session_echo(session, "Levels need an associative array; the copies are made on one level.");
    auto made = plain_copies(session, handles, params, base);
    if (!made) return std::unexpected(made.error());
    return nlohmann::json{{"created", *made}};
  }
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  std::vector<doc::Handle> kept;
  std::vector<doc::Entity> clones;
  for (doc::Handle h : handles) {
    // Locked objects are left out of both lists, so they are neither arrayed nor removed below.
    if (entity_is_locked(session, h)) continue;
    const doc::SharedEntity* e = stored_entity_in_spaces(*slot->drawing, h);
    if (!e || !*e) continue;
    kept.push_back(h);
    clones.push_back(**e);
  }
  if (clones.empty()) return std::unexpected(msg("No objects to array (objects on locked layers are left out)."));
  std::map<std::string, std::uint32_t> memo;
  // Counts the two blocks that are about to be added: a depth of 14 makes 16 and is accepted, 15
  // makes 17 and is refused.
  if (array_nesting_depth(*slot->drawing, clones, memo, 0) + 2 > kNestingLimit)
    return std::unexpected(msg(fmt::format(
        "The objects nest block references too deeply to array (more than {} levels).", kNestingLimit)));
  if (!std::isfinite(base.x) || !std::isfinite(base.y))
    return std::unexpected(msg("The array base point is not a valid point."));
  // Checked before anything changes, so a refused array leaves no stray block.
  if (!doc::array_params_valid(doc::ArrayParams{.source = "*", .kind = params.kind, .levels = params.levels,
                                                .level_spacing = params.level_spacing}))
    return std::unexpected(msg(array_parameters_invalid()));

  // The array stands where its objects stood: objects of a sheet arrayed by structured call
  // while model space is current stay on the sheet.
  const std::optional<doc::Space> home = doc::space_of_entity(*slot->drawing, kept.front());
  // Holds the drawing as it was, so that each failure below can put it back whole, along with the
  // handles taken and the blocks added.
  DrawingPtr before = slot->drawing;
  doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
  // The objects are stored relative to the base point, and the insert brings them back there: with
  // base (10, 5), an object at (12, 5) is stored at (2, 0).
  const geom::Affine2 to_origin = geom::Affine2::translation(-base.x, -base.y);
  for (doc::Entity& c : clones) {
    auto h = doc::take_handle(d);
    if (!h) {
      slot->drawing = before;
      return std::unexpected(msg(h.error().message()));
    }
    // The clones need handles of their own, since the originals still hold theirs in this drawing.
    c.handle = *h;
    doc::transform_entity(c.kind, to_origin);
  }
  auto source = add_anonymous_block(d, std::move(clones), std::nullopt);
  if (!source) {
    slot->drawing = before;
    return std::unexpected(source.error());
  }
  // The items are made from these parameters, so the source name must be set and old replacements
  // dropped before the next call.
  params.source = *source;
  params.replaced.clear();
  params.cache.reset();
  auto items = array_item_entities(params, d);
  if (!items) {
    slot->drawing = before;
    return std::unexpected(items.error());
  }
  auto array_block = add_anonymous_block(d, std::move(*items), params);
  if (!array_block) {
    slot->drawing = before;
    return std::unexpected(array_block.error());
  }
  // The originals go only after both blocks exist, as the clones were copied from them and the
  // refusals above must leave them standing.
  for (doc::Handle h : kept) doc::remove_entity_by_handle(d, h);
  doc::Insert ref;
  ref.block = *array_block;
  ref.insert = {base.x, base.y, 0};
  // `home` was read before the originals were removed, because their space can't be looked up by
  // handle afterwards. Without one, the array goes to the current space.
  auto handle = home ? add_with_current_properties(session, *home, std::move(ref))
                     : add_entity_to_current_space(session, std::move(ref));
  if (!handle) {
    session.current_document()->drawing = before;
    return std::unexpected(handle.error());
  }
  return nlohmann::json{{"handle", doc::handle_hex(*handle)}, {"created", total}, {"associative", true}};
}

// The way from a handle to an array for the editing calls. The result carries its own copy of the
// insert and the parameters and a shared pointer to the block, so it stays usable after the
// drawing has been changed.
std::expected<ArrayReference, CommandError> array_by_handle(const doc::Drawing& d, doc::Handle handle) {
  const doc::SharedEntity* e = stored_entity_in_spaces(d, handle);
  if (!e || !*e) return std::unexpected(msg(no_such_object()));
  const auto* ins = (*e)->kind.get_if<doc::Insert>();
  if (!ins) return std::unexpected(msg("The object is not an associative array."));
  doc::SharedBlock b = doc::block_by_name(d, ins->block);
  if (!b) return std::unexpected(msg("The array's block is missing."));
  std::optional<doc::ArrayParams> params = associative_array_of(d, **e);
  if (!params) return std::unexpected(msg("The object is not an associative array."));
  return ArrayReference{handle, *ins, b, std::move(*params)};
}

// Maps the array block's coordinates into the drawing, taking the block's base point to the
// insertion point.
geom::Affine2 array_placement(const ArrayReference& a) {
  return doc::insert_transform(a.insert, {a.block->base_point.x, a.block->base_point.y});
}

std::expected<geom::Affine2, CommandError> array_placement_inverse(const ArrayReference& a) {
  return affine_inverse(array_placement(a));
}

std::expected<geom::Affine2, CommandError> affine_inverse(const geom::Affine2& t) {
  const double det = t.det();
  // Written as a negated comparison so that a determinant that is not a number is refused as well.
  // Below this bound the divisions would give useless or infinite values.
  if (!std::isfinite(det) || !(std::fabs(det) >= 1e-300)) return std::unexpected(msg("The array's scale is zero."));
  // The 2 by 2 part is inverted first, and the translation follows from it. For a scale of 2 with
  // a move of (10, 4), the part becomes 0.5, `o` is (5, 2) and the new move is (-5, -2), so (10,
  // 4) maps back to (0, 0).
  geom::Affine2 r{t.d / det, -t.b / det, -t.c / det, t.a / det, 0, 0};
  const geom::Vec2 o = r.apply_vector({t.e, t.f});
  r.e = -o.x;
  r.f = -o.y;
  return r;
}

// Searches the laid-out items for the three indices, so an item outside the present counts is an
// error and doesn't get a computed position.
std::expected<geom::Affine2, CommandError> array_item_transform(const doc::ArrayParams& p, const ArrayItem& n) {
  for (const ArrayItem& it : array_item_offsets(p))
    if (it.i == n.i && it.j == n.j && it.level == n.level) return array_item_affine(it);
  return std::unexpected(msg("The array has no such item."));
}

std::expected<void, CommandError> rebuild_array(Session& session, doc::Handle handle, doc::ArrayParams params,
                                                std::optional<geom::Vec2> new_insert) {
  // The checks on parameters, source and size come before the first change, so a refusal here
  // needs nothing put back.
  if (!doc::array_params_valid(params)) return std::unexpected(msg(array_parameters_invalid()));
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  auto found = array_by_handle(*slot->drawing, handle);
  if (!found) return std::unexpected(found.error());
  doc::SharedBlock source = doc::block_by_name(*slot->drawing, params.source);
  if (!source) return std::unexpected(msg("The array's source block is missing."));
  if (auto size = check_array_size(array_item_count(params), source->entities.count(), session); !size)
    return std::unexpected(size.error());

  DrawingPtr before = slot->drawing;
  doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
  params.cache.reset();
  auto items = array_item_entities(params, d);
  if (!items) {
    slot->drawing = before;
    return std::unexpected(items.error());
  }
  // A new array block is made in place of editing the old one, and the insert is then pointed at
  // it.
  auto name = add_anonymous_block(d, std::move(*items), params);
  if (!name) {
    slot->drawing = before;
    return std::unexpected(name.error());
  }
  const doc::SharedEntity* ref = doc::entity_by_handle(d, handle);
  const bool is_reference = ref && (*ref)->kind.is<doc::Insert>();
  // Checked again on the changed drawing: the object must still be an insert before its block name
  // is replaced.
  if (!is_reference || !doc::edit_entity(d, handle, doc::set_insert_block(*name, new_insert))) {
    slot->drawing = before;
    return std::unexpected(msg(no_such_object()));
  }
  // The names come from the parameters as they were. The old array block has to go first, because
  // it refers to the source and the replacement blocks and would otherwise keep them in use. Those
  // the new array still shows are found in use and stay.
  std::vector<std::string> purge{found->insert.block, found->params.source};
  for (const doc::ReplacedItem& r : found->params.replaced) purge.push_back(r.block);
  purge_unused_anonymous_blocks(d, purge);
  return {};
}

// Leaves the old source block unchanged and gives a copy of it the new base point, since the old
// block may be used elsewhere. The rebuild then moves the insert by the same step.
std::expected<void, CommandError> set_array_base_point(Session& session, doc::Handle handle, geom::Vec2 point) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  auto found = array_by_handle(*slot->drawing, handle);
  if (!found) return std::unexpected(found.error());
  const geom::Affine2 t = array_placement(*found);
  auto inv = affine_inverse(t);
  if (!inv) return std::unexpected(inv.error());
  const geom::Vec2 local = inv->apply(point);
  // The step from the old base point to the new one, in the array's own frame, where the source
  // block's base point is also measured.
  const geom::Vec2 dlt{local.x - found->block->base_point.x, local.y - found->block->base_point.y};
  if (!std::isfinite(dlt.x) || !std::isfinite(dlt.y)) return std::unexpected(msg("Requires a valid base point."));
  doc::SharedBlock source = doc::block_by_name(*slot->drawing, found->params.source);
  if (!source) return std::unexpected(msg("The array's source block is missing."));
  doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
  std::optional<std::string> name = doc::unused_block_name(d, "*U");
  if (!name) return std::unexpected(msg("No anonymous block name is free."));
  doc::BlockDefinition clone = *source;
  clone.name = *name;
  clone.anonymous = true;
  clone.array.reset();
  clone.base_point.x += dlt.x;
  clone.base_point.y += dlt.y;
  d.blocks[*name] = std::make_shared<const doc::BlockDefinition>(std::move(clone));
  doc::ArrayParams params = found->params;
  // The centre is relative to the insertion, which moves by `dlt`. With the centre at (5, 0) and a
  // step of (2, 0) it becomes (3, 0), which is the same place in the drawing.
  if (auto* q = std::get_if<doc::PolarArray>(&params.kind)) q->center = {q->center.x - dlt.x, q->center.y - dlt.y};
  params.source = *name;
  // A step is a direction, so the placement's turn and scale apply but not its move. Raising the
  // source's base point by `dlt` shifts its contents back by that much, and moving the insert
  // forward cancels this for items whose offsets haven't changed.
  const geom::Vec2 moved = t.apply_vector(dlt);
  return rebuild_array(session, handle, std::move(params),
                       geom::Vec2{found->insert.insert.x + moved.x, found->insert.insert.y + moved.y});
}

std::expected<std::string, CommandError> replacement_block_from_objects(Session& session, doc::Handle array,
                                                                        const std::vector<doc::Handle>& handles,
                                                                        geom::Vec2 base) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  auto found = array_by_handle(*slot->drawing, array);
  if (!found) return std::unexpected(found.error());
  auto inv = affine_inverse(array_placement(*found));
  if (!inv) return std::unexpected(inv.error());
  // The array's own insert is dropped if it was picked along with other objects; picked alone it
  // leaves nothing, which is refused.
  std::vector<doc::Entity> copies = entities_by_handles_except(*slot->drawing, handles, array);
  if (copies.empty()) return std::unexpected(msg("Select objects other than the array."));
  // A replacement that leads to either of these blocks would put the array inside itself, and
  // drawing it would have no end.
  const std::vector<std::string> own{found->insert.block, found->params.source};
  for (const doc::Entity& c : copies)
    if (reference_reaches_blocks(*slot->drawing, c, own))
      return std::unexpected(msg("An array's items can't contain the array itself."));
  std::map<std::string, std::uint32_t> memo;
  if (array_nesting_depth(*slot->drawing, copies, memo, 0) + 2 > kNestingLimit)
    return std::unexpected(
        msg(fmt::format("The objects nest block references too deeply (more than {} levels).", kNestingLimit)));
  DrawingPtr before = slot->drawing;
  doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
  for (doc::Entity& c : copies) {
    auto h = doc::take_handle(d);
    if (!h) {
      slot->drawing = before;
      return std::unexpected(msg(h.error().message()));
    }
    c.handle = *h;
    // The objects were drawn in world coordinates but will be shown through the array's placement,
    // so the inverse is applied first. An array at twice the size stores them at half size, and
    // they appear as drawn. The originals stay in the drawing.
    doc::transform_entity(c.kind, *inv);
  }
  auto name = add_anonymous_block(d, std::move(copies), std::nullopt);
  if (!name) {
    slot->drawing = before;
    return std::unexpected(name.error());
  }
  // The base point goes through the same inverse as the objects, so it keeps its position relative
  // to them.
  const geom::Vec2 local = inv->apply(base);
  doc::make_block_unique(d.blocks[*name]).base_point = {local.x, local.y, 0};
  return *name;
}

// Follows nested inserts with a stack of its own, not by recursion. Only an insert can lead to a
// block here; other entities give false at once.
bool reference_reaches_blocks(const doc::Drawing& d, const doc::Entity& e, const std::vector<std::string>& names) {
  const auto* ins = e.kind.get_if<doc::Insert>();
  if (!ins) return false;
  std::vector<std::pair<std::string, std::uint32_t>> stack{{ins->block, 0}};
  std::set<std::string> visited;
  while (!stack.empty()) {
    auto [name, depth] = std::move(stack.back());
    stack.pop_back();
    // The name is compared before the depth and repeat checks, so a block just past the depth
    // limit is still recognised although it is not opened.
    for (const std::string& n : names)
      if (base::ascii_iequal(n, name)) return true;
    // A name met a second time is not opened again, which ends cycles and spares repeated walks
    // through shared blocks.
    if (depth > kNestingLimit || !visited.insert(base::ascii_to_upper(name)).second) continue;
    if (doc::SharedBlock b = doc::block_by_name(d, name))
      b->entities.for_each([&](const doc::Entity& x) {
        if (const auto* r = x.kind.get_if<doc::Insert>()) stack.emplace_back(r->block, depth + 1);
      });
  }
  return false;
}

std::optional<ArrayItem> json_item_triple(const nlohmann::json& v) {
  auto number = [](const nlohmann::json& x) -> std::optional<std::uint32_t> {
    // Accepts whole numbers from 0 to 4294967295, the range of the 32-bit index. A number written
    // with a fraction is refused even if its value is whole, such as 2.0.
    if (!x.is_number_integer() || x.get<std::int64_t>() < 0 || x.get<std::uint64_t>() > 4294967295u) return std::nullopt;
    return std::uint32_t(x.get<std::uint64_t>());
  };
  if (!v.is_array() || v.empty()) return std::nullopt;
  std::optional<std::uint32_t> i = number(v[0]);
  if (!i) return std::nullopt;
  ArrayItem it;
  it.i = *i;
  // Only the first index is required. [2] gives (2, 0, 0), and a second or third entry that isn't
  // a valid index also becomes 0; further entries are ignored.
  it.j = v.size() > 1 ? number(v[1]).value_or(0) : 0;
  it.level = v.size() > 2 ? number(v[2]).value_or(0) : 0;
  return it;
}

// Goes through the names in the order given and checks usage afresh for each, so removing one
// block can free a later one in the list.
void purge_unused_anonymous_blocks(doc::Drawing& d, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    // Named blocks are kept even when unused; only names that begin with an asterisk are
    // considered.
    if (name.empty() || name[0] != '*') continue;
    doc::SharedBlock b = doc::block_by_name(d, name);
    if (!b || block_in_use(d, name)) continue;
    doc::remove_block_definition(d.blocks, b->name);
  }
}

std::expected<double, std::string> clamp_fill_angle(double degrees) {
  const double a = std::fabs(degrees);
  // The comparisons are negated so that a value that is not a number fails them too. The upper
  // bound leaves room for rounding, and the clamp then brings 360.0000000005 to exactly 360.
  if (!(a >= 1e-9) || !(a <= 360.000000001)) return std::unexpected("Requires a fill angle between -360 and 360 degrees (not 0).");
  return std::clamp(degrees, -360.0, 360.0);
}

// The sign gives the direction and carries over into the fill. The spacing is checked against the
// item count of the moment; a later change of the count does not come back here.
std::expected<double, std::string> fill_from_angle_between(double degrees, std::uint64_t items) {
  if (!(std::fabs(degrees) >= 1e-9)) return std::unexpected("Requires a nonzero angle.");
  // If the items close the circle the fill is the full 360, as with 6 items at 60. Otherwise it
  // spans the gaps: 6 items at 30 give 150. One item is treated as two, so 90 stays 90, while 6
  // items at 90 give 450 and are refused.
  double fill = std::fabs(std::fabs(degrees) * double(items) - 360.0) < 1e-9
                    ? std::copysign(360.0, degrees)
                    : degrees * double(std::max<std::uint64_t>(items, 2) - 1);
  if (!(std::fabs(fill) <= 360.000000001))
    return std::unexpected("The items would span more than 360 degrees; enter a smaller angle or fewer items.");
  return fill;
}

}  // namespace quodra::engine
