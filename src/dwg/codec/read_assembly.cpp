// Name references resolved and the objects of a read file put into DXF order.
#include "dwg/codec/read_assembly.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "base/ascii.h"
#include "dwg/codec/fresh_memory.h"
#include "dwg/codec/object_codec.h"
#include "dwg/codec/objects/block_records.h"

namespace quodra::dwg {

namespace {

// The record's name references replaced by the names of the records they refer to.
void resolve_record_names(DecodedRecord& rec, const DwgDocument& doc) {
  auto& pairs = rec.object.pairs;
  for (std::size_t i : rec.name_refs) {
    if (i >= pairs.size()) continue;
    auto& p = pairs[i];
    const auto* v = std::get_if<std::int64_t>(&p.value);
    if (!v) continue;
    const DwgObject* target = doc.object(std::uint64_t(*v));
    std::string_view name = target ? record_name(*target) : std::string_view{};
    if (name.empty() && p.code == 8) name = "0";
    p = dxf::DxfPair::text(p.code, name);
  }
  rec.name_refs.clear();
}

bool is_block_bracket(const DwgObject& o) { return o.type == "BLOCK" || o.type == "ENDBLK"; }

}  // namespace

void resolve_name_references(std::vector<DecodedRecord>& records, const DwgDocument& doc) {
  // Each record's own pairs change, the names are another document's: side by side.
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, records.size(), 1024),
                    [&](const tbb::blocked_range<std::size_t>& range) {
                      for (std::size_t r = range.begin(); r != range.end(); ++r) resolve_record_names(records[r], doc);
                    });
}

