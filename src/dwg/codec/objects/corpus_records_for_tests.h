// The records of chosen kinds in every DWG file of the corpus, each checked against the
// file: it decodes, writes back with the same main-stream bits (or, for kinds whose file
// form holds what DXF does not, the same pairs) as the file's own record, and where the
// same drawing was saved as DXF with the same handles, reads as its DXF twin gives it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "base/ascii.h"
#include "base/testing/corpus.h"
#include "dwg/codec/document_lookup.h"
#include "dwg/codec/dwg_codec.h"
#include "dwg/codec/dwg_records.h"
#include "dwg/codec/r2004/string_stream.h"
#include "dwg/codec/sample_files_for_tests.h"
#include "dxf/pair_reader.h"

namespace quodra::dwg::test {

/// The bits of a record's main stream, without the size that counts its strings (before
/// 2010) and without the string stream (from 2007 on), whose layout writers differ in.
inline std::vector<bool> main_stream_bits_of(std::span<const std::uint8_t> data, DwgFileVersion version,
                                             std::uint64_t handle_stream_bits) {
  BitReader r(data);
  std::uint64_t end = 0, size_from = 0, size_to = 0;
  if (version >= DwgFileVersion::R2010) {
    end = data.size() * 8 - handle_stream_bits;
  } else {
    r.bs();
    size_from = r.position();
    end = r.rl();
    size_to = r.position();
  }
  if (version >= DwgFileVersion::R2007)
    if (auto at = r2004::locate_string_stream(data, 0, end)) end = at->main_end;
  std::vector<bool> bits;
  BitReader all(data);
  for (std::uint64_t i = 0; i < end; ++i) {
    const bool bit = all.b();
    if (i < size_from || i >= size_to) bits.push_back(bit);
  }
  return bits;
}

inline std::span<const std::uint8_t> string_bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

/// The data bytes of a whole record (size, data, CRC) as encode_record writes it.
inline std::span<const std::uint8_t> framed_record_data(std::span<const std::uint8_t> framed, DwgFileVersion version,
                                                        std::uint64_t& handle_stream_bits) {
  BitReader ms(framed);
  const std::uint64_t size = ms.ms();
  handle_stream_bits = version >= DwgFileVersion::R2010 ? ms.umc() : 0;
  return framed.subspan(ms.position() / 8, size);
}

/// The records of a DXF file by handle, each from its first subclass marker on.
inline std::map<std::uint64_t, std::vector<dxf::DxfPair>> twin_record_bodies(std::span<const dxf::DxfPair> pairs) {
  std::map<std::uint64_t, std::vector<dxf::DxfPair>> out;
  std::vector<dxf::DxfPair>* current = nullptr;
  bool body = false;
  for (const dxf::DxfPair& p : pairs) {
    if (p.code == 0) {
      current = nullptr;
      body = false;
    } else if (p.code == 5 && !current) {
      current = &out[pair_handle(p)];
    } else if (current) {
      body = body || p.code == 100;
      if (body) current->push_back(p);
    }
  }
  return out;
}

/// Reals to 1e-9; the twin's writer prints exponents of two digits only, so a number
/// near the largest double reads back as 1.797...E+99 there.
inline bool same_as_twin_value(const dxf::DxfPair& a, const dxf::DxfPair& b) {
  if (std::holds_alternative<double>(b.value)) {
    const double x = dxf::pair_value_as_real(a), y = dxf::pair_value_as_real(b);
    if (std::fabs(x) > 1e98 && std::fabs(y) > 1e98) return true;
    return std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(y));
  }
  return base::trim_ascii(dxf::pair_value_to_string(a)) == base::trim_ascii(dxf::pair_value_to_string(b));
}

/// The record with the names behind its name references, as the read gives it.
inline DwgObject with_resolved_names(const DecodedRecord& r, const DwgDocument& doc) {
  DwgObject o = r.object;
  for (std::size_t i : r.name_refs) {
    if (i >= o.pairs.size()) continue;
    const DwgObject* named = doc.object(std::uint64_t(dxf::pair_value_as_int(o.pairs[i])));
    o.pairs[i] = dxf::DxfPair::text(o.pairs[i].code, named ? record_name(*named) : std::string_view{});
  }
  return o;
}

