// Entities of types the model does not hold, written back from their kept groups.
#include <algorithm>
#include <set>
#include <utility>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing_lookup.h"
#include "doc/store_walks.h"
#include "io/dxf_write/entity_writer.h"
#include "io/dxf_read/symbol_records.h"
#include "io/dxf_write/kept_pairs.h"

namespace quodra::io {

namespace {

// Types that would read as the file's own structure or as part of another record.
bool structure_type(std::string_view type) {
  static constexpr std::string_view kTypes[] = {"EOF",    "TABLE",  "BLOCK",  "CLASS",  "ENDSEC", "ENDTAB",
                                                "ENDBLK", "SEQEND", "VERTEX", "ATTRIB", "SECTION"};
  for (std::string_view t : kTypes)
    if (base::ascii_iequal(type, t)) return true;
  return false;
}

// A reference of the type's own data follows what it named to its handle in the
// output; one naming nothing the output holds becomes 0, as left it could come to name
// whatever takes that handle later.
dxf::DxfPair kept_entity_reference(const EntityWriteArgs& a, const doc::RawTag& t) {
  const auto h = doc::parse_hex_handle(base::trim_ascii(t.value));
  if (!h || h->value == 0) return dxf::DxfPair::text(t.code, "0");
  const DxfWriteContext& ctx = a.ctx;
  if (auto it = ctx.kept_handle_map.find(h->value); it != ctx.kept_handle_map.end())
    return dxf::DxfPair::text(t.code, it->second);
  if (h->value == ctx.kept_root_handle && !ctx.objects.root.empty()) return dxf::DxfPair::text(t.code, ctx.objects.root);
  if (auto it = ctx.kept_owner_handles.find(h->value); it != ctx.kept_owner_handles.end())
    return dxf::DxfPair::text(t.code, it->second);
  if (auto it = a.w.kept_record_refs.find(h->value); it != a.w.kept_record_refs.end())
    return dxf::DxfPair::text(t.code, it->second);
  if (ctx.references.holds_space_entity(a.drawing, *h)) return dxf::DxfPair::text(t.code, handle_text(h->value));
  return dxf::DxfPair::text(t.code, "0");
}

}  // namespace

void write_unknown_entity(EntityWriteArgs& a, const doc::Entity& e) {
  const auto& u = *e.kind.get_if<doc::Unknown>();
  // Readers trim the type, so it is judged and written trimmed; a proxy goes out under
  // its proper name, which is how its class number is found and renumbered.
  std::string_view type = base::trim_unicode(u.dxf_type);
  if (base::ascii_iequal(type, "ACAD_PROXY_ENTITY")) type = "ACAD_PROXY_ENTITY";
  if (type.empty() || structure_type(type)) return;
  // A proxy whose class the output does not write cannot be read back, as a kept proxy
  // object cannot.
  // A proxy of a record a DWG kept as read names the record's fixed type instead, which
  // only the text of a DWG save carries (DXF readers know no such proxy).
  if (type == "ACAD_PROXY_ENTITY" && !(a.ctx.dwg_keeps && doc::kept_fixed_type_proxy(u.tags))) {
    const auto name = doc::proxy_class_name(a.ctx.read_class_names, u.tags);
    if (!name || !a.ctx.output_class_numbers.contains(*name)) return;
  }
  // From 2013 on a solid's modeler data has its place in the ACDSDATA section only.
  if (a.ctx.dxf_version >= 4 && doc::is_acis_less_solid(type, u.tags, e.handle, a.ctx.acis_records)) return;
  // Every layout's records say paper space, also those written in a block of the
  // BLOCKS section.
  EntityWriteArgs args = a;
  args.paper_space = a.paper_space || std::any_of(a.ctx.layouts.begin(), a.ctx.layouts.end(), [&](const LayoutBlock& l) {
                       return l.record_handle == a.owner;
                     });
  write_kept_entity_record(args, e, type, u.tags);
}

void write_kept_entity_record(EntityWriteArgs& a, const doc::Entity& e, std::string_view dxf_type,
                              const std::vector<doc::RawTag>& tags) {
  std::string type(base::trim_ascii(dxf_type));
  if (type.empty()) return;
  // The head is the model's: handle, owner and common properties; the kept groups
  // bring the type's own data after it.
  // Its kept extension dictionary, when written again, has a new handle.
  const std::string* xdict = nullptr;
  for (std::size_t i = 0; i + 1 < tags.size() && tags[i].code != 100 && tags[i].code != 0; ++i)
    if (tags[i].code == 102 && base::trim_ascii(tags[i].value) == "{ACAD_XDICTIONARY" && tags[i + 1].code == 360) {
      if (auto h = doc::parse_hex_handle(base::trim_ascii(tags[i + 1].value)))
        if (auto it = a.ctx.kept_handle_map.find(h->value); it != a.ctx.kept_handle_map.end()) xdict = &it->second;
      break;
    }
  // A record without the AcDbEntity marker is one other readers drop as invalid: the
  // head always carries it.
  write_entity_head(a, type, handle_text(e.handle.value), e.common, "", xdict);
  // A proxy names its class by number, its place in the CLASSES section, which the
  // output orders anew: the number follows the class.
  std::optional<std::size_t> class_at;
  std::int64_t class_number = 0;
  if (base::ascii_iequal(type, "ACAD_PROXY_ENTITY"))
    if (auto name = doc::proxy_class_name(a.ctx.read_class_names, tags))
      if (auto it = a.ctx.output_class_numbers.find(*name); it != a.ctx.output_class_numbers.end()) {
        class_at = proxy_class_pair(tags);
        class_number = it->second;
      }
  static const std::set<int> head_codes = {5, 105, 330, 8, 6, 62, 370, 48, 60, 420, 440, 390, 380, 67, 102, 360};
  bool in_head = true, in_brace = false, owner_seen = false;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const doc::RawTag& t = tags[i];
    if (t.code == 0) break;
    if (in_head) {
      if (t.code == 102) {
        in_brace = !in_brace && t.value != "}";
        if (t.value == "}") in_brace = false;
        continue;
      }
      if (in_brace) continue;
      if (t.code == 100 && base::ascii_iequal(base::trim_ascii(t.value), "AcDbEntity")) continue;
      // The first 330 is the owner, which the head above writes; a further one is the
      // record's own reference and goes out with it.
      const bool further_ref = t.code == 330 && std::exchange(owner_seen, true);
      if (t.code == 100) in_head = false;
      else if (head_codes.contains(t.code) && !further_ref) continue;
    }
    if (t.code >= 1000) break;
    if (t.code == 102) {
      // A group of the type's own data goes out whole, its references pointing where the
      // output has what they named; a 102 that opens a group left open, or a lone "}",
      // goes alone.
      const std::optional<BraceGroupEnd> end = brace_group_end(tags, i);
      if (!end) {
        if (!base::trim_ascii(t.value).starts_with("{") && !stray_group_close(t)) a.w.pairs.push_back(raw_pair_to_dxf_pair(t));
        continue;
      }
      a.w.pairs.push_back(raw_pair_to_dxf_pair(t));
      for (std::size_t j = i + 1; j < end->at; ++j)
        a.w.pairs.push_back(is_reference_code(tags[j].code) ? kept_entity_reference(a, tags[j]) : raw_pair_to_dxf_pair(tags[j]));
      a.w.pairs.push_back(dxf::DxfPair::text(102, "}"));
      i = end->closed ? end->at : end->at - 1;
      continue;
    }
    if (class_at == i && base::trim_ascii(t.value) != std::to_string(class_number))
      a.w.pairs.push_back(dxf::DxfPair::integer(t.code, class_number));
    else if (is_reference_code(t.code)) a.w.pairs.push_back(kept_entity_reference(a, t));
    else a.w.pairs.push_back(raw_pair_to_dxf_pair(t));
  }
  // The reader keeps an entity's foreign extended data in its common properties too;
  // write it once, from there when present.
  write_kept_xdata(a.w, xdata_of(e.common));
  if (!e.common.xdata().empty()) return;
  bool xdata = false;
  for (const doc::RawTag& t : tags) {
    if (t.code == 1001) xdata = true;
    if (xdata && t.code >= 1000) a.w.pairs.push_back(kept_xdata_pair(a.w, t));
  }
}

}  // namespace quodra::io