void order_into_document(std::vector<DecodedRecord>& records, const HeaderHandles& h, DwgDocument& doc) {
  const std::size_t n = records.size();
  // What the ordering reads of each record, made side by side and kept together: the
  // walks below go over every record several times, and a record's own fields lie far
  // apart.
  struct Brief {
    std::uint64_t handle, owner, prev, next;
    bool is_entity, chained_entity, block, end_block, seqend, table, block_record;
  };
  std::vector<Brief> brief(n);
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n, 4096), [&](const tbb::blocked_range<std::size_t>& range) {
    for (std::size_t i = range.begin(); i != range.end(); ++i) {
      const DecodedRecord& r = records[i];
      const DwgObject& o = r.object;
      const bool seqend = o.type == "SEQEND";
      // Without stored links an entity's neighbours are the handles next to its own.
      brief[i] = {o.handle,
                  o.owner,
                  r.links ? r.prev : o.handle - 1,
                  r.links ? r.next : o.handle + 1,
                  o.is_entity,
                  o.is_entity && !is_block_bracket(o) && !seqend,
                  o.type == "BLOCK",
                  o.type == "ENDBLK",
                  seqend,
                  o.type == "TABLE",
                  o.type == "BLOCK_RECORD"};
    }
  });
  HandleIndex by_handle;
  by_handle.reserve(n);
  for (std::size_t i = 0; i < n; ++i) by_handle.insert(brief[i].handle, i);
  // Children by owner, in handle order (the map gives records in handle order).
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> children;
  for (std::size_t i = 0; i < n; ++i) children[brief[i].owner].push_back(i);
  // Which records own any, found side by side: most are entities that own nothing, and
  // the walk below then looks none of them up among the owners (it did twice for each).
  std::vector<char> owns(n, 0);
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n, 4096), [&](const tbb::blocked_range<std::size_t>& range) {
    for (std::size_t i = range.begin(); i != range.end(); ++i) owns[i] = children.contains(brief[i].handle);
  });

  std::vector<char> placed(n, 0);
  std::vector<std::size_t> order;
  order.reserve(n);
  auto place = [&](std::size_t i) {
    if (placed[i]) return false;
    placed[i] = 1;
    order.push_back(i);
    return true;
  };
  auto kids = [&](std::uint64_t owner) -> const std::vector<std::size_t>& {
    static const std::vector<std::size_t> none;
    auto it = children.find(owner);
    return it == children.end() ? none : it->second;
  };

  // Entities of one owner along their prev/next chain; those off the chain follow in
  // handle order. Sub-entities follow each entity (bounded depth: vertices and
  // attributes have no children of their own worth following further). Records have
  // handles of their own, so a handle names one record: the owner's entities and its
  // chain are marked on the records, under a mark of the call's own.
  std::vector<std::uint32_t> member(n, 0), chained(n, 0);
  std::uint32_t mark = 0;
  auto place_entities = [&](std::uint64_t owner, auto&& self, int depth) -> void {
    const std::vector<std::size_t>& owned = kids(owner);
    if (owned.empty()) return;
    const std::uint32_t m = ++mark;
    std::vector<std::size_t> list;
    for (std::size_t i : owned)
      if (brief[i].chained_entity) {
        list.push_back(i);
        member[i] = m;
      }
    // The record of a member's handle, or none.
    auto member_of = [&](std::uint64_t handle) -> std::optional<std::size_t> {
      const auto i = by_handle.find(handle);
      if (!i || member[*i] != m) return std::nullopt;
      return i;
    };
    auto chain_takes = [&](std::size_t i) {
      if (chained[i] == m) return false;
      chained[i] = m;
      return true;
    };
    std::vector<std::size_t> chain;
    // From 2004 on the owner lists its entities in their order (a layout's sheet viewport
    // first, draw order): that list holds, whatever the handles say.
    if (const auto o = by_handle.find(owner))
      for (std::uint64_t h : records[*o].owned)
        if (auto i = member_of(h); i && chain_takes(*i)) chain.push_back(*i);
    for (std::size_t start : list) {
      if (chained[start] == m) continue;
      const std::uint64_t p = brief[start].prev;
      if (p != 0 && member_of(p)) continue;
      for (std::size_t cur = start; chain_takes(cur);) {
        chain.push_back(cur);
        const std::uint64_t nx = brief[cur].next;
        const auto next = nx == 0 ? std::nullopt : member_of(nx);
        if (!next) break;
        cur = *next;
      }
    }
    for (std::size_t i : list)
      if (chained[i] != m) chain.push_back(i);
    for (std::size_t i : chain) {
      if (!place(i) || !owns[i]) continue;
      if (depth < 2) self(brief[i].handle, self, depth + 1);
      for (std::size_t k : kids(brief[i].handle))
        if (brief[k].seqend) place(k);
    }
  };

  const std::uint64_t controls[] = {h.vport_control, h.ltype_control, h.layer_control,    h.style_control,
                                    h.view_control,  h.ucs_control,   h.appid_control,    h.dimstyle_control,
                                    h.block_control, h.vx_control};
  // A table's records in the order its control lists them, then any it does not list
  // in handle order.
  auto place_table = [&](std::size_t control) {
    if (!place(control)) return;
    const std::uint64_t c = brief[control].handle;
    for (std::uint64_t h : records[control].owned)
      if (const auto i = by_handle.find(h); i && brief[*i].owner == c && !brief[*i].is_entity) place(*i);
    for (std::size_t k : kids(c))
      if (!brief[k].is_entity) place(k);
  };
  for (std::uint64_t c : controls)
    if (const auto i = by_handle.find(c)) place_table(*i);
  // Controls the header does not name.
  for (std::size_t i = 0; i < n; ++i)
    if (brief[i].table) place_table(i);
  // Block contents, in the order of the block records.
  for (std::size_t r = 0; r < order.size(); ++r) {
    const Brief& rec = brief[order[r]];
    if (!rec.block_record) continue;
    std::size_t end_block = n;
    for (std::size_t k : kids(rec.handle)) {
      if (brief[k].block) place(k);
      if (brief[k].end_block) end_block = k;
    }
    place_entities(rec.handle, place_entities, 0);
    if (end_block < n) place(end_block);
  }
  // Then the objects, the root dictionary first.
  if (const auto i = by_handle.find(h.named_objects)) place(*i);
  for (std::size_t i = 0; i < n; ++i)
    if (!brief[i].is_entity) place(i);
  for (std::size_t i = 0; i < n; ++i) place(i);

  // The objects move into place side by side; what else the records held stays with them.
  doc.objects.clear();
  resize_populated(doc.objects, order.size());
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, order.size(), 1024),
                    [&](const tbb::blocked_range<std::size_t>& range) {
                      for (std::size_t k = range.begin(); k != range.end(); ++k) {
                        doc.objects[k] = std::move(records[order[k]].object);
                      }
                    });
  doc.reindex();

  // DWG does not store a viewport's number; DXF numbers a layout's viewports from 1 in
  // their order, the sheet's own view first.
  std::unordered_map<std::uint64_t, std::int64_t> viewports;
  for (auto& o : doc.objects) {
    if (!o.is_entity || o.type != "VIEWPORT" || o.undecoded()) continue;
    const std::int64_t number = ++viewports[o.owner];
    for (auto& p : o.pairs)
      if (p.code == 69 && dxf::pair_value_as_int(p) == 0) {
        p = dxf::DxfPair::integer(69, number);
        break;
      }
  }
}

