// Reading a DWG file: the container's sections, the header variables, the classes and
// every record the object map lists, in failsafe mode.
#include <fmt/core.h>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

#include "dwg/codec/dwg_codec.h"
#include "dwg/codec/dwg_records.h"
#include "dwg/codec/pair_text.h"
#include "dwg/codec/fresh_memory.h"
#include "dwg/codec/objects/block_records.h"
#include "dwg/codec/objects/header_variables.h"
#include "dwg/codec/objects/read_finish.h"
#include "dwg/codec/r2000/r2000_file.h"
#include "dwg/codec/r2004/data_storage.h"
#include "dwg/codec/r2004/paged_sections.h"
#include "dwg/codec/r2007/r2007_file.h"
#include "dwg/codec/read_assembly.h"
#include "dwg/codec/records/record_framing.h"

namespace quodra::dwg {
namespace {

std::string unsupported(std::string_view magic) {
  return fmt::format("reading DWG version {} is not supported yet (Quodra reads DWG 2000, 2004, 2007, 2010, 2013 and 2018)",
                     magic);
}

// The flat container of 2000, or the paged ones of 2004, 2010, 2013 and 2018 and of 2007.
bool paged(DwgFileVersion v) { return v >= DwgFileVersion::R2004; }
bool readable(DwgFileVersion v) { return v == DwgFileVersion::R2000 || paged(v); }

// The data the records of the file name but do not carry, in their DXF form; when they
// do not read, the open says so and the solids that name them open without them.
void take_data_storage(std::vector<std::uint8_t>&& section, DwgDocument& doc, DwgReadReport& report) {
  auto data = r2004::read_data_storage(section);
  if (!data) {
    report.notices.push_back({data.error() + "; the modeller data of its solids, regions and bodies is left out", std::nullopt});
    return;
  }
  std::size_t unknown = 0;
  doc.data_storage = r2004::data_storage_pairs(*data, unknown);
  doc.data_storage_section = std::move(section);
  doc.data_storage_version = doc.version;
  if (unknown != 0)
    report.notices.push_back(
        {fmt::format("{} data of the DWG file's data storage are of kinds a DXF file doesn't hold: a DXF save leaves them out, a DWG save of its version keeps them",
                     unknown),
         std::nullopt});
}

// "AC" and four digits: the version mark of every DWG file from release 10 on, also of
// the versions this reader has no name for (AC1009, AC1012 and older).
bool dwg_version_mark(std::string_view six) {
  return six.size() == 6 && six.starts_with("AC") &&
         std::all_of(six.begin() + 2, six.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string_view first_six(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), std::min<std::size_t>(bytes.size(), 6)};
}

// The version read from the first six bytes, or the text of why the file cannot be read.
std::expected<DwgFileVersion, std::string> readable_version(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 6) return std::unexpected(std::string("the file is too short for a DWG file"));
  if (std::optional<std::string> why = unreadable_dwg_version(bytes)) return std::unexpected(std::move(*why));
  if (std::optional<DwgFileVersion> v = version_from_magic(first_six(bytes))) return *v;
  return std::unexpected(std::string("the file is not a DWG file"));
}

const DwgSectionLocator* locator(const r2000::FileHeader& h, std::uint8_t number) {
  for (const auto& l : h.locators)
    if (l.number == number) return &l;
  return nullptr;
}

}  // namespace

std::optional<std::string> unreadable_dwg_version(std::span<const std::uint8_t> head) {
  if (head.size() < 6) return std::nullopt;
  const std::string_view six = first_six(head);
  const std::optional<DwgFileVersion> v = version_from_magic(six);
  if (v ? readable(*v) : !dwg_version_mark(six)) return std::nullopt;
  return unsupported(six);
}

