// Small documents for codec tests: the minimum document our writer makes, read back, with
// entities added to its model space.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dwg/codec/dwg_codec.h"
#include "dwg/codec/object_codec.h"

namespace quodra::dwg {

/// The document our writer makes from nothing, as a read gives it back.
inline DwgDocument written_minimum_document() {
  auto bytes = write_dwg(DwgDocument{});
  if (!bytes) return {};
  auto read = read_dwg(*bytes);
  return read ? std::move(read->document) : DwgDocument{};
}

/// The handle of the model space's block record; 0 when there is none.
inline std::uint64_t model_space_record(const DwgDocument& doc) {
  for (const auto& o : doc.objects)
    if (o.type == "BLOCK_RECORD" && record_name(o) == "*Model_Space") return o.handle;
  return 0;
}

/// Adds an entity on layer 0 of `owner` with `body` after its common pairs; `handle` 0
/// leaves the handle to the writer.
inline void add_entity_record(DwgDocument& doc, std::uint64_t owner, std::string type,
                              std::vector<dxf::DxfPair> body, std::uint64_t handle = 0) {
  DwgObject o;
  o.type = std::move(type);
  o.is_entity = true;
  o.handle = handle;
  o.owner = owner;
  o.pairs = {handle_pair(330, owner), dxf::DxfPair::text(100, "AcDbEntity"), dxf::DxfPair::text(8, "0")};
  if (handle) o.pairs.insert(o.pairs.begin(), handle_pair(5, handle));
  o.pairs.insert(o.pairs.end(), body.begin(), body.end());
  doc.objects.push_back(std::move(o));
}

/// The minimum document with a LINE and then a CIRCLE in model space.
inline DwgDocument line_and_circle_document() {
  using dxf::DxfPair;
  DwgDocument doc = written_minimum_document();
  const std::uint64_t model = model_space_record(doc);
  add_entity_record(doc, model, "LINE",
                    {DxfPair::text(100, "AcDbLine"), DxfPair::real(10, 1), DxfPair::real(20, 2), DxfPair::real(30, 0),
                     DxfPair::real(11, 4), DxfPair::real(21, 6), DxfPair::real(31, 0)});
  add_entity_record(doc, model, "CIRCLE",
                    {DxfPair::text(100, "AcDbCircle"), DxfPair::real(10, 5), DxfPair::real(20, 5),
                     DxfPair::real(30, 0), DxfPair::real(40, 2.5)});
  return doc;
}

}  // namespace quodra::dwg