void name_layout_blocks(std::vector<DecodedRecord>& records, std::uint64_t active_paper_space) {
  // The blocks and block records are found side by side first: they are a few among a
  // large drawing's records, and the walks below read only them.
  std::vector<char> is_block(records.size(), 0);
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, records.size(), 4096),
                    [&](const tbb::blocked_range<std::size_t>& range) {
                      for (std::size_t i = range.begin(); i != range.end(); ++i) {
                        const std::string_view t = records[i].object.type;
                        is_block[i] = t == "BLOCK" || t == "BLOCK_RECORD";
                      }
                    });
  std::vector<DecodedRecord*> blocks;
  for (std::size_t i = 0; i < records.size(); ++i)
    if (is_block[i]) blocks.push_back(&records[i]);
  std::unordered_map<std::uint64_t, std::string> block_names;
  std::unordered_set<std::string> used;
  for (const DecodedRecord* r : blocks) {
    const DwgObject& o = r->object;
    if (o.is_entity && o.type == "BLOCK")
      if (const auto* p = find_pair(o, 2); p && std::holds_alternative<dxf::DxfString>(p->value))
        block_names.emplace(o.owner, dxf::pair_value_to_string(*p));
    if (o.type == "BLOCK_RECORD") used.insert(base::ascii_to_upper(record_name(o)));
  }
  auto numbered = [](std::string_view n) {
    if (n.size() <= 12 || !base::ascii_iequal(n.substr(0, 12), "*Paper_Space")) return false;
    for (char c : n.substr(12))
      if (c < '0' || c > '9') return false;
    return true;
  };
  int k = 0;
  for (DecodedRecord* r : blocks) {
    DwgObject& o = r->object;
    if (o.type != "BLOCK_RECORD" || o.handle == active_paper_space || o.undecoded()) continue;
    // The bare name, or the bare name made unique by the record's own handle.
    const std::string_view current = record_name(o);
    if (!base::ascii_iequal(current, "*Paper_Space") &&
        !base::ascii_iequal(current, "*Paper_Space" + handle_text(o.handle)))
      continue;
    std::string name;
    auto it = block_names.find(o.handle);
    if (it != block_names.end() && numbered(it->second) && !used.count(base::ascii_to_upper(it->second))) {
      name = it->second;
    } else {
      do name = "*Paper_Space" + std::to_string(k++);
      while (used.count(base::ascii_to_upper(name)));
    }
    used.insert(base::ascii_to_upper(name));
    for (auto& p : o.pairs)
      if (p.code == 2) {
        p = dxf::DxfPair::text(2, name);
        break;
      }
  }
}

void name_anonymous_blocks(std::vector<DecodedRecord>& records, const DwgDocument* doc) {
  std::unordered_set<std::string> used;
  std::vector<std::pair<std::size_t, DwgObject*>> listed;
  std::vector<DwgObject*> unlisted;
  std::size_t places = 0;
  for (auto& r : records) {
    DwgObject& o = r.object;
    if (o.type != "BLOCK_RECORD") continue;
    if (!obj::stored_as_prefix(record_name(o))) {
      used.insert(base::ascii_to_upper(record_name(o)));
    } else if (auto i = obj::block_entry_index(doc, o.handle)) {
      listed.emplace_back(*i, &o);
      places = std::max(places, *i + 1);
    } else {
      unlisted.push_back(&o);
    }
  }
  // Numbers past the table's places, counted on for each prefix, so that every clash
  // costs one step.
  std::unordered_map<std::string, std::size_t> past;
  auto give = [&](DwgObject& o, std::string name) {
    const std::string prefix(record_name(o));
    while (!used.insert(base::ascii_to_upper(name)).second)
      name = prefix + std::to_string(past.try_emplace(base::ascii_to_upper(prefix), places).first->second++);
    for (auto& p : o.pairs)
      if (p.code == 2) {
        p = dxf::DxfPair::text(2, name);
        break;
      }
  };
  for (auto& [i, o] : listed) give(*o, std::string(record_name(*o)) + std::to_string(i));
  for (DwgObject* o : unlisted) give(*o, std::string(record_name(*o)) + handle_text(o->handle));
}

}  // namespace quodra::dwg
