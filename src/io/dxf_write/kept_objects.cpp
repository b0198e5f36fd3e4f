// Objects and classes of a read file that the model does not represent, written again:
// those that hang, through their owners, from a root dictionary entry the writer does
// not make itself, from a block record's extension dictionary or from an entity kept
// raw. They get new handles, and their references follow.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <map>
#include <unordered_set>

#include <fmt/format.h>

#include "base/ascii.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "doc/store_walks.h"
#include "doc/dynamic/dynamic_kept.h"
#include "io/dxf_read/record_extension.h"
#include "io/dxf_read/retained_objects.h"
#include "io/dxf_read/symbol_records.h"
#include "io/dxf_write/dxf_writer.h"
#include "io/dxf_write/kept_pairs.h"
#include "io/dxf_write/section_writers.h"

namespace quodra::io {

namespace {

bool is_handle_code(std::int32_t c) {
  return c == 5 || c == 105 || (c >= 320 && c <= 369) || (c >= 390 && c <= 399) || c == 480 || c == 481 || c == 1005;
}

std::optional<std::uint64_t> handle_value(std::string_view text) {
  auto h = doc::parse_hex_handle(base::trim_ascii(text));
  return h ? std::optional<std::uint64_t>(h->value) : std::nullopt;
}

// An extension dictionary is written with the entity that owns it when the entity is
// kept raw (also a region still as its modeler record), or is a block reference (whose
// dynamic-block data hangs there).
bool owned_by_written_entity(const doc::Drawing& d, const ReferenceContent& refs, std::uint64_t owner) {
  const doc::Entity* e = refs.space_entity(d, doc::Handle{owner});
  if (!e) return false;
  const doc::EntityKind& k = e->kind;
  const auto* region = k.get_if<doc::Region>();
  return k.is<doc::Unknown>() || k.is<doc::Insert>() || (region && doc::region_keeps_modeler_record(*region));
}

template <class F>
void for_each_kept(const doc::DrawingObjects& k, F&& f) {
  for (const auto* list : {&k.dictionaries, &k.xrecords, &k.objects, &k.proxies})
    for (const doc::StoredObject& o : *list) f(o);
}

// The kept objects in their order: those read in file order, then those made since in the
// order they were made (any without a place last, in list order).
std::vector<const doc::StoredObject*> kept_in_file_order(const doc::DrawingObjects& k) {
  std::vector<const doc::StoredObject*> out;
  for_each_kept(k, [&](const doc::StoredObject& o) { out.push_back(&o); });
  std::stable_sort(out.begin(), out.end(), [](const doc::StoredObject* a, const doc::StoredObject* b) {
    const std::uint64_t x = a->order == 0 ? UINT64_MAX : a->order, y = b->order == 0 ? UINT64_MAX : b->order;
    return x < y;
  });
  return out;
}

bool is_proxy(std::string_view type) { return doc::is_proxy_type_name(type); }

// The upper-case name of the class a proxy names by its number in the file read
// (classes count from 500 in file order); empty when it names none.
std::string proxy_class_name(const doc::DrawingObjects& k, const doc::StoredObject& o) {
  auto at = proxy_class_pair(o.tags);
  if (!at) return {};
  std::string_view text = base::trim_ascii(o.tags[*at].value);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int64_t n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return {};
  if (n < 500 || std::uint64_t(n - 500) >= k.class_names.size()) return {};
  return k.class_names[std::size_t(n - 500)];
}

// Whether the file holds the symbol record a kept extension belongs to.
bool record_written(const doc::Drawing& d, const DxfWriteContext& ctx, std::string_view type, std::string_view name) {
  const ReferenceContent& refs = ctx.references;
  auto named = [&](const auto& list) {
    return std::any_of(list.begin(), list.end(), [&](const auto& r) { return base::ascii_iequal(base::trim_ascii(r.name), name); });
  };
  using Symbol = ReferenceContent::Symbol;
  auto written = [&](const auto& list, Symbol kind) {
    return std::any_of(list.begin(), list.end(), [&](const auto* r) {
      return base::ascii_iequal(base::trim_ascii(r->name), name) && refs.written(kind, r->name);
    });
  };
  if (type == "LAYER") return named(d.layers);
  if (type == "LTYPE") return written(ctx.records.linetypes(), Symbol::Linetype);
  if (type == "STYLE") return written(ctx.records.text_styles(), Symbol::TextStyle);
  if (type == "DIMSTYLE") return written(ctx.records.dim_styles(), Symbol::DimStyle);
  if (type == "VIEW") return named(d.views);
  if (type == "UCS") return named(d.ucss);
  return false;
}

// Whether the entity goes out as one record of its own handle, whose head can carry
// what the file read kept for it. Raw entities carry it in their own pairs; tables,
// images and viewports have records the writer makes around them; a multileader
// before 2007 and a leader without a path become other records or none.
bool written_with_own_head(const doc::Entity& e, const DxfWriteContext& ctx) {
  const doc::EntityKind& k = e.kind;
  if (k.is<doc::Unknown>() || k.is<doc::Table>() || k.is<doc::Image>() || k.is<doc::Viewport>()) return false;
  if (k.is<doc::MLeader>()) return ctx.content_version >= 2;
  if (const auto* l = k.get_if<doc::Leader>()) return l->vertices.size() >= 2;
  return true;
}

// The entities the output holds under their own handles: those of the spaces and those
// of every block definition written. A dynamic block's graph names the block's own
// entities, so a reference into a block must resolve as one into a space does. The
// block entities are gathered once, on the first look past the spaces.
class WrittenEntities {
 public:
  WrittenEntities(const doc::Drawing& d, const DxfWriteContext& ctx) : d_(d), ctx_(ctx) {}

