// Unpacking the sections a drawing is read from, and the framing of the header and
// classes sections of paged files.
#include "dwg/codec/r2004/paged_sections.h"

#include <tbb/parallel_for.h>

#include <cstring>
#include <iterator>
#include <optional>

#include "dwg/codec/code_page_text.h"
#include "dwg/codec/le_bytes.h"
#include "dwg/codec/r2004/data_storage.h"
#include "dwg/codec/r2004/string_stream.h"

namespace quodra::dwg::r2004 {

// Unpacks the sections of a paged file and translates between their framed bytes and bit streams,
// in both directions. On reading, read_paged_sections yields plain section bytes,
// open_framed_section checks the frame and places the readers, and decode_classes consumes those
// readers. On writing, encode_classes_section lays out the bits and frame_paged_section wraps
// them. Both directions ask has_high_size whether the size takes 4 or 8 bytes, so they must be
// given the same version and maintenance release, or each later offset shifts.
bool has_high_size(DwgFileVersion v, std::uint8_t maintenance) {
  return v >= DwgFileVersion::R2018 || (v >= DwgFileVersion::R2010 && maintenance > 3);
}

std::expected<PagedSections, std::string> read_paged_sections(std::span<const std::uint8_t> file) {
  auto c = read_container(file);
  if (!c) return std::unexpected(c.error());
  PagedSections out;
  struct Want {
    const char* name;
    std::vector<std::uint8_t>* into;
    bool required;
  };
  // The targets point into out, so out has to stay in place until the parallel loop is done.
  const Want wants[] = {{"AcDb:Header", &out.header, true},
                        {"AcDb:Classes", &out.classes, false},
                        {"AcDb:Handles", &out.handles, true},
                        {"AcDb:AcDbObjects", &out.objects, true},
                        {"AcDb:Template", &out.template_bytes, false},
                        {kDataStorageSection, &out.data_storage, false}};
  // The sections unpack side by side, each its pages side by side too; the failure told
  // is the first section's in this order either way.
  std::optional<std::string> failures[std::size(wants)];
  // No lock is needed: each task writes only its own target vector and its own failures slot, and
  // the container is only read.
  tbb::parallel_for(std::size_t(0), std::size(wants), [&](std::size_t i) {
    const Want& w = wants[i];
    const SectionInfo* s = c->section(w.name);
    if (!s) {
      // An absent optional section is no failure and leaves its vector empty.
      if (w.required) failures[i] = std::string("the DWG file has no ") + w.name + " section";
      return;
    }
    auto data = read_section(file, *c, *s);
    if (data) *w.into = std::move(*data);
    else failures[i] = std::move(data.error());
  });
  for (auto& f : failures)
    if (f) return std::unexpected(std::move(*f));
  // The container is moved only now, because the tasks held pointers to its section entries.
  out.container = std::move(*c);
  return out;
}

std::expected<SectionStreams, std::string> open_framed_section(std::span<const std::uint8_t> section,
                                                               std::span<const std::uint8_t> sentinel,
                                                               DwgFileVersion v, std::uint8_t maintenance,
                                                               std::string_view what) {
  const std::string name(what);
  const std::size_t sizes = has_high_size(v, maintenance) ? 8 : 4;
  // The least length is 22 bytes with a 4-byte size and 26 with an 8-byte one. Testing it first
  // keeps memcmp and the size reads within the section and the subtraction below from wrapping.
  if (section.size() < 16 + sizes + 2 || std::memcmp(section.data(), sentinel.data(), 16) != 0)
    return std::unexpected("the " + name + " section's sentinel is missing");
  const std::uint64_t size = le32(section, 16) | (sizes == 8 ? std::uint64_t(le32(section, 20)) << 32 : 0);
  const std::size_t begin = 16 + sizes;
  // The room is subtracted on the right rather than added to size, since a damaged 64-bit size
  // could wrap around in a sum. The 2 bytes are the CRC's.
  if (size > section.size() - begin - 2) return std::unexpected("the " + name + " section runs past its end");
  const auto end = begin + std::size_t(size);
  const std::uint16_t stored = std::uint16_t(section[end] | (section[end + 1] << 8));
  // The CRC covers the size fields and the data but not the sentinel, just as frame_paged_section
  // computes it.
  if (crc16(0xC0C1, section.subspan(16, end - 16)) != stored)
    return std::unexpected("the " + name + " section's CRC does not match");
  const auto bits = section.first(end);
  if (v < DwgFileVersion::R2007) {
    SectionStreams one;
    one.data = BitReader(bits, begin * 8);
    return one;
  }
  // From 2007 on the data opens with the bit position of its handles, counted from
  // that field; the strings lie just before the handles.
  if (size < 4) return std::unexpected("the " + name + " section is damaged");
  const std::uint64_t origin = begin * 8;
  // With a 4-byte size the field starts at byte 20, so origin is 160; a stored 429 puts the
  // handles at bit 589.
  const std::uint64_t handles = origin + le32(section, begin);
  const auto place = locate_string_stream(bits, origin + 32, handles);
  if (!place || handles > end * 8) return std::unexpected("the " + name + " section's strings are damaged");
  // The main reader stops where the strings begin, so the remaining() test in decode_classes does
  // not count string bits as class data.
  return SectionStreams{BitReader(bits, origin + 32, place->main_end),
                        BitReader(bits, place->strings_begin, place->strings_end), BitReader(bits, handles)};
}

std::expected<SectionStreams, std::string> open_header_section(std::span<const std::uint8_t> section,
                                                                DwgFileVersion v, std::uint8_t maintenance) {
  static constexpr std::uint8_t kStart[16] = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                              0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
  return open_framed_section(section, kStart, v, maintenance, "header variables");
}

// Reads advance the streams in s, so the fields must be taken in exactly the order
// encode_classes_section writes them. From 2007 on the texts come from the string stream, before
// that from between the other fields.
std::expected<std::vector<DwgClass>, std::string> decode_classes(SectionStreams& s, DwgFileVersion v,
                                                                 std::uint16_t code_page) {
  BitReader& r = s.data;
  auto text = [&] {
    if (v >= DwgFileVersion::R2007) return s.strings.tu();
    return code_page_to_utf8(r.tv(), code_page);
  };
  const std::int32_t max_number = r.bs();
  r.rc();
  r.rc();
  r.b();
  std::vector<DwgClass> out;
  // Each entry takes at least 40 bits of main data: a damaged maximum cannot make the
  // loop run longer than the data.
  while (!r.failed() && r.remaining() >= 40) {
    DwgClass c;
    c.number = r.bs();
    c.proxy_flags = std::uint16_t(r.bs());
    c.app_name = text();
    c.cpp_name = text();
    c.dxf_name = text();
    c.was_zombie = r.b();
    c.is_entity = r.bs() == 0x1F2;
    c.instance_count = r.bl();
    r.bl();  // the version and maintenance release that made the class
    r.bl();
    r.bl();
    r.bl();
    // Checked before the entry is stored, so a half-read class never reaches the list.
    if (r.failed() || s.strings.failed()) return std::unexpected(std::string("the class list is damaged"));
    out.push_back(std::move(c));
    // Compared after storing, so the class that bears the highest number is kept: with a maximum
    // of 502, the loop ends once 502 is in.
    if (out.back().number >= max_number) break;
  }
  return out;
}

std::vector<std::uint8_t> frame_paged_section(std::span<const std::uint8_t> data, std::uint64_t handles_bit,
                                              std::span<const std::uint8_t> start, std::span<const std::uint8_t> end,
                                              DwgFileVersion v, std::uint8_t maintenance) {
  std::vector<std::uint8_t> out(start.begin(), start.end());
  const bool r2007 = v >= DwgFileVersion::R2007;
  // The size counts the data and, from 2007 on, the 4-byte position field, but neither the size
  // fields nor the CRC: 50 bytes of data give 54.
  put32(out, std::uint32_t(data.size() + (r2007 ? 4 : 0)));
  if (has_high_size(v, maintenance)) put32(out, 0);
  // Readers count from the start of this field, hence the 32 bits added: 397 within the data is
  // stored as 429.
  if (r2007) put32(out, std::uint32_t(handles_bit + 32));
  out.insert(out.end(), data.begin(), data.end());
  // Taken before the end sentinel is appended, which the CRC must not cover.
  const std::uint16_t crc = crc16(0xC0C1, std::span(out).subspan(16));
  out.push_back(std::uint8_t(crc & 0xFF));
  out.push_back(std::uint8_t(crc >> 8));
  out.insert(out.end(), end.begin(), end.end());
  return out;
}

std::vector<std::uint8_t> encode_classes_section(std::span<const DwgClass> classes, DwgFileVersion v,
                                                 std::uint8_t maintenance, std::uint16_t code_page) {
  static constexpr std::uint8_t kStart[16] = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                              0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};
  static constexpr std::uint8_t kEnd[16] = {0x72, 0x5E, 0x3B, 0x47, 0x3B, 0x56, 0x07, 0x3A,
                                            0x3F, 0x23, 0x0B, 0xA0, 0x18, 0x30, 0x49, 0x75};
  const bool r2007 = v >= DwgFileVersion::R2007;
  // The second writer is filled only from 2007 on and joined to the first after the last class.
  BitWriter w, strings;
  auto text = [&](const std::string& s) {
    if (r2007) strings.tu(s);
    else w.tv(utf8_to_code_page(s, code_page));
  };
  std::int32_t max_number = 0;
  for (const auto& c : classes) max_number = std::max(max_number, c.number);
  w.bs(std::int16_t(max_number));
  w.rc(0);
  w.rc(0);
  w.b(true);
  for (const auto& c : classes) {
    w.bs(std::int16_t(c.number));
    w.bs(std::int16_t(c.proxy_flags));
    text(c.app_name);
    text(c.cpp_name);
    text(c.dxf_name);
    w.b(c.was_zombie);
    w.bs(c.is_entity ? 0x1F2 : 0x1F3);
    w.bl(c.instance_count);
    w.bl(version_code(v));
    w.bl(0);
    w.bl(0);
    w.bl(0);
  }
  // The data is counted from the bit-position field (32 bits) on.
  if (r2007) append_string_stream(w, strings);
  // Taken before align(), whose padding would move it: a position of 397 is kept while the data
  // grows to 400 bits, or 50 bytes.
  const std::uint64_t handles_bit = w.position();
  w.align();
  auto out = frame_paged_section(w.bytes(), handles_bit, kStart, kEnd, v, maintenance);
  // These zeros follow the end sentinel, outside both size and CRC, so open_framed_section does
  // not look at them.
  out.insert(out.end(), 8, 0);
  return out;
}

}  // namespace quodra::dwg::r2004
