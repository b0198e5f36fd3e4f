// Evaluating a dynamic block reference into a new anonymous block: copies of the block's
// entities moved, stretched, shown and hidden by the reference's values, stored as
// "*U<n>" and linked to the definition, with the block it showed before removed when
// nothing else uses it.
#include <cmath>
#include <unordered_set>

#include "base/ascii.h"
#include "doc/drawing_lookup.h"
#include "doc/dynamic/dynamic_blocks.h"
#include "doc/dynamic/dynamic_kept.h"
#include "doc/entity/transform.h"
#include "doc/store_walks.h"

namespace quodra::doc {

namespace {

const SharedEntity* find_reference(const Drawing& d, Handle h) { return entity_by_handle(d, h); }

std::vector<std::pair<std::int64_t, Handle>> representation_tags(const BlockDefinition& b) {
  std::vector<std::pair<std::int64_t, Handle>> out;
  std::int64_t p = 0;
  b.entities.for_each([&](const Entity& e) {
    std::span<const RawTag> xd(e.common.xdata().data(), e.common.xdata().size());
    out.emplace_back(read_representation_end_tag(xd).value_or(1000000 + p), e.handle);
    ++p;
  });
  return out;
}


void apply_move(Entity& copy, const EntityMove& m) {
  if (m.indices) {
    if (auto* l = copy.kind.get_if<Line>()) {
      for (std::int32_t i : *m.indices) {
        Vec3& p = i == 0 ? l->a : l->b;
        if (i == 0 || i == 1) {
          p.x += m.dx;
          p.y += m.dy;
        }
      }
      return;
    }
    if (auto* pl = copy.kind.get_if<LwPolyline>()) {
      for (std::int32_t i : *m.indices)
        if (i >= 0 && std::size_t(i) < pl->vertices.size()) {
          pl->vertices[std::size_t(i)].p.x += m.dx;
          pl->vertices[std::size_t(i)].p.y += m.dy;
        }
      return;
    }
  }
  transform_entity(copy.kind, geom::Affine2::translation(m.dx, m.dy));
}

// A hatch whose single boundary is a closed polyline of the block follows its outline.
void refresh_associative_hatches(EntityStore& store) {
  std::unordered_map<std::uint64_t, std::vector<PolyVertex>> outlines;
  closed_polyline_vertices(store.chunks(), outlines);
  std::vector<Handle> hatches;
  store.for_each([&](const Entity& e) {
    if (const auto* h = e.kind.get_if<Hatch>(); h && h->associative) hatches.push_back(e.handle);
  });
  for (Handle h : hatches) refit_hatch_loops(store, h, outlines);
}

std::uint64_t next_handle(Drawing& d) {
  const std::uint64_t h = d.handle_seed;
  if (d.handle_seed != UINT64_MAX) ++d.handle_seed;
  return h;
}

// How far the moves take each attribute definition of the block shown, by its tag in
// ASCII upper case (a later definition of the same tag wins); definitions that end
// where they were are left out, and nothing is kept when the block is rebuilt from the
// definition itself.
std::unordered_map<std::string, Vec2> attribute_displacements(const BlockDefinition& current, const EntityMoves& moves,
                                                              bool from_definition) {
  std::unordered_map<std::string, Vec2> out;
  if (from_definition) return out;
  current.entities.for_each([&](const Entity& e) {
    const auto* a = e.kind.get_if<AttDef>();
    auto m = moves.find(e.handle);
    if (!a || m == moves.end()) return;
    double dx = 0, dy = 0;
    for (const EntityMove& em : m->second) {
      dx += em.dx;
      dy += em.dy;
    }
    if (!(dx == 0.0 && dy == 0.0)) out.insert_or_assign(base::ascii_to_upper(a->tag), Vec2{dx, dy});
  });
  return out;
}

}  // namespace

std::expected<EvaluationResult, std::string> evaluate_dynamic_block(Drawing& d, Handle reference,
                                                                    std::string_view definition_name,
                                                                    const DynamicBlockModel& model,
                                                                    const ParameterValues& stored,
                                                                    const ParameterValues& explicit_values,
                                                                    bool from_definition) {
  const SharedEntity* found = find_reference(d, reference);
  if (!found || !*found) return std::unexpected(std::string("No such object."));
  const auto* ins = (*found)->kind.get_if<Insert>();
  if (!ins) return std::unexpected(std::string("Not a block reference."));
  const std::string old_name = ins->block;
  const Insert ref = *ins;
  SharedBlock definition = block_by_name(d, definition_name);
  if (!definition) return std::unexpected(std::string("The dynamic block is missing."));
  SharedBlock current = from_definition ? definition : block_by_name(d, old_name);
  if (!current) return std::unexpected(std::string("The reference's block is missing."));

  // Entities of the definition and of the block shown now pair up by their tags.
  std::unordered_map<Handle, std::int64_t> definition_tags;
  for (auto [tag, h] : representation_tags(*definition)) definition_tags.insert_or_assign(h, tag);
  std::unordered_map<std::int64_t, Handle> current_handles;
  for (auto [tag, h] : representation_tags(*current)) current_handles.insert_or_assign(tag, h);
  auto to_current = [&](Handle def) -> std::optional<Handle> {
    auto t = definition_tags.find(def);
    if (t == definition_tags.end()) return std::nullopt;
    auto c = current_handles.find(t->second);
    if (c == current_handles.end()) return std::nullopt;
    return c->second;
  };

  MoveStretchResult actions = apply_move_stretch_actions(model, stored, explicit_values);
  EntityMoves moves;
  for (auto& [h, list] : actions.moves)
    if (auto c = to_current(h)) moves[*c].insert(moves[*c].end(), list.begin(), list.end());

  std::unordered_map<Handle, bool> shown_def;
  for (const auto& [node, value] : actions.values) {
    const auto* text = std::get_if<ParameterValue::Text>(&value.v);
    if (!text) continue;
    const DynamicParameter* p = find_parameter(model.parameters, node);
    const auto* vis = p ? std::get_if<VisibilityParam>(&p->kind) : nullptr;
    if (!vis) continue;
    std::unordered_set<Handle> visible;
    if (const VisibilityState* s = find_state_by_name(vis->states, text->text)) visible.insert(s->visible.begin(), s->visible.end());
    for (Handle h : vis->controlled) shown_def.insert_or_assign(h, visible.contains(h));
  }
  std::unordered_map<Handle, bool> shown;
  for (auto [h, v] : shown_def)
    if (auto c = to_current(h)) shown.insert_or_assign(*c, v);

  std::optional<std::string> new_name = unused_block_name(d, "*U");
  if (!new_name) return std::unexpected(std::string("The drawing has no free anonymous block name."));
  BlockDefinition block = new_block_definition(*new_name);
  block.description = current->description;
  block.base_point = current->base_point;
  block.annotative = current->annotative;
  block.overlay = current->overlay;
  block.explodable = current->explodable;
  block.scale_uniformly = current->scale_uniformly;
  block.xref_status = current->xref_status;
  block.anonymous = true;
  block.units = 0;

  std::unordered_map<std::uint64_t, std::uint64_t> new_handles;
  current->entities.for_each([&](const Entity& e) { new_handles.insert_or_assign(e.handle.value, next_handle(d)); });

  const std::unordered_map<std::string, Vec2> attribute_moves =
      attribute_displacements(*current, moves, from_definition);

  current->entities.for_each([&](const Entity& source) {
    Entity copy = clone_entity(source);
    copy.handle = Handle{new_handles.at(source.handle.value)};
    if (!copy.common.xdata().empty())
      for (RawTag& t : copy.common.xdata_mut())
        if (t.code == 1005 && parse_hex_handle(t.value) == source.handle) t.value = handle_hex(copy.handle);
    if (auto s = shown.find(source.handle); s != shown.end()) copy.common.visible = s->second;
    if (auto m = moves.find(source.handle); m != moves.end())
      for (const EntityMove& em : m->second) apply_move(copy, em);
    if (auto* h = copy.kind.get_if<Hatch>())
      for (HatchLoop& loop : h->loops) loop.sources = remap_handles(loop.sources, new_handles);
    block.entities.upsert(std::move(copy));
  });
  refresh_associative_hatches(block.entities);

  // The definition's record handle links the new block and the reference's data to it.
  std::optional<Handle> record = block_record_handle(d, definition->name);
  if (!record) {
    record = Handle{next_handle(d)};
    DrawingObjects& kept = drawing_objects_make_mut(d.objects);
    note_block_record_handle(kept, definition->name, *record);
    if (auto x = block_record_xdictionary(d, definition->name))
      if (StoredObject* o = stored_object_mut(kept, *x)) o->owner = *record;
  }
  d.blocks.insert_or_assign(*new_name, std::make_shared<const BlockDefinition>(std::move(block)));
  // The kept records of the block's entities go with their copies.
  if (d.objects && !d.objects->extension_data.empty()) {
    std::vector<std::pair<std::uint64_t, std::vector<RawTag>>> copies;
    for (const auto& [source, copy] : new_handles)
      if (auto it = d.objects->extension_data.find(source); it != d.objects->extension_data.end())
        if (auto tags = copied_entity_record(it->second, Handle{source}, Handle{copy}, new_handles); !tags.empty())
          copies.emplace_back(copy, std::move(tags));
    if (!copies.empty()) {
      DrawingObjects& kept = drawing_objects_make_mut(d.objects);
      for (auto& [h, tags] : copies) kept.extension_data.insert_or_assign(h, std::move(tags));
    }
  }
  set_block_record_xdata(drawing_objects_make_mut(d.objects), *new_name,
                         {{1001, "AcDbBlockRepBTag"}, {1070, "1"}, {1005, handle_hex(*record)}});

  // The reference shows the new block; its attributes follow the attribute definitions.
  // Each displacement is turned by the reference's rotation and scale: the linear part
  // of its insert transform, with nothing taken away.
  const double r = ref.rotation, sx = ref.scale.x, sy = ref.scale.y;
  RepointRequest request{*new_name, std::move(attribute_moves),
                         geom::Affine2{std::cos(r) * sx, std::sin(r) * sx, -std::sin(r) * sy, std::cos(r) * sy, 0, 0},
                         Vec2{0, 0}};
  if (auto edited = modify_entity_by_handle(d, reference, [&](Entity& e) { repoint_insert_entity(e, request); });
      !edited)
    return std::unexpected(doc_error_display(edited.error()));

  // The block shown before goes when it was anonymous and nothing shows it any more.
  if (!old_name.empty() && old_name.front() == '*' && !base::ascii_iequal(old_name, definition->name)) {
    bool used = chunks_reference_block(d.model.chunks(), old_name);
    for (const DrawingLayout& l : d.layouts) used = used || chunks_reference_block(l.entities.chunks(), old_name);
    for (const auto& [n, b] : d.blocks) used = used || chunks_reference_block(b->entities.chunks(), old_name);
    if (!used) remove_block_with_records(d, old_name);
  }
  return EvaluationResult{std::move(actions.values), *record};
}

}  // namespace quodra::doc
