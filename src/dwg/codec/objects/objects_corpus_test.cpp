// The object codecs against the corpus's DWG 2000 sample: every table record and object
// of a type with a codec decodes, its main stream ending exactly where its handle
// stream starts, and the header variables equal those of the sample's DXF twin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/testing/corpus.h"
#include "dwg/codec/dwg_codec.h"
#include "dwg/codec/dwg_records.h"
#include "dwg/codec/object_codec.h"
#include "dwg/codec/sample_files_for_tests.h"
#include "dxf/pair_reader.h"

namespace quodra::dwg {
namespace {

// Reads whole drawings from the corpus and checks them at three depths: that object records decode
// and end where they should, that header variables match the DXF twin, and that dimension
// associativity matches it pair by pair. The helpers header_of and dxf_records cut a flat list of
// pairs into maps, by variable name and by handle, so that both sides can be matched whatever
// their order. The span returned here refers to the string's own bytes, so each test keeps the
// file in a named local while it is being read.
std::span<const std::uint8_t> as_bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(DwgObjectsCorpus, EveryObjectRecordDecodesToItsHandleStream) {
  QUODRA_CORPUS_OR_SKIP();
  const std::string bytes = slurp_string(kSample2000);
  auto records = read_dwg_records(as_bytes(bytes));
  ASSERT_TRUE(records.has_value()) << records.error();
  std::map<std::string, int> decoded;
  for (const DecodedRecord& r : *records) {
    if (r.object.is_entity) continue;
    // Type codes below 500 are fixed by the format, while those from 500 on are numbered by each
    // file's class list, so these are looked up by type name instead.
    const bool has_codec = r.type_code < 500 ? codec_for_type_code(std::int32_t(r.type_code)) != nullptr
                                             : codec_for_class(r.object.type) != nullptr;
    // Types without a codec are passed over here, so a codec dropped from the list would cause no
    // failure in this loop; the check of kinds at the end catches it.
    if (!has_codec) continue;
    EXPECT_EQ(r.failure, "") << r.object.type << " " << handle_text(r.object.handle);
    if (r.failure.empty()) {
      // An excess other than 0 means that the decoder took too few or too many bits, even though
      // it reported success. It is checked only for records that decoded, because a failed one
      // stops at an arbitrary place.
      EXPECT_EQ(r.main_stream_excess, 0) << r.object.type << " " << handle_text(r.object.handle);
      // Only successes are counted, so a kind whose records all fail also misses the check below.
      ++decoded[r.object.type];
    }
  }
  // The sample has records of all these kinds; each must be among the decoded.
  for (const char* type : {"TABLE", "BLOCK_RECORD", "LAYER", "STYLE", "LTYPE", "VIEW", "VPORT", "APPID", "DIMSTYLE",
                           "DICTIONARY", "XRECORD", "LAYOUT", "MLINESTYLE", "ACDBPLACEHOLDER", "ACDBDICTIONARYWDFLT",
                           "DICTIONARYVAR", "SCALE", "GROUP", "SORTENTSTABLE", "DIMASSOC", "IMAGEDEF",
                           "RASTERVARIABLES",
                           "MLEADERSTYLE", "TABLESTYLE", "IMAGEDEF_REACTOR", "SPATIAL_FILTER", "WIPEOUTVARIABLES", "DBCOLOR",
                           "PDFDEFINITION"})
    EXPECT_GT(decoded[type], 0) << type;
}

// The HEADER variables of a DXF file, each as its value pairs.
std::map<std::string, std::vector<dxf::DxfPair>> header_of(std::span<const dxf::DxfPair> pairs) {
  // Works on a whole DXF file as well as on a bare list of header pairs, which simply runs to its
  // end.
  std::map<std::string, std::vector<dxf::DxfPair>> vars;
  std::string current;
  for (const auto& p : pairs) {
    // Stops at the end of the header, so that a code 9 in a later section is not taken for a
    // variable name. An ENDSEC before the first variable does not stop the loop.
    if (p.code == 0 && dxf::pair_value_to_string(p) == "ENDSEC" && !vars.empty()) break;
    if (p.code == 9) {
      current = dxf::pair_value_to_string(p);
      // Makes the entry at once, so a variable with no value pairs is still present, with an empty
      // list.
      vars[current];
    } else if (!current.empty()) {
      // Pairs before the first code 9, such as the section's start and name, belong to no variable
      // and are dropped.
      vars[current].push_back(p);
    }
  }
  return vars;
}

TEST(DwgObjectsCorpus, HeaderVariablesEqualTheDxfTwin) {
  QUODRA_CORPUS_OR_SKIP();
  const std::string bytes = slurp_string(kSample2000);
  auto read = read_dwg(as_bytes(bytes));
  ASSERT_TRUE(read.has_value()) << read.error();
  const std::string text = slurp_string(kTwin2000);
  auto twin_pairs = dxf::parse_dxf_text(text, 10'000'000);
  ASSERT_TRUE(twin_pairs.has_value());
  auto twin = header_of(*twin_pairs);
  auto ours = header_of(read->document.header);

  // Variables whose DWG and DXF forms agree; dates to a few seconds (the twin was saved apart).
  const char* vars[] = {
      "$INSBASE", "$EXTMIN", "$EXTMAX", "$LIMMIN", "$LIMMAX", "$ORTHOMODE", "$REGENMODE", "$FILLMODE",
      "$QTEXTMODE", "$MIRRTEXT", "$LTSCALE", "$ATTMODE", "$TEXTSIZE", "$TRACEWID", "$TEXTSTYLE", "$CLAYER",
      "$CELTYPE", "$CECOLOR", "$CELTSCALE", "$DISPSILH", "$DIMSCALE", "$DIMASZ", "$DIMEXO", "$DIMDLI", "$DIMRND",
      "$DIMDLE", "$DIMEXE", "$DIMTP", "$DIMTM", "$DIMTXT", "$DIMCEN", "$DIMTSZ", "$DIMTOL", "$DIMLIM", "$DIMTIH",
      "$DIMTOH", "$DIMSE1", "$DIMSE2", "$DIMTAD", "$DIMZIN", "$DIMBLK", "$DIMASO", "$DIMSHO", "$DIMPOST",
      "$DIMAPOST", "$DIMALT", "$DIMALTD", "$DIMALTF", "$DIMLFAC", "$DIMTOFL", "$DIMTVP", "$DIMTIX", "$DIMSOXD",
      "$DIMSAH", "$DIMBLK1", "$DIMBLK2", "$DIMSTYLE", "$DIMCLRD", "$DIMCLRE", "$DIMCLRT", "$DIMTFAC", "$DIMGAP",
      "$DIMJUST", "$DIMSD1", "$DIMSD2", "$DIMTOLJ", "$DIMTZIN", "$DIMALTZ", "$DIMALTTZ", "$DIMUPT", "$DIMDEC",
      "$DIMTDEC", "$DIMALTU", "$DIMALTTD", "$DIMTXSTY", "$DIMAUNIT", "$DIMADEC", "$DIMALTRND", "$DIMAZIN",
      "$DIMDSEP", "$DIMATFIT", "$DIMFRAC", "$DIMLDRBLK", "$DIMLUNIT", "$DIMLWD", "$DIMLWE", "$DIMTMOVE", "$LUNITS",
      "$LUPREC", "$SKETCHINC", "$FILLETRAD", "$AUNITS", "$AUPREC", "$MENU", "$ELEVATION", "$PELEVATION",
      "$THICKNESS", "$LIMCHECK", "$CHAMFERA", "$CHAMFERB", "$CHAMFERC", "$CHAMFERD", "$SKPOLY", "$USRTIMER",
      "$ANGBASE", "$ANGDIR", "$PDMODE", "$PDSIZE", "$PLINEWID", "$SPLFRAME", "$SPLINETYPE", "$SPLINESEGS",
      "$SURFTAB1", "$SURFTAB2", "$SURFTYPE", "$SURFU", "$SURFV", "$UCSBASE", "$UCSNAME", "$UCSORG",
      "$UCSXDIR", "$UCSYDIR", "$UCSORTHOREF", "$UCSORTHOVIEW", "$UCSORGTOP", "$UCSORGBOTTOM", "$UCSORGLEFT",
      "$UCSORGRIGHT", "$UCSORGFRONT", "$UCSORGBACK", "$PUCSBASE", "$PUCSNAME", "$PUCSORG", "$PUCSXDIR",
      "$PUCSYDIR", "$PUCSORTHOREF", "$PUCSORTHOVIEW", "$PUCSORGTOP", "$PUCSORGBOTTOM", "$PUCSORGLEFT",
      "$PUCSORGRIGHT", "$PUCSORGFRONT", "$PUCSORGBACK", "$USERI1", "$USERI2", "$USERI3", "$USERI4", "$USERI5",
      "$USERR1", "$USERR2", "$USERR3", "$USERR4", "$USERR5", "$WORLDVIEW", "$SHADEDGE", "$SHADEDIF", "$TILEMODE",
      "$MAXACTVP", "$PINSBASE", "$PLIMCHECK", "$PEXTMIN", "$PEXTMAX", "$PLIMMIN", "$PLIMMAX", "$UNITMODE",
      "$VISRETAIN", "$PLINEGEN", "$PSLTSCALE", "$TREEDEPTH", "$CMLSTYLE", "$CMLJUST", "$CMLSCALE",
      "$PROXYGRAPHICS", "$CELWEIGHT", "$ENDCAPS", "$JOINSTYLE", "$LWDISPLAY", "$INSUNITS", "$HYPERLINKBASE",
      "$STYLESHEET", "$XEDIT", "$CEPSNTYPE", "$PSTYLEMODE", "$FINGERPRINTGUID", "$EXTNAMES",
      "$PSVPSCALE", "$OLESTARTUP", "$ACADVER", "$DWGCODEPAGE"};
  for (const char* v : vars) {
    // Asserted before the twin.at(v) below, so that a missing variable is reported by name instead
    // of by an exception.
    ASSERT_TRUE(twin.contains(v)) << v;
    auto it = ours.find(v);
    ASSERT_NE(it, ours.end()) << v;
    const auto& a = it->second;
    const auto& b = twin.at(v);
    // Sizes must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(a.size(), b.size()) << v;
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].code, b[i].code) << v;
      // The twin's value type decides how to compare, so a real on that side is compared as a
      // number and anything else as text.
      if (std::holds_alternative<double>(b[i].value)) {
        double x = dxf::pair_value_as_real(a[i]), y = dxf::pair_value_as_real(b[i]);
        // The tolerance is relative above 1 and absolute below it: a value of 297 may differ by
        // 2.97e-7, a value of 0 by 1e-9.
        EXPECT_NEAR(x, y, 1e-9 * std::max(1.0, std::fabs(y))) << v;
      } else {
        // Names in their letter case too: the current multiline style is the dictionary's
        // "Standard", not the record's "STANDARD".
        EXPECT_EQ(dxf::pair_value_to_string(a[i]), dxf::pair_value_to_string(b[i])) << v;
      }
    }
  }
  // The twin was saved on its own: its seed and version id differ, but the seed must lie
  // above every handle of the file.
  std::uint64_t seed = pair_handle(ours.at("$HANDSEED").at(0));
  // The seed is the next handle to be given out, so it must be strictly greater; an equal one
  // would hand out a handle already in use.
  for (const DwgObject& o : read->document.objects) EXPECT_LT(o.handle, seed) << handle_text(o.handle);
  for (const char* v : {"$TDUCREATE", "$TDUUPDATE", "$TDINDWG", "$TDUSRTIMER"}) {
    ASSERT_TRUE(ours.contains(v) && twin.contains(v)) << v;
    // These values count days, so 5.0 / 86400 is five seconds, about 0.000058 of a day.
    EXPECT_NEAR(dxf::pair_value_as_real(ours[v].at(0)), dxf::pair_value_as_real(twin[v].at(0)), 5.0 / 86400) << v;
  }
}

