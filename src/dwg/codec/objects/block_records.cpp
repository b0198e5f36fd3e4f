// Block fields between the block record (DWG) and the BLOCK entity (DXF).
#include "dwg/codec/objects/block_records.h"

#include <optional>
#include <unordered_map>

#include "base/ascii.h"
#include "dwg/codec/pair_text.h"

namespace quodra::dwg {

namespace {

using dxf::DxfPair;
// Opening text of the 102 group that carries the fields on a record. push_block_begin_group writes
// it and find_group compares it exactly, so both must use this one constant.
constexpr std::string_view kGroup = "{QUODRA_BLOCK_BEGIN";

// The pairs of the group, and where it starts and ends (after its closing 102).
struct Group {
  std::size_t begin = 0, end = 0;
  obj::BlockBeginFields fields;
};

// Takes the first group with the opening text and copies its values out, so the result stays valid
// after the caller erases the pairs it came from.
std::optional<Group> find_group(std::span<const DxfPair> pairs) {
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].code != 102 || pair_string_view(pairs[i]) != kGroup) continue;
    Group g;
    g.begin = i;
    std::size_t k = i + 1;
    // Both texts use code 1000 and are told apart by order alone: the first is the path, a later
    // one the description.
    int texts = 0;
    for (; k < pairs.size() && pairs[k].code != 102; ++k) {
      const DxfPair& p = pairs[k];
      switch (p.code) {
        case 360: g.fields.block = pair_handle(p); break;
        case 1070: g.fields.flags = dxf::pair_value_as_int(p); break;
        case 1010: g.fields.base.x = dxf::pair_value_as_real(p); break;
        case 1020: g.fields.base.y = dxf::pair_value_as_real(p); break;
        case 1030: g.fields.base.z = dxf::pair_value_as_real(p); break;
        case 1000: (texts++ == 0 ? g.fields.path : g.fields.description) = obj::pair_string(p); break;
        default: break;
      }
    }
    // Steps over the closing 102 so that an erase of begin to end removes the whole group; a group
    // that is never closed runs to the last pair.
    g.end = k < pairs.size() ? k + 1 : k;
    return g;
  }
  return std::nullopt;
}

// Sets (or inserts after `after`) the first pair of a code within a BLOCK's own pairs.
void set_pair(std::vector<DxfPair>& pairs, std::size_t from, std::size_t& end, DxfPair value, std::int32_t after) {
  std::size_t insert_at = end;
  for (std::size_t i = from; i < end; ++i) {
    if (pairs[i].code == value.code) {
      pairs[i] = std::move(value);
      return;
    }
    if (pairs[i].code == after) insert_at = i + 1;
  }
  pairs.insert(pairs.begin() + std::ptrdiff_t(insert_at), std::move(value));
  ++end;
}

}  // namespace

namespace obj {

namespace {
struct ActivePaperSpace {
  const DwgDocument* doc = nullptr;
  std::uint64_t handle = 0;
};
thread_local ActivePaperSpace active_layout;

struct BlockEntries {
  const DwgDocument* doc = nullptr;
  std::unordered_map<std::uint64_t, std::size_t> index;
};
thread_local BlockEntries block_entries;
}  // namespace

void start_block_naming(const DwgDocument* doc, std::uint64_t active_paper_space) {
  active_layout = {doc, active_paper_space};
  // Leaves the doc pointer null, so block_entry_index finds nothing until note_block_entries runs
  // for the new read.
  block_entries = {};
}

void note_block_entries(const DwgDocument* doc, std::span<const std::uint64_t> entries) {
  block_entries.doc = doc;
  block_entries.index.clear();
  // emplace keeps the first position of a repeated handle: for the entries 0x1F, 0x22, 0x1F the
  // handle 0x1F stays at 0.
  for (std::size_t i = 0; i < entries.size(); ++i) block_entries.index.emplace(entries[i], i);
}

std::optional<std::size_t> block_entry_index(const DwgDocument* doc, std::uint64_t handle) {
  // The null test matters because the cleared state also holds a null doc, which a null argument
  // would otherwise match.
  if (!doc || block_entries.doc != doc) return std::nullopt;
  auto it = block_entries.index.find(handle);
  if (it == block_entries.index.end()) return std::nullopt;
  return it->second;
}

void note_active_paper_space(const DwgDocument* doc, std::uint64_t handle) {
  // A zero handle is ignored, so a source that does not know the layout cannot wipe out one noted
  // before.
  if (doc && handle) active_layout = {doc, handle};
}

std::uint64_t active_paper_space(const DwgDocument* doc) {
  return doc && active_layout.doc == doc ? active_layout.handle : 0;
}

void push_block_begin_group(std::vector<DxfPair>& out, const BlockBeginFields& f) {
  out.push_back(DxfPair::text(102, kGroup));
  out.push_back(handle_pair(360, f.block));
  out.push_back(DxfPair::integer(1070, f.flags));
  push_point(out, 1010, f.base);
  // Written even when empty: without it the description would be the first 1000 and be read back
  // as the path.
  out.push_back(DxfPair::text(1000, f.path));
  out.push_back(DxfPair::text(1000, f.description));
  out.push_back(DxfPair::text(102, "}"));
}

// The BLOCK entity wins over the record's own group, which serves only while the fields have not
// been moved. The `block` handle stays 0 when the values come from the entity.
BlockBeginFields block_begin_fields(const EncodeContext& ctx) {
  BlockBeginFields f;
  const DwgObject* block = nullptr;
  if (ctx.lookup)
    if (std::uint64_t h = ctx.lookup->block_entity_of(ctx.self)) block = ctx.lookup->object(h);
  if (block) {
    View b = View(block->pairs).sub("AcDbBlockBegin");
    f.flags = b.integer(70, 0);
    f.base = b.point(10);
    f.path = b.text(1);
    f.description = b.text(4);
    return f;
  }
  if (ctx.object)
    if (auto g = find_group(ctx.object->pairs)) return g->fields;
  return f;
}

}  // namespace obj

