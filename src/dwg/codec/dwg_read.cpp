// Reading a DWG file: the container's sections, the header variables, the classes and
// every record the object map lists, in failsafe mode.
#include <fmt/core.h>

#include <unordered_set>

#include "dwg/codec/dwg_codec.h"
#include "dwg/codec/dwg_records.h"
#include "dwg/codec/objects/header_variables.h"
#include "dwg/codec/r2000/r2000_file.h"
#include "dwg/codec/read_assembly.h"
#include "dwg/codec/records/record_framing.h"

namespace quodra::dwg {
namespace {

std::string unsupported(DwgFileVersion v) {
  return fmt::format("reading DWG version {} is not supported yet (Quodra reads DWG 2000)", version_magic(v));
}

const DwgSectionLocator* locator(const r2000::FileHeader& h, std::uint8_t number) {
  for (const auto& l : h.locators)
    if (l.number == number) return &l;
  return nullptr;
}

}  // namespace

std::expected<DwgSectionMap, std::string> read_dwg_section_map(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 6) return std::unexpected(std::string("the file is too short for a DWG file"));
  auto v = version_from_magic(std::string_view(reinterpret_cast<const char*>(bytes.data()), 6));
  if (!v) return std::unexpected(std::string("the file is not a DWG file"));
  if (*v > DwgFileVersion::R2000) return std::unexpected(unsupported(*v));
  auto h = r2000::read_file_header(bytes);
  if (!h) return std::unexpected(h.error());
  DwgSectionMap map;
  map.version = h->version;
  map.locators = h->locators;
  return map;
}

