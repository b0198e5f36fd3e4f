// The DWG open over stand-in reader-writer operations: its limits, its damage check,
// its failure texts and the order of its warnings; and over the real ones where their text
// meets the open's passes.
#include "dwg/bridge/dwg_import.h"
#include "dwg/codec/small_documents_for_tests.h"

#include <stdexcept>

#include <gtest/gtest.h>


namespace quodra::dwg {
namespace {

using dxf::DxfPair;

// The text has the LINE with handle 2A but neither a 380 pair nor $FILLETRAD. simple_read() holds
// both for the same handle, so whatever the open adds to this text came from the document.
constexpr std::string_view kText =
    "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1015\r\n  0\r\nENDSEC\r\n"
    "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nLINE\r\n  5\r\n2A\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n"
    "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";

// The lambda keeps its own copy of the text, since the function object may outlive the view it was
// made from. The sink's answer is passed on, so a write past the limit comes back as an error like
// any other.
DxfTextWriter writing(std::string_view text) {
  return [text = std::string(text)](const DwgDocument&, SizeLimitedSink& sink) { return sink.write(text); };
}

// A read that passes every check without a warning. objects_read must be true, or import_dwg
// returns before it writes any text. reindex() comes last, once the object list is final; a test
// that changes the list afterwards calls it again.
DwgRead simple_read() {
  DwgRead r;
  r.report.objects_read = true;
  DwgObject line;
  line.type = "LINE";
  line.handle = 0x2A;
  line.is_entity = true;
  line.pairs = {DxfPair::integer(380, 1)};
  r.document.objects.push_back(line);
  set_header_value(r.document, "$FILLETRAD", DxfPair::real(40, 0.5));
  r.document.reindex();
  return r;
}

// The empty section map declares 0 bytes, so the damage check lets an input of any length through,
// and a test can pass "x" as its file. The read is captured by value and copied out on each call,
// so the caller may go on changing its own DwgRead for a later open.
DwgReaderOps stand_in(DwgRead read = simple_read()) {
  DwgReaderOps ops;
  ops.read_section_map = [](std::span<const std::uint8_t>) -> std::expected<DwgSectionMap, std::string> {
    return DwgSectionMap{};
  };
  ops.read = [read](std::span<const std::uint8_t>) -> std::expected<DwgRead, std::string> { return read; };
  ops.write_dxf = writing(kText);
  return ops;
}

// The decimal is dropped from exactly 100 MB on: 104,857,600 ÷ 1,048,576 = 100 gives "100 MB",
// while 62,914,560 gives "60.0 MB". One byte over 512 MB still rounds to "512 MB".
TEST(DwgImport, MegabyteTexts) {
  struct Case {
    std::uint64_t bytes;
    std::string_view text;
  } cases[] = {{13'107'200, "12.5 MB"},     {536'870'912, "512 MB"}, {536'870'913, "512 MB"},
               {62'914'560, "60.0 MB"},     {0, "0.0 MB"},           {104'857'600, "100 MB"},
               {1'073'741'825, "1024 MB"}};
  for (const auto& c : cases) EXPECT_EQ(format_megabytes(c.bytes), c.text) << c.bytes;
}

TEST(DwgImport, ConvertsWithPlotStylesAndHeaderCompleted) {
  auto result = import_dwg("AC1015xx", 100, 1 << 20, stand_in());
  ASSERT_TRUE(result) << result.error();
  EXPECT_TRUE(result->warnings.empty());
  EXPECT_EQ(result->unreadable_records, 0u);
  // The whole text is compared, so the places count too: the 380 pair goes right after the
  // AcDbEntity marker and before the layer, and $FILLETRAD goes at the end of HEADER, before its
  // ENDSEC.
  EXPECT_EQ(result->dxf_text,
            "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1015\r\n"
            "  9\r\n$FILLETRAD\r\n 40\r\n0.5\r\n  0\r\nENDSEC\r\n"
            "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nLINE\r\n  5\r\n2A\r\n100\r\nAcDbEntity\r\n"
            "380\r\n     1\r\n  8\r\n0\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n");
}

// A by-block line of a real file: the reader-writer's text already says so, and the open
// does not say it a second time.
TEST(DwgImport, AByBlockPlotStyleIsSaidOnce) {
  DwgDocument doc = written_minimum_document();
  add_entity_record(doc, model_space_record(doc), "LINE",
                    {DxfPair::integer(380, 1), DxfPair::text(100, "AcDbLine"), DxfPair::real(10, 1), DxfPair::real(20, 2),
                     DxfPair::real(30, 0), DxfPair::real(11, 4), DxfPair::real(21, 6), DxfPair::real(31, 0)});
  auto bytes = write_dwg(doc);
  ASSERT_TRUE(bytes) << bytes.error();
  auto opened = import_dwg(std::string(bytes->begin(), bytes->end()), kMaxDwgBytes, kMaxDxfBytes);
  ASSERT_TRUE(opened) << opened.error();
  const std::string& t = opened->dxf_text;
  const std::size_t line = t.find("\r\nLINE\r\n");
  ASSERT_NE(line, std::string::npos);
  const std::string record = t.substr(line, t.find("  0\r\n", line) - line);
  std::size_t plot_styles = 0;
  // The line feed before and the CR LF after make the search match a whole line, so 380 inside a
  // longer number is not counted.
  for (std::size_t at = record.find("\n380\r\n"); at != std::string::npos; at = record.find("\n380\r\n", at + 1))
    ++plot_styles;
  EXPECT_EQ(plot_styles, 1u) << record;
}

TEST(DwgImport, SizeAndDamageLimits) {
  const std::string ten(10, 'x');
  EXPECT_TRUE(import_dwg(ten, 10, 1 << 20, stand_in()));
  // The limit is inclusive: ten bytes pass a limit of 10 and are refused at 9. Both sizes round to
  // 0.0 MB in the message.
  EXPECT_EQ(import_dwg(ten, 9, 1 << 20, stand_in()).error(), "DWG: the file is 0.0 MB, larger than the 0.0 MB Quodra opens");

  // Allowed: the smaller of the DXF limit and length × 256 + 16 MiB.
  for (std::uint64_t declared : {std::uint64_t(10 * 256 + 16'777'216), std::uint64_t(10 * 256 + 16'777'217)}) {
    DwgReaderOps ops = stand_in();
    ops.read_section_map = [declared](std::span<const std::uint8_t>) -> std::expected<DwgSectionMap, std::string> {
      DwgSectionMap m;
      m.locators.push_back({1, 0, static_cast<std::int64_t>(declared)});
      return m;
    };
    // The DXF limit of 1 GiB is far above 10 × 256 + 16,777,216 = 16,779,776, so the length
    // decides here. A locator of exactly that size passes, and one byte more is refused.
    auto r = import_dwg(ten, 100, std::uint64_t(1) << 30, ops);
    if (declared == 10 * 256 + 16'777'216) EXPECT_TRUE(r);
    else
      EXPECT_EQ(r.error(), "DWG: the file is damaged: its section map lists 16.0 MB of data, more than a 0.0 MB file can hold");
  }
  DwgSectionMap paged;
  // Three times UINT64_MAX / 2 does not fit in 64 bits. The product must stop at UINT64_MAX,
  // because a wrapped one would report a smaller size than the map declares.
  paged.sections.push_back({"AcDb:Objects", 0, UINT64_MAX / 2, 3, {}});
  EXPECT_EQ(declared_section_bytes(paged), UINT64_MAX);
  DwgSectionMap negative;
  // A negative locator size counts as the largest possible size; otherwise it could never win the
  // maximum and would go unnoticed.
  negative.locators.push_back({0, 0, -1});
  EXPECT_EQ(declared_section_bytes(negative), UINT64_MAX);
}

TEST(DwgImport, ReadFailures) {
  // The exception from the map reader is swallowed and only skips the damage check. The open goes
  // on to the read, whose own error is the one reported.
  DwgReaderOps no_map = stand_in();
  no_map.read_section_map = [](std::span<const std::uint8_t>) -> std::expected<DwgSectionMap, std::string> {
    throw std::runtime_error("boom");
  };
  no_map.read = [](std::span<const std::uint8_t>) -> std::expected<DwgRead, std::string> {
    return std::unexpected(std::string("not a DWG file"));
  };
  EXPECT_EQ(import_dwg("x", 10, 100, no_map).error(), "DWG: not a DWG file");

  // Only the first notice is told, and its prefix is removed as often as it is repeated. A notice
  // that is nothing but the prefix leaves "DWG: " with no text after it.
  struct Case {
    std::vector<DwgReadNotice> notices;
    std::string_view message;
  } cases[] = {{{}, "DWG: the file's objects couldn't be read"},
               {{{"Failsafe: Failsafe: objects section missing", std::nullopt}, {"second", std::nullopt}},
                "DWG: objects section missing"},
               {{{"Failsafe: ", std::nullopt}}, "DWG: "},
               {{{"the map is cut short", std::nullopt}}, "DWG: the map is cut short"}};
  for (const auto& c : cases) {
    DwgRead r = simple_read();
    r.report.objects_read = false;
    r.report.notices = c.notices;
    EXPECT_EQ(import_dwg("x", 10, 100, stand_in(r)).error(), c.message);
  }

  // A thrown exception and a returned error end differently: the exception becomes the step's
  // fixed sentence and its own text is dropped, while a returned error is kept behind a prefix.
  // The writer cases below show both.
  DwgReaderOps crashing = stand_in();
  crashing.read = [](std::span<const std::uint8_t>) -> std::expected<DwgRead, std::string> {
    throw std::bad_alloc();
  };
  EXPECT_EQ(import_dwg("x", 10, 100, crashing).error(), "the DWG reader failed on this file");
  DwgReaderOps bad_writer = stand_in();
  bad_writer.write_dxf = [](const DwgDocument&, SizeLimitedSink&) -> std::expected<void, std::string> {
    return std::unexpected(std::string("no text"));
  };
  EXPECT_EQ(import_dwg("x", 10, 1 << 20, bad_writer).error(), "DWG→DXF: no text");
  bad_writer.write_dxf = [](const DwgDocument&, SizeLimitedSink&) -> std::expected<void, std::string> {
    throw std::logic_error("writer fault");
  };
  EXPECT_EQ(import_dwg("x", 10, 1 << 20, bad_writer).error(), "the DWG→DXF conversion failed on this file");
}

// Replaces the LINE of simple_read() but keeps its header value and its report, so the read still
// counts as successful.
DwgRead read_of(std::vector<DwgObject> objects) {
  DwgRead r = simple_read();
  r.document.objects = std::move(objects);
  r.document.reindex();
  return r;
}

// The handle is fixed at 0x2A to match the "5 / 2A" pair in the written texts, which is what ties
// a text record to its document object.
DwgObject entity(std::string type, std::vector<DxfPair> pairs) {
  DwgObject o;
  o.type = std::move(type);
  o.handle = 0x2A;
  o.is_entity = true;
  o.pairs = std::move(pairs);
  return o;
}

TEST(DwgImport, TheOutputLimitIsReportedWhereverItIsReached) {
  const std::string limit_message =
      "DWG: converting this 0.0 MB file produced more than 0.0 MB of drawing data (the limit); the file is probably "
      "damaged, or uses objects the DWG reader misreads";
  // In the writer: its text does not fit at all, by one byte.
  EXPECT_TRUE(import_dwg("x", 10, kText.size(), stand_in()));
  // One byte less and the writer's own write fails. At exactly kText.size() the open succeeds
  // although its result is longer, because the plot style and header pairs are added after the
  // text has left the sink.
  EXPECT_EQ(import_dwg("x", 10, kText.size() - 1, stand_in()).error(), limit_message);
  // In either text pass: the writer's text fits, the rewritten one does not.
  struct Case {
    // The written text is under 30 bytes and fits the limit of 100. The document's value has over
    // 200 characters, so the limit is passed only when a pass puts that value in place of the "x".
    DwgObject record;
    std::string_view written;
  } cases[] = {{entity("MTEXT", {DxfPair::text(1, std::string(200, 'a') + "\n")}),
                "  0\r\nMTEXT\r\n  5\r\n2A\r\n  1\r\nx\r\n"},
               {entity("TEXT", {DxfPair::text(1, std::string(200, 'a') + "^ ")}),
                "  0\r\nTEXT\r\n  5\r\n2A\r\n  1\r\nx\r\n"}};
  for (const auto& c : cases) {
    DwgReaderOps ops = stand_in(read_of({c.record}));
    ops.write_dxf = writing(c.written);
    EXPECT_EQ(import_dwg("x", 10, 100, ops).error(), limit_message) << c.record.type;
  }
}

// A text a pass cannot walk (a code line with no value after it) ends the open with the
// passes' own error.
TEST(DwgImport, AnIncompletePairEndsTheOpen) {
  // The passes' error shares the "DWG→DXF: " prefix with the writer's, since both are returned
  // through the same result. The limit of 1 MiB is not reached, so its message does not take
  // precedence.
  DwgReaderOps ops = stand_in(read_of({entity("MTEXT", {DxfPair::text(1, "a\tb")})}));
  ops.write_dxf = writing("  0\r\nMTEXT\r\n  5\r\n2A\r\n  1");
  EXPECT_EQ(import_dwg("x", 10, 1 << 20, ops).error(), "DWG→DXF: incomplete DWG bridge DXF pair");
}

TEST(DwgImport, WarningsInTheirOrder) {
  DwgRead r = simple_read();
  r.report.left_out = 2;
  // The notices name type 19 while the undecoded object is a MYAPP_THING. The left-out records
  // therefore cannot account for it, and it gets a second warning.
  r.report.notices = {{"bad", "19"}, {"bad", "19"}};
  DwgObject custom;
  custom.type = "MYAPP_THING";
  custom.handle = 0x50;
  custom.raw = DwgObject::Raw{"zz", DwgFileVersion::R2000, 500, 0};
  r.document.objects.push_back(custom);
  r.document.reindex();
  auto result = import_dwg("x", 10, 1 << 20, stand_in(r));
  ASSERT_TRUE(result) << result.error();
  ASSERT_EQ(result->warnings.size(), 2u);
  EXPECT_TRUE(result->warnings[0].starts_with("DWG: 2 object records couldn't be read"));
  EXPECT_TRUE(result->warnings[1].starts_with("DWG: 1 objects of types Quodra doesn't keep"));
  EXPECT_EQ(result->unreadable_records, 2u);

  // Records the read could not read are kept undecoded: when those are all the undecoded
  // objects, one warning tells of them.
  r.report.notices = {{"bad", "MYAPP_THING"}, {"bad", "MYAPP_THING"}};
  // The first object, 0x50, is still in the list, so this makes two undecoded MYAPP_THING objects
  // against two left-out records of that type. Two is not more than two, so the warning about
  // types not kept is dropped.
  custom.handle = 0x51;
  r.document.objects.push_back(custom);
  r.document.reindex();
  result = import_dwg("x", 10, 1 << 20, stand_in(r));
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->warnings, (std::vector<std::string>{
                                  "DWG: 2 object records couldn't be read and were left out (MYAPP_THING × 2); saving "
                                  "over the original file would lose them"}));
}

}  // namespace
}  // namespace quodra::dwg
