// The dictionaries and records in which a dynamic block reference keeps its source
// block, its parameter values and the history of its last change, in the form other
// programs write and read.
#include <cmath>

#include "base/ascii.h"
#include "base/number_syntax.h"
#include "base/utf8.h"
#include "doc/dynamic/dynamic_blocks.h"
#include "doc/dynamic/dynamic_kept.h"

namespace quodra::doc {

namespace {

using V = ParameterValue;
using Groups = std::vector<RawTag>;

// Builds a DICTIONARY record whose entries are pairs of groups: 3 with the name, then 360 with the
// handle. write_dynamic_reference_data appends later entries in the same pair order, so a name and
// its handle must stay adjacent.
StoredObject new_dictionary_object(Handle h, Handle owner, const std::vector<std::pair<std::string, Handle>>& entries) {
  StoredObject o{"DICTIONARY", h, owner, {{5, handle_hex(h)}, {330, handle_hex(owner)}, {100, "AcDbDictionary"}, {280, "1"}, {281, "1"}}};
  for (const auto& [name, e] : entries) {
    o.tags.push_back({3, name});
    o.tags.push_back({360, handle_hex(e)});
  }
  return o;
}

// Overwrites the point numbered k, counting from 0, when the record already has its 10 and 20
// groups, and otherwise inserts a whole triple before the first code 1 group, or at the end.
// Writing base and then end into a record with one point replaces that point and inserts a second
// triple after it.
void write_point(Groups& g, std::size_t k, Vec3 p) {
  auto nth = [&](std::int32_t code) -> RawTag* {
    std::size_t seen = 0;
    for (RawTag& t : g)
      if (t.code == code && seen++ == k) return &t;
    // The pointers stay valid for the in-place writes because those change only values. The
    // insertion further down may move the groups and comes after their last use.
    return nullptr;
  };
  RawTag* x = nth(10);
  RawTag* y = nth(20);
  if (x && y) {
    x->value = plain_real_text(p.x);
    y->value = plain_real_text(p.y);
    // A point stored without a z stays that way; p.z is dropped rather than added as a new group.
    if (RawTag* z = nth(30)) z->value = plain_real_text(p.z);
    return;
  }
  auto at = std::find_if(g.begin(), g.end(), [](const RawTag& t) { return t.code == 1; });
  g.insert(at, {{10, plain_real_text(p.x)}, {20, plain_real_text(p.y)}, {30, plain_real_text(p.z)}});
}

// Changes only the groups that carry this kind of value. A text leaves the points alone and a
// point leaves the text alone, so the record of a lookup or visibility parameter can hold its
// location and its chosen text together.
void write_value_groups(Groups& g, const V& v) {
  if (const auto* t = std::get_if<V::Text>(&v.v)) {
    auto it = std::find_if(g.begin(), g.end(), [](const RawTag& r) { return r.code == 1; });
    if (it != g.end()) it->value = t->text;
    else g.push_back({1, t->text});
  } else if (const auto* p = std::get_if<V::Point>(&v.v)) {
    write_point(g, 0, p->p);
  } else if (const auto* tp = std::get_if<V::TwoPoints>(&v.v)) {
    write_point(g, 0, tp->base);
    write_point(g, 1, tp->end);
  }
}

// Gives copied groups a new identity. The handle, the owner and every braced 102 block belong to
// the record they were copied from, so they are dropped before the new handle and owner go in.
Groups finish_value_record(Groups g, Handle h, Handle owner) {
  Groups out;
  for (std::size_t i = 0; i < g.size(); ++i) {
    if (g[i].code == 5 || g[i].code == 330) continue;
    if (g[i].code == 102) {
      // Runs to the last group before the closing 102. For 102 "{X", 330, 102 "}" it stops on the
      // 330, and the closing marker is dropped by the next pass through the 102 test. A block that
      // is never closed takes the rest of the record with it.
      if (g[i].value.starts_with("{"))
        while (i + 1 < g.size() && g[i + 1].code != 102) ++i;
      if (g[i].value.starts_with("{") && i + 1 < g.size()) ++i;
      continue;
    }
    out.push_back(std::move(g[i]));
  }
  // The owner goes right before the first subclass marker, or first when there is none.
  auto first100 = std::find_if(out.begin(), out.end(), [](const RawTag& t) { return t.code == 100; });
  out.insert(first100 == out.end() ? out.begin() : first100, {330, handle_hex(owner)});
  // Inserted after the owner so that the handle ends up first even when there is no subclass
  // marker and the owner itself went to the front.
  out.insert(out.begin(), {5, handle_hex(h)});
  return out;
}

// The definition's location for kinds with a single point. An unknown parameter and the kinds with
// two points give the origin, which callers use as a placeholder that the value then overwrites.
Vec3 at_point(const DynamicParameter* p) {
  if (!p) return {};
  if (const auto* x = std::get_if<PointParam>(&p->kind)) return x->at;
  if (const auto* x = std::get_if<VisibilityParam>(&p->kind)) return x->at;
  if (const auto* x = std::get_if<LookupParam>(&p->kind)) return x->at;
  if (const auto* x = std::get_if<BasePointParam>(&p->kind)) return x->at;
  return {};
}

// Replaces the history entries of the parameter just changed and puts the new ones last, so
// entries run from the oldest change to the latest. An entry is a 1071 group with an id and all
// groups up to the next 1071. A value whose type does not suit the parameter's kind leaves the
// record untouched.
void update_representation_history(Groups& g, const DynamicParameter& p, const std::optional<V>& previous, const V& value) {
  struct Group {
    std::int32_t id;
    Groups tags;
  };
  // An item with no tags still removes the old entry of its id but writes nothing in its place.
  std::vector<Group> fresh;
  const std::string label(parameter_label(p.kind));
  if (const auto* t = std::get_if<V::Text>(&value.v);
      t && (std::holds_alternative<VisibilityParam>(p.kind) || std::holds_alternative<LookupParam>(p.kind))) {
    fresh.push_back({p.node, {{1071, std::to_string(p.node)}, {300, label}, {1, t->text}}});
  } else if (const auto* pt = std::get_if<V::Point>(&value.v); pt && std::holds_alternative<PointParam>(p.kind)) {
    const Vec3 at = std::get<PointParam>(p.kind).at;
    const auto* prev = previous ? std::get_if<V::Point>(&previous->v) : nullptr;
    // Movement is measured from the previous value, but the offset written is measured from the
    // definition. With a definition at x 1, a previous x of 4 and a new x of 6, the move is 2 and
    // group 11 holds 5.
    const Vec3 a = prev ? prev->p : at;
    const double moved = std::hypot(std::hypot(pt->p.x - a.x, pt->p.y - a.y), pt->p.z - a.z);
    if (!p.grips.empty() && p.grips[0] != 0 && moved > 1e-9) {
      const Vec3 d{pt->p.x - at.x, pt->p.y - at.y, pt->p.z - at.z};
      Group grp{p.grips[0], {}};
      // A point moved back to its definition has no offset to record, so its tags stay empty and
      // the old entry just disappears.
      if (!(std::fabs(d.x) < 1e-9 && std::fabs(d.y) < 1e-9 && std::fabs(d.z) < 1e-9))
        grp.tags = {{1071, std::to_string(p.grips[0])}, {300, "GRIPLOC"}, {11, plain_real_text(d.x)}, {21, plain_real_text(d.y)},
                    {31, plain_real_text(d.z)}};
      fresh.push_back(std::move(grp));
    } else {
      return;
    }
  } else if (const auto* tp = std::get_if<V::TwoPoints>(&value.v); tp && std::holds_alternative<LinearParam>(p.kind)) {
    // The distance is recorded under the parameter's own id, so entries filed under its grips are
    // removed without replacement. A value from (0,0) to (3,4) leaves one entry, with a distance
    // of 5.
    for (std::int32_t grip : p.grips)
      if (grip != 0) fresh.push_back({grip, {}});
    const double dist = std::hypot(std::hypot(tp->end.x - tp->base.x, tp->end.y - tp->base.y), tp->end.z - tp->base.z);
    fresh.push_back({p.node, {{1071, std::to_string(p.node)}, {300, label}, {40, plain_real_text(dist)}}});
  } else {
    return;
  }
  auto first = std::find_if(g.begin(), g.end(), [](const RawTag& t) { return t.code == 1071; });
  // Everything before the first 1071, such as the handle, owner and marker groups, is kept as it
  // stands and goes back in front.
  Groups head(g.begin(), first);
  std::vector<Groups> history;
  for (auto it = first; it != g.end(); ++it) {
    if (it->code == 1071 || history.empty()) history.emplace_back();
    history.back().push_back(*it);
  }
  std::erase_if(history, [&](const Groups& h) {
    if (h.empty() || h.front().code != 1071) return false;
    // An entry whose id does not read as a number matches nothing here and is kept.
    auto id = base::parse_int32(base::trim_unicode(h.front().value));
    return id && std::any_of(fresh.begin(), fresh.end(), [&](const Group& f) { return f.id == *id; });
  });
  for (Group& f : fresh)
    if (!f.tags.empty()) history.push_back(std::move(f.tags));
  g = std::move(head);
  for (Groups& h : history) g.insert(g.end(), h.begin(), h.end());
}

// Lets lookups be chained: a missing dictionary gives a missing entry, so a caller can test just
// the last result.
std::optional<Handle> first_entry(const ObjectIndex& index, std::optional<Handle> dict, std::string_view name) {
  return dict ? stored_dictionary_entry(index, *dict, name) : std::nullopt;
}

// Hands out the next free handle. At the largest value the seed stays put instead of wrapping
// round to 0.
std::uint64_t take(Drawing& d) {
  const std::uint64_t h = d.handle_seed;
  if (d.handle_seed != UINT64_MAX) ++d.handle_seed;
  return h;
}

// The whole text as a signed 32-bit number, no blanks allowed.
std::optional<std::int32_t> entry_number(std::string_view name) { return base::parse_int32(name); }

}  // namespace

// Stores the values of one reference. It finds or builds the chain from extension dictionary to
// value dictionary, writes one record per value, then updates the history for `node`, the
// parameter just changed, with `previous` as its value before the change. Without a source record
// it only updates data that is already there.
void write_dynamic_reference_data(Drawing& d, Handle reference, std::optional<Handle> source_record,
                                  const std::vector<DynamicParameter>& parameters, const ParameterValues& values,
                                  std::int32_t node, const std::optional<ParameterValue>& previous) {
  const DrawingObjects empty;
  const DrawingObjects& before = d.objects ? *d.objects : empty;
  std::optional<Handle> ext = entity_xdictionary(before, reference);
  std::optional<Handle> rep, app, val;
  {
    // The index lives only in this block, and only handles leave it. Once drawing_objects_make_mut
    // has been called, a new index is built over the objects it returned.
    const ObjectIndex index = index_objects_by_handle(before);
    rep = first_entry(index, ext, "AcDbBlockRepresentation");
    app = first_entry(index, rep, "AppDataCache");
    val = first_entry(index, app, "ACAD_ENHANCEDBLOCKDATA");
  }
  const bool exists = val.has_value();
  if (!source_record && !exists) return;

  DrawingObjects& k = drawing_objects_make_mut(d.objects);
  const ObjectIndex index = index_objects_by_handle(k);
  // New objects wait here until append_new_objects, so the lists that `index` points into do not
  // grow while it is in use.
  std::vector<StoredObject> added;
  std::vector<std::pair<std::string, Groups>> template_entries;
  std::map<std::string, Handle> existing;
  std::map<std::string, Groups> templates;
  if (source_record) {
    // Looks for other stored representations of the same source block and copies their value
    // records as patterns, so that new records take the same shape. The first record found under a
    // name wins.
    for (const StoredObject& dict : k.dictionaries) {
      auto data = stored_dictionary_entry(index, dict.handle, "AcDbRepData");
      auto data_obj = data ? index.find(data->value) : index.end();
      if (data_obj == index.end()) continue;
      bool linked = false;
      // A 340 text that is no handle parses to nothing and cannot equal source_record, which is
      // known to be set here.
      for (const RawTag& t : data_obj->second->tags) linked = linked || (t.code == 340 && parse_hex_handle(t.value) == source_record);
      if (!linked) continue;
      auto vd = first_entry(index, stored_dictionary_entry(index, dict.handle, "AppDataCache"), "ACAD_ENHANCEDBLOCKDATA");
      if (!vd) continue;
      for (const auto& [name, h] : stored_dictionary_entries(index, *vd)) {
        auto o = index.find(h.value);
        if (o != index.end() && base::ascii_iequal(o->second->type, "XRECORD") && o->second->type.size() == 7)
          templates.emplace(name, o->second->tags);
      }
    }
    if (!exists) {
      const bool new_ext = !ext;
      // Taken before R is read, so that the four handles after it are consecutive. With a seed of
      // 50 hex and no extension dictionary, that dictionary gets 50, R is 51, the value dictionary
      // is 54 and the seed ends at 55.
      if (new_ext) ext = Handle{take(d)};
      const std::uint64_t R = d.handle_seed;
      for (int i = 0; i < 4; ++i) take(d);
      rep = Handle{R};
      app = Handle{R + 2};
      val = Handle{R + 3};
      added.push_back(new_dictionary_object(*rep, *ext, {{"AcDbRepData", Handle{R + 1}}, {"AppDataCache", *app}}));
      added.push_back({"ACDB_BLOCKREPRESENTATION_DATA", Handle{R + 1}, *rep,
                       {{5, handle_hex(Handle{R + 1})}, {330, handle_hex(*rep)}, {100, "AcDbBlockRepresentationData"}, {70, "1"},
                        {340, handle_hex(*source_record)}}});
      added.push_back(new_dictionary_object(*app, *rep, {{"ACAD_ENHANCEDBLOCKDATA", *val}}));
      added.push_back(new_dictionary_object(*val, *app, {}));
      std::map<std::string, std::string> texts;
      // The new chain is still only in `added` at this point. For a reference that had no
      // representation, the properties are therefore worked out from the definition alone, with no
      // kept values.
      if (auto props = dynamic_block_properties(d, reference))
        for (const DynamicBlockProperty& p : props->properties) texts.insert_or_assign(base::ascii_to_upper(p.name), p.value);
      for (auto& [name, groups] : templates) {
        auto n = entry_number(name);
        // Entries whose names are not plain numbers do not belong to a parameter and are not
        // carried over.
        if (!n) continue;
        Groups g = groups;
        if (const DynamicParameter* p = find_parameter(parameters, *n)) {
          const bool one_point = std::holds_alternative<PointParam>(p->kind) || std::holds_alternative<VisibilityParam>(p->kind) ||
                                 std::holds_alternative<LookupParam>(p->kind) || std::holds_alternative<BasePointParam>(p->kind);
          // A pattern still holds the values of the reference it came from. Location, lookup text
          // and default are therefore reset from the definition first; the values passed in are
          // applied later, over these.
          if (one_point) write_value_groups(g, V{V::Point{at_point(p)}});
          if (std::holds_alternative<LookupParam>(p->kind))
            if (auto t = texts.find(base::ascii_to_upper(parameter_label(p->kind))); t != texts.end())
              write_value_groups(g, V{V::Text{t->second}});
          if (auto def = current_parameter_value(parameters, {}, p->node)) write_value_groups(g, *def);
        }
        template_entries.emplace_back(name, std::move(g));
      }
      // An extension dictionary that exists gains one more entry. If its handle leads to no stored
      // object, a dictionary is created under that same handle.
      if (StoredObject* x = new_ext ? nullptr : stored_object_mut(k, *ext)) {
        x->tags.push_back({3, "AcDbBlockRepresentation"});
        x->tags.push_back({360, handle_hex(*rep)});
      } else {
        // Owned by the reference, the new dictionary is the reference's extension dictionary.
        added.push_back(new_dictionary_object(*ext, reference, {{"AcDbBlockRepresentation", *rep}}));
      }
    }
  }
  if (exists)
    for (auto& [name, h] : stored_dictionary_entries(index, *val)) existing.insert_or_assign(name, h);

  std::vector<std::pair<std::string, Handle>> new_entries;
  for (auto& [name, groups] : template_entries) {
    // Parameters with no value passed in keep the default written above, so a new reference gets a
    // record for every numbered pattern.
    if (auto n = entry_number(name))
      if (auto v = values.find(*n); v != values.end()) write_value_groups(groups, v->second);
    const Handle h{take(d)};
    added.push_back({"XRECORD", h, *val, finish_value_record(std::move(groups), h, *val)});
    new_entries.emplace_back(name, h);
  }
  for (const auto& [id, value] : values) {
    const std::string name = std::to_string(id);
    // A value already written through a pattern must not get a second record under the same name.
    if (std::any_of(new_entries.begin(), new_entries.end(), [&](const auto& e) { return e.first == name; })) continue;
    if (auto it = existing.find(name); it != existing.end()) {
      // A record that is present is edited in place and keeps its handle. An entry whose record is
      // missing is passed over.
      if (StoredObject* o = stored_object_mut(k, it->second)) write_value_groups(o->tags, value);
      continue;
    }
    const Handle h{take(d)};
    Groups g;
    if (auto t = templates.find(name); t != templates.end()) {
      g = t->second;
    } else {
      // The starting point is only a placeholder for point values. For a linear value the base
      // overwrites it and the end is added as a second triple; for a text it remains as the
      // location.
      const Vec3 p = at_point(find_parameter(parameters, id));
      g = {{100, "AcDbXrecord"}, {280, "1"}, {10, plain_real_text(p.x)}, {20, plain_real_text(p.y)}, {30, plain_real_text(p.z)}};
    }
    write_value_groups(g, value);
    added.push_back({"XRECORD", h, *val, finish_value_record(std::move(g), h, *val)});
    new_entries.emplace_back(name, h);
  }

  std::optional<Handle> new_history;
  const DynamicParameter* p = find_parameter(parameters, node);
  auto v = values.find(node);
  if (p && v != values.end()) {
    std::optional<Handle> history = first_entry(index, app, "ACAD_ENHANCEDBLOCKHISTORY");
    // A history entry that leads to no stored object counts as having no history, and a new record
    // is made.
    StoredObject* record = history && index.contains(history->value) ? stored_object_mut(k, *history) : nullptr;
    if (record) {
      update_representation_history(record->tags, *p, previous, v->second);
    } else {
      const Handle h{take(d)};
      StoredObject o{"XRECORD", h, *app,
                     {{5, handle_hex(h)}, {330, handle_hex(*app)}, {100, "AcDbXrecord"}, {280, "1"}, {1070, "3"}}};
      // The groups set up above come before any 1071, so the update keeps them as the head of the
      // record.
      update_representation_history(o.tags, *p, previous, v->second);
      added.push_back(std::move(o));
      new_history = h;
    }
  }

  // Has to come before the dictionaries are extended: the value and cache dictionaries may
  // themselves be among the new objects, and stored_object_mut can find them only once they are in
  // k.
  append_new_objects(k, std::move(added));
  if (StoredObject* vd = stored_object_mut(k, *val))
    for (const auto& [name, h] : new_entries) {
      vd->tags.push_back({3, name});
      vd->tags.push_back({360, handle_hex(h)});
    }
  if (new_history)
    if (StoredObject* ad = stored_object_mut(k, *app)) {
      ad->tags.push_back({3, "ACAD_ENHANCEDBLOCKHISTORY"});
      ad->tags.push_back({360, handle_hex(*new_history)});
    }
}

}  // namespace quodra::doc
