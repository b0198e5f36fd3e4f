// The entity codecs over a real R2000 drawing: every entity record decodes, and its
// fields end exactly where its handle stream starts.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "base/testing/corpus.h"
#include "dwg/codec/entities/map_lookup_for_tests.h"
#include "dwg/codec/le_bytes.h"
#include "dwg/codec/records/record_framing.h"
#include "dwg/codec/sample_files_for_tests.h"

namespace quodra::dwg {
namespace {

// A minimal walk of the file's locators, classes and object map, enough to reach each
// record; the codec's own reader does this in full.
struct Walk {
  DwgDocument doc;
  std::vector<std::uint64_t> offsets;
};

bool walk(const std::vector<std::uint8_t>& file, Walk& out) {
  if (file.size() < 0x61) return false;
  std::uint32_t n = le32(file, 0x15);
  std::uint64_t classes_at = 0, classes_size = 0, map_at = 0;
  for (std::uint32_t i = 0; i < n && i < 8; ++i) {
    std::size_t at = 0x19 + 9 * i;
    if (file[at] == 1) classes_at = le32(file, at + 1), classes_size = le32(file, at + 5);
    if (file[at] == 2) map_at = le32(file, at + 1);
  }
  if (classes_at == 0 || map_at == 0 || classes_at + classes_size > file.size()) return false;
  out.doc.version = DwgFileVersion::R2000;
  std::uint32_t data_size = le32(file, classes_at + 16);
  BitReader r(file, (classes_at + 20) * 8, (classes_at + 20 + data_size) * 8);
  while (r.remaining() > 16 && !r.failed()) {
    DwgClass c;
    c.number = r.bs();
    c.proxy_flags = r.bs();
    c.app_name = r.tv();
    c.cpp_name = r.tv();
    c.dxf_name = r.tv();
    c.was_zombie = r.b();
    c.is_entity = r.bs() == 0x1F2;
    if (!r.failed()) out.doc.classes.push_back(c);
  }
  std::size_t at = map_at;
  for (;;) {
    if (at + 2 > file.size()) return false;
    std::size_t size = std::size_t(file[at]) << 8 | file[at + 1];
    if (size <= 2) break;
    BitReader m(file, (at + 2) * 8, (at + size) * 8);
    std::uint64_t handle = 0;
    std::int64_t offset = 0;
    while (m.remaining() >= 16 && !m.failed()) {
      handle += m.umc();
      offset += m.mc();
      if (!m.failed()) out.offsets.push_back(std::uint64_t(offset));
    }
    at += size + 2;
  }
  return true;
}

TEST(EntityCorpus, EveryEntityRecordOfTheR2000SampleDecodesToItsHandleStream) {
  QUODRA_CORPUS_OR_SKIP();
  const auto file = slurp(kSample2000);
  ASSERT_FALSE(file.empty()) << kSample2000;
  Walk w;
  ASSERT_TRUE(walk(file, w));
  ASSERT_GT(w.offsets.size(), 100u);
  RecordDecodeEnv env;
  env.document = &w.doc;
  std::map<std::string, int> decoded, failed;
  std::string faults;
  for (std::uint64_t off : w.offsets) {
    auto rec = decode_record(file, off, env);
    ASSERT_TRUE(rec.has_value()) << rec.error();
    if (!rec->object.is_entity && !fixed_type_is_entity(std::int32_t(rec->type_code))) continue;
    const std::string& type = rec->object.type;
    // Kinds without a codec yet (multileaders, tables, meshes, underlays) stay raw.
    if (rec->failure == "no codec reads its type") continue;
    if (!rec->failure.empty() || rec->main_stream_excess != 0) {
      ++failed[type];
      faults += type + " " + std::to_string(rec->object.handle) + ": " +
                (rec->failure.empty() ? "excess " + std::to_string(rec->main_stream_excess) : rec->failure) + "\n";
    } else {
      ++decoded[type];
    }
  }
  std::string summary;
  for (const auto& [t, c] : decoded) summary += t + "=" + std::to_string(c) + " ";
  EXPECT_TRUE(faults.empty()) << faults << "decoded: " << summary;
  EXPECT_GE(decoded["LINE"], 90) << summary;
}

// The sample's records seen as a document: a name reference left unresolved is the
// decimal text of its handle, which handle_of reads back.
struct DecodedLookup : MapLookup {