namespace {

// The whole read; with `keep_records` the decoded records are handed out as they are,
// before names are resolved and objects ordered.
std::expected<DwgRead, std::string> read_file(std::span<const std::uint8_t> bytes,
                                              std::vector<DecodedRecord>* keep_records) {
  if (bytes.size() < 6) return std::unexpected(std::string("the file is too short for a DWG file"));
  auto v = version_from_magic(std::string_view(reinterpret_cast<const char*>(bytes.data()), 6));
  if (!v) return std::unexpected(std::string("the file is not a DWG file"));
  if (*v != DwgFileVersion::R2000) return std::unexpected(unsupported(*v));
  auto fh = r2000::read_file_header(bytes);
  if (!fh) return std::unexpected(fh.error());

  DwgRead result;
  DwgDocument& doc = result.document;
  DwgReadReport& report = result.report;
  doc.version = fh->version;
  doc.maintenance = fh->maintenance;
  doc.code_page = fh->code_page;
  if (!fh->crc_ok) report.notices.push_back({"the DWG file header's CRC does not match", std::nullopt});

  const auto* hl = locator(*fh, r2000::kHeaderVars);
  if (!hl) return std::unexpected(std::string("the DWG file has no header variables section"));
  auto header_data = r2000::read_framed_section(bytes, *hl, r2000::kHeaderStart, "header variables");
  if (!header_data) return std::unexpected(header_data.error());

  if (const auto* cl = locator(*fh, r2000::kClasses)) {
    auto data = r2000::read_framed_section(bytes, *cl, r2000::kClassesStart, "classes");
    auto classes = data ? r2000::decode_classes(*data, doc.code_page)
                        : std::expected<std::vector<DwgClass>, std::string>(std::unexpected(data.error()));
    if (classes) doc.classes = std::move(*classes);
    else report.notices.push_back({"Failsafe: " + classes.error(), std::nullopt});
  }

  DecodedHeader header;
  {
    BitReader r(*header_data);
    DecodeContext ctx;
    ctx.version = doc.version;
    ctx.data = &r;
    ctx.strings = &r;
    ctx.handles = &r;
    ctx.document = &doc;
    if (!decode_header_variables(ctx, header))
      report.notices.push_back({"Failsafe: the header variables section ends early", std::nullopt});
  }

  const auto* ml = locator(*fh, r2000::kObjectMap);
  std::size_t bad_chunks = 0;
  auto map = ml ? r2000::read_object_map(bytes, ml->offset, &bad_chunks)
                : std::expected<std::vector<r2000::MapEntry>, std::string>(
                      std::unexpected(std::string("the DWG file has no object map")));
  if (!map) {
    // Why the objects were not read comes first: it is what the open reports.
    report.notices.insert(report.notices.begin(), {"Failsafe: " + map.error(), std::nullopt});
    doc.header = std::move(header.pairs);
    return result;
  }
  if (bad_chunks) report.notices.push_back({fmt::format("{} chunks of the object map fail their CRC", bad_chunks), std::nullopt});
  report.objects_read = true;
  report.listed = map->size();

  RecordDecodeEnv env{&doc, header.handles.model_space, header.handles.paper_space, nullptr};
  std::vector<DecodedRecord> records;
  records.reserve(map->size());
  std::unordered_set<std::uint64_t> seen;
  std::uint64_t max_handle = 0;
  std::uint64_t record_bytes = 0;
  bool overlap_noted = false;
  for (const auto& e : *map) {
    if (e.offset < 0 || !seen.insert(e.handle).second) {
      ++report.left_out;
      report.notices.push_back({fmt::format("the object map lists handle {:X} twice or at a bad offset", e.handle), std::nullopt});
      continue;
    }
    // Records of a sound file do not overlap, so together they hold at most the file's
    // bytes; a map that points many handles at the same large record would otherwise
    // make the read copy it again for each of them.
    if (std::uint64_t(e.offset) < bytes.size()) {
      BitReader ms(bytes, std::uint64_t(e.offset) * 8);
      const std::uint64_t size = ms.ms();
      record_bytes += ms.failed() ? 0 : size;
      if (record_bytes > 2 * std::uint64_t(bytes.size()) + (1u << 20)) {
        ++report.left_out;
        if (!overlap_noted)
          report.notices.push_back({"the object map's records overlap; the records after that are left out", std::nullopt});
        overlap_noted = true;
        continue;
      }
    }
    auto rec = decode_record(bytes, std::uint64_t(e.offset), env);
    if (!rec) {
      ++report.left_out;
      report.notices.push_back({fmt::format("object {:X}: {}", e.handle, rec.error()), std::nullopt});
      continue;
    }
    if (rec->object.handle != e.handle) {
      // The record is not the one the map names: keep it raw under the map's handle.
      if (rec->failure.empty()) rec->failure = "its handle differs from the object map's";
      rec->object.pairs.clear();
      rec->name_refs.clear();
      rec->object.handle = e.handle;
      if (!rec->object.raw) {
        BitReader ms(bytes, std::uint64_t(e.offset) * 8);
        const std::uint64_t size = ms.ms();
        const std::uint64_t start = ms.position() / 8;
        rec->object.raw = DwgObject::Raw{
            std::string(reinterpret_cast<const char*>(bytes.data() + start), std::size_t(size)), doc.version,
            rec->type_code, 0};
      }
    }
    if (!rec->failure.empty()) {
      ++report.left_out;
      report.notices.push_back({fmt::format("object {:X} ({}): {}", e.handle, rec->object.type, rec->failure),
                                rec->object.type});
    }
    max_handle = std::max(max_handle, e.handle);
    records.push_back(std::move(*rec));
  }

  if (keep_records) {
    *keep_records = std::move(records);
    return result;
  }
  name_layout_blocks(records, header.handles.paper_space);
  // Names are looked up over the records where they are, before they move into order.
  {
    DwgDocument names;
    names.objects.reserve(records.size());
    for (const auto& r : records) {
      DwgObject o;
      o.type = r.object.type;
      o.handle = r.object.handle;
      if (const auto* p = find_pair(r.object, 2)) o.pairs.push_back(*p);
      names.objects.push_back(std::move(o));
    }
    names.reindex();
    resolve_name_references(records, names);
    resolve_header_names(header, names);
  }
  order_into_document(std::move(records), header.handles, doc);
  doc.header = std::move(header.pairs);
  doc.next_handle = std::max<std::uint64_t>(header.handles.handseed, max_handle + 1);
  return result;
}

}  // namespace

std::expected<DwgRead, std::string> read_dwg(std::span<const std::uint8_t> bytes) { return read_file(bytes, nullptr); }

std::expected<std::vector<DecodedRecord>, std::string> read_dwg_records(std::span<const std::uint8_t> bytes) {
  std::vector<DecodedRecord> records;
  auto r = read_file(bytes, &records);
  if (!r) return std::unexpected(r.error());
  return records;
}

}  // namespace quodra::dwg