inline std::int32_t corpus_class_number(const DwgDocument& d, std::string_view name) {
  for (const auto& c : d.classes)
    if (base::ascii_iequal(c.dxf_name, name)) return c.number;
  return -1;
}

/// What the corpus walk found, by type.
struct CorpusRecords {
  std::map<std::string, int> decoded;
  std::map<std::string, int> undecoded;
};

/// Checks every record of `types` in the corpus's DWG files (see the file's head).
/// Records of the `pairs_only` kinds are checked by their pairs alone: their file form
/// holds what no DXF group gives, which they are written back without. Without
/// `against_twin` the records are not compared with the DXF twins. A record that stays
/// undecoded is counted, not failed: the caller says which may.
inline CorpusRecords check_corpus_records(const std::set<std::string>& types,
                                          const std::set<std::string>& pairs_only = {}, bool against_twin = true) {
  CorpusRecords found;
  for (const auto& path : quodra::testing::corpus_files_with_extension(".dwg")) {
    SCOPED_TRACE(path.filename().string());
    const std::string bytes = slurp_string(path);
    auto read = read_dwg(string_bytes(bytes));
    auto records = read_dwg_records(string_bytes(bytes));
    if (!read || !records) {
      ADD_FAILURE() << "unreadable";
      continue;
    }
    const DwgDocument& doc = read->document;
    // The samples' DXF twins were saved with the same handles.
    std::map<std::uint64_t, std::vector<dxf::DxfPair>> twin;
    const std::string stem = path.stem().string();
    if (against_twin && stem.starts_with("sample_")) {
      const std::string text = slurp_string(path.parent_path() / (stem + "_ascii.dxf"));
      auto pairs = dxf::parse_dxf_text(text, 100'000'000);
      EXPECT_TRUE(pairs.has_value());
      if (pairs) twin = twin_record_bodies(*pairs);
    }
    IndexedLookup lookup(doc);
    RecordEncodeEnv env{&doc, &lookup, 0, 0, &corpus_class_number, nullptr, &lookup, nullptr};
    for (const DecodedRecord& r : *records) {
      const DwgObject& o = r.object;
      if (!types.contains(o.type)) continue;
      SCOPED_TRACE(o.type + " " + handle_text(o.handle));
      if (!r.failure.empty()) {
        ++found.undecoded[o.type];
        continue;
      }
      ++found.decoded[o.type];
      DwgObject copy = with_resolved_names(r, doc);
      copy.raw.reset();
      auto written = encode_record(copy, env);
      if (!written) {
        ADD_FAILURE() << written.error();
        continue;
      }
      std::uint64_t hs = 0;
      const auto data = framed_record_data(*written, doc.version, hs);
      const auto& raw = *o.raw;
      if (!pairs_only.contains(o.type)) {
        EXPECT_EQ(main_stream_bits_of(data, doc.version, hs),
                  main_stream_bits_of(string_bytes(raw.bytes), doc.version, raw.handle_stream_bits));
      }
      RecordDecodeEnv denv{&doc, 0, 0, nullptr, nullptr};
      auto back = decode_record(*written, 0, denv);
      if (!back) {
        ADD_FAILURE() << back.error();
        continue;
      }
      EXPECT_EQ(back->failure, "");
      EXPECT_EQ(with_resolved_names(*back, doc).pairs, copy.pairs);

      auto it = twin.find(o.handle);
      if (it == twin.end()) continue;
      auto body = std::find_if(copy.pairs.begin(), copy.pairs.end(), [](const dxf::DxfPair& p) { return p.code == 100; });
      const std::vector<dxf::DxfPair> ours(body, copy.pairs.end());
      EXPECT_EQ(ours.size(), it->second.size());
      for (std::size_t i = 0; i < std::min(ours.size(), it->second.size()); ++i) {
        EXPECT_EQ(ours[i].code, it->second[i].code) << i;
        EXPECT_TRUE(same_as_twin_value(ours[i], it->second[i]))
            << ours[i].code << ": " << dxf::pair_value_to_string(ours[i]) << " against "
            << dxf::pair_value_to_string(it->second[i]);
      }
    }
  }
  return found;
}

}  // namespace quodra::dwg::test