  std::uint64_t handle_of(std::string_view, std::string_view name) const override {
    std::uint64_t h = 0;
    std::from_chars(name.data(), name.data() + name.size(), h);
    return h;
  }
};

bool same_pair(const dxf::DxfPair& a, const dxf::DxfPair& b) {
  if (a.code != b.code) return false;
  if (std::holds_alternative<double>(a.value)) {
    double x = dxf::pair_value_as_real(a), y = dxf::pair_value_as_real(b);
    return std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(y));
  }
  return dxf::pair_value_to_string(a) == dxf::pair_value_to_string(b);
}

// Every decoded entity written again and read back gives the same pairs: the encoders
// agree with the decoders on real data, not only on data they wrote themselves.
TEST(EntityCorpus, TheSampleEntitiesEncodeBackToTheSamePairs) {
  QUODRA_CORPUS_OR_SKIP();
  const auto file = slurp(kSample2000);
  ASSERT_FALSE(file.empty()) << kSample2000;
  Walk w;
  ASSERT_TRUE(walk(file, w));
  RecordDecodeEnv env;
  env.document = &w.doc;
  DecodedLookup lookup;
  std::vector<std::uint64_t> entities;
  for (std::uint64_t off : w.offsets) {
    auto rec = decode_record(file, off, env);
    ASSERT_TRUE(rec.has_value());
    if (!rec->failure.empty()) {
      lookup.objects[rec->object.handle] = rec->object;  // a reference target all the same
      continue;
    }
    DwgObject obj = rec->object;
    // Name references stay as handles, in text, for the look-up above.
    for (auto at : rec->name_refs) obj.pairs[at] = dxf::DxfPair::text(obj.pairs[at].code, std::to_string(pair_handle(obj.pairs[at])));
    if (obj.is_entity) {
      entities.push_back(obj.handle);
      if (obj.type == "SEQEND") lookup.seqends[obj.owner] = obj.handle;
      else if (obj.type == "VERTEX" || obj.type == "ATTRIB") lookup.owned[obj.owner].push_back(obj.handle);
    }
    lookup.objects[obj.handle] = std::move(obj);
  }
  RecordEncodeEnv enc{&w.doc, &lookup, 0, 0, [](const DwgDocument& d, std::string_view name) {
                        for (const auto& c : d.classes)
                          if (c.dxf_name == name) return c.number;
                        return -1;
                      }, nullptr};
  std::string faults;
  int checked = 0;
  for (std::uint64_t h : entities) {
    const DwgObject& obj = lookup.objects[h];
    // Paper space is told by its block record, which this walk does not look up.
    if (find_pair(obj, 67)) continue;
    auto bytes = encode_record(obj, enc);
    if (!bytes) {
      faults += obj.type + " " + std::to_string(h) + ": " + bytes.error() + "\n";
      continue;
    }
    auto again = decode_record(*bytes, 0, env);
    ASSERT_TRUE(again.has_value());
    auto pairs = again->object.pairs;
    for (auto at : again->name_refs) pairs[at] = dxf::DxfPair::text(pairs[at].code, std::to_string(pair_handle(pairs[at])));
    bool same = again->failure.empty() && pairs.size() == obj.pairs.size();
    for (std::size_t i = 0; same && i < pairs.size(); ++i) same = same_pair(pairs[i], obj.pairs[i]);
    if (!same) {
      std::size_t i = 0;
      while (i < pairs.size() && i < obj.pairs.size() && same_pair(pairs[i], obj.pairs[i])) ++i;
      auto at = [&](const std::vector<dxf::DxfPair>& v) {
        return i < v.size() ? std::to_string(v[i].code) + "=" + dxf::pair_value_to_string(v[i]) : std::string("end");
      };
      faults += obj.type + " " + std::to_string(h) + " " + again->failure + ": read " + at(obj.pairs) + ", again " +
                at(pairs) + "\n";
    }
    ++checked;
  }
  EXPECT_TRUE(faults.empty()) << faults;
  EXPECT_GT(checked, 390);
}

// Cut and bit-flipped copies of every entity record read as values: decoded or kept
// raw, never a crash, a hang or an allocation from a damaged count.
TEST(EntityCorpus, DamagedEntityRecordsAreReadAsValues) {
  QUODRA_CORPUS_OR_SKIP();
  const auto file = slurp(kSample2000);
  ASSERT_FALSE(file.empty()) << kSample2000;
  Walk w;
  ASSERT_TRUE(walk(file, w));
  RecordDecodeEnv env;
  env.document = &w.doc;
  int tried = 0;
  for (std::uint64_t off : w.offsets) {
    BitReader ms(file, off * 8);
    const std::uint64_t size = ms.ms();
    const std::uint64_t start = ms.position() / 8;
    if (ms.failed() || start + size > file.size()) continue;
    std::vector<std::uint8_t> data(file.begin() + std::ptrdiff_t(start), file.begin() + std::ptrdiff_t(start + size));
    if (!fixed_type_is_entity(BitReader(data).bs()) && BitReader(data).bs() < 500) continue;
    for (std::size_t cut : {size / 3, size / 2, size - 1}) {
      auto rec = decode_record_data(std::span(data).first(cut), env);
      EXPECT_FALSE(rec.object.type.empty());
    }
    for (std::size_t bit = 40; bit < data.size() * 8; bit += 37) {
      auto flipped = data;
      flipped[bit / 8] ^= std::uint8_t(0x80 >> (bit % 8));
      auto rec = decode_record_data(flipped, env);
      EXPECT_FALSE(rec.object.type.empty());
    }
    ++tried;
  }
  EXPECT_GT(tried, 400);
}

}  // namespace
}  // namespace quodra::dwg