// The records of one type in a DXF file, each as its pairs from the subclass marker on.
std::map<std::uint64_t, std::vector<dxf::DxfPair>> dxf_records(std::span<const dxf::DxfPair> pairs,
                                                               std::string_view type, std::string_view marker) {
  std::map<std::uint64_t, std::vector<dxf::DxfPair>> out;
  // Points at a value inside the map. This stays valid while later records are added, since
  // std::map does not move its elements.
  std::vector<dxf::DxfPair>* current = nullptr;
  bool open = false, body = false;
  for (const auto& p : pairs) {
    if (p.code == 0) {
      // A code 0 pair starts a new record, so all state is reset here, whether or not the new
      // record has the wanted type.
      open = dxf::pair_value_to_string(p) == type;
      current = nullptr;
      body = false;
      continue;
    }
    if (!open) continue;
    // Only the first code 5 of a record is its handle; later ones are data and must not switch to
    // another entry.
    if (p.code == 5 && !current) current = &out[pair_handle(p)];
    // The marker pair itself is kept, and body stays true until the next code 0, so any later
    // subclass of the record is included too. A record without the marker keeps an empty list.
    if (p.code == 100 && dxf::pair_value_to_string(p) == marker) body = true;
    if (current && body) current->push_back(p);
  }
  return out;
}

