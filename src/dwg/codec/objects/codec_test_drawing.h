// A small drawing for the object codec tests: records to look names and owned
// entities up in, and one record taken through its bytes and back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ascii.h"
#include "dwg/codec/object_codec.h"
#include "dwg/codec/records/record_framing.h"

namespace quodra::dxf {
// gtest finds PrintTo by argument-dependent lookup, so it has to sit in the namespace of DxfPair
// and not in the test one. A failed comparison then shows each pair as code=value instead of raw
// bytes.
inline void PrintTo(const DxfPair& p, std::ostream* os) { *os << p.code << "=" << pair_value_to_string(p); }
}  // namespace quodra::dxf

namespace quodra::dwg::test {

inline dxf::DxfPair T(std::int32_t c, std::string_view v) { return dxf::DxfPair::text(c, v); }
inline dxf::DxfPair I(std::int32_t c, std::int64_t v) { return dxf::DxfPair::integer(c, v); }
inline dxf::DxfPair R(std::int32_t c, double v) { return dxf::DxfPair::real(c, v); }
inline dxf::DxfPair Hd(std::int32_t c, std::uint64_t h) { return handle_pair(c, h); }

// Serves as both the document and the lookup the encoder asks about it. The lookups scan
// doc.objects on every call, so a test can add a record, or change one's type or owner, at any
// point before encoding.
class TestDrawing : public DocumentLookup {
 public:
  // The classes have to be there before a class-based record is encoded, because round_trip finds
  // its number by name in this list. Numbers run on from 500 in list order: ACDBDICTIONARYWDFLT
  // gets 500, DICTIONARYVAR 501 and PDFDEFINITION, the nineteenth, 518.
  TestDrawing() {
    doc.version = DwgFileVersion::R2000;
    const char* classes[] = {"ACDBDICTIONARYWDFLT", "DICTIONARYVAR", "PLOTSETTINGS", "SORTENTSTABLE",
                             "SCALE", "IMAGEDEF", "IMAGEDEF_REACTOR", "RASTERVARIABLES", "WIPEOUTVARIABLES",
                             "SPATIAL_FILTER", "MLEADERSTYLE", "TABLESTYLE", "DBCOLOR", "VISUALSTYLE",
                             "MATERIAL", "ACDBPLACEHOLDER", "LAYOUT", "XRECORD", "PDFDEFINITION"};
    std::int32_t n = 500;
    for (const char* c : classes) {
      DwgClass k;
      k.number = n++;
      k.dxf_name = c;
      k.cpp_name = c;
      k.app_name = "ObjectDBX Classes";
      doc.classes.push_back(k);
    }
  }

  /// Adds a record; returns it for further setup.
  DwgObject& add(std::string type, std::uint64_t handle, std::uint64_t owner, std::vector<dxf::DxfPair> pairs,
                 bool entity = false) {
    DwgObject o;
    o.type = std::move(type);
    o.handle = handle;
    o.owner = owner;
    o.is_entity = entity;
    o.pairs = std::move(pairs);
    doc.objects.push_back(std::move(o));
    // Rebuilt after each insertion, since lookups by handle go through doc.object.
    doc.reindex();
    // The reference points into doc.objects, so finish the setup through it before the next add.
    return doc.objects.back();
  }
  /// A named table record with nothing but its name.
  DwgObject& add_named(std::string type, std::string name, std::uint64_t handle) {
    // The owner is 0, so table_entries lists this record only after the caller sets its owner to
    // the control's handle.
    return add(std::move(type), handle, 0, {T(5, handle_text(handle)), T(2, name)});
  }

