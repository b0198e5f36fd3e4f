// Dimension-style override lists read from DXF, and a dimension's overrides through a
// saved file and back.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>

#include "base/ascii.h"
#include "io/dxf_read/dim_overrides.h"
#include "io/dxf_read/dxf_reader.h"
#include "io/dxf_read/dxf_text_for_tests.h"
#include "io/dxf_write/dxf_writer.h"
#include "io/dxf_write/sample_drawings.h"

namespace quodra::io {
namespace {

using dxf::DxfPair;

// Feeds pairs straight to the list reader. No `pending` list is passed, so handles are resolved at
// once through the one text style that the context knows.
TEST(DimOverrideList, CodesValuesAndLimits) {
  DxfReadContext ctx;
  ctx.text_style_names["1A"] = "Notes";
  auto read = [&](std::vector<DxfPair> p) { return read_dim_override_list(p, ctx); };
  // Code 140 takes 0.25. Code 999 is in no table, yet its 1.0 is consumed with it. Code 176 is the
  // last pair, so it has no value and ends the loop.
  auto one = read({DxfPair::integer(1070, 140), DxfPair::real(1040, 0.25), DxfPair::integer(1070, 999),
                   DxfPair::real(1040, 1.0), DxfPair::integer(1070, 176)});
  ASSERT_EQ(one.size(), 1u) << "an unknown code and a code without its value are passed over";
  EXPECT_EQ(one.at("textHeight").get(), nlohmann::json(0.25));
  // The leading text pair is skipped by itself, and reading falls into step at code 40.
  auto scale = read({DxfPair::text(1000, "x"), DxfPair::integer(1070, 40), DxfPair::real(1040, 2.0)});
  EXPECT_EQ(scale.at("scale").get(), nlohmann::json(2.0));

  // Codes and integer values share group 1070 here and are told apart by position alone: 271 takes
  // 4, 178 takes 1, 278 takes 44 and 174 takes 1. A reader that lost its place by one pair would
  // fail on several of the fields below.
  auto kinds = read({DxfPair::integer(1070, 271), DxfPair::integer(1070, 4), DxfPair::integer(1070, 178),
                     DxfPair::integer(1070, 1), DxfPair::integer(1070, 340), DxfPair::text(1005, "1a"),
                     DxfPair::integer(1070, 50), DxfPair::real(1040, M_PI / 4), DxfPair::integer(1070, 278),
                     DxfPair::integer(1070, 44), DxfPair::integer(1070, 174), DxfPair::integer(1070, 1),
                     DxfPair::integer(1070, 341), DxfPair::text(1005, "FF")});
  EXPECT_EQ(kinds.at("decimals").get(), nlohmann::json(4));
  EXPECT_EQ(kinds.at("textColor").get(), nlohmann::json::parse(R"({"kind":"index","value":1})"));
  // The file gives "1a" and the context holds "1A", so the key must be brought to one letter case
  // before the lookup.
  EXPECT_EQ(kinds.at("textStyle").get(), nlohmann::json("Notes"));
  EXPECT_NEAR(kinds.at("jogAngle").get().get<double>(), 45.0, 1e-9);
  EXPECT_EQ(kinds.at("decimalSeparator").get(), nlohmann::json(","));
  EXPECT_EQ(kinds.at("textInside").get(), nlohmann::json(true));
  EXPECT_FALSE(kinds.contains("leaderArrowBlock")) << "a handle that names no block";
  // The null handle appears in both its forms, "0" for the arrow block and blank text for the
  // linetype. Code 1643 is hexadecimal 66B, a character that takes more than one byte in UTF-8.
  auto null_handles = read({DxfPair::integer(1070, 342), DxfPair::text(1005, "0"), DxfPair::integer(1070, 345),
                            DxfPair::text(1005, ""), DxfPair::integer(1070, 278), DxfPair::integer(1070, 1643),
                            DxfPair::integer(1070, 177), DxfPair::integer(1070, 1)});
  EXPECT_EQ(null_handles.at("arrowBlock").get(), nlohmann::json("")) << "the null handle is the standard arrowhead";
  EXPECT_EQ(null_handles.at("dimLinetype").get(), nlohmann::json(""));
  EXPECT_EQ(null_handles.at("decimalSeparator").get(), nlohmann::json("\u066B"));
  EXPECT_FALSE(read({DxfPair::integer(1070, 278), DxfPair::integer(1070, 130)}).contains("decimalSeparator"))
      << "a control character is no separator";
  // 32768 is the first number above the accepted range, which ends at 32767.
  EXPECT_FALSE(read({DxfPair::integer(1070, 176), DxfPair::integer(1070, 32768)}).contains("dimLineColor"))
      << "a colour number beyond 16 bits";
  // The line weight 500 and the text fill 7 convert without trouble as integers and are turned
  // away only by the style's rules. The angle of 0.5 radians after them shows that a refusal does
  // not stop the list.
  auto refused = read({DxfPair::integer(1070, 372), DxfPair::integer(1070, 500), DxfPair::integer(1070, 69),
                       DxfPair::integer(1070, 7), DxfPair::integer(1070, 50), DxfPair::real(1040, 0.5)});
  EXPECT_EQ(refused.size(), 1u) << "values the style refuses are passed over";
  EXPECT_EQ(refused.at("jogAngle").get(), nlohmann::json(28.647889757));

  // The padding fills positions 0 to 8190, so code 40 sits at 8191, the last position read, and
  // its value at 8192 lies just outside. The code is then treated as one without a value.
  std::vector<DxfPair> long_list(8191, DxfPair::text(1000, "pad"));
  long_list.insert(long_list.end(), {DxfPair::integer(1070, 40), DxfPair::real(1040, 3.0)});
  EXPECT_TRUE(read(long_list).empty()) << "only the first 8192 pairs are read";
}

// The record's own pairs and its "DIMVARS" list: the first 70 is its flags, a later pair
// of a code wins, and a value that names nothing or that the style refuses leaves the
// standard one.
TEST(DimStyleRecord, PairsOntoFields) {
  // `pairs` is the tail of a DIMSTYLE record, `field` the one field looked at in the finished
  // style, and `want` its value as JSON text, which lets numbers, colours and names share one
  // table.
  struct Case {
    const char* what;
    std::string pairs;
    const char* field;
    const char* want;  // JSON
  };
  // Where a value is refused, the wanted result is what the standard style holds, such as 4
  // decimals or line weight -2. The DIMVARS line weight differs: 500 is dropped while the list is
  // read, before it can replace the record's own 30, so 30 is wanted. A refused pair of the record
  // itself is dropped only when the values are applied to the style.
  const Case cases[] = {
      {"the second 70 is the fill colour", dxf({{70, "0"}, {70, "3"}}), "textFillColor", R"({"kind":"index","value":3})"},
      {"the first 70 is the flags even after 69", dxf({{69, "1"}, {70, "3"}}), "textFillColor", R"({"kind":"byBlock"})"},
      {"a later pair wins", dxf({{70, "0"}, {140, "1.0"}, {140, "2.0"}}), "textHeight", "2.0"},
      {"0 is by block", dxf({{70, "0"}, {176, "0"}}), "dimLineColor", R"({"kind":"byBlock"})"},
      {"-1 is by layer", dxf({{70, "0"}, {176, "-1"}}), "dimLineColor", R"({"kind":"byLayer"})"},
      {"beyond 16 bits is no colour", dxf({{70, "0"}, {176, "70000"}}), "dimLineColor", R"({"kind":"byBlock"})"},
      {"decimals within 0..8", dxf({{70, "0"}, {271, "6"}}), "decimals", "6"},
      {"decimals beyond 8 are refused", dxf({{70, "0"}, {271, "300"}}), "decimals", "4"},
      {"negative decimals are refused", dxf({{70, "0"}, {272, "-1"}}), "tolDecimals", "4"},
      {"a line weight", dxf({{70, "0"}, {371, "35"}}), "dimLineweight", "35"},
      {"a line weight beyond 211 is refused", dxf({{70, "0"}, {371, "500"}}), "dimLineweight", "-2"},
      {"a line weight below -3 is refused", dxf({{70, "0"}, {372, "-5"}}), "extLineweight", "-2"},
      {"radians to degrees, nine places", dxf({{70, "0"}, {50, "0.5"}}), "jogAngle", "28.647889757"},
      {"a quarter turn of pi", dxf({{70, "0"}, {50, "0.78539816339744828"}}), "jogAngle", "45.0"},
      {"a jog angle beyond 90 degrees is refused", dxf({{70, "0"}, {50, "2.0"}}), "jogAngle", "45.0"},
      {"older records name the arrow block", dxf({{70, "0"}, {5, "_Dot"}}), "arrowBlock", R"("_Dot")"},
      {"and the first and second arrow blocks", dxf({{70, "0"}, {6, "_Open"}, {7, "_Small"}}), "arrowBlock2", R"("_Small")"},
      {"DIMVARS wins over the record", dxf({{70, "0"}, {140, "0.5"}, {1001, "VANTEL"}, {1000, "DIMVARS"}, {1002, "{"},
                                            {1070, "140"}, {1040, "0.25"}, {1002, "}"}}), "textHeight", "0.25"},
      {"DIMVARS line weight beyond 211 is refused", dxf({{70, "0"}, {372, "30"}, {1001, "VANTEL"}, {1000, "DIMVARS"},
                                                         {1002, "{"}, {1070, "372"}, {1070, "500"}, {1002, "}"}}),
       "extLineweight", "30"},
      {"DIMVARS text fill beyond 2 is refused", dxf({{70, "0"}, {1001, "VANTEL"}, {1000, "DIMVARS"}, {1002, "{"},
                                                     {1070, "69"}, {1070, "7"}, {1002, "}"}}), "textFill", "0"},
  };
  for (const Case& c : cases) {
    // The record's handle is in group 105, which leaves group 5 free to name an arrow block, as
    // one of the cases does.
    const std::string text = dxf({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "DIMSTYLE"}, {0, "DIMSTYLE"},
                                  {105, "1F"}, {100, "AcDbDimStyleTableRecord"}, {2, "T"}}) +
                             c.pairs + dxf({{0, "ENDTAB"}, {0, "ENDSEC"}, {0, "EOF"}});
    auto d = read_dxf_document(text);
    ASSERT_TRUE(d) << c.what;
    // The style is looked up by name, so the test does not depend on how many styles the drawing
    // has or on their order.
    const auto it = std::find_if(d->dim_styles.begin(), d->dim_styles.end(), [](const doc::DimStyle& s) { return s.name == "T"; });
    ASSERT_NE(it, d->dim_styles.end()) << c.what;
    EXPECT_EQ(doc::dim_style_to_value(*it).at(c.field), nlohmann::json::parse(c.want)) << c.what;
  }
}

// Takes one dimension through the writer and the whole reader, including the late step that turns
// handles into names once the tables are known.
TEST(DimOverrideList, DimensionOverridesComeBack) {
  doc::Drawing d = sample_new_drawing();
  doc::Dimension dim;
  dim.kind = doc::DimKind{};
  dim.defpt = {0, 5, 0};
  dim.p13 = {0, 0, 0};
  dim.p14 = {10, 0, 0};
  dim.text_mid = {5, 5, 0};
  // The values are chosen to take different routes through the file: plain numbers, a flag, a
  // colour, an angle, a character code and handles, both null and not.
  doc::DimOverrides o;
  o["textHeight"] = base::JsonValue(nlohmann::json(0.3));
  o["decimals"] = base::JsonValue(nlohmann::json(3));
  o["dimLineColor"] = base::JsonValue(nlohmann::json::parse(R"({"kind":"index","value":5})"));
  o["suppressExt1"] = base::JsonValue(nlohmann::json(true));
  // The file holds this angle in radians, about 0.5235987756, and the reader's rounding to nine
  // places brings it back to 30.
  o["jogAngle"] = base::JsonValue(nlohmann::json(30.0));
  o["textStyle"] = base::JsonValue(nlohmann::json("Standard"));  // given by handle in the file
  o["decimalSeparator"] = base::JsonValue(nlohmann::json("\u066B"));  // one character beyond ASCII
  o["arrowBlock"] = base::JsonValue(nlohmann::json(""));          // the standard arrowhead, a null handle
  o["dimLinetype"] = base::JsonValue(nlohmann::json(""));
  dim.overrides = o;
  doc::Handle h = *doc::add_entity(d, doc::Space::model(), doc::default_common(), dim);
  auto bytes = write_dxf(d, {dxf::DrawingVersion::R2018, false});
  ASSERT_TRUE(bytes);
  auto back = read_dxf_document(*bytes);
  ASSERT_TRUE(back);
  // The entity is found by the handle it was given before the save, so handles too must survive
  // the trip.
  const doc::SharedEntity* e = back->model.find(h);
  ASSERT_TRUE(e);
  const auto* got = (*e)->kind.get_if<doc::Dimension>();
  ASSERT_TRUE(got && got->overrides);
  // The loop below visits only the keys that were written; comparing the sizes first catches an
  // override that the reader added.
  ASSERT_EQ(got->overrides->size(), o.size());
  for (const auto& [k, v] : o) {
    ASSERT_TRUE(got->overrides->contains(k)) << k;
    // Numbers held as floating point get a tolerance, because they pass through text and, for the
    // angle, through radians. Everything else must match exactly.
    if (v.get().is_number_float()) EXPECT_NEAR(got->overrides->at(k).get().get<double>(), v.get().get<double>(), 1e-9) << k;
    else EXPECT_EQ(got->overrides->at(k).get(), v.get()) << k;
  }
}

}  // namespace
}  // namespace quodra::io