std::expected<DwgSectionMap, std::string> read_dwg_section_map(std::span<const std::uint8_t> bytes) {
  auto v = readable_version(bytes);
  if (!v) return std::unexpected(v.error());
  if (*v == DwgFileVersion::R2007) return r2007::read_section_map(bytes);
  if (paged(*v)) {
    auto c = r2004::read_container(bytes);
    if (!c) return std::unexpected(c.error());
    DwgSectionMap map;
    map.version = *v;
    for (const auto& s : c->sections) {
      DwgDataSection d{s.name, s.total_size, s.pages.size(), s.max_page_size, {}};
      std::uint64_t left = s.total_size;
      for (const auto& pg : s.pages) {
        const std::uint64_t unpacked = std::min<std::uint64_t>(left, s.max_page_size);
        d.pages.push_back({pg.data_size, unpacked});
        left -= unpacked;
      }
      map.sections.push_back(std::move(d));
    }
    return map;
  }
  auto h = r2000::read_file_header(bytes);
  if (!h) return std::unexpected(h.error());
  DwgSectionMap map;
  map.version = h->version;
  map.locators = h->locators;
  return map;
}

namespace {

// The header names the current multiline style, as DXF does, by its entry in the
// dictionary that owns it, in the letter case given there (a record STANDARD under the
// entry Standard); the records that refer to a style keep its record's name. `names`
// holds the records' names, looked up once those are resolved.
void name_multiline_styles_by_entry(const std::vector<DecodedRecord>& records, DwgDocument& names) {
  std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> styles_of;  // dictionary -> its styles
  for (const DecodedRecord& r : records)
    if (r.object.type == "MLINESTYLE" && r.object.owner != 0) styles_of[r.object.owner].push_back(r.object.handle);
  if (styles_of.empty()) return;
  for (const DecodedRecord& r : records) {
    if (r.object.type != "DICTIONARY") continue;
    const auto styles = styles_of.find(r.object.handle);
    if (styles == styles_of.end()) continue;
    const auto& p = r.object.pairs;
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
      if (p[i].code != 3 || (p[i + 1].code != 350 && p[i + 1].code != 360)) continue;
      const std::uint64_t h = pair_handle(p[i + 1]);
      if (std::find(styles->second.begin(), styles->second.end(), h) == styles->second.end()) continue;
      if (DwgObject* named = names.object(h); named && !named->pairs.empty()) named->pairs.front() = dxf::DxfPair::text(2, pair_text_view(p[i]));
    }
  }
}

