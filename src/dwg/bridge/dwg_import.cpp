// The DWG open, step by step; each step that may abort inside the reader-writer is
// fenced so that the abort becomes the step's own sentence.
#include "dwg/bridge/dwg_import.h"

#include <fmt/format.h>

#include <tbb/parallel_invoke.h>

#include <algorithm>

#include "dwg/bridge/application_objects.h"
#include "dwg/bridge/open_passes.h"
#include "dwg/bridge/read_report_messages.h"
#include "dwg/bridge/read_repairs.h"

namespace quodra::dwg {

namespace {

std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }
std::uint64_t sat_mul(std::uint64_t a, std::uint64_t b) {
  if (a != 0 && b > UINT64_MAX / a) return UINT64_MAX;
  return a * b;
}

std::string_view without_failsafe_prefixes(std::string_view message) {
  constexpr std::string_view kPrefix = "Failsafe: ";
  while (message.starts_with(kPrefix)) message.remove_prefix(kPrefix.size());
  return message;
}

// Whether every object kept undecoded can be one of the records the read left out (a
// record it could not read is kept as it was), type by type, so that the warning of those
// tells of it too.
bool undecoded_among_left_out(const DwgDocument& doc, const TypeCounts& left_out) {
  TypeCounts undecoded;
  for (const auto& obj : doc.objects)
    if (obj.undecoded()) ++undecoded[dwg_type_name(std::string_view(obj.type))];
  for (const auto& [type, n] : undecoded)
    if (auto it = left_out.find(type); it == left_out.end() || it->second < n) return false;
  return true;
}

}  // namespace

std::string format_megabytes(std::uint64_t bytes) {
  const double mb = static_cast<double>(bytes) / 1'048'576.0;
  if (mb >= 100.0) return fmt::format("{:.0f} MB", mb);
  return fmt::format("{:.1f} MB", mb);
}

std::string dwg_too_large_message(std::uint64_t length, std::uint64_t max_dwg_bytes) {
  return fmt::format("DWG: the file is {}, larger than the {} Quodra opens", format_megabytes(length),
                     format_megabytes(max_dwg_bytes));
}

std::uint64_t declared_section_bytes(const DwgSectionMap& map) {
  std::uint64_t largest = 0, sum_of_totals = 0;
  for (const auto& s : map.sections) {
    std::uint64_t stored = 0, unpacked = 0;
    for (const auto& p : s.pages) {
      stored = sat_add(stored, p.stored_size);
      unpacked = sat_add(unpacked, p.unpacked_size);
    }
    largest = std::max({largest, s.total_size, sat_mul(s.page_count, s.max_page_size), stored, unpacked});
    sum_of_totals = sat_add(sum_of_totals, s.total_size);
  }
  for (const auto& l : map.locators)
    largest = std::max(largest, l.size < 0 ? UINT64_MAX : static_cast<std::uint64_t>(l.size));
  return std::max(largest, sum_of_totals);
}

