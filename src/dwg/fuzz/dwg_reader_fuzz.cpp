// libFuzzer target of the DWG reader-writer: any bytes must give a document or an error,
// never a crash, a hang or an unbounded allocation. DWG input is read, written out as DXF
// and written again as DWG (a 2007 file's container is also read section by section);
// input beginning with "LZ" or "L7" feeds the LZ77 decoder of the paged files or of 2007
// files directly (past the page checksums that stop most mutations of a whole file) and
// checks that code's compressor round trip; anything else is read as DXF and written as
// DWG.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "dwg/codec/dwg_codec.h"
#include "dwg/codec/r2004/lz77.h"
#include "dwg/codec/r2007/r2007_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (text.starts_with("LZ")) {
    const auto rest = bytes.subspan(2);
    (void)quodra::dwg::r2004::lz77_decompress(rest, 0x7400);
    if (rest.size() >= 4) {
      auto back = quodra::dwg::r2004::lz77_decompress(quodra::dwg::r2004::lz77_compress(rest), rest.size());
      if (!back || !std::equal(back->begin(), back->end(), rest.begin(), rest.end())) std::abort();
    }
    return 0;
  }
  if (text.starts_with("L7")) {
    const auto rest = bytes.subspan(2);
    (void)quodra::dwg::r2007::lz77_decompress(rest, 0x7400);
    auto back = quodra::dwg::r2007::lz77_decompress(quodra::dwg::r2007::lz77_compress(rest), rest.size());
    if (!back || !std::equal(back->begin(), back->end(), rest.begin(), rest.end())) std::abort();
    return 0;
  }
  if (text.starts_with("AC1021")) {
    if (auto c = quodra::dwg::r2007::read_container(bytes))
      for (const auto& s : c->sections) (void)quodra::dwg::r2007::read_section(bytes, *c, s);
  }
  if (text.starts_with("AC10")) {
    (void)quodra::dwg::read_dwg_section_map(bytes);
    auto read = quodra::dwg::read_dwg(bytes);
    if (!read) return 0;
    std::size_t total = 0;
    (void)quodra::dwg::write_document_dxf(read->document, [&](std::string_view s) {
      total += s.size();
      return total < (std::size_t(64) << 20);
    });
    (void)quodra::dwg::write_dwg(read->document);
    return 0;
  }
  auto doc = quodra::dwg::read_dxf_into_document(text);
  if (doc) {
    doc->version = quodra::dwg::DwgFileVersion::R2000;
    (void)quodra::dwg::write_dwg(*doc);
  }
  return 0;
}