namespace quodra::io {
namespace {

// An override is written in the form the style would hold it, or not at all when the
// style would refuse it.
TEST(DimOverrideList, OverridesAreWrittenInTheStylesOwnForm) {
  // Keys may be DXF variable names or field names, and `value` is JSON text. A string that reads
  // as a number or a flag is written as one: "2.5" becomes the real 2.5 and "yes" becomes 1. An
  // empty `want` means that nothing may be written, as for a negative arrow size or a jog angle of
  // 100 degrees.
  struct Case {
    const char* key;
    const char* value;
    std::vector<std::pair<int, std::string>> want;  // the pairs inside the DSTYLE group
  } cases[] = {
      {"DIMCLRD", "5", {{1070, "176"}, {1070, "5"}}},
      {"DIMASZ", "\"2.5\"", {{1070, "41"}, {1040, "2.5"}}},
      {"DIMTIH", "\"yes\"", {{1070, "73"}, {1070, "1"}}},
      {"arrowSize", "-1.0", {}},
      {"jogAngle", "100", {}},
  };
  for (const Case& c : cases) {
    doc::Drawing d = sample_new_drawing();
    doc::Dimension dim;
    dim.kind = doc::DimKind{};
    dim.defpt = {0, 5, 0};
    dim.p14 = {10, 0, 0};
    dim.text_mid = {5, 5, 0};
    doc::DimOverrides o;
    // The value goes into the map exactly as given, with no normalising here, so the form compared
    // below has to come from a later step.
    o[c.key] = base::JsonValue(nlohmann::json::parse(c.value));
    dim.overrides = o;
    (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), dim);
    auto bytes = write_dxf(d, {dxf::DrawingVersion::R2018, false});
    ASSERT_TRUE(bytes);
    const auto pairs = dxf_pairs_of(*bytes);
    std::vector<std::pair<int, std::string>> got;
    for (std::size_t i = 0; i + 1 < pairs.size(); ++i) {
      if (pairs[i] != std::pair<int, std::string>{1000, "DSTYLE"}) continue;
      // Starting at i + 2 skips the group's name and its opening brace, and the next 1002 is the
      // closing one. Values are trimmed because numbers may be padded in the file. With no DSTYLE
      // group in the file, `got` stays empty, which is what the refused values expect.
      for (std::size_t j = i + 2; j < pairs.size() && pairs[j].first != 1002; ++j)
        got.emplace_back(pairs[j].first, std::string(base::trim_ascii(pairs[j].second)));
    }
    EXPECT_EQ(got, c.want) << c.key << " " << c.value;
  }
}

}  // namespace
}  // namespace quodra::io
