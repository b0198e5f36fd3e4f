// Entity store walks and the by-handle edits of one stored entity.
#include "doc/store_walks.h"

#include <charconv>
#include <limits>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/detail/digits.h"
#include "doc/drawing_copy.h"
#include "doc/header_vars.h"
#include "doc/plot_style_mode.h"
#include "doc/entity/transform.h"

namespace quodra::doc {

namespace {

// Walks entities held in chunk lists to answer questions about blocks, proxies, solids and plot
// styles, and edits single entities found by handle. The read side goes from a scope to its chunk
// lists and from each chunk to its entities; callbacks answering true end a search early. Raw tag
// readers work on kept code and value pairs and stop where extended data begins if they must not
// read it. Edits go through the store's own edit call, which copies on write, so functions that
// may have nothing to change look the entity up first.
template <class F>
void walk(ChunkList chunks, F&& f) {
  for (const SharedChunk& c : chunks)
    for (const SharedEntity& e : c->entities) f(*e);
}

// Calls f(chunk list) for each list of the scope, in the scope's order, until f answers
// true.
template <class F>
bool each_list(const WalkScope& scope, F&& f) {
  // The layouts scope takes in only the drawing's layout list; a caller that also wants model
  // space must walk it separately. Null block pointers are passed over.
  switch (scope.kind) {
    case WalkScope::Kind::Chunks: return f(scope.chunks);
    case WalkScope::Kind::Layouts:
      for (const DrawingLayout& l : scope.drawing->layouts)
        if (f(ChunkList(l.entities.chunks()))) return true;
      return false;
    case WalkScope::Kind::Blocks:
      for (const auto& [name, block] : scope.drawing->blocks)
        if (block && f(ChunkList(block->entities.chunks()))) return true;
      return false;
  }
  return false;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

// Takes one optional sign and then digits only, so "+5" reads as 5 while "+-5", "5x" and an empty
// text give nothing. Callers trim the value first.
std::optional<std::int64_t> parse_signed(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (!detail::all_digits(s)) return std::nullopt;
  std::uint64_t magnitude = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  // The negative range reaches one further than the positive: 9223372036854775808 is accepted with
  // a minus sign and refused without one.
  const std::uint64_t limit = negative ? std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1
                                       : std::uint64_t(std::numeric_limits<std::int64_t>::max());
  if (magnitude > limit) return std::nullopt;
  // Subtracting in unsigned arithmetic lets a magnitude of 2^63 become the lowest int64 value;
  // negating it as a signed number would overflow.
  return negative ? std::int64_t(0 - magnitude) : std::int64_t(magnitude);
}

// The edit protocol: index, chunk, chunk made writable, entity, entity made writable.
template <class F>
bool edit_found(EntityStore& store, Handle h, F&& change) {
  // A null result means the store has no such handle, and the change is then not run. The return
  // value tells whether the entity was found, not whether its value differs.
  Entity* e = store.edit(h);
  if (!e) return false;
  change(*e);
  return true;
}

// Normal is ruled out here in addition to the special names, so it does not make an entity count
// as using a named style, although used_plot_style_names still lists it.
bool names_named_style(std::string_view style) {
  const std::string_view s = base::trim_unicode(style);
  return !is_special_plot_style_name(s) && !base::ascii_iequal(s, "Normal");
}

}  // namespace

// Names are added in ASCII upper case, so look-ups in the set must fold case the same way. The
// callback answers false to keep the walk going through every list of the scope.
void add_referenced_block_names(std::unordered_set<std::string>& names, const WalkScope& scope) {
  each_list(scope, [&](ChunkList chunks) {
    walk(chunks, [&](const Entity& e) {
      if (const auto* i = e.kind.get_if<Insert>()) names.insert(base::ascii_to_upper(i->block));
    });
    return false;
  });
}

// Sees only inserts placed directly in these chunks; a reference nested inside another block's
// definition is not followed.
bool chunks_reference_block(ChunkList chunks, std::string_view block) {
  for (const SharedChunk& c : chunks)
    for (const SharedEntity& e : c->entities)
      if (const auto* i = e->kind.get_if<Insert>(); i && base::ascii_iequal(i->block, block)) return true;
  return false;
}

bool any_entity_in_chunks(ChunkList chunks, const std::function<bool(const Entity&)>& test) {
  for (const SharedChunk& c : chunks)
    for (const SharedEntity& e : c->entities)
      if (test(*e)) return true;
  return false;
}

// Looks for the first code 91 outside a braced group and turns it into an index into the class
// list. Numbers count from 500, so 500 names classes[0] and 502 names classes[2]; a smaller,
// unreadable or too large number gives nothing.
std::optional<std::string> proxy_class_name(std::span<const std::string> classes, std::span<const RawTag> tags) {
  bool in_brace = false;
  for (const RawTag& t : tags) {
    if (t.code > 999) return std::nullopt;  // extended data begins
    if (t.code == 102) {
      // A code 102 value starting with a brace opens a group and any other 102 value closes it.
      // Groups are not counted, so nesting is not tracked.
      in_brace = trim(t.value).starts_with('{');
      continue;
    }
    if (t.code == 91 && !in_brace) {
      auto n = parse_signed(trim(t.value));
      // The lower bound is tested before the subtraction is made unsigned; otherwise 499 would
      // turn into a huge index.
      if (!n || *n < 500) return std::nullopt;
      const std::uint64_t at = std::uint64_t(*n - 500);
      if (at >= classes.size()) return std::nullopt;
      return classes[at];
    }
  }
  return std::nullopt;
}

// Needs both a code 95 tag and a number from 1 to 499 in code 91, each outside braced groups and
// before extended data. Their order does not matter, so the whole stretch is read before deciding.
bool kept_fixed_type_proxy(std::span<const RawTag> tags) {
  bool in_brace = false, format = false;
  std::optional<std::int64_t> number;
  for (const RawTag& t : tags) {
    if (t.code > 999) break;  // extended data begins
    if (t.code == 102) {
      in_brace = trim(t.value).starts_with('{');
      continue;
    }
    if (in_brace) continue;
    // The first 91 that parses is kept; an unreadable one leaves the number unset, so a later tag
    // can still supply it.
    if (t.code == 91 && !number) number = parse_signed(trim(t.value));
    if (t.code == 95) format = true;
  }
  return format && number && *number > 0 && *number < 500;
}

// Each code 0 tag opens a record that runs up to the next one. Codes 5, 0, 2, 0, 320 give the
// records (0, 2) and (0, 320), with the leading 5 dropped. The spans point into the caller's tags
// and must not outlive them.
std::vector<std::span<const RawTag>> split_kept_pairs_into_records(std::span<const RawTag> tags) {
  std::vector<std::span<const RawTag>> records;
  std::optional<std::size_t> start;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].code != 0) continue;
    if (start) records.push_back(tags.subspan(*start, i - *start));
    start = i;
  }
  if (start) records.push_back(tags.subspan(*start));
  return records;
}

