// The entity codecs over a real R2000 drawing: every entity record decodes, and its
// fields end exactly where its handle stream starts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "dwg/codec/records/record_framing.h"

namespace quodra::dwg {
namespace {

std::vector<std::uint8_t> read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

std::string corpus_dir() {
  const char* env = std::getenv("QUODRA_CORPUS");
  return env ? env : "/work/shared/corpus";
}

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
         std::uint32_t(b[at + 3]) << 24;
}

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
  const std::string path = corpus_dir() + "/acadsharp/sample_AC1015.dwg";
  const auto file = read_file(path);
  if (file.empty()) GTEST_SKIP() << "corpus missing: " << path;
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

}  // namespace
}  // namespace quodra::dwg
