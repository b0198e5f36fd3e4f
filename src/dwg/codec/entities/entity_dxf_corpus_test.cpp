// The entity codecs over a real DXF drawing: each entity record of the DXF twin of the
// R2000 sample written as a DWG record and read back keeps the groups DWG stores.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "base/testing/corpus.h"
#include "dwg/codec/entities/map_lookup_for_tests.h"
#include "dwg/codec/records/record_framing.h"
#include "dxf/pair_reader.h"

namespace quodra::dwg {
namespace {

using dxf::DxfPair;

std::string read_text(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

struct TableLookup : MapLookup {
  std::map<std::pair<std::string, std::string>, std::uint64_t> names;  // type, upper-case name
  std::map<std::uint64_t, std::string> name_of;

  std::uint64_t handle_of(std::string_view type, std::string_view name) const override {
    auto it = names.find({std::string(type), base::ascii_to_upper(name)});
    return it == names.end() ? 0 : it->second;
  }
};

// Text of a 2000 file keeps characters outside its code page as \U+XXXX escapes.
std::string unescape(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s.substr(i, 3) == "\\U+" && i + 7 <= s.size()) {
      std::uint32_t c = std::uint32_t(std::strtoul(std::string(s.substr(i + 3, 4)).c_str(), nullptr, 16));
      if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
      } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
      }
      out += char(0x80 | (c & 0x3F));
      i += 6;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool same_dxf_value(const DxfPair& a, const DxfPair& b) {
  if (dxf::group_code_kind(b.code) == dxf::GroupCodeKind::Real) {
    double x = dxf::pair_value_as_real(a), y = dxf::pair_value_as_real(b);
    return std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(y));
  }
  if (dxf::group_code_kind(b.code) != dxf::GroupCodeKind::Text && dxf::group_code_kind(b.code) != dxf::GroupCodeKind::Binary)
    return dxf::pair_value_as_int(a) == dxf::pair_value_as_int(b);
  return base::ascii_iequal(unescape(dxf::pair_value_to_string(a)), dxf::pair_value_to_string(b));
}

// Groups DXF writes that a 2000 file does not store in the entity: block flags and
// descriptions live on the block record, viewport numbers follow from the layout, a
// shape's name from its shape file; a constant width of 0 is the default; newer spline
// flags, the leader's hook line flag and true colours of multileaders have no field.
bool dxf_only(const std::string& type, const DxfPair& p) {
  struct Row {
    const char* type;
    std::int32_t code;
  };
  static const Row rows[] = {{"BLOCK", 70}, {"BLOCK", 4}, {"VIEWPORT", 68}, {"VIEWPORT", 69}, {"SHAPE", 2},
                             {"SPLINE", 70}, {"LEADER", 75}, {"MULTILEADER", 91}};
  for (const Row& r : rows)
    if (type == r.type && p.code == r.code) return true;
  return type == "LWPOLYLINE" && p.code == 43 && dxf::pair_value_as_real(p) == 0.0;
}

// The pairs of a record from its first subclass marker after AcDbEntity, up to its
// extended data.
std::vector<DxfPair> body(const std::vector<DxfPair>& pairs) {
  std::vector<DxfPair> out;
  bool in = false;
  for (const auto& p : pairs) {
    if (p.code >= 1000) break;
    if (p.code == 100 && dxf::pair_value_to_string(p) != "AcDbEntity") in = true;
    if (in) out.push_back(p);
  }
  return out;
}

TEST(EntityDxfCorpus, TheDxfTwinsEntitiesKeepTheirGroupsThroughDwgRecords) {
  QUODRA_CORPUS_OR_SKIP();
  const std::string path = quodra::testing::corpus_file("acadsharp/sample_AC1015_ascii.dxf").string();
  const std::string text = read_text(path);
  ASSERT_FALSE(text.empty()) << path;
  auto pairs = dxf::parse_dxf_text(text, 1u << 30);
  ASSERT_TRUE(pairs.has_value());
  auto records = dxf::split_pairs_into_records(*pairs);
  TableLookup lookup;
  std::vector<DwgObject> entities;
  std::string section;
  for (const auto& r : records) {
    DwgObject o;
    o.type = r.name;
    o.pairs = r.pairs;
    if (const auto* h = find_pair(o, 5)) o.handle = pair_handle(*h);
    if (const auto* h = find_pair(o, 105)) o.handle = pair_handle(*h);
    if (const auto* h = find_pair(o, 330)) o.owner = pair_handle(*h);
    if (r.name == "SECTION") section = dxf::pair_value_to_string(r.pairs.front());
    if (section == "TABLES" && o.handle != 0) {
      const std::string type = r.name == "BLOCK_RECORD" ? "BLOCK_RECORD" : r.name;
      if (const auto* n = find_pair(o, 2)) {
        lookup.names[{type, base::ascii_to_upper(dxf::pair_value_to_string(*n))}] = o.handle;
        lookup.name_of[o.handle] = dxf::pair_value_to_string(*n);
      }
    }
    if (section == "OBJECTS" && r.name == "MLINESTYLE")
      if (const auto* n = find_pair(o, 2)) {
        lookup.names[{"MLINESTYLE", base::ascii_to_upper(dxf::pair_value_to_string(*n))}] = o.handle;
        lookup.name_of[o.handle] = dxf::pair_value_to_string(*n);
      }
    if ((section == "ENTITIES" || section == "BLOCKS") && r.name != "SECTION" && r.name != "ENDSEC") {
      o.is_entity = true;
      if (r.name == "SEQEND") lookup.seqends[o.owner] = o.handle;
      else if (r.name == "VERTEX" || r.name == "ATTRIB") lookup.owned[o.owner].push_back(o.handle);
      entities.push_back(o);
    }
    if (o.handle != 0) lookup.objects[o.handle] = o;
  }
  DwgDocument doc;
  doc.version = DwgFileVersion::R2000;
  std::int32_t next = 500;
  for (const auto& e : entities)
    if (const ObjectCodec* c = codec_for_object(e); c && c->type_code < 0) {
      bool known = false;
      for (const auto& c : doc.classes) known = known || c.dxf_name == e.type;
      if (!known) doc.classes.push_back({next++, 0, "ObjectDBX Classes", "", e.type, false, true, 0});
    }
  RecordEncodeEnv enc{&doc, &lookup, 0, 0, [](const DwgDocument& d, std::string_view name) {
                        for (const auto& c : d.classes)
                          if (c.dxf_name == name) return c.number;
                        return -1;
                      }, nullptr};
  RecordDecodeEnv dec{&doc, 0, 0, nullptr};
  std::string faults;
  int checked = 0;
  for (const auto& e : entities) {
    if (!codec_for_object(e)) continue;
    auto bytes = encode_record(e, enc);
    if (!bytes) {
      faults += e.type + " " + handle_text(e.handle) + ": " + bytes.error() + "\n";
      continue;
    }
    auto rec = decode_record(*bytes, 0, dec);
    ASSERT_TRUE(rec.has_value());
    if (!rec->failure.empty() || rec->main_stream_excess != 0) {
      faults += e.type + " " + handle_text(e.handle) + ": " + rec->failure + "\n";
      continue;
    }
    auto got = rec->object.pairs;
    for (auto at : rec->name_refs) got[at] = DxfPair::text(got[at].code, lookup.name_of[pair_handle(got[at])]);
    // Every group of the DXF record is among the decoded ones, in order.
    std::vector<DxfPair> want = body(e.pairs), have = body(got);
    std::size_t at = 0;
    for (const DxfPair& w : want) {
      if (dxf_only(e.type, w)) continue;
      std::size_t k = at;
      while (k < have.size() && !(have[k].code == w.code && same_dxf_value(have[k], w))) ++k;
      if (k == have.size()) {
        faults += e.type + " " + handle_text(e.handle) + ": " + std::to_string(w.code) + "=" +
                  dxf::pair_value_to_string(w) + " lost\n";
        break;
      }
      at = k + 1;
    }
    ++checked;
  }
  EXPECT_TRUE(faults.empty()) << faults;
  EXPECT_GT(checked, 400);
}

}  // namespace
}  // namespace quodra::dwg