// Collects the handles that ASM_Data records refer to, for is_acis_less_solid to test against. A
// drawing without objects or without an ACDSDATA entry gives an empty set.
std::set<std::uint64_t> acis_record_handles(const Drawing& drawing) {
  std::set<std::uint64_t> handles;
  if (!drawing.objects) return handles;
  auto it = drawing.objects->context_data.find("ACDSDATA");
  if (it == drawing.objects->context_data.end()) return handles;
  for (auto record : split_kept_pairs_into_records(it->second)) {
    // Reading the front tag needs no emptiness check, because the splitter starts each record at
    // its code 0 tag.
    if (!base::ascii_iequal(trim(record.front().value), "ACDSRECORD")) continue;
    bool asm_data = false;
    for (const RawTag& t : record)
      if (t.code == 2 && base::ascii_iequal(trim(t.value), "ASM_Data")) {
        asm_data = true;
        break;
      }
    if (!asm_data) continue;
    for (const RawTag& t : record)
      if (t.code == 320) {
        // Only the first 320 of a record is considered; if it does not parse as a handle, the
        // record adds nothing.
        if (auto h = parse_hex_handle(trim(t.value))) handles.insert(h->value);
        break;
      }
  }
  return handles;
}

bool is_acis_less_solid(std::string_view type, std::span<const RawTag> tags, Handle handle,
                        const std::set<std::uint64_t>& records) {
  if (!base::ascii_iequal(type, "BODY") && !base::ascii_iequal(type, "REGION") && !base::ascii_iequal(type, "3DSOLID"))
    return false;
  if (records.contains(handle.value)) return false;
  std::size_t end = 0;
  bool has_subclass = false;
  while (end < tags.size() && tags[end].code <= 999) {
    if (tags[end].code == 100) has_subclass = true;
    ++end;
  }
  // Without any code 100 tag there is no section marker to wait for, so the whole range before
  // extended data is scanned.
  bool in_modeler = !has_subclass;
  for (std::size_t i = 0; i < end; ++i) {
    const RawTag& t = tags[i];
    if (t.code == 100) in_modeler = base::ascii_iequal(trim(t.value), "AcDbModelerGeometry");
    else if ((t.code == 1 || t.code == 3) && in_modeler) return true;
  }
  return false;
}