  bool contains(std::uint64_t h) {
    if (ctx_.references.holds_space_entity(d_, doc::Handle{h})) return true;
    if (!in_blocks_) {
      in_blocks_.emplace();
      for (const WrittenBlock& b : ctx_.blocks)
        if (b.def)
          ctx_.references.entities(*b.def).for_each([&](const doc::Entity& e) { in_blocks_->insert(e.handle.value); });
    }
    return in_blocks_->contains(h);
  }

 private:
  const doc::Drawing& d_;
  const DxfWriteContext& ctx_;
  std::optional<std::unordered_set<std::uint64_t>> in_blocks_;
};

}  // namespace

void plan_kept_objects(const doc::Drawing& d, DxfPairWriter& w, DxfWriteContext& ctx) {
  if (!d.objects) return;
  const doc::DrawingObjects& k = *d.objects;
  std::unordered_map<std::uint64_t, const doc::StoredObject*> by_handle;
  for_each_kept(k, [&](const doc::StoredObject& o) {
    if (o.handle.value != 0) by_handle.emplace(o.handle.value, &o);
  });
  for (const doc::StoredObject& o : k.dictionaries)
    if (o.owner.value == 0) {
      ctx.kept_root_handle = o.handle.value;
      break;
    }
  std::unordered_map<std::uint64_t, std::string> tops;  // handle -> entry name
  for (const auto& [name, h] : k.named_dictionary)
    if (!is_rebuilt_dictionary_name(name) && by_handle.contains(h.value) && h.value != ctx.kept_root_handle) tops.emplace(h.value, name);

  // The kept extension dictionary of every block record written stands at the top of
  // its chain, as a root entry does.
  std::unordered_map<std::uint64_t, std::string> block_tops;  // dictionary -> record handle
  if (!k.block_xdictionaries.empty()) {
    auto block_top = [&](std::string_view name, const std::string& record) {
      auto it = k.block_xdictionaries.find(base::ascii_to_upper(name));
      if (it == k.block_xdictionaries.end() || it->second.value == ctx.kept_root_handle) return;
      auto rec = by_handle.find(it->second.value);
      if (rec == by_handle.end() || !block_tops.emplace(it->second.value, record).second) return;
      if (rec->second->owner.value != 0) ctx.kept_owner_handles.emplace(rec->second->owner.value, record);
    };
    block_top("*Model_Space", ctx.model_record);
    for (const LayoutBlock& l : ctx.layouts) block_top(l.name, l.record_handle);
    for (const WrittenBlock& b : ctx.blocks) block_top(b.name, b.record_handle);
  }

  // The kept extension dictionaries of symbol records and of entities the model draws
  // stand at the top of their chains too; a record with one takes its new handle now,
  // so that the dictionary can name it as its owner.
  std::unordered_map<std::uint64_t, std::string> record_tops;  // dictionary -> owner in the output
  std::vector<std::pair<DxfWriteContext::KeptRecord*, RecordExtension>> pending;
  for (const auto& [key, tags] : k.context_data) {
    if (!key.starts_with(kRecordExtensionPrefix)) continue;
    std::string_view rest = std::string_view(key).substr(kRecordExtensionPrefix.size());
    std::size_t space = rest.find(' ');
    if (space == std::string_view::npos || !record_written(d, ctx, rest.substr(0, space), rest.substr(space + 1)))
      continue;
    RecordExtension ext = record_extension_from_tags(tags);
    DxfWriteContext::KeptRecord& rec = ctx.kept_records[std::string(rest)];
    if (auto x = by_handle.find(ext.xdictionary); ext.xdictionary != 0 && x != by_handle.end()) {
      rec.handle = w.new_handle();
      if (record_tops.emplace(ext.xdictionary, rec.handle).second && x->second->owner.value != 0)
        ctx.kept_owner_handles.emplace(x->second->owner.value, rec.handle);
    }
    pending.emplace_back(&rec, std::move(ext));
  }
  const DwgSaveKeeps* keeps = ctx.dwg_keeps;
  auto entity_kept = [&](const doc::Entity& e) { return !keeps || !keeps->entity || keeps->entity(e); };
  for (const auto& [handle, tags] : k.extension_data) {
    const doc::Entity* e = ctx.references.space_entity(d, doc::Handle{handle});
    // Raw entities carry their head in their own pairs; block references and
    // associative dimensions have a dictionary of the writer's making.
    if (!e || !written_with_own_head(*e, ctx) || ctx.dim_assoc.contains(handle) || !entity_kept(*e)) continue;
    RecordExtension ext = record_extension_from_tags(tags);
    if (e->kind.is<doc::Insert>()) ext.xdictionary = 0;
    DxfWriteContext::KeptRecord& rec = ctx.kept_entities[handle];
    if (ext.xdictionary != 0 && by_handle.contains(ext.xdictionary)) record_tops.emplace(ext.xdictionary, handle_text(handle));
    pending.emplace_back(&rec, std::move(ext));
  }

  std::unordered_map<std::uint64_t, bool> decided;
  // For a DWG save: the objects left out for what the DWG writer would leave out, and
  // those of them refused themselves.
  std::unordered_set<std::uint64_t> refused, refused_self;
  auto written = [&](std::uint64_t start) {
    std::vector<std::uint64_t> visited;
    std::uint64_t cur = start;
    bool result = false;
    bool refusal = false;
    while (true) {
      if (auto it = decided.find(cur); it != decided.end()) {
        result = it->second;
        refusal = refused.contains(cur);
        break;
      }
      if (keeps && keeps->object)
        if (auto rec = by_handle.find(cur); rec != by_handle.end() && !keeps->object(*rec->second)) {
          refusal = true;
          refused_self.insert(cur);
          visited.push_back(cur);
          break;
        }
      if (tops.contains(cur) || block_tops.contains(cur) || record_tops.contains(cur)) {
        result = true;
        visited.push_back(cur);
        break;
      }
      if (visited.size() >= 64 || std::find(visited.begin(), visited.end(), cur) != visited.end()) break;
      visited.push_back(cur);
      auto rec = by_handle.find(cur);
      if (rec == by_handle.end()) break;
      std::uint64_t owner = rec->second->owner.value;
      if (owner != 0 && owner != ctx.kept_root_handle && !by_handle.contains(owner)) {
        // The extension dictionary of an entity the model does not hold is written
        // with it, when the entity still is.
        result = owned_by_written_entity(d, ctx.references, owner);
        if (result)
          if (const doc::Entity* e = ctx.references.space_entity(d, doc::Handle{owner}); e && !entity_kept(*e)) {
            result = false;
            refusal = true;
          }
        break;
      }
      if (owner == 0 || owner == ctx.kept_root_handle) break;
      cur = owner;
    }
    for (std::uint64_t v : visited) {
      decided[v] = result;
      if (refusal) refused.insert(v);
    }
    return result;
  };
  for (const doc::StoredObject* kept : kept_in_file_order(k)) {
    const doc::StoredObject& o = *kept;
    if (o.handle.value == 0 || o.handle.value == ctx.kept_root_handle) continue;
    // A proxy whose class is not written cannot be read back.
    if (is_proxy(o.type) && proxy_class_name(k, o).empty()) continue;
    if (!written(o.handle.value)) {
      if (keeps && keeps->left_out && refused.contains(o.handle.value))
        keeps->left_out(o, refused_self.contains(o.handle.value));
      continue;
    }
    if (ctx.kept_handle_map.contains(o.handle.value)) continue;
    std::string h = w.new_handle();
    ctx.kept_handle_map.emplace(o.handle.value, h);
    ctx.kept_objects.push_back({&o, std::move(h)});
    for (auto& app : xdata_application_names(o.tags)) ctx.xdata_apps.push_back(std::move(app));
  }
  // The root entries in the order the file listed them; any made since, by name.
  std::vector<const std::string*> entry_order;
  std::unordered_set<std::string_view> listed;
  for (const std::string& name : k.named_dictionary_order)
    if (k.named_dictionary.contains(name) && listed.insert(name).second) entry_order.push_back(&name);
  for (const auto& [name, h] : k.named_dictionary)
    if (!listed.contains(name)) entry_order.push_back(&name);
  for (const std::string* name : entry_order) {
    const doc::Handle h = k.named_dictionary.at(*name);
    if (tops.contains(h.value))
      if (auto it = ctx.kept_handle_map.find(h.value); it != ctx.kept_handle_map.end())
        ctx.kept_root_entries.emplace_back(*name, it->second);
  }
  for (const doc::StoredObject& o : k.dictionaries) {
    if (o.owner.value == 0 || by_handle.contains(o.owner.value)) continue;
    const doc::Entity* e = ctx.references.space_entity(d, o.owner);
    auto it = ctx.kept_handle_map.find(o.handle.value);
    if (e && e->kind.get_if<doc::Insert>() && it != ctx.kept_handle_map.end())
      ctx.kept_entity_xdicts.emplace(o.owner.value, it->second);
  }
  // Other programs' extended data of block records is written back with them, one
  // application's group at a time, each only when every handle in it still resolves.
  for (const auto& [key, tags] : k.context_data) {
    if (!key.starts_with(doc::kBlockRecordXdataPrefix)) continue;
    const std::string name = key.substr(doc::kBlockRecordXdataPrefix.size());
    std::vector<doc::RawTag> out;
    for (std::size_t i = 0; i < tags.size();) {
      std::size_t end = i + 1;
      while (end < tags.size() && tags[end].code != 1001) ++end;
      std::vector<doc::RawTag> group(tags.begin() + std::ptrdiff_t(i), tags.begin() + std::ptrdiff_t(end));
      bool whole = group.front().code == 1001;
      for (doc::RawTag& t : group) {
        if (t.code != 1005) continue;
        auto h = handle_value(t.value);
        auto rec = h ? ctx.kept_owner_handles.find(*h) : ctx.kept_owner_handles.end();
        auto obj = h ? ctx.kept_handle_map.find(*h) : ctx.kept_handle_map.end();
        if (rec != ctx.kept_owner_handles.end()) t.value = rec->second;
        else if (obj != ctx.kept_handle_map.end()) t.value = obj->second;
        else if (!h || !ctx.references.holds_space_entity(d, doc::Handle{*h})) whole = false;
      }
      if (whole) {
        for (auto& app : xdata_application_names(std::span(group.data(), 1))) ctx.xdata_apps.push_back(std::move(app));
        out.insert(out.end(), group.begin(), group.end());
      }
      i = end;
    }
    if (!out.empty()) ctx.kept_block_xdata.emplace(name, std::move(out));
  }
  for (const auto& [dict, record] : block_tops)
    if (auto it = ctx.kept_handle_map.find(dict); it != ctx.kept_handle_map.end()) ctx.kept_block_xdicts.emplace(record, it->second);
  // References of kept extensions follow the kept objects; those that are gone go.
  auto renumbered = [&](std::uint64_t h) -> std::optional<std::string> {
    if (auto it = ctx.kept_handle_map.find(h); it != ctx.kept_handle_map.end()) return it->second;
    return std::nullopt;
  };
  for (auto& [rec, ext] : pending) {
    if (ext.xdictionary != 0)
      if (auto x = renumbered(ext.xdictionary)) rec->xdict = *x;
    for (std::uint64_t r : ext.reactors)
      if (auto x = renumbered(r)) rec->reactors.push_back(*x);
    rec->color_name = std::move(ext.color_name);
    for (doc::RawTag& t : ext.leading_pairs) {
      if (t.code == 347) {
        auto h = handle_value(t.value);
        auto x = h ? renumbered(*h) : std::nullopt;
        if (!x) continue;
        t.value = *x;
      }
      rec->leading_pairs.push_back(std::move(t));
    }
    for (doc::RawTag& t : ext.xdata)
      if (t.code == 1005)
        if (auto h = handle_value(t.value))
          if (auto x = renumbered(*h)) t.value = *x;
    for (auto& app : xdata_application_names(ext.xdata)) ctx.xdata_apps.push_back(std::move(app));
    rec->xdata = std::move(ext.xdata);
  }
  // The kept data of entities names kept objects by their handles of the file read:
  // those follow the objects to their new handles, and the ones not written again
  // become 0 rather than naming whatever takes that handle.
  for_each_kept(k, [&](const doc::StoredObject& o) {
    if (o.handle.value == 0) return;
    if (auto x = renumbered(o.handle.value)) w.kept_record_refs.insert_or_assign(o.handle.value, *x);
    else if (o.handle.value == ctx.kept_root_handle && !ctx.objects.root.empty())
      w.kept_record_refs.insert_or_assign(o.handle.value, ctx.objects.root);
    else if (!ctx.references.holds_space_entity(d, o.handle)) w.kept_record_refs.try_emplace(o.handle.value, "0");
  });
  for (auto& [handle, rec] : ctx.kept_entities)
    if (!rec.reactors.empty()) {
      auto& list = w.reactors[handle];
      for (const std::string& r : rec.reactors)
        if (std::find(list.begin(), list.end(), r) == list.end()) list.push_back(r);
    }
}

void note_output_record_names(DxfPairWriter& w, const doc::Drawing& d, const ReferenceContent& refs) {
  if (!d.objects || d.objects->record_keys.empty()) return;
  SymbolRecordSections records;
  for (const auto& piece : w.pieces)
    for (const SectionView& s : split_section_views(piece.pairs)) records.add(s.name, s.pairs);
  for (const SectionView& s : split_section_views(w.pairs)) records.add(s.name, s.pairs);
  // The output's records by name; of two with one name, the one with the lower handle.
  std::map<std::pair<std::string, std::string>, std::uint64_t> by_name;
  for (auto& [text, key] : records.index()) {
    const std::optional<doc::Handle> parsed = doc::parse_hex_handle(text);
    if (!parsed) continue;  // the writer's own handles all are
    const std::uint64_t h = parsed->value;
    if (auto [it, fresh] = by_name.try_emplace(key, h); !fresh && h < it->second) it->second = h;
  }
  for (const auto& [old, key] : d.objects->record_keys) {
    // An entity made since the read may have come to hold that handle; it keeps it.
    if (refs.holds_space_entity(d, doc::Handle{old})) continue;
    auto it = by_name.find(key);
    w.kept_record_refs.insert_or_assign(old, it == by_name.end() ? std::string("0") : handle_text(it->second));
  }
}

void write_kept_objects(DxfPairWriter& w, const doc::Drawing& d, const DxfWriteContext& ctx) {
  note_output_record_names(w, d, ctx.references);
  WrittenEntities entities(d, ctx);
  // A reference resolves to a written kept object, to the root dictionary, or to an
  // entity written, in a space or in a block (whose handles are kept); anything else is
  // gone.
  auto resolve = [&](std::string_view text) -> std::optional<std::string> {
    auto h = handle_value(text);
    if (!h) return std::nullopt;
    if (auto it = ctx.kept_handle_map.find(*h); it != ctx.kept_handle_map.end()) return it->second;
    if (*h == ctx.kept_root_handle) return ctx.objects.root;
    if (auto it = ctx.kept_owner_handles.find(*h); it != ctx.kept_owner_handles.end()) return it->second;
    if (auto it = w.kept_record_refs.find(*h); it != w.kept_record_refs.end())
      return it->second == "0" ? std::nullopt : std::optional<std::string>(it->second);
    if (entities.contains(*h)) return handle_text(*h);
    return std::nullopt;
  };
  std::vector<doc::RawTag> renumbered;
  for (const KeptObjectPlan& p : ctx.kept_objects) {
    const std::vector<doc::RawTag>* source = &p.record->tags;
    if (is_proxy(p.record->type)) {
      auto number = ctx.output_class_numbers.find(proxy_class_name(*d.objects, *p.record));
      if (number == ctx.output_class_numbers.end()) continue;  // its class did not reach the output
      renumbered = p.record->tags;
      renumbered[*proxy_class_pair(renumbered)].value = std::to_string(number->second);
      source = &renumbered;
    }
    if (p.record->type == "WIPEOUTVARIABLES") {
      // The kept record carries the frame setting as the drawing has it now.
      const doc::HeaderValue* f = doc::header_var(d.header, "WIPEOUTFRAME");
      const std::optional<std::int64_t> frame = f ? doc::header_value_as_int(*f) : std::nullopt;
      if (frame && *frame >= 0 && *frame <= 2) {
        renumbered = p.record->tags;
        for (doc::RawTag& t : renumbered)
          if (t.code == 70) {
            t.value = std::to_string(*frame);
            break;
          }
        source = &renumbered;
      }
    }
    const std::vector<doc::RawTag>& tags = *source;
    bool dictionary = p.record->type == "DICTIONARY" || p.record->type == "ACDBDICTIONARYWDFLT";
    // A kept extension dictionary of a block record takes the entry of the record's
    // draw order, before any extended data.
    const SortentsPlan* order = nullptr;
    if (dictionary)
      for (const SortentsPlan& s : ctx.sortents)
        if (s.xdict.empty())
          if (auto x = ctx.kept_block_xdicts.find(s.record); x != ctx.kept_block_xdicts.end() && x->second == p.handle)
            order = &s;
    auto put_order_entry = [&] {
      if (!order) return;
      w.text(3, "ACAD_SORTENTS");
      w.text(360, order->table);
      order = nullptr;
    };
    w.text(0, p.record->type);
    bool owner_written = false;
    for (std::size_t i = 0; i < tags.size(); ++i) {
      const doc::RawTag& t = tags[i];
      if (t.code >= 1000) put_order_entry();
      if (t.code == 5) {
        w.text(5, p.handle);
        continue;
      }
      if (t.code == 102) {
        // A reference group keeps the references that still resolve, or goes whole; a
        // 102 that opens a group left open, or a lone "}", goes alone.
        const std::optional<BraceGroupEnd> end = brace_group_end(tags, i);
        if (!end) {
          if (!base::trim_ascii(t.value).starts_with("{") && !stray_group_close(t)) w.pair(raw_pair_to_dxf_pair(t));
          continue;
        }
        const std::size_t close = end->at;
        // A group that holds more than references is data: it stays, pair by pair.
        const bool refs_only = std::all_of(tags.begin() + std::ptrdiff_t(i) + 1, tags.begin() + std::ptrdiff_t(close),
                                           [](const doc::RawTag& g) { return is_handle_code(g.code); });
        if (!refs_only) {
          for (std::size_t j = i; j < close; ++j)
            if (j > i && is_handle_code(tags[j].code)) w.text(tags[j].code, resolve(tags[j].value).value_or("0"));
            else if (!kept_value_unreadable(tags[j])) w.pair(raw_pair_to_dxf_pair(tags[j]));
          w.text(102, "}");
        } else {
          std::vector<std::string> refs;
          for (std::size_t j = i + 1; j < close; ++j)
            if (auto r = resolve(tags[j].value)) refs.push_back(*r);
          if (!refs.empty()) {
            std::string_view name = base::trim_ascii(t.value);
            while (name.starts_with('{')) name.remove_prefix(1);
            // All under the code of the group's last reference, as the group was read.
            w.push_brace_group(name, close > i + 1 ? tags[close - 1].code : 330, refs);
          }
        }
        // The 102 that ended the group without closing it is looked at again.
        i = end->closed ? close : close - 1;
        continue;
      }
      if (dictionary && t.code == 3 && i + 1 < tags.size() && (tags[i + 1].code == 350 || tags[i + 1].code == 360)) {
        if (auto r = resolve(tags[i + 1].value)) {
          w.text(3, t.value);
          w.text(tags[i + 1].code, *r);
        }
        ++i;
        continue;
      }
      if (t.code == 330 && !owner_written) {
        owner_written = true;
        w.text(330, resolve(t.value).value_or(ctx.objects.root));
        continue;
      }
      // A reference to what the output does not hold becomes 0: left as it was, it
      // could name whatever takes that handle later.
      if (is_handle_code(t.code)) {
        w.text(t.code, resolve(t.value).value_or("0"));
        continue;
      }
      // A number group holding no number would make other readers refuse the file; it
      // is left out, and the save says so (dxf_kept_groups_left_out).
      if (kept_value_unreadable(t)) continue;
      w.pair(raw_pair_to_dxf_pair(t));
    }
    put_order_entry();
  }
}

std::map<std::string, std::uint64_t> dxf_kept_groups_left_out(const doc::Drawing& d) {
  std::map<std::string, std::uint64_t> out;
  if (!d.objects) return out;
  for_each_kept(*d.objects, [&](const doc::StoredObject& o) {
    for (const doc::RawTag& t : o.tags)
      if (kept_value_unreadable(t)) {
        std::uint64_t& n = out[fmt::format("{} group {}", base::ascii_to_upper(base::trim_ascii(o.type)), t.code)];
        if (n != UINT64_MAX) ++n;
      }
  });
  return out;
}

std::string kept_class_name(const doc::StoredObject& c) {
  for (const doc::RawTag& t : c.tags)
    if (t.code == 1) return base::ascii_to_upper(base::trim_ascii(t.value));
  return {};
}

void note_output_classes(const DxfPairWriter& w, DxfWriteContext& ctx) {
  // The output's CLASS records in order, counted from 500.
  std::int64_t c = 0;
  bool in_classes = false;
  const std::vector<dxf::DxfPair>& head = w.pieces.empty() ? w.pairs : w.pieces.front().pairs;
  for (std::size_t i = 0; i < head.size(); ++i) {
    const dxf::DxfPair& p = head[i];
    if (p.code == 2 && i > 0 && head[i - 1].code == 0 && dxf::pair_value_to_string(p) == "CLASSES") in_classes = true;
    if (!in_classes || p.code != 0) continue;
    std::string t = dxf::pair_value_to_string(p);
    if (t == "ENDSEC") break;
    if (t != "CLASS") continue;
    for (std::size_t j = i + 1; j < head.size() && head[j].code != 0 && head[j].code < 1000; ++j)
      if (head[j].code == 1) {
        ctx.output_class_numbers.emplace(base::ascii_to_upper(base::trim_ascii(dxf::pair_value_to_string(head[j]))),
                                         500 + c);
        ++c;
        break;
      }
  }
}

void write_kept_classes(DxfPairWriter& w, const doc::Drawing& d, const DxfWriteContext& ctx,
                        const std::vector<std::string>& own_classes) {
  if (!d.objects) return;
  const doc::DrawingObjects& k = *d.objects;
  std::unordered_set<std::string> own;
  for (const std::string& c : own_classes) own.insert(base::ascii_to_upper(c));
  // A kept class goes back as it was (as often as it was kept) while something written
  // uses it: a kept object of its type or a proxy naming it, or an entity written raw.
  // Reading keeps only the classes something uses, so one whose objects are not written
  // again would go only at the next save.
  std::unordered_set<std::string> used(ctx.raw_entity_classes.begin(), ctx.raw_entity_classes.end());
  for (const KeptObjectPlan& p : ctx.kept_objects) {
    used.insert(base::ascii_to_upper(base::trim_ascii(p.record->type)));
    if (is_proxy(p.record->type)) used.insert(proxy_class_name(k, *p.record));
  }
  used.erase("");
  for (const doc::StoredObject& c : k.classes) {
    const std::string name = kept_class_name(c);
    if (name.empty() || own.contains(name) || !used.contains(name)) continue;
    w.text(0, "CLASS");
    // Files from 2004 on count each class's records: a class without a count gets one
    // after its flags, set once all is written; before 2004 no class carries one.
    const bool counted = ctx.content_version == 0 ||
                         std::any_of(c.tags.begin(), c.tags.end(), [](const doc::RawTag& t) { return t.code == 91; });
    bool placed = false;
    for (const doc::RawTag& t : c.tags) {
      if (ctx.content_version == 0 && t.code == 91) continue;
      // A number group holding no number would make other readers refuse the file.
      if (kept_value_unreadable(t)) continue;
      w.pair(raw_pair_to_dxf_pair(t));
      if (!counted && !placed && t.code == 90) {
        w.push_int_pair(91, 0);
        placed = true;
      }
    }
  }
}

}  // namespace quodra::io