std::expected<DwgImport, std::string> import_dwg(std::string_view bytes, std::uint64_t max_dwg_bytes,
                                                 std::uint64_t max_dxf_bytes, const DwgReaderOps& ops) {
  const std::uint64_t length = bytes.size();
  if (length > max_dwg_bytes)
    return std::unexpected(dwg_too_large_message(length, max_dwg_bytes));
  const auto data = std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());

  // The damage check reads only the section map, so that a map declaring gigabytes is
  // refused before anything large is allocated. A map that cannot be read skips it.
  std::optional<DwgSectionMap> map;
  try {
    if (auto m = ops.read_section_map(data)) map = std::move(*m);
  } catch (...) {
    map.reset();
  }
  if (map) {
    const std::uint64_t declared = declared_section_bytes(*map);
    const std::uint64_t room = length >= (std::uint64_t(1) << 56) ? UINT64_MAX : sat_add(length * 256, 16'777'216);
    const std::uint64_t allowed = std::min(max_dxf_bytes, room);
    if (declared > allowed)
      return std::unexpected(fmt::format("DWG: the file is damaged: its section map lists {} of data, more than a {} file can hold",
                                         format_megabytes(declared), format_megabytes(length)));
  }

  std::shared_ptr<DwgRead> read;
  try {
    auto r = ops.read(data);
    if (!r) return std::unexpected("DWG: " + r.error());
    read = std::make_shared<DwgRead>(std::move(*r));
  } catch (...) {
    return std::unexpected(std::string("the DWG reader failed on this file"));
  }
  DwgDocument& doc = read->document;
  const DwgReadReport& report = read->report;
  if (!report.objects_read) {
    if (report.notices.empty()) return std::unexpected(std::string("DWG: the file's objects couldn't be read"));
    return std::unexpected("DWG: " + std::string(without_failsafe_prefixes(report.notices.front().message)));
  }

  DwgImport result;
  // Objects no codec reads become proxy objects, which keep them: the read's report then
  // tells only of the records still left out. The repairs go first: they drop the line
  // style components nothing uses while those are still undecoded, and their own warning
  // tells of those, so the report does not tell of them a second time.
  std::vector<std::string> repair_warnings;
  std::vector<std::pair<std::uint64_t, std::string>> undecoded;
  for (const auto& obj : doc.objects)
    if (obj.undecoded() && obj.handle != 0) undecoded.emplace_back(obj.handle, dwg_type_name(std::string_view(obj.type)));
  try {
    repair_read_document(doc, repair_warnings);
  } catch (...) {
    return std::unexpected(std::string("the DWG post-processing failed on this file"));
  }
  TypeCounts accounted;
  for (const auto& [handle, type] : undecoded)
    if (!doc.object(handle)) ++accounted[type];
  try {
    if (doc.version >= DwgFileVersion::R13)
      for (const auto& [type, n] : convert_application_objects(doc)) accounted[type] += n;
  } catch (...) {
    return std::unexpected(std::string("the DWG application object conversion failed"));
  }
  const DwgReadReport lost = report_without_kept(report, accounted);
  TypeCounts left_out_types;
  if (lost.left_out > 0) {
    if (auto m = unreadable_records_message(lost)) result.warnings.push_back(std::move(*m));
    result.unreadable_records = lost.left_out;
    left_out_types = left_out_record_types(lost);
    result.left_out_types = left_out_types;
  }
  if (!undecoded_among_left_out(doc, left_out_types))
    if (auto m = unkept_types_message(doc)) result.warnings.push_back(std::move(*m));
  for (std::string& w : repair_warnings) result.warnings.push_back(std::move(w));

  const auto too_much = [&] {
    return std::unexpected(fmt::format(
        "DWG: converting this {} file produced more than {} of drawing data (the limit); the file is probably "
        "damaged, or uses objects the DWG reader misreads",
        format_megabytes(length), format_megabytes(max_dxf_bytes)));
  };
  OpenPassMaps maps;
  try {
    SizeLimitedSink sink(static_cast<std::size_t>(std::min<std::uint64_t>(max_dxf_bytes, SIZE_MAX)));
    // Room for the text of every record's pairs, so that the buffer is not copied as it
    // grows; only what is written is ever touched.
    std::size_t pairs = doc.header.size() + 64 + 8 * doc.classes.size() + doc.data_storage.size() +
                        doc.data_storage_section.size() / 10;  // hexadecimal text
    for (const auto& o : doc.objects) pairs += 1 + o.pairs.size();
    sink.reserve(24 * pairs);
    // The passes' lookups are made from the document while its text is written.
    std::expected<void, std::string> written;
    tbb::parallel_invoke([&] { written = ops.write_dxf(doc, sink); }, [&] { maps = open_pass_maps(doc); });
    if (written) written = run_text_passes(doc, maps, sink);
    // The limit is told in the open's own words, whichever step reached it.
    if (sink.limit_reached()) return too_much();
    if (!written) return std::unexpected("DWG→DXF: " + written.error());
    result.dxf_text = sink.take();
  } catch (...) {
    return std::unexpected(std::string("the DWG→DXF conversion failed on this file"));
  }
  result.dxf_text = complete_dxf_header(insert_plot_style_pairs(std::move(result.dxf_text), maps.styles), doc);
  result.decoded = std::move(read);
  return result;
}

}  // namespace quodra::dwg