// The first code 93 or 161 tag decides the answer, and later ones are not consulted. "+12" counts
// as data; "0", a minus sign, an empty value or a number beyond 64 bits does not.
bool proxy_has_data(std::span<const RawTag> tags) {
  for (const RawTag& t : tags) {
    if (t.code != 93 && t.code != 161) continue;
    std::string_view v = trim(t.value);
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    if (!detail::all_digits(v)) return false;
    std::uint64_t n = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    return ec == std::errc() && p == v.data() + v.size() && n != 0;
  }
  return false;
}

bool is_proxy_type_name(std::string_view type) {
  const std::string_view t = base::trim_unicode(type);
  return base::ascii_iequal(t, "ACAD_PROXY_OBJECT") || base::ascii_iequal(t, "ACAD_PROXY_ENTITY");
}

// Returns the first match in scope order, or null. The pointer refers to the stored entity itself,
// so it holds only as long as something keeps that entity alive.
const Entity* find_proxy_with_data(const WalkScope& scope, std::span<const std::string> classes) {
  const Entity* found = nullptr;
  each_list(scope, [&](ChunkList chunks) {
    for (const SharedChunk& c : chunks)
      for (const SharedEntity& e : c->entities) {
        const auto* u = e->kind.get_if<Unknown>();
        // The length test is a cheap filter ahead of the text comparison, 17 being the length of
        // the name. The tag scans come last, so they run only for proxies.
        if (u && u->dxf_type.size() == 17 && base::ascii_iequal(u->dxf_type, "ACAD_PROXY_ENTITY") &&
            proxy_class_name(classes, u->tags) && proxy_has_data(u->tags)) {
          found = e.get();
          return true;
        }
      }
    return false;
  });
  return found;
}

// Copies the vertices under the polyline's handle, in the map form refit_hatch_loops takes. Open
// polylines are left out, and an entry already held under the same handle is replaced.
void closed_polyline_vertices(ChunkList chunks, std::unordered_map<std::uint64_t, std::vector<PolyVertex>>& out) {
  walk(chunks, [&](const Entity& e) {
    if (const auto* p = e.kind.get_if<LwPolyline>(); p && p->closed) out[e.handle.value] = p->vertices;
  });
}