void attach_block_record_fields(DwgDocument& doc, std::uint64_t active_paper_space) {
  // Layout blocks first, so that their BLOCK entities take the new names below.
  std::size_t next_layout = 0;
  bool active_seen = false;
  for (DwgObject& record : doc.objects) {
    if (record.type != "BLOCK_RECORD") continue;
    for (auto& p : record.pairs) {
      if (p.code != 2) continue;
      if (base::ascii_iequal(pair_string_view(p), "*Paper_Space")) {
        // With the active handle 0x58 and bare names on records 0x1B, 0x58 and 0x5C in that order,
        // the names become *Paper_Space0, *Paper_Space and *Paper_Space1. With handle 0 the first
        // record keeps the bare name.
        const bool active = active_paper_space ? record.handle == active_paper_space : !active_seen;
        if (active) active_seen = true;
        else p = DxfPair::text(2, "*Paper_Space" + std::to_string(next_layout++));
      }
      break;
    }
  }
  for (DwgObject& record : doc.objects) {
    if (record.type != "BLOCK_RECORD") continue;
    auto g = find_group(record.pairs);
    if (!g) continue;
    // The group goes before the BLOCK is looked up, so it leaves the record even when no BLOCK
    // takes its fields.
    record.pairs.erase(record.pairs.begin() + std::ptrdiff_t(g->begin), record.pairs.begin() + std::ptrdiff_t(g->end));
    DwgObject* block = g->fields.block ? doc.object(g->fields.block) : nullptr;
    if (!block || block->type != "BLOCK") continue;
    auto& p = block->pairs;
    std::size_t from = 0;
    while (from < p.size() && !(p[from].code == 100 && base::ascii_iequal(pair_string_view(p[from]), "AcDbBlockBegin")))
      ++from;
    if (from == p.size()) continue;
    ++from;
    // The range stops at the next subclass marker or at the extended data (1001), so a pair of the
    // same code further on is neither changed nor taken for this one.
    std::size_t end = from;
    while (end < p.size() && p[end].code != 100 && p[end].code != 1001) ++end;
    const obj::BlockBeginFields& f = g->fields;
    const std::string name(record_name(record));
    // Each call names the code written before it as its anchor, so the order of calls matters.
    // Into an empty range they give 2, 70, 10, 20, 30, 3, 1 and then 4 if there is a description.
    set_pair(p, from, end, DxfPair::text(2, name), 100);
    set_pair(p, from, end, DxfPair::integer(70, f.flags), 2);
    set_pair(p, from, end, DxfPair::real(10, f.base.x), 70);
    set_pair(p, from, end, DxfPair::real(20, f.base.y), 10);
    set_pair(p, from, end, DxfPair::real(30, f.base.z), 20);
    set_pair(p, from, end, DxfPair::text(3, name), 30);
    set_pair(p, from, end, DxfPair::text(1, f.path), 3);
    if (!f.description.empty()) set_pair(p, from, end, DxfPair::text(4, f.description), 1);
  }
}

}  // namespace quodra::dwg
