// The repairs of a read DWG document.
#include "dwg/bridge/read_repairs.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "dwg/bridge/application_records_for_tests.h"
#include "dwg/bridge/dwg_import.h"
#include "dwg/bridge/text_pairs.h"
#include "dwg/codec/object_codec.h"
#include "dwg/codec/small_documents_for_tests.h"

namespace quodra::dwg {
namespace {

using dxf::DxfPair;

// Checks the read repairs in two ways. Three of the tests assemble a small document in memory, run
// repair_read_document on it and compare header values and pairs, so they see the repair alone.
// The last goes through open_line_styles, which writes a whole document as DWG, opens the bytes
// with import_dwg and picks handles out of the resulting DXF text, so it also covers how the
// repair's warning and the read's own report come together in one open.
DwgObject record(std::string type, std::uint64_t handle, std::vector<DxfPair> pairs) {
  DwgObject o;
  o.type = std::move(type);
  o.handle = handle;
  o.pairs = std::move(pairs);
  return o;
}

// A current-style header value arrives as an integer holding a handle, under the group code the
// name will have. The repair looks the handle up and puts the record's group 2 text under the same
// code: $TEXTSTYLE goes from 7 with 0x11 to 7 with "Notes".
TEST(DwgReadRepairs, CurrentStyleNamesComeFromTheirHandles) {
  DwgDocument doc;
  doc.objects.push_back(record("STYLE", 0x11, {DxfPair::text(2, "Notes")}));
  doc.objects.push_back(record("DIMSTYLE", 0x12, {DxfPair::text(2, "Iso")}));
  doc.objects.push_back(record("MLINESTYLE", 0x13, {DxfPair::text(2, "Walls")}));
  // This record has both a matching handle and a name, so only a check of the record's type can
  // keep its name out of $CELTYPE.
  doc.objects.push_back(record("LAYER", 0x14, {DxfPair::text(2, "NotALinetype")}));
  set_header_value(doc, "$TEXTSTYLE", DxfPair::integer(7, 0x11));
  set_header_value(doc, "$DIMSTYLE", DxfPair::integer(2, 0x99));  // names no record: kept
  set_header_value(doc, "$CMLSTYLE", DxfPair::integer(2, 0x13));
  set_header_value(doc, "$CELTYPE", DxfPair::integer(6, 0x14));   // not a linetype: kept
  std::vector<std::string> warnings;
  repair_read_document(doc, warnings);
  EXPECT_EQ(*header_value(doc, "$TEXTSTYLE"), DxfPair::text(7, "Notes"));
  EXPECT_EQ(*header_value(doc, "$DIMSTYLE"), DxfPair::integer(2, 0x99));
  EXPECT_EQ(*header_value(doc, "$CMLSTYLE"), DxfPair::text(2, "Walls"));
  EXPECT_EQ(*header_value(doc, "$CELTYPE"), DxfPair::integer(6, 0x14));
  // A handle that resolves to nothing is left in place silently; it is no reason for a warning.
  EXPECT_TRUE(warnings.empty());
}

// Each repair has its own version gate. R2004 changes only the dimension style (4 and 1.0), R2007
// changes neither (4 and 0.0), and R2010 changes only the table style (7 and 0.0).
TEST(DwgReadRepairs, VersionGatedFlagsAndLengths) {
  for (DwgFileVersion v : {DwgFileVersion::R2004, DwgFileVersion::R2007, DwgFileVersion::R2010}) {
    DwgDocument doc;
    doc.version = v;
    doc.objects.push_back(record("TABLESTYLE", 0x20, {DxfPair::integer(71, 4), DxfPair::integer(280, 1),
                                                      DxfPair::integer(281, 1)}));
    doc.objects.push_back(record("DIMSTYLE", 0x21, {DxfPair::text(2, "A"), DxfPair::real(49, 0.0)}));
    std::vector<std::string> warnings;
    repair_read_document(doc, warnings);
    // The 280 adds 1 and the 281 adds 2 to the flags already there, so 4 becomes 7.
    EXPECT_EQ(dxf::pair_value_as_int(*find_pair(doc.objects[0], 71)), v >= DwgFileVersion::R2010 ? 7 : 4);
    EXPECT_EQ(dxf::pair_value_as_real(*find_pair(doc.objects[1], 49)), v < DwgFileVersion::R2007 ? 1.0 : 0.0);
  }
  // As a 2010 file gives it: the record's version in a 280 before the flags, the title
  // switch in the 280 after them.
  DwgDocument doc;
  doc.version = DwgFileVersion::R2010;
  doc.objects.push_back(record("TABLESTYLE", 0x20,
                               {DxfPair::text(100, "AcDbTableStyle"), DxfPair::integer(280, 0), DxfPair::text(3, ""),
                                DxfPair::integer(70, 0), DxfPair::integer(71, 4), DxfPair::integer(280, 1),
                                DxfPair::integer(281, 0)}));
  std::vector<std::string> warnings;
  repair_read_document(doc, warnings);
  // 4 plus 1 from the later 280; the 281 is 0 and adds nothing. A repair that took the first 280,
  // which is 0 here, would leave 4.
  EXPECT_EQ(dxf::pair_value_as_int(*find_pair(doc.objects[0], 71)), 5);
}

// The reactors group goes with its brackets and the 330 inside it, while the owner's 330 stays
// once. After the subclass marker nothing may change: there a 5 is the second half of a 331 and 5
// entry, not the record's own handle, and the order carries the pairing.
TEST(DwgReadRepairs, SortTablesTakeTheirWrittenForm) {
  DwgDocument doc;
  DwgObject table = record("SORTENTSTABLE", 0x30,
                           {handle_pair(5, 0x30), DxfPair::text(102, "{ACAD_REACTORS"), handle_pair(330, 0x2F),
                            DxfPair::text(102, "}"), handle_pair(330, 0x2F), DxfPair::text(100, "AcDbSortentsTable"),
                            handle_pair(330, 0x1F), handle_pair(331, 0x40), handle_pair(5, 0x41),
                            handle_pair(331, 0x42), handle_pair(5, 0x43)});
  table.owner = 0x2F;
  doc.objects.push_back(table);
  std::vector<std::string> warnings;
  repair_read_document(doc, warnings);
  const std::vector<DxfPair> expected{handle_pair(5, 0x30),   handle_pair(330, 0x2F), DxfPair::text(100, "AcDbSortentsTable"),
                                      handle_pair(330, 0x1F), handle_pair(331, 0x40), handle_pair(5, 0x41),
                                      handle_pair(331, 0x42), handle_pair(5, 0x43)};
  EXPECT_EQ(doc.objects[0].pairs, expected);
}

// A DWG as another program writes DGN line styles, made by our writer: a definition
// at 0x9000, components from 0x9001 on with the components each is made of, all listed
// in a dictionary of the named-object dictionary. The handles of the components that
// the dictionary still lists after the open, and the open's warnings.
struct LineStyleOpen {
  // In dictionary order, with the definition's own 0x9000 among them. Empty when the document
  // could not be built, written or opened.
  std::vector<std::uint64_t> listed;
  // After a failed write or open this holds the error text instead, so the failing comparison
  // shows the reason.
  std::vector<std::string> warnings;
};

// `drawn_with` is the one handle the definition points to, and components[i] holds the handles
// that component 0x9001 + i points to. Handles from 0x8FFF on must be free in the minimum
// document, and more than 255 components would run into next_handle.
LineStyleOpen open_line_styles(std::uint64_t drawn_with, const std::vector<std::vector<std::uint64_t>>& components) {
  DwgDocument doc = written_minimum_document();
  // Starting from 499 gives the first added class at least 500, where DWG class numbers begin, and
  // the loop keeps it above those the document already has.
  std::int32_t number = 499;
  for (const DwgClass& c : doc.classes) number = std::max(number, c.number);
  // The class is returned by value, so the first one stays valid when adding the second makes the
  // vector move its elements.
  auto add_class = [&](std::string cpp) {
    DwgClass c;
    c.number = ++number;
    c.cpp_name = cpp;
    // "AcDbLSDefinition" loses its first four characters and ends, upper-cased, as
    // "ACDB_LSDEFINITION".
    c.dxf_name = "ACDB_" + cpp.substr(4);
    std::transform(c.dxf_name.begin(), c.dxf_name.end(), c.dxf_name.begin(), [](unsigned char ch) { return std::toupper(ch); });
    c.app_name = "ObjectDBX Classes";
    doc.classes.push_back(c);
    return doc.classes.back();
  };
  const DwgClass definition = add_class("AcDbLSDefinition");
  const DwgClass component = add_class("AcDbLSCompoundComponent");
  const std::uint64_t dictionary = 0x8FFF;
  // These objects carry only raw record bytes and no pairs, with their references as hard pointers
  // inside the record.
  auto add_object = [&](const DwgClass& c, std::uint64_t handle, const std::vector<std::uint64_t>& refs) {
    std::vector<ProxyReference> r;
    for (std::uint64_t h : refs) r.push_back({RefKind::HardPointer, h});
    DwgObject o;
    o.type = c.dxf_name;
    o.handle = handle;
    o.owner = dictionary;
    o.raw = DwgObject::Raw{r2000_object_record(std::int16_t(c.number), handle, dictionary, 16, r),
                           DwgFileVersion::R2000, std::uint32_t(c.number), 0};
    doc.objects.push_back(std::move(o));
  };
  DwgObject list;
  list.type = "DICTIONARY";
  list.handle = dictionary;
  // Points into doc.objects, so its last use must come before add_object appends to that vector
  // and may move the elements.
  DwgObject* root = nullptr;
  for (DwgObject& o : doc.objects)
    if (o.type == "DICTIONARY" && o.owner == 0) root = &o;
  // An empty result still fails the test, since each case expects at least 0x9000 to be listed.
  if (!root) return {};
  list.owner = root->handle;
  root->pairs.push_back(DxfPair::text(3, "ACAD_DGNLINESTYLECOMP"));
  root->pairs.push_back(handle_pair(350, dictionary));
  list.pairs = {handle_pair(5, dictionary), handle_pair(330, root->handle), DxfPair::text(100, "AcDbDictionary"),
                DxfPair::integer(281, 1), DxfPair::text(3, "Dashes"), handle_pair(350, 0x9000)};
  add_object(definition, 0x9000, {drawn_with});
  for (std::size_t i = 0; i < components.size(); ++i) {
    add_object(component, 0x9001 + i, components[i]);
    list.pairs.push_back(DxfPair::text(3, fmt::format("Part{}", i + 1)));
    list.pairs.push_back(handle_pair(350, 0x9001 + i));
  }
  doc.objects.push_back(std::move(list));
  doc.next_handle = 0x9100;
  auto bytes = write_dwg(doc);
  if (!bytes) return {{}, {bytes.error()}};
  auto opened = import_dwg(std::string(bytes->begin(), bytes->end()), kMaxDwgBytes, kMaxDxfBytes);
  if (!opened) return {{}, {opened.error()}};
  // The dictionary's record in the open's text: its 350 entries after its own 5.
  LineStyleOpen out{{}, opened->warnings};
  TextCursor cursor{opened->dxf_text, 0};
  bool inside = false;
  std::int32_t previous = -1;
  while (auto p = next_text_pair(cursor)) {
    if (p->code == 0) inside = false;
    // A 5 right after a 0 is taken as the record's own handle; a later 5 does not switch records.
    // The text must match the value of `dictionary` above, in upper-case hexadecimal.
    if (p->code == 5 && previous == 0) inside = p->value == "8FFF";
    if (inside && p->code == 350) out.listed.push_back(std::stoull(std::string(p->value), nullptr, 16));
    previous = p->code;
  }
  return out;
}

// A component counts as used when it can be reached from a definition, not merely when something
// refers to it. In the second case 0x9002 and 0x9003 refer to each other, yet both go, because the
// definition leads only to 0x9001.
TEST(DwgReadRepairs, LineStyleComponentsNoDefinitionUsesAreLeftOut) {
  struct Case {
    const char* what;
    std::uint64_t drawn_with;
    std::vector<std::vector<std::uint64_t>> components;  // of 0x9001, 0x9002, ...
    std::vector<std::uint64_t> listed;
    // Null when the open must give no warning at all.
    const char* warning;
  };
  const Case cases[] = {
      {"reached through another component, or in a cycle reached",
       0x9001,
       {{0x9002, 0x9003}, {}, {0x9001}},
       {0x9000, 0x9001, 0x9002, 0x9003},
       nullptr},
      {"a cycle that nothing reaches goes whole",
       0x9001,
       {{}, {0x9003}, {0x9002}},
       {0x9000, 0x9001},
       "DWG: 2 DGN line style components that no line style definition uses were left out"},
      {"one component", 0x9002, {{}, {}}, {0x9000, 0x9002},
       "DWG: 1 DGN line style component that no line style definition uses was left out"},
  };
  for (const Case& c : cases) {
    const LineStyleOpen open = open_line_styles(c.drawn_with, c.components);
    EXPECT_EQ(open.listed, c.listed) << c.what;
    // The components left out are told of once: the read's report does not count them too.
    const std::vector<std::string> expected = c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{};
    EXPECT_EQ(open.warnings, expected) << c.what;
  }
}

}  // namespace
}  // namespace quodra::dwg