// Keeps length and order, and a handle missing from the map stays as it is. Each is looked up
// once: with 1 to 2 and 2 to 3 in the map, 1 becomes 2, not 3.
std::vector<Handle> remap_handles(std::span<const Handle> handles, const std::unordered_map<std::uint64_t, std::uint64_t>& map) {
  std::vector<Handle> out;
  out.reserve(handles.size());
  for (Handle h : handles) {
    const auto it = map.find(h.value);
    out.push_back(it == map.end() ? h : Handle{it->second});
  }
  return out;
}

// Block names go in as spelled, unlike the upper-cased ones of add_referenced_block_names, so two
// spellings of one name give two entries. Inserts nested in block definitions are included.
void inserted_block_names(const Drawing& d, std::unordered_set<std::string>& names) {
  const auto add = [&](const Entity& e) {
    if (const auto* i = e.kind.get_if<Insert>()) names.insert(i->block);
  };
  d.model.for_each(add);
  for (const DrawingLayout& l : d.layouts) l.entities.for_each(add);
  for (const auto& [name, block] : d.blocks)
    if (block) block->entities.for_each(add);
}

// Lists model space first and then the layouts. Block definitions are not walked, so an anonymous
// insert nested in one is not reported.
std::vector<Handle> anonymous_insert_handles(const Drawing& d) {
  std::vector<Handle> out;
  const auto add = [&](const Entity& e) {
    if (const auto* i = e.kind.get_if<Insert>(); i && i->block.starts_with('*')) out.push_back(e.handle);
  };
  d.model.for_each(add);
  for (const DrawingLayout& l : d.layouts) l.entities.for_each(add);
  return out;
}

bool is_special_plot_style_name(std::string_view text) {
  const std::string_view name = base::trim_unicode(text);
  return name.empty() || base::ascii_iequal(name, "ByLayer") || base::ascii_iequal(name, "ByBlock") ||
         base::ascii_iequal(name, "ByColor");
}

// A viewport counts through its per-layer styles too, even when its own style is a special one.
bool entity_uses_named_plot_style(const Entity& e) {
  if (names_named_style(e.common.plot_style())) return true;
  if (const auto* vp = e.kind.get_if<Viewport>())
    for (const auto& [layer, style] : vp->layer_plot_styles)
      if (names_named_style(style)) return true;
  return false;
}

namespace {
// Appends the trimmed name unless it is special or a form of it (Unicode lower case)
// was met before: the first form met is the one kept.
void add_used_plot_style_name(std::vector<std::string>& names, std::unordered_set<std::string>& seen,
                              std::string_view raw) {
  const std::string_view name = base::trim_unicode(raw);
  if (is_special_plot_style_name(name) || !seen.insert(plot_style_name_key(name)).second) return;
  names.emplace_back(name);
}
}  // namespace

// The order of the sources decides which spelling survives: layers, then model space, layouts,
// blocks and last the CPLOTSTYLE variable. If a layer says "Dark" and an entity "DARK", the list
// holds "Dark".
std::vector<std::string> used_plot_style_names(const Drawing& d,
                                               const std::unordered_set<const BlockDefinition*>* blocks_left_out,
                                               const PreEditSpaces* spaces) {
  std::vector<std::string> out;
  std::unordered_set<std::string> seen;
  auto add = [&](std::string_view raw) { add_used_plot_style_name(out, seen, raw); };
  for (const Layer& l : d.layers) add(l.plot_style);
  // Entities in a row mostly name one style: a repeat of the last name adds nothing.
  std::string_view last;
  bool have_last = false;
  auto note = [&](const Entity& e) {
    if (!have_last || e.common.plot_style() != last) {
      add(e.common.plot_style());
      last = e.common.plot_style();
      have_last = true;
    }
    if (const auto* vp = e.kind.get_if<Viewport>())
      for (const auto& [layer, style] : vp->layer_plot_styles) add(style);
  };
  auto store = [&](ChunkList chunks) {
    walk(chunks, note);
    return false;
  };
  // While the pre-edit spaces are in use, their own walk replaces the direct one for model space
  // and layouts. Block definitions are read from the drawing either way.
  if (spaces && !spaces->idle()) {
    spaces->for_each(d.model, note);
    for (const DrawingLayout& l : d.layouts) spaces->for_each(l.entities, note);
  } else {
    store(d.model.chunks());
    each_list(WalkScope::layouts(d), store);
  }
  // Blocks are left out by the address of their definition, not by name; a null set leaves out
  // none.
  for (const auto& [name, block] : d.blocks)
    if (block && !(blocks_left_out && blocks_left_out->contains(block.get()))) store(block->entities.chunks());
  if (const HeaderValue* v = header_var(d.header, "CPLOTSTYLE"))
    if (const auto* text = std::get_if<std::string>(v)) add(*text);
  return out;
}

