// DWG entity records: writing and reading lines, polylines, texts and hatches through the
// record framing and their codecs, as a DWG save and open do for every entity.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "dwg/codec/records/record_framing.h"

namespace {

using quodra::dwg::DwgObject;
using quodra::dxf::DxfPair;

// The least lookup that lets these records be encoded: it resolves layers and text styles and
// answers everything else with zero, an empty span or null. The kinds built below are single
// entities with no owned entities or block records to find.
struct Names : quodra::dwg::DocumentLookup {
  std::uint64_t handle_of(std::string_view type, std::string_view) const override {
    // The name itself is ignored, so layer "0" and style "Standard" resolve to fixed handles, as
    // would any other name of those types.
    return type == "LAYER" ? 0x10 : type == "STYLE" ? 0x11 : 0;
  }
  std::span<const std::uint64_t> owned_entities(std::uint64_t) const override { return {}; }
  std::uint64_t seqend_of(std::uint64_t) const override { return 0; }
  std::uint64_t block_entity_of(std::uint64_t) const override { return 0; }
  std::uint64_t endblk_of(std::uint64_t) const override { return 0; }
  std::span<const std::uint64_t> table_entries(std::uint64_t) const override { return {}; }
  const DwgObject* object(std::uint64_t) const override { return nullptr; }
};

// Puts the pairs common to every entity ahead of the body: handle, owner, the AcDbEntity marker
// and the layer. Handle and owner are also set as fields, and both forms must agree.
DwgObject entity(std::string type, std::uint64_t handle, std::vector<DxfPair> body) {
  DwgObject o;
  o.type = std::move(type);
  o.handle = handle;
  o.owner = 0x1F;
  o.is_entity = true;
  o.pairs = {quodra::dwg::handle_pair(5, handle), quodra::dwg::handle_pair(330, 0x1F), DxfPair::text(100, "AcDbEntity"),
             DxfPair::text(8, "0")};
  o.pairs.insert(o.pairs.end(), body.begin(), body.end());
  return o;
}

// Appends one 3D point by the DXF rule that y and z use the x code plus 10 and plus 20: code 11
// gives 11, 21 and 31. The z is always 0.
void point(std::vector<DxfPair>& v, int code, double x, double y) {
  v.push_back(DxfPair::real(code, x));
  v.push_back(DxfPair::real(code + 10, y));
  v.push_back(DxfPair::real(code + 20, 0.0));
}

// A mix of kinds in the proportions of a floor plan: mostly lines and polylines.
std::vector<DwgObject> drawing(std::size_t n) {
  std::vector<DwgObject> out;
  // Each run of eight holds four lines, two polylines, one text and one hatch, so 10,000 entities
  // are 5,000, 2,500, 1,250 and 1,250.
  for (std::size_t i = 0; i < n; ++i) {
    // A hundred entities to a row, one unit apart: entity 250 is at x = 50, y = 2.
    const double x = double(i % 100), y = double(i / 100);
    std::vector<DxfPair> b;
    switch (i % 8) {
      case 0: case 1: case 2: case 3:
        b.push_back(DxfPair::text(100, "AcDbLine"));
        point(b, 10, x, y);
        point(b, 11, x + 1, y + 0.5);
        // Handles start at 0x100, so they stay unique and clear of the fixed layer, style and
        // owner handles below 0x20.
        out.push_back(entity("LINE", 0x100 + i, std::move(b)));
        break;
      case 4: case 5:
        b.push_back(DxfPair::text(100, "AcDbPolyline"));
        // This count must match the number of 10/20 pairs the loop below appends; change both
        // together.
        b.push_back(DxfPair::integer(90, 12));
        b.push_back(DxfPair::integer(70, 1));
        for (int k = 0; k < 12; ++k) {
          b.push_back(DxfPair::real(10, x + k));
          b.push_back(DxfPair::real(20, y + (k % 2)));
        }
        out.push_back(entity("LWPOLYLINE", 0x100 + i, std::move(b)));
        break;
      case 6:
        b.push_back(DxfPair::text(100, "AcDbText"));
        point(b, 10, x, y);
        b.push_back(DxfPair::real(40, 2.5));
        b.push_back(DxfPair::text(1, "Room 12"));
        b.push_back(DxfPair::text(7, "Standard"));
        // DXF gives TEXT its subclass marker twice, so this repeat belongs to the entity's layout.
        b.push_back(DxfPair::text(100, "AcDbText"));
        out.push_back(entity("TEXT", 0x100 + i, std::move(b)));
        break;
      default:
        b.push_back(DxfPair::text(100, "AcDbHatch"));
        point(b, 10, 0, 0);
        b.push_back(DxfPair::text(2, "SOLID"));
        b.push_back(DxfPair::integer(70, 1));
        b.push_back(DxfPair::integer(71, 0));
        b.push_back(DxfPair::integer(91, 1));
        b.push_back(DxfPair::integer(92, 3));
        b.push_back(DxfPair::integer(72, 0));
        b.push_back(DxfPair::integer(73, 1));
        // The vertex count, which must equal the number of 10/20 pairs the loop adds.
        b.push_back(DxfPair::integer(93, 4));
        for (int k = 0; k < 4; ++k) {
          b.push_back(DxfPair::real(10, x + (k & 1)));
          b.push_back(DxfPair::real(20, y + (k >> 1)));
        }
        b.push_back(DxfPair::integer(97, 0));
        b.push_back(DxfPair::integer(75, 0));
        b.push_back(DxfPair::integer(76, 1));
        b.push_back(DxfPair::integer(98, 0));
        out.push_back(entity("HATCH", 0x100 + i, std::move(b)));
        break;
    }
  }
  return out;
}

// Encodes every record of the mix in each iteration. Summing the sizes and passing the total to
// DoNotOptimize keeps the compiler from dropping the work.
void BM_DwgEntityRecordsWrite(benchmark::State& state) {
  const auto objects = drawing(std::size_t(state.range(0)));
  quodra::dwg::DwgDocument doc;
  Names names;
  // Holds plain pointers to doc and names, so both must outlive it. 0x1F is the same handle that
  // entity() gives as owner.
  quodra::dwg::RecordEncodeEnv env{&doc, &names, 0x1F, 0x1E, nullptr, nullptr};
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (const auto& o : objects) bytes += quodra::dwg::encode_record(o, env)->size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DwgEntityRecordsWrite)->Arg(10'000);

// Encodes the mix once into a single buffer, then times only the decoding, record by record, from
// the saved offsets.
void BM_DwgEntityRecordsRead(benchmark::State& state) {
  const auto objects = drawing(std::size_t(state.range(0)));
  quodra::dwg::DwgDocument doc;
  Names names;
  quodra::dwg::RecordEncodeEnv env{&doc, &names, 0x1F, 0x1E, nullptr, nullptr};
  std::vector<std::uint8_t> file;
  std::vector<std::uint64_t> offsets;
  for (const auto& o : objects) {
    auto r = quodra::dwg::encode_record(o, env);
    // Noted before the bytes are appended, so it points at the record's first byte: records of 40
    // and 60 bytes would put the third at offset 100.
    offsets.push_back(file.size());
    file.insert(file.end(), r->begin(), r->end());
  }
  quodra::dwg::RecordDecodeEnv denv{&doc, 0x1F, 0x1E, nullptr};
  for (auto _ : state) {
    std::size_t pairs = 0;
    // Each call gets the whole buffer and a start offset, as the records lie back to back in it.
    for (std::uint64_t off : offsets) pairs += quodra::dwg::decode_record(file, off, denv)->object.pairs.size();
    benchmark::DoNotOptimize(pairs);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
// No unit is set here or for the write benchmark, so both report in nanoseconds, the library's
// default.
BENCHMARK(BM_DwgEntityRecordsRead)->Arg(10'000);

}  // namespace
