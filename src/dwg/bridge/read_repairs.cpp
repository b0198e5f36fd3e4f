// The repairs of a read DWG document.
#include "dwg/bridge/read_repairs.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "base/ascii.h"
#include "dwg/bridge/application_objects.h"
#include "dwg/codec/object_codec.h"

namespace quodra::dwg {

namespace {

using dxf::DxfPair;

/// Header name references the reader could not resolve are left as the handle itself
/// (an integer value); such a value is named after the first record of the table that
/// has the handle.
void name_from_handle(DwgDocument& doc, std::string_view variable, std::string_view table) {
  const DxfPair* value = header_value(doc, variable);
  if (!value) return;
  const auto* handle = std::get_if<std::int64_t>(&value->value);
  if (!handle || *handle == 0) return;
  const std::uint64_t h = static_cast<std::uint64_t>(*handle);
  for (const auto& obj : doc.objects) {
    if (obj.handle != h || obj.type != table) continue;
    set_header_value(doc, variable, DxfPair::text(value->code, record_name(obj)));
    return;
  }
}

DxfPair* pair_of(DwgObject& obj, std::int32_t code) {
  for (auto& p : obj.pairs)
    if (p.code == code) return &p;
  return nullptr;
}

void table_style_flags(DwgObject& style) {
  auto at = std::ranges::find_if(style.pairs, [](const DxfPair& p) { return p.code == 71; });
  if (at == style.pairs.end()) return;
  DxfPair* flags = &*at;
  std::int64_t v = dxf::pair_value_as_int(*flags);
  // From 2010 on a 280 before the flags gives the record's version; the switches follow them.
  auto after_flags = [&](std::int32_t code) -> const DxfPair* {
    auto it = std::find_if(at + 1, style.pairs.end(), [&](const DxfPair& p) { return p.code == code; });
    return it == style.pairs.end() ? nullptr : &*it;
  };
  const DxfPair* title = after_flags(280);
  const DxfPair* header = after_flags(281);
  v = (v & ~std::int64_t(3)) | (title && dxf::pair_value_as_int(*title) != 0 ? 1 : 0) |
      (header && dxf::pair_value_as_int(*header) != 0 ? 2 : 0);
  *flags = DxfPair::integer(71, static_cast<std::int16_t>(v));
}

/// A sort table's pairs in the one form the writer and readers agree on: its handle, its
/// owner, the marker, the block record it orders and each entity with its sort handle.
void canonical_sort_table(DwgObject& table) {
  std::vector<DxfPair> out;
  out.push_back(handle_pair(5, table.handle));
  out.push_back(handle_pair(330, table.owner));
  out.push_back(DxfPair::text(100, "AcDbSortentsTable"));
  std::size_t i = 0;
  while (i < table.pairs.size() && !(table.pairs[i].code == 100)) ++i;
  std::uint64_t block = 0;
  std::vector<DxfPair> entries;
  std::uint64_t pending_entity = 0;
  for (++i; i < table.pairs.size(); ++i) {
    const DxfPair& p = table.pairs[i];
    if (p.code >= 1000) break;  // extended data
    if (p.code == 330 && block == 0) block = pair_handle(p);
    else if (p.code == 331) pending_entity = pair_handle(p);
    else if (p.code == 5 && pending_entity != 0) {
      entries.push_back(handle_pair(331, pending_entity));
      entries.push_back(handle_pair(5, pair_handle(p)));
      pending_entity = 0;
    }
  }
  out.push_back(handle_pair(330, block));
  out.insert(out.end(), entries.begin(), entries.end());
  table.pairs = std::move(out);
}

enum class LineStyleRole : std::uint8_t { None, Definition, Component };

// DGN line styles come as objects of the format's own classes, which the reader keeps
// undecoded: a definition names the component it draws with, and a component may be
// made of others.
LineStyleRole line_style_role(const DwgDocument& doc, const DwgObject& obj) {
  if (!obj.undecoded()) return LineStyleRole::None;
  for (const DwgClass& c : doc.classes) {
    if (c.is_entity || !base::ascii_iequal(c.dxf_name, obj.type)) continue;
    if (c.cpp_name == "AcDbLSDefinition") return LineStyleRole::Definition;
    if (c.cpp_name.starts_with("AcDbLS") && c.cpp_name.ends_with("Component")) return LineStyleRole::Component;
    return LineStyleRole::None;
  }
  return LineStyleRole::None;
}

// Components that no line style definition reaches, directly or through other
// components, are dropped with the dictionary entries that name them. When the
// references of any line style object cannot be read, nothing is dropped: what is
// reached would not be known.
void drop_unused_line_style_components(DwgDocument& doc, std::vector<std::string>& warnings) {
  std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> component_refs;
  std::vector<std::uint64_t> pending;
  for (const DwgObject& obj : doc.objects) {
    const LineStyleRole role = line_style_role(doc, obj);
    if (role == LineStyleRole::None) continue;
    const std::optional<ProxyObjectData> framing = decode_object_framing(doc, obj);
    if (!framing) return;
    std::vector<std::uint64_t> refs;
    for (const ProxyReference& r : framing->references)
      if (r.handle != 0) refs.push_back(r.handle);
    if (role == LineStyleRole::Definition) pending.insert(pending.end(), refs.begin(), refs.end());
    else component_refs.try_emplace(obj.handle, std::move(refs));
  }
  if (component_refs.empty()) return;
  std::unordered_set<std::uint64_t> reached;
  while (!pending.empty()) {
    const std::uint64_t h = pending.back();
    pending.pop_back();
    auto it = component_refs.find(h);
    if (it == component_refs.end() || !reached.insert(h).second) continue;
    pending.insert(pending.end(), it->second.rbegin(), it->second.rend());
  }
  std::unordered_set<std::uint64_t> dropped;
  for (const auto& [h, refs] : component_refs)
    if (!reached.contains(h)) dropped.insert(h);
  if (dropped.empty()) return;
  std::erase_if(doc.objects, [&](const DwgObject& o) {
    return dropped.contains(o.handle) && line_style_role(doc, o) == LineStyleRole::Component;
  });
  for (DwgObject& obj : doc.objects) {
    if (obj.type != "DICTIONARY" && obj.type != "ACDBDICTIONARYWDFLT") continue;
    std::vector<DxfPair> kept;
    kept.reserve(obj.pairs.size());
    for (std::size_t i = 0; i < obj.pairs.size(); ++i) {
      const bool entry = obj.pairs[i].code == 3 && i + 1 < obj.pairs.size() &&
                         (obj.pairs[i + 1].code == 350 || obj.pairs[i + 1].code == 360);
      if (entry && dropped.contains(pair_handle(obj.pairs[i + 1]))) ++i;
      else kept.push_back(std::move(obj.pairs[i]));
    }
    obj.pairs = std::move(kept);
  }
  doc.reindex();
  const std::size_t n = dropped.size();
  warnings.push_back(fmt::format("DWG: {} DGN line style component{} that no line style definition uses {} left out", n,
                                 n == 1 ? "" : "s", n == 1 ? "was" : "were"));
}

}  // namespace

void repair_read_document(DwgDocument& doc, std::vector<std::string>& warnings) {
  doc.reindex();
  name_from_handle(doc, "$CELTYPE", "LTYPE");
  name_from_handle(doc, "$TEXTSTYLE", "STYLE");
  name_from_handle(doc, "$DIMSTYLE", "DIMSTYLE");
  if (const DxfPair* v = header_value(doc, "$CMLSTYLE")) {
    if (const auto* h = std::get_if<std::int64_t>(&v->value); h && *h != 0) {
      const DwgObject* style = doc.object(static_cast<std::uint64_t>(*h));
      if (style && style->type == "MLINESTYLE") set_header_value(doc, "$CMLSTYLE", DxfPair::text(v->code, record_name(*style)));
    }
  }
  for (auto& obj : doc.objects) {
    if (obj.pairs.empty()) continue;  // undecoded: nothing to put right
    if (obj.type == "TABLESTYLE" && doc.version >= DwgFileVersion::R2010) table_style_flags(obj);
    if (obj.type == "DIMSTYLE" && doc.version < DwgFileVersion::R2007) {
      if (DxfPair* fxl = pair_of(obj, 49); fxl && dxf::pair_value_as_real(*fxl) == 0.0) *fxl = DxfPair::real(49, 1.0);
    }
    if (obj.type == "SORTENTSTABLE") canonical_sort_table(obj);
  }
  // Last, so that its warning follows those of the read.
  drop_unused_line_style_components(doc, warnings);
}

}  // namespace quodra::dwg
