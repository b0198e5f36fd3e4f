// Records of the walked object codecs taken through their bytes at each version: the
// pairs they decode to and whether writing those again gives the same bytes.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dwg/codec/objects/codec_test_drawing.h"

namespace quodra::dwg::test {

/// The versions the walked codecs write.
inline constexpr DwgFileVersion kWalkedVersions[] = {DwgFileVersion::R2000, DwgFileVersion::R2004,
                                                     DwgFileVersion::R2007, DwgFileVersion::R2010,
                                                     DwgFileVersion::R2013, DwgFileVersion::R2018};

/// A drawing whose class list has each of `types`.
inline void add_classes(TestDrawing& t, std::initializer_list<const char*> types) {
  std::int32_t n = 600;
  for (const char* c : types) {
    DwgClass k;
    k.number = n++;
    k.dxf_name = c;
    k.cpp_name = c;
    k.app_name = "ObjectDBX Classes";
    t.doc.classes.push_back(k);
  }
}

/// The record's bytes at the drawing's version, or none when it does not encode.
inline std::optional<std::vector<std::uint8_t>> record_bytes(const TestDrawing& t, const DwgObject& obj) {
  RecordEncodeEnv e;
  e.document = &t.doc;
  e.lookup = &t;
  e.class_number = [](const DwgDocument& d, std::string_view name) -> std::int32_t {
    for (const auto& c : d.classes)
      if (base::ascii_iequal(c.dxf_name, name)) return c.number;
    return -1;
  };
  auto bytes = encode_record(obj, e);
  if (!bytes) return std::nullopt;
  return *bytes;
}

/// Encodes, decodes and encodes the record again: the decoded pairs must be the
/// record's and the second bytes the first.
inline void expect_same_through_bits(const TestDrawing& t, const DwgObject& in) {
  auto first = record_bytes(t, in);
  ASSERT_TRUE(first.has_value()) << in.type;
  RecordDecodeEnv d;
  d.document = &t.doc;
  auto rec = decode_record(*first, 0, d);
  ASSERT_TRUE(rec.has_value()) << in.type;
  ASSERT_EQ(rec->failure, "") << in.type;
  EXPECT_EQ(rec->object.pairs, in.pairs) << in.type;
  auto second = record_bytes(t, rec->object);
  ASSERT_TRUE(second.has_value()) << in.type;
  EXPECT_EQ(*second, *first) << in.type;
}

}  // namespace quodra::dwg::test