  // Type and name both match without regard to case, the first record added wins, and 0 means no
  // match.
  std::uint64_t handle_of(std::string_view type, std::string_view name) const override {
    for (const auto& o : doc.objects)
      if (base::ascii_iequal(o.type, type) && base::ascii_iequal(record_name(o), name)) return o.handle;
    return 0;
  }
  // BLOCK, ENDBLK and SEQEND are left out of the list because each is asked for through a lookup
  // of its own.
  std::span<const std::uint64_t> owned_entities(std::uint64_t owner) const override {
    // The span returned views scratch_, which table_entries also refills. A caller that needs both
    // lists at once must copy the first before asking for the second.
    scratch_.clear();
    for (const auto& o : doc.objects)
      if (o.owner == owner && o.is_entity && o.type != "BLOCK" && o.type != "ENDBLK" && o.type != "SEQEND")
        scratch_.push_back(o.handle);
    return scratch_;
  }
  std::uint64_t seqend_of(std::uint64_t owner) const override { return first_of("SEQEND", owner); }
  std::uint64_t block_entity_of(std::uint64_t r) const override { return first_of("BLOCK", r); }
  std::uint64_t endblk_of(std::uint64_t r) const override { return first_of("ENDBLK", r); }
  std::span<const std::uint64_t> table_entries(std::uint64_t control) const override {
    scratch_.clear();
    for (const auto& o : doc.objects)
      if (o.owner == control && o.type != "TABLE") scratch_.push_back(o.handle);
    return scratch_;
  }
  const DwgObject* object(std::uint64_t h) const override { return doc.object(h); }

  /// The record through its bytes and back, names resolved; checks that it decodes and
  /// that the main stream ends exactly where the handle stream starts.
  DwgObject round_trip(const DwgObject& in) const {
    RecordEncodeEnv e;
    e.document = &doc;
    e.lookup = this;
    e.class_number = [](const DwgDocument& d, std::string_view name) -> std::int32_t {
      for (const auto& c : d.classes)
        if (base::ascii_iequal(c.dxf_name, name)) return c.number;
      return -1;
    };
    auto bytes = encode_record(in, e);
    EXPECT_TRUE(bytes.has_value()) << in.type << ": " << (bytes ? "" : bytes.error());
    // EXPECT_TRUE records the failure and carries on, so this return is what keeps the missing
    // value from being dereferenced below.
    if (!bytes) return {};
    RecordDecodeEnv d;
    d.document = &doc;
    auto rec = decode_record(*bytes, 0, d);
    EXPECT_TRUE(rec.has_value()) << in.type;
    if (!rec) return {};
    // A record can come back and still carry a failure text, so having a value is not enough.
    EXPECT_EQ(rec->failure, "") << in.type;
    EXPECT_EQ(rec->main_stream_excess, 0) << in.type;
    DwgObject out = rec->object;
    // name_refs holds indexes of pairs whose value is still the handle of a named record. Each
    // such pair becomes text under the same code, or empty text if the drawing has no record with
    // that handle, so the result can be compared with the input.
    for (std::size_t i : rec->name_refs) {
      if (i >= out.pairs.size()) continue;
      const DwgObject* r = doc.object(std::uint64_t(dxf::pair_value_as_int(out.pairs[i])));
      out.pairs[i] = dxf::DxfPair::text(out.pairs[i].code, r ? record_name(*r) : std::string_view{});
    }
    return out;
  }

  DwgDocument doc;

 private:
  // The type is compared exactly here, unlike in handle_of, and 0 means that the owner has no such
  // record.
  std::uint64_t first_of(std::string_view type, std::uint64_t owner) const {
    for (const auto& o : doc.objects)
      if (o.owner == owner && o.type == type) return o.handle;
    return 0;
  }
  // Mutable because the lookups that fill it are const, as the interface requires.
  mutable std::vector<std::uint64_t> scratch_;
};

/// A record whose pairs are in the form the codecs decode to.
inline DwgObject record(std::string type, std::uint64_t handle, std::uint64_t owner, std::vector<dxf::DxfPair> body,
                        std::int32_t handle_code = 5) {
  DwgObject o;
  o.type = std::move(type);
  o.handle = handle;
  o.owner = owner;
  // The handle and then the owner come ahead of the body. The result is compared pair by pair, so
  // the body must also be in the order the decoder emits.
  o.pairs = {Hd(handle_code, handle), Hd(330, owner)};
  o.pairs.insert(o.pairs.end(), body.begin(), body.end());
  return o;
}

}  // namespace quodra::dwg::test
