// The dynamic-block objects through their bits at every version, and the records whose
// bits or pairs hold what the other form cannot.
#include <gtest/gtest.h>

#include "dwg/codec/objects/walked_records_for_tests.h"

namespace quodra::dwg::test {
namespace {

using dxf::DxfPair;

// Takes the first list by value, so a shared prefix can be extended without changing the caller's
// copy. Pairs keep their order, which matters because the writer refuses groups out of place.
std::vector<DxfPair> plus(std::vector<DxfPair> a, const std::vector<DxfPair>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The start shared by every expression-based record here. Only the node number varies. The parent
// that the bits also hold has no group here, which is why the last test expects a parent other
// than -1 to be refused.
std::vector<DxfPair> eval_expr_pairs(std::int64_t node) {
  return {T(100, "AcDbEvalExpr"), I(90, node), I(98, 33), I(99, 329)};
}

// Codes 98 and 99 now occur a second time with other values (25 and 104 after 33 and 329), so a
// group is known by its place after a subclass marker and not by its code alone.
std::vector<DxfPair> element_pairs(std::int64_t node, std::string_view name) {
  return plus(eval_expr_pairs(node),
              {T(100, "AcDbBlockElement"), T(300, name), I(98, 25), I(99, 104), I(1071, 0)});
}

// Ends before the marker of the concrete grip, which the caller must append. BLOCKXYGRIP needs
// nothing but that marker, while BLOCKFLIPGRIP adds three reals and a 93.
std::vector<DxfPair> grip_pairs(std::int64_t node) {
  return plus(element_pairs(node, "Grip"), {T(100, "AcDbBlockGrip"), I(91, 3), I(92, 4), R(1010, 5.0),
                                            R(1020, 0.25), R(1030, 0.0), I(280, 1), I(93, -1)});
}

// Counts and lists must agree: 170 is 4 and four 91 groups follow, 171 is 2 and two 92/301 couples
// follow, 172 is 1 and one 93/302 couple follows, and the zeros in 173 and 174 bring nothing after
// them. The node is fixed at 1.
std::vector<DxfPair> two_point_pairs(std::string_view name) {
  return plus(
      element_pairs(1, name),
      {T(100, "AcDbBlockParameter"), I(280, 1), I(281, 0), T(100, "AcDbBlock2PtParameter"), R(1010, 0.0),
       R(1020, 0.0), R(1030, 0.0), R(1011, 5.0), R(1021, 0.0), R(1031, 0.0), I(170, 4), I(91, 5), I(91, 2),
       I(91, 0), I(91, 0), I(171, 2), I(92, 5), T(301, "DisplacementX"), I(92, 8), T(301, "DisplacementX"),
       I(172, 1), I(93, 5), T(302, "DisplacementY"), I(173, 0), I(174, 0), I(177, 0)});
}

// The node is fixed at 10. 70 counts the 91 groups after it (two), and 71 the 330 handles (one).
// That 330 is separate from the owner's 330, which stands at the front of the record.
std::vector<DxfPair> action_pairs(std::string_view name) {
  return plus(element_pairs(10, name), {T(100, "AcDbBlockAction"), I(70, 2), I(91, 3), I(91, 4), I(71, 1),
                                        Hd(330, 0x2A1), R(1010, 3.5), R(1020, -4.25), R(1030, 0.0)});
}

// Runs each test once per file version. GoogleTest builds a new fixture for every run, so changes
// to the drawing in one test never reach another.
class DynamicBlocks : public ::testing::TestWithParam<DwgFileVersion> {
 protected:
  // The classes must be listed in the drawing for its records to be given a class number, which
  // the purge preventer test looks up by name.
  DynamicBlocks() {
    add_classes(t, {"ACAD_EVALUATION_GRAPH", "BLOCKGRIPLOCATIONCOMPONENT", "BLOCKFLIPGRIP", "BLOCKXYGRIP",
                    "BLOCKLINEARPARAMETER", "BLOCKVISIBILITYPARAMETER", "BLOCKLOOKUPACTION", "BLOCKSTRETCHACTION",
                    "BLOCKSCALEACTION", "ACDB_BLOCKREPRESENTATION_DATA", "ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION"});
    t.doc.version = GetParam();
    // These two objects form the owner chain that the purge preventer needs: a record owned by
    // dictionary 0x2A2 leads to block record 0x2A0.
    t.add("BLOCK_RECORD", 0x2A0, 1, {T(5, "2A0"), T(2, "*U7")});
    t.add("DICTIONARY", 0x2A2, 0x2A0, {T(5, "2A2"), T(330, "2A0"), T(100, "AcDbDictionary")});
  }
  TestDrawing t;
};

TEST_P(DynamicBlocks, RecordsKeepTheirGroupsAndBytes) {
  // Repeated groups are given in different numbers so that a mixed-up count shows. In the
  // visibility parameter 92 announces two states: the first has one 332 handle and no 333, the
  // second two 332 handles and one 333. In the lookup action 92 and 93 are both 2, giving four 302
  // cells and then two column descriptions. In the expression holding a short, 70 comes twice:
  // first the value's type, 70, then the value itself, -3.
  const std::vector<DwgObject> cases = {
      record("ACAD_EVALUATION_GRAPH", 0x2A3, 0x2A2,
             {T(100, "AcDbEvalGraph"), I(96, 2), I(97, 2), I(91, 0), I(93, 32), I(95, 1), Hd(360, 0x2A4), I(92, -1),
              I(92, -1), I(92, 0), I(92, 0), I(91, 1), I(93, 32), I(95, 2), Hd(360, 0x2A5), I(92, 0), I(92, 0),
              I(92, -1), I(92, -1), I(92, 0), I(93, -1), I(94, 1), I(91, 0), I(91, 1), I(92, -1), I(92, -1),
              I(92, -1), I(92, -1), I(92, -1)}),
      // An expression holding a number, and one holding a short.
      record("BLOCKGRIPLOCATIONCOMPONENT", 0x2A6, 0x2A3,
             plus(eval_expr_pairs(3), {T(1, ""), I(70, 40), R(140, 1.7976931348623157e307),
                                       T(100, "AcDbBlockGripExpr"), I(91, 1), T(300, "UpdatedEndX")})),
      record("BLOCKGRIPLOCATIONCOMPONENT", 0x2A7, 0x2A3,
             plus(eval_expr_pairs(4), {T(1, ""), I(70, 70), I(70, -3), T(100, "AcDbBlockGripExpr"), I(91, 3),
                                       T(300, "UpdatedFlip \xC3\xA9")})),
      record("BLOCKFLIPGRIP", 0x2A8, 0x2A3,
             plus(grip_pairs(5), {T(100, "AcDbBlockFlipGrip"), R(140, 0.5), R(141, 7.6), R(142, 0.0), I(93, 3)})),
      record("BLOCKXYGRIP", 0x2A9, 0x2A3, plus(grip_pairs(6), {T(100, "AcDbBlockXYGrip")})),
      record("BLOCKLINEARPARAMETER", 0x2AA, 0x2A3,
             plus(two_point_pairs("Linear"),
                 {T(100, "AcDbBlockLinearParameter"), T(305, "Distance1"), T(306, "width of the door"),
                  R(140, -6.75), T(307, ""), I(96, 2), R(141, 1.0), R(142, 9.0), R(143, 0.0), I(175, 3),
                  R(144, 1.0), R(144, 2.5), R(144, 9.0)})),
      record("BLOCKVISIBILITYPARAMETER", 0x2AB, 0x2A3,
             plus(element_pairs(1, "Visibility"),
                 {T(100, "AcDbBlockParameter"), I(280, 1), I(281, 0), T(100, "AcDbBlock1PtParameter"), R(1010, 5.0),
                  R(1020, 5.0), R(1030, 0.0), I(93, 2), I(170, 0), I(171, 0),
                  T(100, "AcDbBlockVisibilityParameter"), I(281, 1), T(301, "States"), T(302, ""), I(91, 0),
                  I(93, 2), Hd(331, 0x2B0), Hd(331, 0x2B1), I(92, 2), T(303, "Open"), I(94, 1), Hd(332, 0x2B0),
                  I(95, 0), T(303, "Closed"), I(94, 2), Hd(332, 0x2B0), Hd(332, 0x2B1), I(95, 1),
                  Hd(333, 0x2AA)})),
      record("BLOCKLOOKUPACTION", 0x2AC, 0x2A3,
             plus(action_pairs("Lookup"),
                 {T(100, "AcDbBlockLookupAction"), I(92, 2), I(93, 2), T(301, ""), T(302, "5"), T(302, "Size 5"),
                  T(302, "6"), T(302, "Size 6"), T(303, ""), I(94, 11), I(95, 40), I(96, 2), I(282, 0),
                  T(305, "Custom"), I(281, 0), T(304, "UpdatedDistance"), T(303, ""), I(94, 20), I(95, 1),
                  I(96, 0), I(282, 1), T(305, "my_custom"), I(281, 1), T(304, "lookupString"), I(280, 1)})),
      record("BLOCKSTRETCHACTION", 0x2AD, 0x2A3,
             plus(action_pairs("Stretch"),
                 {T(100, "AcDbBlockStretchAction"), I(92, 11), T(301, "EndXDelta"), I(93, 11), T(302, "EndYDelta"),
                  I(72, 2), R(1011, 4.25), R(1021, -0.5), R(1011, 5.5), R(1021, 1.25), I(73, 1), Hd(331, 0x2B0),
                  I(74, 2), I(94, 1), I(94, 2), I(75, 1), I(95, 7), I(76, 0), R(140, 1.0), R(141, 0.0),
                  I(280, 0)})),
      record("BLOCKSCALEACTION", 0x2AE, 0x2A3,
             plus(action_pairs("Scale"),
                 {T(100, "AcDbBlockActionWithBasePt"), I(92, 1), I(93, 1), T(301, "UpdatedBaseX"),
                  T(302, "UpdatedBaseY"), R(1011, 0.0), R(1021, 0.0), R(1031, 0.0), I(280, 1), R(1012, 2.0),
                  R(1022, 0.0), R(1032, 0.0), T(100, "AcDbBlockScaleAction"), I(94, 1), I(95, 1), I(96, 1),
                  T(303, "Scale"), T(304, "XScale"), T(305, "YScale")})),
      record("ACDB_BLOCKREPRESENTATION_DATA", 0x2AF, 0x2A2,
             {T(100, "AcDbBlockRepresentationData"), I(70, 1), Hd(340, 0x2A0)}),
      record("ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION", 0x2B2, 0x2A2,
             {T(100, "AcDbDynamicBlockPurgePreventer"), I(70, 1)}),
  };
  // Each case is compared on its own against the one drawing, at the version the fixture set.
  for (const DwgObject& in : cases) expect_same_through_bits(t, in);
}

// Writes a preventer and reads the same bytes back through another class's codec, so that the
// block handle, which the preventer's own pairs do not show, becomes visible.
TEST_P(DynamicBlocks, APurgePreventerNamesTheBlockOwningItsDictionary) {
  // DXF leaves the block out; the file's record holds it, found through the owners.
  const DwgObject preventer = record("ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION", 0x2B2, 0x2A2,
                                     {T(100, "AcDbDynamicBlockPurgePreventer"), I(70, 1)});
  auto bytes = record_bytes(t, preventer);
  // The bytes are dereferenced below, so the test has to stop here if nothing was written.
  ASSERT_TRUE(bytes.has_value());
  // The representation data has the same fields, and gives the block as a group.
  ObjectCodec as_representation = *codec_for_class("ACDB_BLOCKREPRESENTATION_DATA");
  // The borrowed codec is a copy, and it takes the number this drawing gives the preventer's
  // class, because that is the type the written record carries.
  for (const DwgClass& c : t.doc.classes)
    if (c.dxf_name == preventer.type) as_representation.type_code = c.number;
  // The environment holds plain pointers to the drawing and to the local codec copy, so both must
  // outlive the decode call.
  RecordDecodeEnv d;
  d.document = &t.doc;
  d.codec_override = &as_representation;
  auto rec = decode_record(*bytes, 0, d);
  ASSERT_TRUE(rec.has_value());
  // The handle is the last group of the representation data. It must be 0x2A0, reached from the
  // preventer's owner 0x2A2 and then that dictionary's owner.
  EXPECT_EQ(rec->object.pairs.back(), Hd(340, 0x2A0));

  // With no owner to find it by, the record is left out rather than written pointing nowhere.
  DwgObject orphan = preventer;
  // The owner is held twice, as a field and as the 330 pair at index 1, so both are changed to
  // keep the record consistent. No object in the drawing has handle 0x999.
  orphan.owner = 0x999;
  orphan.pairs[1] = Hd(330, 0x999);
  EXPECT_FALSE(record_bytes(t, orphan).has_value());
}

// The parameterized tests above run only through this line, once for each entry of
// kWalkedVersions, which is also where GetParam gets its value.
INSTANTIATE_TEST_SUITE_P(Versions, DynamicBlocks, ::testing::ValuesIn(kWalkedVersions));

// Groups a DWG record cannot hold, or not in the place given, leave the record out of
// the file (and the save says so) rather than writing it wrongly.
TEST(DynamicBlockPairs, GroupsTheLayoutCannotHoldAreRefused) {
  TestDrawing t;
  add_classes(t, {"BLOCKGRIPLOCATIONCOMPONENT", "BLOCKLINEARPARAMETER", "BLOCKXYGRIP"});
  // Puts the given value groups between the expression's fields and the grip expression's marker,
  // the place where a value belongs, so cases differ in nothing but the value.
  const auto component = [](std::vector<DxfPair> value) {
    return record("BLOCKGRIPLOCATIONCOMPONENT", 0x70, 0x6F,
                  plus(plus(eval_expr_pairs(3), value), {T(100, "AcDbBlockGripExpr"), I(91, 1), T(300, "UpdatedEndX")}));
  };
  // The control case: with no value groups the record is written, so the refusals of the component
  // cases below come from the groups that were changed.
  ASSERT_TRUE(record_bytes(t, component({})).has_value());
  // Each entry breaks one rule and carries the text that explains it. In the last, 175 announces
  // 1,000,000 values but no 144 group follows, so the count has to be checked against the pairs
  // really present.
  const std::vector<std::pair<const char*, DwgObject>> refused = {
      {"a value of a type with no known form", component({T(1, ""), I(70, 1), T(1, "text")})},
      {"a value named", component({T(1, "name"), I(70, 40), R(140, 2.0)})},
      {"groups out of order", record("BLOCKGRIPLOCATIONCOMPONENT", 0x70, 0x6F,
                                     plus(eval_expr_pairs(3), {T(100, "AcDbBlockGripExpr"), T(300, "X"), I(91, 1)}))},
      {"another subclass",
       record("BLOCKXYGRIP", 0x71, 0x6F, plus(grip_pairs(6), {T(100, "AcDbBlockPolarGrip")}))},
      {"a group past the last",
       record("BLOCKXYGRIP", 0x71, 0x6F, plus(grip_pairs(6), {T(100, "AcDbBlockXYGrip"), I(90, 1)}))},
      {"a value set described",
       record("BLOCKLINEARPARAMETER", 0x72, 0x6F,
              plus(two_point_pairs("Linear"),
                  {T(100, "AcDbBlockLinearParameter"), T(305, "D"), T(306, ""), R(140, 1.0), T(307, "steps"),
                   I(96, 0), R(141, 0.0), R(142, 0.0), R(143, 0.0), I(175, 0)}))},
      {"more values counted than given",
       record("BLOCKLINEARPARAMETER", 0x72, 0x6F,
              plus(two_point_pairs("Linear"),
                  {T(100, "AcDbBlockLinearParameter"), T(305, "D"), T(306, ""), R(140, 1.0), T(307, ""), I(96, 0),
                   R(141, 0.0), R(142, 0.0), R(143, 0.0), I(175, 1000000)}))},
  };
  for (const auto& [what, obj] : refused) EXPECT_FALSE(record_bytes(t, obj).has_value()) << what;
}

// A record whose bits hold what DXF cannot give, or more than its fields, stays
// undecoded: written back as it came, never as what was understood of it.
TEST(DynamicBlockBits, FieldsOutsideTheDxfFormKeepTheRecordUndecoded) {
  TestDrawing t;
  const ObjectCodec* codec = codec_for_class("BLOCKGRIPLOCATIONCOMPONENT");
  ASSERT_NE(codec, nullptr);
  // Builds a record body by hand, since pairs cannot express these contents, and returns whether
  // the codec accepts it. The fields must be written in the layout's order, where the node comes
  // after the value although its group 90 comes first in the pairs.
  const auto decodes = [&](std::int32_t parent, std::int16_t value_code, bool extra_byte) {
    BitWriter w;
    w.bl(parent);
    w.bl(33);
    w.bl(329);
    w.bs(value_code);
    // Code 40 is followed by a double. The other codes tried here get no value bits.
    if (value_code == 40) w.bd(2.0);
    w.bl(3);  // node
    w.bl(1);
    w.tv("UpdatedEndX");
    if (extra_byte) w.rc(0x5A);
    // The exact length in bits is taken after the optional extra byte and before the buffer is
    // handed over. The reader needs it to tell leftover bits from the padding of the last byte.
    const std::uint64_t bits = w.position();
    const auto bytes = w.take();
    BitReader data(bytes, 0, bits), handles;
    DecodeContext ctx;
    // Text is read from the same reader as the other fields, because the string was written in
    // line with them. The handle reader stays empty, as this record body has no handles.
    ctx.data = ctx.strings = &data;
    ctx.handles = &handles;
    ctx.document = &t.doc;
    std::vector<DxfPair> out;
    return codec->decode(ctx, out);
  };
  EXPECT_TRUE(decodes(-1, 40, false));
  // Code -9999 with nothing after it is an accepted form, the expression without a value.
  EXPECT_TRUE(decodes(-1, -9999, false));
  EXPECT_FALSE(decodes(7, 40, false)) << "a parent node";
  EXPECT_FALSE(decodes(-1, 10, false)) << "a value of a type with no known form";
  // Parent and value are the same as in the first accepted call, so the extra byte alone causes
  // the refusal.
  EXPECT_FALSE(decodes(-1, 40, true)) << "bits past the fields";
}

}  // namespace
}  // namespace quodra::dwg::test