// The whole read; with `keep_records` the decoded records are handed out as they are,
// before names are resolved and objects ordered.
std::expected<DwgRead, std::string> read_file(std::span<const std::uint8_t> bytes,
                                              std::vector<DecodedRecord>* keep_records, bool keep_bytes = false) {
  auto v = readable_version(bytes);
  if (!v) return std::unexpected(v.error());

  DwgRead result;
  DwgDocument& doc = result.document;
  DwgReadReport& report = result.report;
  // What the container gives: the header variables' streams, the classes, the object
  // map and the bytes its offsets count in (the file before 2004, a section after).
  r2004::PagedSections sections;
  r2004::SectionStreams header_streams;
  std::span<const std::uint8_t> objects = bytes;
  std::size_t bad_chunks = 0;
  std::optional<std::int16_t> measurement;
  std::expected<std::vector<r2000::MapEntry>, std::string> map =
      std::unexpected(std::string("the DWG file has no object map"));
  auto take_classes = [&](std::expected<std::vector<DwgClass>, std::string> classes) {
    if (classes) doc.classes = std::move(*classes);
    else report.notices.push_back({"Failsafe: " + classes.error(), std::nullopt});
  };
  if (!paged(*v)) {
    auto fh = r2000::read_file_header(bytes);
    if (!fh) return std::unexpected(fh.error());
    doc.version = fh->version;
    doc.maintenance = fh->maintenance;
    doc.code_page = fh->code_page;
    if (!fh->crc_ok) report.notices.push_back({"the DWG file header's CRC does not match", std::nullopt});

    const auto* hl = locator(*fh, r2000::kHeaderVars);
    if (!hl) return std::unexpected(std::string("the DWG file has no header variables section"));
    auto header_data = r2000::read_framed_section(bytes, *hl, r2000::kHeaderStart, "header variables");
    if (!header_data) return std::unexpected(header_data.error());
    header_streams.data = BitReader(*header_data);

    if (const auto* cl = locator(*fh, r2000::kClasses)) {
      auto data = r2000::read_framed_section(bytes, *cl, r2000::kClassesStart, "classes");
      take_classes(data ? r2000::decode_classes(*data, doc.code_page)
                        : std::expected<std::vector<DwgClass>, std::string>(std::unexpected(data.error())));
    }
    if (const auto* ml = locator(*fh, r2000::kObjectMap)) map = r2000::read_object_map(bytes, ml->offset, &bad_chunks);
    if (const auto* tl = locator(*fh, r2000::kTemplate);
        tl && tl->size >= 0 && tl->offset <= bytes.size() && std::uint64_t(tl->size) <= bytes.size() - tl->offset)
      measurement = r2000::template_measurement(bytes.subspan(std::size_t(tl->offset), std::size_t(tl->size)), doc.version);
  } else {
    auto s = *v == DwgFileVersion::R2007 ? r2007::read_paged_sections(bytes) : r2004::read_paged_sections(bytes);
    if (!s) return std::unexpected(s.error());
    sections = std::move(*s);
    doc.version = *v;
    doc.maintenance = sections.container.maintenance;
    doc.code_page = sections.container.code_page;
    if (!sections.container.header_crc_ok)
      report.notices.push_back({"the DWG file header's CRC does not match", std::nullopt});
    auto hs = r2004::open_header_section(sections.header, doc.version, doc.maintenance);
    if (!hs) return std::unexpected(hs.error());
    header_streams = std::move(*hs);
    if (!sections.classes.empty()) {
      auto cs = r2004::open_framed_section(sections.classes, r2000::kClassesStart, doc.version, doc.maintenance,
                                           "classes");
      take_classes(cs ? r2004::decode_classes(*cs, doc.version, doc.code_page)
                      : std::expected<std::vector<DwgClass>, std::string>(std::unexpected(cs.error())));
    }
    map = r2000::read_object_map(sections.handles, 0, &bad_chunks);
    objects = sections.objects;
    measurement = r2000::template_measurement(sections.template_bytes, doc.version);
    if (!sections.data_storage.empty()) take_data_storage(std::move(sections.data_storage), doc, report);
  }

  DecodedHeader header;
  {
    DecodeContext ctx;
    ctx.version = doc.version;
    ctx.data = &header_streams.data;
    // Before 2007 the three are one stream.
    const bool split = doc.version >= DwgFileVersion::R2007;
    ctx.strings = split ? &header_streams.strings : &header_streams.data;
    ctx.handles = split ? &header_streams.handles : &header_streams.data;
    ctx.document = &doc;
    if (!decode_header_variables(ctx, header, measurement))
      report.notices.push_back({"Failsafe: the header variables section ends early", std::nullopt});
  }

  if (!map) {
    // Why the objects were not read comes first: it is what the open reports.
    report.notices.insert(report.notices.begin(), {"Failsafe: " + map.error(), std::nullopt});
    doc.header = std::move(header.pairs);
    return result;
  }
  if (bad_chunks) report.notices.push_back({fmt::format("{} chunks of the object map fail their CRC", bad_chunks), std::nullopt});
  report.objects_read = true;
  report.listed = map->size();

  // Which records are decoded is settled in map order first (a handle listed twice, and
  // the records past an overlap, are left out); the records are then decoded side by side
  // and taken in map order again, so the document does not depend on the threads.
  enum class Entry : std::uint8_t { Decode, Repeated, Overlapping };
  std::vector<Entry> entries(map->size(), Entry::Decode);
  {
    HandleIndex seen;  // holds no 0, which is told apart
    seen.reserve(map->size());
    bool zero_seen = false;
    auto first_time = [&](std::uint64_t handle, std::size_t i) {
      return handle == 0 ? !std::exchange(zero_seen, true) : seen.insert(handle, i);
    };
    // Each record's size is read side by side first: the walk in map order is then only
    // sums and look-ups.
    std::vector<std::uint64_t> sizes(map->size(), 0);
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, map->size(), 4096), [&](const tbb::blocked_range<std::size_t>& r) {
      for (std::size_t i = r.begin(); i != r.end(); ++i) {
        const std::int64_t offset = (*map)[i].offset;
        if (offset < 0 || std::uint64_t(offset) >= objects.size()) continue;
        BitReader ms(objects, std::uint64_t(offset) * 8);
        const std::uint64_t size = ms.ms();
        sizes[i] = ms.failed() ? 0 : size;
      }
    });
    std::uint64_t record_bytes = 0;
    bool overlapped = false;
    for (std::size_t i = 0; i < map->size(); ++i) {
      const auto& e = (*map)[i];
      if (e.offset < 0 || !first_time(e.handle, i)) {
        entries[i] = Entry::Repeated;
        continue;
      }
      // Records of a sound file do not overlap, so together they hold at most the bytes
      // they lie in; a map that points many handles at the same large record would
      // otherwise make the read copy it again for each of them.
      if (std::uint64_t(e.offset) < objects.size()) {
        record_bytes += sizes[i];
        if (overlapped || record_bytes > 2 * std::uint64_t(objects.size()) + (1u << 20)) {
          entries[i] = Entry::Overlapping;
          overlapped = true;
        }
      }
    }
  }
  // Most records depend on nothing but their own bytes. Those that do are decoded again,
  // one after the other in map order: a table's merged cells draw on one budget for the
  // whole file, the block table tells the block records how to number their names, and a
  // record that failed may have failed on either. Each record is decoded into its place
  // in map order; one that cannot be framed leaves its failure beside it instead.
  std::vector<DecodedRecord> records;
  resize_populated(records, map->size());
  std::vector<std::unique_ptr<std::string>> unframed(map->size());
  auto take = [&](std::size_t i, std::expected<DecodedRecord, std::string> rec) {
    if (rec) {
      records[i] = std::move(*rec);
      unframed[i].reset();
    } else {
      records[i] = DecodedRecord();
      unframed[i] = std::make_unique<std::string>(std::move(rec.error()));
    }
  };
  std::vector<char> again(map->size(), 0);
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, map->size(), 256), [&](const tbb::blocked_range<std::size_t>& r) {
    for (std::size_t i = r.begin(); i != r.end(); ++i) {
      if (entries[i] != Entry::Decode) continue;
      std::uint64_t budget = kMergedCellBudget;
      RecordDecodeEnv own{&doc,    header.handles.model_space, header.handles.paper_space, nullptr, &budget,
                          keep_bytes, !keep_records};
      take(i, decode_record(objects, std::uint64_t((*map)[i].offset), own));
      const DecodedRecord& rec = records[i];
      again[i] = budget != kMergedCellBudget || unframed[i] || !rec.failure.empty() || rec.object.type == "TABLE" ||
                 rec.object.type == "BLOCK_RECORD";
    }
  });
  obj::start_block_naming(&doc, header.handles.paper_space);
  std::uint64_t merged_cell_budget = kMergedCellBudget;
  RecordDecodeEnv env{&doc,       header.handles.model_space, header.handles.paper_space, nullptr, &merged_cell_budget,
                      keep_bytes, !keep_records};
  for (std::size_t i = 0; i < map->size(); ++i)
    if (again[i]) take(i, decode_record(objects, std::uint64_t((*map)[i].offset), env));

  // The records kept are settled in map order, with their notices; when some are left
  // out, the others then move to their places side by side.
  std::vector<std::size_t> place(map->size(), SIZE_MAX);
  std::size_t kept = 0;
  std::uint64_t max_handle = 0;
  bool overlap_noted = false;
  // Which records are kept as they were decoded, with nothing to note, is found side by
  // side: the walk in map order then reads no record but the others.
  std::vector<char> plain(map->size(), 0);
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, map->size(), 1024), [&](const tbb::blocked_range<std::size_t>& r) {
    for (std::size_t i = r.begin(); i != r.end(); ++i) {
      if (entries[i] != Entry::Decode) continue;
      plain[i] = !unframed[i] && records[i].object.handle == (*map)[i].handle && records[i].failure.empty();
    }
  });
  // The bytes of a record as the file holds them, from its type field on.
  auto keep_record_bytes = [&](DecodedRecord& rec, std::int64_t offset) {
    BitReader ms(objects, std::uint64_t(offset) * 8);
    const std::uint64_t size = ms.ms();
    const std::uint64_t handle_bits = doc.version >= DwgFileVersion::R2010 ? ms.umc() : 0;
    const std::uint64_t start = ms.position() / 8;
    rec.object.raw = DwgObject::Raw{
        std::string(reinterpret_cast<const char*>(objects.data() + start), std::size_t(size)), doc.version,
        rec.type_code, handle_bits};
  };
  for (std::size_t i = 0; i < map->size(); ++i) {
    const auto& e = (*map)[i];
    if (plain[i]) {
      // The records handed out for checks keep their bytes even when decoded, to be
      // compared with what the codecs write back.
      if (keep_records) keep_record_bytes(records[i], e.offset);
      max_handle = std::max(max_handle, e.handle);
      place[i] = kept++;
      continue;
    }
    if (entries[i] == Entry::Repeated) {
      ++report.left_out;
      report.notices.push_back({fmt::format("the object map lists handle {:X} twice or at a bad offset", e.handle), std::nullopt});
      continue;
    }
    if (entries[i] == Entry::Overlapping) {
      ++report.left_out;
      if (!overlap_noted)
        report.notices.push_back({"the object map's records overlap; the records after that are left out", std::nullopt});
      overlap_noted = true;
      continue;
    }
    if (unframed[i]) {
      ++report.left_out;
      report.notices.push_back({fmt::format("object {:X}: {}", e.handle, *unframed[i]), std::nullopt});
      continue;
    }
    DecodedRecord* rec = &records[i];
    if (rec->object.handle != e.handle) {
      // The record is not the one the map names: keep it raw under the map's handle.
      if (rec->failure.empty()) rec->failure = "its handle differs from the object map's";
      rec->object.pairs.clear();
      rec->name_refs.clear();
      rec->object.handle = e.handle;
      if (!rec->object.raw) keep_record_bytes(*rec, e.offset);
    }
    if (keep_records && !rec->object.raw) keep_record_bytes(*rec, e.offset);
    if (!rec->failure.empty()) {
      ++report.left_out;
      report.notices.push_back({fmt::format("object {:X} ({}): {}", e.handle, rec->object.type, rec->failure),
                                rec->object.type});
    }
    max_handle = std::max(max_handle, e.handle);
    place[i] = kept++;
  }
  std::vector<std::unique_ptr<std::string>>().swap(unframed);
  if (kept != records.size()) {
    std::vector<DecodedRecord> compact;
    resize_populated(compact, kept);
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, map->size(), 1024),
                      [&](const tbb::blocked_range<std::size_t>& r) {
                        for (std::size_t i = r.begin(); i != r.end(); ++i)
                          if (place[i] != SIZE_MAX) compact[place[i]] = std::move(records[i]);
                      });
    records.swap(compact);
  }

  if (keep_records) {
    *keep_records = std::move(records);
    return result;
  }
  name_layout_blocks(records, header.handles.paper_space);
  name_anonymous_blocks(records, &doc);
  // Names are looked up over the records where they are, before they move into order.
  // Only the records that have a name are looked up: a reference to one without a name
  // gets "" as does a reference to no record, and most records are nameless entities.
  {
    std::vector<const dxf::DxfPair*> name_of(records.size());
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, records.size(), 1024),
                      [&](const tbb::blocked_range<std::size_t>& r) {
                        for (std::size_t i = r.begin(); i != r.end(); ++i) name_of[i] = find_pair(records[i].object, 2);
                      });
    DwgDocument names;
    for (std::size_t i = 0; i < records.size(); ++i)
      if (name_of[i]) {
        DwgObject& o = names.objects.emplace_back();
        o.handle = records[i].object.handle;
        o.pairs.push_back(*name_of[i]);
      }
    names.reindex();
    resolve_name_references(records, names);
    name_multiline_styles_by_entry(records, names);
    resolve_header_names(header, names);
  }
  order_into_document(records, header.handles, doc);
  // Freeing what else the records held took a large drawing's read longer than putting
  // them in order; it is freed with the read, which the reader program never takes apart.
  result.leftovers = std::make_shared<const std::vector<DecodedRecord>>(std::move(records));
  doc.header = std::move(header.pairs);
  finish_read_document(doc, header.handles.paper_space);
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

std::expected<std::vector<DecodedRecord>, std::string> read_dwg_records_with_bytes(std::span<const std::uint8_t> bytes) {
  std::vector<DecodedRecord> records;
  auto r = read_file(bytes, &records, true);
  if (!r) return std::unexpected(r.error());
  return records;
}

}  // namespace quodra::dwg
