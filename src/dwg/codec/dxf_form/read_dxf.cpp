// DXF text (or binary DXF) into a document: the HEADER pairs, the class list, and one
// record per object with its handle, owner and entity kind taken from its pairs.
#include <fmt/core.h>

#include "base/ascii.h"
#include "dwg/codec/dwg_codec.h"
#include "dwg/codec/object_codec.h"
#include "dwg/codec/pair_text.h"
#include "dwg/codec/r2004/data_storage.h"
#include "dxf/kept_dwg_data_storage.h"
#include "dxf/pair_reader.h"

namespace quodra::dwg {
namespace {

using dxf::DxfPair;

// Blanks around the value are trimmed first, so a padded version string still matches. An unknown
// one gives nullopt, and the caller then leaves doc.version as it was.
std::optional<DwgFileVersion> version_of_acadver(std::string_view v) {
  v = base::trim_ascii(v);
  if (auto known = version_from_magic(v)) return known;
  return std::nullopt;
}

// The owner pair of a record: the first 330 outside a 102 group.
std::uint64_t owner_in_pairs(std::span<const DxfPair> pairs) {
  // A 102 whose text starts with a brace opens a group and any other 102 closes it. With 102
  // {ACAD_REACTORS, 330 A, 102 }, 330 1F, the owner is 1F. The first 100 ends the search, as a 330
  // after it belongs to subclass data. Zero means no owner was found.
  bool in_group = false;
  for (const auto& p : pairs) {
    if (p.code == 102) in_group = pair_string_view(p).starts_with("{");
    else if (p.code == 330 && !in_group) return pair_handle(p);
    else if (p.code == 100) break;
  }
  return 0;
}

// A DIMSTYLE is known by its 105, though a 5 is taken if it comes first; other records use 5 only.
// The search stops at the first 100, so subclass data cannot pass for a handle, and a record
// without one gets 0.
std::uint64_t handle_of_record(std::string_view type, std::span<const DxfPair> pairs) {
  const std::int32_t code = type == "DIMSTYLE" ? 105 : 5;
  for (const auto& p : pairs) {
    if (p.code == code || (code == 105 && p.code == 5)) return pair_handle(p);
    if (p.code == 100) break;
  }
  return 0;
}

}  // namespace

// Sections are handled by name in file order. Header variables are applied only after the loop, so
// HEADER need not come first. A parse failure is returned as its message, before any document is
// built.
std::expected<DwgDocument, std::string> read_dxf_into_document(std::string_view bytes) {
  // Every pair takes some bytes of the file, so the byte count bounds the pair count.
  auto pairs = dxf::parse_dxf_text(bytes, bytes.size() + 1);
  if (!pairs) return std::unexpected(pairs.error().message());
  DwgDocument doc;
  std::uint64_t max_handle = 0;
  const auto sections = dxf::split_pairs_into_sections(*pairs);
  for (const auto& section : sections) {
    const std::string_view name = section.name;
    if (name == "HEADER") {
      // The section's pairs after its 2 HEADER pair.
      auto& h = doc.header;
      h.assign(section.pairs.begin(), section.pairs.end());
      // The section's name pair is dropped because the writer puts out its own 2 HEADER ahead of
      // these pairs.
      if (!h.empty() && h.front().code == 2) h.erase(h.begin());
      continue;
    }
    const auto records = dxf::split_pairs_into_records(section.pairs);
    if (name == "CLASSES") {
      for (const auto& r : records) {
        if (r.name != "CLASS") continue;
        DwgClass c;
        for (const auto& p : r.pairs) {
          switch (p.code) {
            case 1: c.dxf_name = std::string(pair_string_view(p)); break;
            case 2: c.cpp_name = std::string(pair_string_view(p)); break;
            case 3: c.app_name = std::string(pair_string_view(p)); break;
            case 90: c.proxy_flags = std::int32_t(dxf::pair_value_as_int(p)); break;
            case 91: c.instance_count = std::int32_t(dxf::pair_value_as_int(p)); break;
            case 280: c.was_zombie = dxf::pair_value_as_int(p) != 0; break;
            case 281: c.is_entity = dxf::pair_value_as_int(p) != 0; break;
            default: break;
          }
        }
        // Classes are numbered from 500 in file order, the size being read before the push: the
        // first gets 500, the third 502.
        c.number = std::int32_t(500 + doc.classes.size());
        doc.classes.push_back(std::move(c));
      }
      continue;
    }
    if (base::ascii_iequal(name, "ACDSDATA")) {
      for (const auto& r : records)
        if (r.name == dxf::kDwgDataStorageRecord)
          if (auto kept = r2004::kept_section_of(r.pairs)) {
            doc.data_storage_section = std::move(kept->bytes);
            doc.data_storage_version = kept->version;
          }
      continue;
    }
    const bool entities = name == "BLOCKS" || name == "ENTITIES";
    if (!entities && name != "TABLES" && name != "OBJECTS") continue;
    std::uint64_t parent = 0;  // the POLYLINE or INSERT that vertices, attributes and SEQEND follow
    std::uint64_t block_owner = 0;
    for (const auto& r : records) {
      if (r.name == "ENDTAB" || r.name == "SECTION" || r.name == "ENDSEC") continue;
      DwgObject o;
      o.type = r.name;
      o.pairs = r.pairs;
      o.is_entity = entities;
      o.handle = handle_of_record(o.type, o.pairs);
      o.owner = owner_in_pairs(o.pairs);
      if (entities) {
        const bool sub = o.type == "VERTEX" || o.type == "ATTRIB" || o.type == "SEQEND";
        // The parent is used here before the next lines change it. After INSERT 2A, an ATTRIB and
        // a SEQEND without 330 both get owner 2A, and only then does the SEQEND clear the parent.
        if (sub && o.owner == 0) o.owner = parent;
        if (!sub) parent = o.handle;
        if (o.type == "SEQEND") parent = 0;
        // Files without owners: a block's entities belong where its BLOCK does.
        if (o.type == "BLOCK") block_owner = o.owner;
        else if (!sub && o.owner == 0 && name == "BLOCKS") o.owner = block_owner;
      }
      max_handle = std::max(max_handle, o.handle);
      doc.objects.push_back(std::move(o));
    }
  }
  if (const auto* v = header_value(doc, "$ACADVER")) {
    // An unknown version, or one before R2000, leaves doc.version at its default.
    if (auto known = version_of_acadver(pair_string_view(*v)); known && *known >= DwgFileVersion::R2000)
      doc.version = *known;
  }
  if (const auto* cp = header_value(doc, "$DWGCODEPAGE")) doc.code_page = code_page_index(pair_string_view(*cp));
  if (const auto* m = header_value(doc, "$ACADMAINTVER")) doc.maintenance = std::uint8_t(dxf::pair_value_as_int(*m));
  std::uint64_t seed = 0;
  if (const auto* s = header_value(doc, "$HANDSEED")) seed = pair_handle(*s);
  // The seed may be missing or lag behind the handles in use, so the larger value wins: in hex,
  // seed 50 with highest handle 7F gives 80.
  doc.next_handle = std::max(seed, max_handle + 1);
  doc.reindex();
  return doc;
}

}  // namespace quodra::dwg