// One reference to a handle the store lacks drops the whole constraint. A constraint with no
// references is kept, and the order does not change.
std::vector<Constraint> constraints_with_present_refs(std::span<const Constraint> constraints, const EntityStore& store) {
  std::vector<Constraint> out;
  for (const Constraint& c : constraints) {
    bool present = true;
    for (const GeomRef& r : c.refs) present = present && store.indexes(r.handle);
    if (present) out.push_back(c);
  }
  return out;
}

bool set_entity_visible(EntityStore& store, Handle h, bool visible) {
  return edit_found(store, h, [&](Entity& e) { e.common.visible = visible; });
}

bool refit_hatch_loops(EntityStore& store, Handle h, const std::unordered_map<std::uint64_t, std::vector<PolyVertex>>& loops) {
  // Only a hatch changes; the store's edit door copies on write even for other kinds,
  // so look first.
  const SharedEntity* found = store.find(h);
  if (!found) return false;
  // True here means the handle exists; a caller cannot tell from it whether anything was refitted.
  if (!(*found)->kind.is<Hatch>()) return true;
  return edit_found(store, h, [&](Entity& e) {
    for (HatchLoop& l : e.kind.get_if<Hatch>()->loops) {
      // Only a loop drawn from exactly one source can take over a polyline's vertices whole. Loops
      // with several sources or none, and those whose source is not in the map, keep what they
      // have.
      if (l.sources.size() != 1) continue;
      if (const auto it = loops.find(l.sources[0].value); it != loops.end()) l.vertices = it->second;
    }
  });
}

// Switches the insert to the requested block, then shifts each attribute whose tag has a point in
// the request. The keys of tag_points must be in ASCII upper case, since tags are folded that way
// before the look-up; attributes without a match stay in place.
void repoint_insert_entity(Entity& e, const RepointRequest& request) {
  Insert* ins = e.kind.get_if<Insert>();
  if (!ins) return;
  ins->block = request.block;
  const geom::Affine2& t = request.transform;
  for (Attrib& a : ins->attribs) {
    const auto it = request.tag_points.find(base::ascii_to_upper(a.tag));
    if (it == request.tag_points.end()) continue;
    // If the transform takes the tag point to (12, 5) and q is (10, 5), the text moves by (2, 0).
    const Vec2 d = t.apply(it->second) - request.q;
    // transform_entity works on an EntityKind, so the text is wrapped in one and taken back out.
    // The unchecked read relies on a translation leaving it a Text.
    EntityKind moved = a.text;
    transform_entity(moved, geom::Affine2::translation(d.x, d.y));
    a.text = *moved.get_if<Text>();
  }
}

bool repoint_insert(EntityStore& store, Handle h, const RepointRequest& request) {
  const SharedEntity* found = store.find(h);
  if (!found) return false;
  // An entity of another kind is reported as found but left alone, before the edit call could copy
  // it.
  if (!(*found)->kind.is<Insert>()) return true;
  return edit_found(store, h, [&](Entity& e) { repoint_insert_entity(e, request); });
}

}  // namespace quodra::doc
