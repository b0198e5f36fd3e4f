// Writing a DWG file: the document completed with handles and the minimum objects, the
// class list extended for the class-numbered types written, the header variables and
// every record encoded, then laid out by the container.
#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "base/ascii.h"
#include "dwg/codec/document_lookup.h"
#include "dwg/codec/dwg_codec.h"
#include "dwg/codec/entities/entity_fields.h"
#include "dwg/codec/minimum_objects.h"
#include "dwg/codec/pair_text.h"
#include "dwg/codec/objects/header_variables.h"
#include "dwg/codec/r2000/r2000_file.h"
#include "dwg/codec/r2004/data_storage.h"
#include "dwg/codec/r2004/paged_sections.h"
#include "dwg/codec/r2004/paged_write.h"
#include "dwg/codec/r2007/r2007_file.h"
#include "dwg/codec/r2004/string_stream.h"
#include "dwg/codec/records/kept_records.h"
#include "dwg/codec/records/record_framing.h"

namespace quodra::dwg {
namespace {

// The maintenance version of the 2013 samples of other programs.
constexpr std::uint8_t kMaintenance2013 = 125;

struct KnownClass {
  std::string_view dxf, cpp, app;
  bool entity;
};

// Class entries of the class-numbered types, as drawings of this version carry them.
constexpr KnownClass kKnownClasses[] = {
    {"ACDBDICTIONARYWDFLT", "AcDbDictionaryWithDefault", "ObjectDBX Classes", false},
    {"ACDBPLACEHOLDER", "AcDbPlaceHolder", "ObjectDBX Classes", false},
    {"LAYOUT", "AcDbLayout", "ObjectDBX Classes", false},
    {"DICTIONARYVAR", "AcDbDictionaryVar", "ObjectDBX Classes", false},
    {"XRECORD", "AcDbXrecord", "ObjectDBX Classes", false},
    {"LWPOLYLINE", "AcDbPolyline", "ObjectDBX Classes", true},
    {"HATCH", "AcDbHatch", "ObjectDBX Classes", true},
    {"SORTENTSTABLE", "AcDbSortentsTable", "ObjectDBX Classes", false},
    {"DIMASSOC", "AcDbDimAssoc", "ObjectDBX Classes", false},
    {"PLOTSETTINGS", "AcDbPlotSettings", "ObjectDBX Classes", false},
    {"SCALE", "AcDbScale", "ObjectDBX Classes", false},
    {"MATERIAL", "AcDbMaterial", "ObjectDBX Classes", false},
    {"VISUALSTYLE", "AcDbVisualStyle", "ObjectDBX Classes", false},
    {"ACDBDETAILVIEWSTYLE", "AcDbDetailViewStyle", "ObjectDBX Classes", false},
    {"ACDBSECTIONVIEWSTYLE", "AcDbSectionViewStyle", "ObjectDBX Classes", false},
    {"TABLESTYLE", "AcDbTableStyle", "ObjectDBX Classes", false},
    {"MLEADERSTYLE", "AcDbMLeaderStyle", "ACDB_MLEADERSTYLE_CLASS", false},
    {"MULTILEADER", "AcDbMLeader", "ACDB_MLEADER_CLASS", true},
    {"CELLSTYLEMAP", "AcDbCellStyleMap", "ObjectDBX Classes", false},
    {"IMAGE", "AcDbRasterImage", "ISM", true},
    {"IMAGEDEF", "AcDbRasterImageDef", "ISM", false},
    {"IMAGEDEF_REACTOR", "AcDbRasterImageDefReactor", "ISM", false},
    {"RASTERVARIABLES", "AcDbRasterVariables", "ISM", false},
    {"WIPEOUT", "AcDbWipeout", "WipeOut", true},
    {"WIPEOUTVARIABLES", "AcDbWipeoutVariables", "WipeOut", false},
    {"ARC_DIMENSION", "AcDbArcDimension", "ObjectDBX Classes", true},
    {"ACAD_TABLE", "AcDbTable", "ObjectDBX Classes", true},
    {"HELIX", "AcDbHelix", "ObjectDBX Classes", true},
    {"SPATIAL_FILTER", "AcDbSpatialFilter", "ObjectDBX Classes", false},
    {"LAYER_INDEX", "AcDbLayerIndex", "ObjectDBX Classes", false},
    {"SPATIAL_INDEX", "AcDbSpatialIndex", "ObjectDBX Classes", false},
    {"IDBUFFER", "AcDbIdBuffer", "ObjectDBX Classes", false},
    {"OLE2FRAME", "AcDbOle2Frame", "ObjectDBX Classes", true},
    {"MESH", "AcDbSubDMesh", "ObjectDBX Classes", true},
    {"PDFUNDERLAY", "AcDbPdfReference", "ObjectDBX Classes", true},
    {"PDFDEFINITION", "AcDbPdfDefinition", "ObjectDBX Classes", false},
    {"DBCOLOR", "AcDbColor", "ObjectDBX Classes", false},
    {"GEODATA", "AcDbGeoData", "ObjectDBX Classes", false},
};

std::int32_t class_number_of(const DwgDocument& doc, std::string_view dxf_name) {
  for (const auto& c : doc.classes)
    if (base::ascii_iequal(c.dxf_name, dxf_name)) return c.number;
  return -1;
}

void ensure_class(DwgDocument& doc, std::string_view dxf_name, bool entity) {
  if (class_number_of(doc, dxf_name) >= 0) return;
  DwgClass c;
  std::int32_t number = 499;
  for (const auto& k : doc.classes) number = std::max(number, k.number);
  c.number = number + 1;
  c.dxf_name = std::string(dxf_name);
  c.cpp_name = "AcDb" + std::string(dxf_name);
  c.app_name = "ObjectDBX Classes";
  c.is_entity = entity;
  for (const auto& k : kKnownClasses) {
    if (!base::ascii_iequal(k.dxf, dxf_name)) continue;
    c.cpp_name = std::string(k.cpp);
    c.app_name = std::string(k.app);
    c.is_entity = k.entity;
  }
  c.proxy_flags = c.is_entity ? 0 : 0;
  doc.classes.push_back(std::move(c));
}

std::uint64_t control_handle(const DwgDocument& doc, std::string_view table) {
  for (const auto& o : doc.objects)
    if (o.type == "TABLE" && base::ascii_iequal(record_name(o), table)) return o.handle;
  return 0;
}

std::uint64_t dictionary_entry(const DwgDocument& doc, std::uint64_t dict, std::string_view name) {
  const DwgObject* d = doc.object(dict);
  if (!d) return 0;
  for (std::size_t i = 0; i + 1 < d->pairs.size(); ++i)
    if (d->pairs[i].code == 3 && base::ascii_iequal(dxf::pair_value_to_string(d->pairs[i]), name))
      return pair_handle(d->pairs[i + 1]);
  return 0;
}

HeaderHandles header_handles(const DwgDocument& doc, const DocumentLookup& lookup) {
  HeaderHandles h;
  h.block_control = control_handle(doc, "BLOCK_RECORD");
  h.layer_control = control_handle(doc, "LAYER");
  h.style_control = control_handle(doc, "STYLE");
  h.ltype_control = control_handle(doc, "LTYPE");
  h.view_control = control_handle(doc, "VIEW");
  h.ucs_control = control_handle(doc, "UCS");
  h.vport_control = control_handle(doc, "VPORT");
  h.appid_control = control_handle(doc, "APPID");
  h.dimstyle_control = control_handle(doc, "DIMSTYLE");
  h.vx_control = control_handle(doc, "VX_TABLE_RECORD");
  for (const auto& o : doc.objects)
    if (o.type == "DICTIONARY" && o.owner == 0 && !o.is_entity) {
      h.named_objects = o.handle;
      break;
    }
  h.group_dictionary = dictionary_entry(doc, h.named_objects, "ACAD_GROUP");
  h.mlinestyle_dictionary = dictionary_entry(doc, h.named_objects, "ACAD_MLINESTYLE");
  h.layout_dictionary = dictionary_entry(doc, h.named_objects, "ACAD_LAYOUT");
  h.plotsettings_dictionary = dictionary_entry(doc, h.named_objects, "ACAD_PLOTSETTINGS");
  h.plotstylename_dictionary = dictionary_entry(doc, h.named_objects, "ACAD_PLOTSTYLENAME");
  h.material_dictionary = dictionary_entry(doc, h.named_objects, "ACAD_MATERIAL");
  h.color_dictionary = dictionary_entry(doc, h.named_objects, "ACAD_COLOR");
  h.visualstyle_dictionary = dictionary_entry(doc, h.named_objects, "ACAD_VISUALSTYLE");
  h.model_space = lookup.handle_of("BLOCK_RECORD", "*Model_Space");
  h.paper_space = lookup.handle_of("BLOCK_RECORD", "*Paper_Space");
  h.ltype_bylayer = lookup.handle_of("LTYPE", "ByLayer");
  h.ltype_byblock = lookup.handle_of("LTYPE", "ByBlock");
  h.ltype_continuous = lookup.handle_of("LTYPE", "Continuous");
  h.handseed = doc.next_handle;
  return h;
}

// A Julian date as the header holds it (a real) into day and milliseconds.
void julian(const DwgDocument& doc, std::string_view name, std::uint32_t& day, std::uint32_t& ms) {
  const auto* p = header_value(doc, name);
  const double v = p ? dxf::pair_value_as_real(*p) : 0.0;
  if (!(v >= 0 && v < 1e8)) return;
  day = std::uint32_t(std::floor(v));
  ms = std::uint32_t(std::lround((v - std::floor(v)) * 86400000.0));
}

bool is_dictionary(const DwgObject& o) { return o.type == "DICTIONARY" || o.type == "ACDBDICTIONARYWDFLT"; }

// The record without what names the records gone: a dictionary's entries, a draw
// order's entities (331 and their sort handle, 5), a group's members (340) and the
// reactors of any record; none when it names none of them.
std::optional<DwgObject> without_names_of(const DwgObject& o, const std::unordered_set<std::uint64_t>& gone) {
  const bool dictionary = is_dictionary(o), sort_table = o.type == "SORTENTSTABLE", group = o.type == "GROUP";
  auto names_gone = [&](std::size_t k) -> std::size_t {  // the pairs to leave out from k, 0 for none
    const auto& p = o.pairs;
    if (dictionary && p[k].code == 3 && k + 1 < p.size() && (p[k + 1].code == 350 || p[k + 1].code == 360) &&
        gone.contains(pair_handle(p[k + 1])))
      return 2;
    if (sort_table && p[k].code == 331 && gone.contains(pair_handle(p[k])))
      return k + 1 < p.size() && p[k + 1].code == 5 ? 2 : 1;
    if (group && p[k].code == 340 && gone.contains(pair_handle(p[k]))) return 1;
    return 0;
  };
  bool any = false, in_reactors = false;
  for (std::size_t k = 0; k < o.pairs.size() && !any; ++k) {
    if (o.pairs[k].code == 102) in_reactors = pair_text_view(o.pairs[k]) == "{ACAD_REACTORS";
    any = names_gone(k) != 0 || (in_reactors && o.pairs[k].code == 330 && gone.contains(pair_handle(o.pairs[k])));
  }
  if (!any) return std::nullopt;
  DwgObject kept = o;
  kept.pairs.clear();
  in_reactors = false;
  for (std::size_t k = 0; k < o.pairs.size(); ++k) {
    if (o.pairs[k].code == 102) in_reactors = pair_text_view(o.pairs[k]) == "{ACAD_REACTORS";
    if (in_reactors && o.pairs[k].code == 330 && gone.contains(pair_handle(o.pairs[k]))) continue;
    if (const std::size_t n = names_gone(k)) {
      k += n - 1;
      continue;
    }
    kept.pairs.push_back(o.pairs[k]);
  }
  return kept;
}

// The records that hang from those left out go with them, and the records that name them
// lose those names: written, they would be orphans or names of nothing, which the next
// read drops, and a save of that file would differ from this one. `gone` marks the
// records left out so far, `gone_handles` holds those already taken out of the document;
// `encode` writes a dictionary again without such entries.
template <class Encode>
bool leave_out_what_hangs_from(const DwgDocument& doc, std::unordered_set<std::uint64_t> gone_handles,
                               std::vector<char>& gone, std::vector<std::string>& left_out, const Encode& encode,
                               std::vector<std::optional<std::vector<std::uint8_t>>>& encoded) {
  if (gone_handles.empty() && std::find(gone.begin(), gone.end(), 1) == gone.end()) return true;
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> owned;
  for (std::size_t i = 0; i < doc.objects.size(); ++i)
    if (doc.objects[i].owner != 0 && doc.objects[i].owner != doc.objects[i].handle)
      owned[doc.objects[i].owner].push_back(i);
  std::vector<std::uint64_t> pending(gone_handles.begin(), gone_handles.end());
  for (std::size_t i = 0; i < gone.size(); ++i)
    if (gone[i]) pending.push_back(doc.objects[i].handle);
  while (!pending.empty()) {
    const std::uint64_t h = pending.back();
    pending.pop_back();
    gone_handles.insert(h);
    auto it = owned.find(h);
    if (it == owned.end()) continue;
    for (const std::size_t c : it->second) {
      if (gone[c]) continue;
      gone[c] = 1;
      encoded[c].reset();
      left_out.push_back(kept_record_name(doc, doc.objects[c]));
      pending.push_back(doc.objects[c].handle);
    }
  }
  for (std::size_t i = 0; i < doc.objects.size(); ++i) {
    if (gone[i]) continue;
    std::optional<DwgObject> kept = without_names_of(doc.objects[i], gone_handles);
    if (!kept) continue;
    auto bytes = encode(*kept);
    if (!bytes) return false;
    encoded[i] = std::move(*bytes);
  }
  return true;
}

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> write_dwg(const DwgDocument& doc) {
  std::vector<std::string> left_out;
  return write_dwg_listing_left_out(doc, left_out);
}

std::expected<std::vector<std::uint8_t>, std::string> write_dwg_listing_left_out(const DwgDocument& source,
                                                                                 std::vector<std::string>& left_out) {
  const DwgFileVersion version = source.version;
  const bool paged = version >= DwgFileVersion::R2004;
  if (version != DwgFileVersion::R2000 && !paged)
    return std::unexpected(fmt::format(
        "writing DWG version {} is not supported yet (Quodra writes DWG 2000, 2004, 2007, 2010, 2013 and 2018)",
        version_magic(version)));
  DwgDocument doc = source;
  // The data storage of a file of 2013 on goes back whole into a file of its version: its
  // data are found by the handles of the records they belong to, which a save keeps.
  std::vector<std::uint8_t> storage;
  std::unordered_set<std::uint64_t> stored;  // the records with modeller data in it
  if (version >= DwgFileVersion::R2013 && version == doc.data_storage_version && !doc.data_storage_section.empty())
    if (auto data = r2004::read_data_storage(doc.data_storage_section)) {
      storage = std::move(doc.data_storage_section);
      for (const r2004::StoredDatum& d : *data)
        if (d.schema == r2004::kModelerDataSchema) stored.insert(d.handle);
    }
  doc.data_storage_section.clear();
  // A solid whose modeller text did not reach the document, nor its data the data
  // storage written, would be written as an empty shell that other programs open as
  // nothing: it is left out and named instead.
  std::unordered_set<std::uint64_t> shells;
  std::erase_if(doc.objects, [&](const DwgObject& o) {
    if (!o.is_entity || o.undecoded() || !entities::is_modeler_type(o.type) || entities::has_modeler_text(o.pairs) ||
        stored.contains(o.handle))
      return false;
    left_out.push_back(o.type);
    shells.insert(o.handle);
    return true;
  });
  // Whether the header and class sections carry a high size word follows from the
  // maintenance version in 2010 and 2013 files (above 3) and always from 2018. Other
  // readers take every 2013 file to carry it, as the files of that version that other
  // programs write do (their maintenance versions are far above 3): a 2013 file gets
  // such a maintenance version, so that both readings agree.
  if (version == DwgFileVersion::R2013 && doc.maintenance <= 3) doc.maintenance = kMaintenance2013;
  complete_minimum_objects(doc);
  set_header_value(doc, "$HANDSEED", handle_pair(5, doc.next_handle));

  // Class entries for every class-numbered type written.
  for (const auto& o : doc.objects) {
    if (o.undecoded()) continue;
    const ObjectCodec* c = codec_for_object(o, version);
    if (c && c->type_code < 0) ensure_class(doc, o.type, o.is_entity);
  }
  const IndexedLookup lookup(doc);
  const HeaderHandles handles = header_handles(doc, lookup);

  r2000::FileParts parts;
  parts.maintenance = doc.maintenance;
  parts.code_page = doc.code_page;
  parts.handles = handles;
  if (const auto* m = header_value(doc, "$MEASUREMENT")) parts.measurement = std::uint16_t(dxf::pair_value_as_int(*m));
  julian(doc, "$TDCREATE", parts.create_day, parts.create_ms);
  julian(doc, "$TDUPDATE", parts.update_day, parts.update_ms);
  {
    // From 2007 on texts and references go to streams of their own after the main data.
    const bool split = version >= DwgFileVersion::R2007;
    BitWriter w, strings, refs;
    EncodeContext ctx;
    ctx.version = doc.version;
    ctx.data = &w;
    ctx.strings = split ? &strings : &w;
    ctx.handles = split ? &refs : &w;
    ctx.document = &doc;
    ctx.lookup = &lookup;
    if (!encode_header_variables(ctx, doc.header, handles))
      return std::unexpected(std::string("the header variables could not be written"));
    std::uint64_t handles_bit = 0;
    if (split) {
      r2004::append_string_stream(w, strings);
      handles_bit = w.position();
      w.append(refs);
    }
    w.align();
    parts.header_data = w.take();
    if (paged)
      parts.header_data = r2004::frame_paged_section(parts.header_data, handles_bit, r2000::kHeaderStart,
                                                     r2000::kHeaderEnd, version, doc.maintenance);
  }
  parts.classes_data = paged ? r2004::encode_classes_section(doc.classes, version, doc.maintenance, doc.code_page)
                             : r2000::encode_classes(doc.classes, doc.code_page);

  std::vector<std::string> texts_cut;
  RecordEncodeEnv env{&doc, &lookup, handles.model_space, handles.paper_space, &class_number_of, nullptr, &lookup,
                      &texts_cut};
  std::vector<std::optional<std::vector<std::uint8_t>>> encoded(doc.objects.size());
  std::vector<char> gone(doc.objects.size(), 0);
  for (std::size_t i = 0; i < doc.objects.size(); ++i) {
    const DwgObject& o = doc.objects[i];
    auto bytes = encode_record(o, env);
    if (!bytes) {
      // A record that cannot be written is left out; structural ones end the write.
      if (o.type == "TABLE" || o.type == "BLOCK_RECORD" || o.handle == handles.named_objects)
        return std::unexpected(fmt::format("the {} record {:X} could not be written: {}", o.type, o.handle, bytes.error()));
      left_out.push_back(kept_record_left_out_name(doc, o));
      gone[i] = 1;
      continue;
    }
    encoded[i] = std::move(*bytes);
  }
  if (!leave_out_what_hangs_from(doc, std::move(shells), gone, left_out,
                                 [&](const DwgObject& o) { return encode_record(o, env); }, encoded))
    return std::unexpected(std::string("a dictionary could not be written without the records left out"));
  parts.records.reserve(doc.objects.size());
  for (std::size_t i = 0; i < doc.objects.size(); ++i)
    if (encoded[i]) parts.records.emplace_back(doc.objects[i].handle, std::move(*encoded[i]));
  // Written, but not whole: said with the records left out, so the save tells of it.
  for (const std::string& type : texts_cut) left_out.push_back(fmt::format("{} (a text cut to the {} characters a DWG text holds)", type, kMaxTextUnits));
  if (!paged) return r2000::assemble_file(parts);
  r2004::PagedParts paged_parts;
  paged_parts.version = version;
  paged_parts.maintenance = doc.maintenance;
  paged_parts.code_page = doc.code_page;
  paged_parts.header_section = std::move(parts.header_data);
  paged_parts.classes_section = std::move(parts.classes_data);
  paged_parts.records = std::move(parts.records);
  paged_parts.handseed = handles.handseed;
  paged_parts.measurement = parts.measurement;
  paged_parts.create_day = parts.create_day;
  paged_parts.create_ms = parts.create_ms;
  paged_parts.update_day = parts.update_day;
  paged_parts.update_ms = parts.update_ms;
  paged_parts.data_storage = std::move(storage);
  if (version == DwgFileVersion::R2007) return r2007::from_paged_file(r2004::assemble_paged_file(paged_parts));
  return r2004::assemble_paged_file(paged_parts);
}

}  // namespace quodra::dwg
