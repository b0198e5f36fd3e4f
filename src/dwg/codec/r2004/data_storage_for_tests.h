// A small data storage section laid out as files of 2013 on lay it out, for tests.
#pragma once

#include <string>
#include <string_view>

#include "dwg/codec/le_bytes.h"

namespace quodra::dwg::r2004 {

// A segment: its signature, index and size, the filler of its head, its content, and
// padding to a multiple of 16 bytes.
inline void add_segment(Bytes& out, std::string_view name, std::uint32_t index, const Bytes& content) {
  const std::size_t size = 0x30 + (content.size() + 15) / 16 * 16;
  out.push_back(0xAC);
  out.push_back(0xD5);
  out.insert(out.end(), name.begin(), name.end());
  put32(out, index);
  put32(out, 0);
  put64(out, size);
  for (int i = 0; i < 16; ++i) out.push_back(0);
  for (int i = 0; i < 8; ++i) out.push_back(0x55);
  out.insert(out.end(), content.begin(), content.end());
  out.resize(out.size() + (size - 0x30 - content.size()), 0x70);
}

// A section of two schemas (a picture's and the modeller data's) with one datum each,
// the modeller datum (of the record `modeller_handle`) listed first: segments 0 the segment
// index, 1 the schema index, 2 the data index, 3 the data.
inline Bytes small_storage(std::uint64_t modeller_handle = 0xD65) {
  const std::string picture = "\x89PNG picture", modeller = "ASM BinaryFile data";
  Bytes schidx;
  put32(schidx, 2);
  put32(schidx, 0x55555555);
  for (std::uint32_t i = 0; i < 2; ++i) put32(schidx, i), put32(schidx, 0), put32(schidx, 0);
  put64(schidx, 0);
  put64(schidx, 0);  // no property entries
  put32(schidx, 2);
  for (std::string_view n : {"AcDb_Thumbnail_Schema", "AcDb3DSolid_ASM_Data"}) {
    schidx.insert(schidx.end(), n.begin(), n.end());
    schidx.push_back(0);
  }
  Bytes datidx;
  put32(datidx, 2);
  put32(datidx, 0);
  put32(datidx, 3), put32(datidx, 20), put32(datidx, 1);  // the second entry, modeller data
  put32(datidx, 3), put32(datidx, 0), put32(datidx, 0);   // the first, the picture
  Bytes data;
  put32(data, 20), put32(data, 1), put64(data, 0x22), put32(data, 0);
  put32(data, 20), put32(data, 1), put64(data, modeller_handle), put32(data, std::uint32_t(4 + picture.size()));
  data.resize(48, 0x62);  // the table padded to 16 bytes
  put32(data, std::uint32_t(picture.size()));
  data.insert(data.end(), picture.begin(), picture.end());
  put32(data, std::uint32_t(modeller.size()));
  data.insert(data.end(), modeller.begin(), modeller.end());

  Bytes body;
  add_segment(body, "schidx", 1, schidx);
  const std::size_t schidx_at = 0x80, datidx_at = schidx_at + body.size();
  add_segment(body, "datidx", 2, datidx);
  const std::size_t data_at = 0x80 + body.size();
  add_segment(body, "_data_", 3, data);
  const std::size_t segidx_at = 0x80 + body.size();
  Bytes segidx;
  for (std::size_t at : {segidx_at, schidx_at, datidx_at, data_at}) put64(segidx, at), put32(segidx, 0);
  add_segment(body, "segidx", 0, segidx);

  Bytes out(0x80, 0);
  set32(out, 0x18, std::uint32_t(segidx_at));
  set32(out, 0x24, 1);
  set32(out, 0x28, 2);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

}  // namespace quodra::dwg::r2004