// Dimension associativity reads from the files of every version as the same drawing
// saved as DXF gives it: the dimension, the flags, and each point reference's snap,
// objects, sub-entity, parameter and point.
TEST(DwgObjectsCorpus, DimensionAssociativityEqualsTheDxfTwin) {
  QUODRA_CORPUS_OR_SKIP();
  for (const char* version : {"AC1015", "AC1018", "AC1021", "AC1024", "AC1027", "AC1032"}) {
    SCOPED_TRACE(version);
    const auto sample = [&](std::string_view suffix) {
      return slurp_string(quodra::testing::corpus_file(fmt::format("acadsharp/sample_{}{}", version, suffix)));
    };
    const std::string bytes = sample(".dwg");
    auto read = read_dwg(as_bytes(bytes));
    ASSERT_TRUE(read.has_value()) << read.error();
    const std::string text = sample("_ascii.dxf");
    auto twin_pairs = dxf::parse_dxf_text(text, 100'000'000);
    ASSERT_TRUE(twin_pairs.has_value());
    const auto twin = dxf_records(*twin_pairs, "DIMASSOC", "AcDbDimAssoc");
    // Without this, a twin with no such records and a drawing with none would agree and the test
    // would prove nothing.
    ASSERT_FALSE(twin.empty());
    std::size_t compared = 0;
    for (const DwgObject& o : read->document.objects) {
      if (o.type != "DIMASSOC") continue;
      SCOPED_TRACE(handle_text(o.handle));
      ASSERT_FALSE(o.undecoded());
      auto it = twin.find(o.handle);
      ASSERT_NE(it, twin.end());
      // Drops the pairs ahead of the first subclass marker, to line up with what dxf_records
      // keeps. With no marker at all the list is empty, and the size check below fails against a
      // twin that has pairs.
      auto body = std::find_if(o.pairs.begin(), o.pairs.end(), [](const dxf::DxfPair& p) { return p.code == 100; });
      const std::vector<dxf::DxfPair> ours(body, o.pairs.end());
      ASSERT_EQ(ours.size(), it->second.size());
      for (std::size_t i = 0; i < ours.size(); ++i) {
        const dxf::DxfPair &a = ours[i], &b = it->second[i];
        EXPECT_EQ(a.code, b.code) << i;
        // Text is compared without regard to letter case or surrounding blanks, so a handle
        // written as 1a equals 1A; reals get an absolute tolerance.
        if (std::holds_alternative<double>(b.value))
          EXPECT_NEAR(dxf::pair_value_as_real(a), dxf::pair_value_as_real(b), 1e-12) << a.code;
        else
          EXPECT_TRUE(base::ascii_iequal(base::trim_ascii(dxf::pair_value_to_string(a)),
                                         base::trim_ascii(dxf::pair_value_to_string(b))))
              << a.code << ": " << dxf::pair_value_to_string(a) << " against " << dxf::pair_value_to_string(b);
      }
      ++compared;
    }
    // Each record compared was found in the twin by its handle, so equal counts mean that no
    // record of the twin is absent from the drawing.
    EXPECT_EQ(compared, twin.size());
  }
}

}  // namespace
}  // namespace quodra::dwg
