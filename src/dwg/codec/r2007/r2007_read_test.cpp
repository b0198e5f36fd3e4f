// The 2007 container: its error-correcting code, its LZ77 code, and the corpus's 2007
// sample read whole, with damaged copies failing as values.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <map>
#include <random>

#include "base/ascii.h"
#include "base/testing/corpus.h"
#include "dwg/bridge/dwg_import.h"
#include "dwg/codec/bit_stream.h"
#include "dwg/codec/dwg_records.h"
#include "dwg/codec/entity_counts_for_tests.h"
#include "dwg/codec/r2007/r2007_file.h"
#include "dwg/codec/sample_files_for_tests.h"
#include "dxf/pair_writer.h"

namespace quodra::dwg::r2007 {
namespace {

// Each case encodes random data, damages a set number of bytes and corrects the result. The counts
// sit on both sides of the limit of parity / 2: 8 against 9 for 16 parity bytes, 2 against 3 for
// 4.
TEST(R2007ReedSolomon, CorrectsUpToHalfTheParityBytes) {
  std::mt19937 rng(7);
  struct Case {
    RsCode code;
    std::size_t errors;
    bool corrects;
  };
  for (const Case c : {Case{kSystemCode, 0, true}, Case{kSystemCode, 1, true}, Case{kSystemCode, 8, true},
                       Case{kDataCode, 2, true}, Case{kSystemCode, 9, false}, Case{kDataCode, 3, false}}) {
    const std::size_t parity = c.code.parity;
    std::vector<std::uint8_t> data(255 - parity);
    for (auto& b : data) b = std::uint8_t(rng());
    const auto sound = rs_encode(data, c.code);
    ASSERT_EQ(sound.size(), 255u);
    // The code is systematic: the data bytes lead the codeword unchanged and the parity follows.
    ASSERT_TRUE(std::equal(data.begin(), data.end(), sound.begin()));
    auto cw = sound;
    std::vector<std::size_t> at(255);
    for (std::size_t i = 0; i < 255; ++i) at[i] = i;
    // Taking the first entries of a shuffled index list gives distinct positions. Drawing
    // positions independently could hit one byte twice and leave fewer errors than the case names.
    std::shuffle(at.begin(), at.end(), rng);
    // The mask lies in 1..255, never 0, so each chosen byte really changes.
    for (std::size_t i = 0; i < c.errors; ++i) cw[at[i]] ^= std::uint8_t(1 + rng() % 255);
    const bool ok = rs_correct(cw, c.code);
    if (c.corrects) {
      EXPECT_TRUE(ok) << parity << "/" << c.errors;
      EXPECT_EQ(cw, sound) << parity << "/" << c.errors;
    } else {
      // Beyond its reach the code must not claim the sound codeword back.
      EXPECT_FALSE(ok && cw == sound) << parity << "/" << c.errors;
    }
  }
}

TEST(R2007Lz77, DamagedStreamsFailWithinTheirBounds) {
  // A literal run of 9 bytes (opcode 1), then a 3-byte match one byte back (0x30, 0x00).
  const std::vector<std::uint8_t> good{0x01, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x30, 0x00};
  // The size is 9 literals plus 3 matched bytes. 0x30 means length 3, and with 0x00 the distance
  // is 0 + 0 + 1 = 1, so the last literal, 8, is repeated three times.
  auto out = lz77_decompress(good, 12);
  ASSERT_TRUE(out) << out.error();
  // The run of 9 is stored with its last byte first.
  EXPECT_EQ(*out, (std::vector<std::uint8_t>{9, 1, 2, 3, 4, 5, 6, 7, 8, 8, 8, 8}));
  struct Case {
    std::vector<std::uint8_t> in;
    std::size_t size;
  };
  // Each case stops at a different check. With size 11 the match wants 3 bytes where 2 remain;
  // with 13 the final size comparison fails; the short run asks for 9 bytes where 3 are left. F0
  // FF is length 15 at distance 0x1F0 + 0 + 1 = 497, with only 9 bytes written. In the last, the
  // word 0xFFFF calls for another word that is not there.
  for (const Case& c : {Case{good, 11},                                     // unpacks to more
                        Case{good, 13},                                     // to fewer
                        Case{{0x01, 1, 2, 3}, 9},                           // run cut short
                        Case{{0x01, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xF0, 0xFF}, 64},  // match before the start
                        Case{{0x0F, 0xFF, 0xFF, 0xFF}, 1 << 20}}) {         // run length words cut short
    EXPECT_FALSE(lz77_decompress(c.in, c.size)) << c.size;
  }
}

TEST(R2007PageChecksum, MatchesPagesOfTheSample) {
  // Two small pages of the corpus's 2007 sample and the checksums its records carry.
  std::vector<std::uint8_t> revision(16, 0);
  revision[8] = 1;
  // Size 6 seeds the sums with 0x36B1 and 0x3A. The first four bytes are taken in the order 2, 3,
  // 0, 1, so the 1 comes third and the low sum ends at 0x36B2. The high sum reaches 84068, which
  // is 0x4873 modulo 0xFFF1.
  EXPECT_EQ(page_checksum(std::vector<std::uint8_t>{1, 0, 0, 0, 0, 0}), 0x487336B2u);
  // This value pins the byte order. Byte 8 is taken seventh in its group of eight, so its 1 enters
  // the high sum twice; read in plain order it would enter eight times and give a different
  // result.
  EXPECT_EQ(page_checksum(revision), 0xEA4FDE94u);
  // The two fixed pages are checked before this point, so they do not depend on the corpus.
  QUODRA_CORPUS_OR_SKIP();
  const auto bytes = slurp(kSample2007);
  auto c = read_container(bytes);
  ASSERT_TRUE(c) << c.error();
  std::size_t pages = 0;
  for (const auto& s : c->sections) {
    auto data = read_section(bytes, *c, s);
    ASSERT_TRUE(data) << data.error();
    for (const auto& pg : s.pages) {
      // This has to stop the test before the next line, since subspan past the end of the data is
      // undefined behaviour.
      ASSERT_LE(pg.offset + pg.unpacked, data->size()) << s.name;
      const auto page = std::span(*data).subspan(std::size_t(pg.offset), std::size_t(pg.unpacked));
      EXPECT_EQ(page_checksum(page), pg.checksum) << s.name << " page " << pg.id;
      ++pages;
    }
  }
  // Keeps the test from passing on a container whose sections list few or no pages.
  EXPECT_GT(pages, 20u);
}

// Writes two small sections, damages each one's page in its own copy of the file, and expects the
// section read to fail on the checksum. This covers both storage kinds: where there is no parity
// nothing else would notice the change, and where there is parity the uncorrected bytes are kept
// as read.
TEST(R2007PageChecksum, DamagedPageFailsItsChecksum) {
  r2004::ContainerOut out;
  for (auto [name, size] : {std::pair{"AcDb:Preview", 300}, std::pair{"AcDb:Header", 200}}) {
    r2004::SectionOut s;
    s.name = name;
    for (int i = 0; i < size; ++i) s.data.push_back(std::uint8_t(i * 7));
    // Both sections are shorter than 0x400 bytes, which is why each has exactly one page below.
    s.max_page_size = 0x400;
    out.sections.push_back(std::move(s));
  }
  const auto sound = r2007::write_container(out);
  auto c = read_container(sound);
  ASSERT_TRUE(c) << c.error();
  for (const auto& s : c->sections) {
    ASSERT_EQ(s.pages.size(), 1u);
    // The source section is picked by name, so the order of the map does not matter.
    EXPECT_EQ(s.pages[0].checksum, page_checksum(out.sections[s.name == "AcDb:Preview" ? 0 : 1].data));
    // The preview is stored without parity; three damaged bytes in the header's one
    // codeword are more than its parity mends.
    auto bad = sound;
    // The section map gives only a page id; the page map turns it into a file offset.
    const std::uint64_t at = c->pages.at(s.pages[0].id).offset;
    for (std::uint64_t k = 0; k < 3; ++k) bad[std::size_t(at + 10 + k)] ^= 0x5A;
    auto data = read_section(bad, *c, s);
    ASSERT_FALSE(data) << s.name;
    // Looking at the text shows that the checksum rejected the page, not some other check on the
    // way.
    EXPECT_NE(data.error().find("fails its checksum"), std::string::npos) << data.error();
  }
}

TEST(EntityColour, ColourBookColourHasNoValueWord) {
  // A colour-book colour keeps its value in the DBCOLOR object it refers to: after the
  // flags word comes the next field (here a BD 1.0), as the samples' circles show.
  DwgColor book;
  book.index = 42;
  book.book_reference = true;
  // The value is set on purpose although the colour refers to a book: enc() has to leave it out.
  // If writer and reader disagreed about that word, the 1.0 after it would be read from the wrong
  // bits.
  book.has_rgb = true;
  book.rgb_value = 0xC2E28F00;
  BitWriter w;
  w.enc(book);
  w.bd(1.0);
  const auto bytes = w.take();
  BitReader r(bytes);
  const DwgColor back = r.enc();
  EXPECT_TRUE(back.book_reference);
  EXPECT_EQ(back.index, 42);
  EXPECT_EQ(r.bd(), 1.0);
  // A failed reader would mean that more bits were consumed than the writer produced.
  EXPECT_FALSE(r.failed());
}

TEST(R2007Container, SampleSectionsUnpack) {
  QUODRA_CORPUS_OR_SKIP();
  const auto bytes = slurp(kSample2007);
  auto c = read_container(bytes);
  ASSERT_TRUE(c) << c.error();
  // Zero here shows that the header was within reach of its parity, so the maps below were not
  // read from damaged header bytes.
  EXPECT_EQ(c->damaged_codewords, 0u);
  for (const char* name : {"AcDb:Header", "AcDb:Classes", "AcDb:Handles", "AcDb:AcDbObjects", "AcDb:AppInfoHistory"})
    EXPECT_NE(c->section(name), nullptr) << name;
  for (const auto& s : c->sections) {
    auto data = read_section(bytes, *c, s);
    ASSERT_TRUE(data) << data.error();
    EXPECT_EQ(data->size(), s.size) << s.name;
  }
  auto header = read_section(bytes, *c, *c->section("AcDb:Header"));
  // The size is tested in the same assertion, so the eight bytes compared below are known to
  // exist.
  ASSERT_TRUE(header && header->size() > 16);
  const std::uint8_t sentinel[] = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9};
  EXPECT_TRUE(std::equal(std::begin(sentinel), std::end(sentinel), header->begin()));
}

// Checks the sample in three stages: each record is split into its parts, the whole document has
// the same entity counts as its DXF twin, and those counts survive a trip through DXF text. Counts
// are compared per layout and type, so this does not test the entities' field values.
TEST(R2007Read, SampleEntitiesPerLayoutMatchTheDxfTwin) {
  QUODRA_CORPUS_OR_SKIP();
  const auto bytes = slurp(kSample2007);
  auto records = read_dwg_records(bytes);
  ASSERT_TRUE(records) << records.error();
  // Every record frames (prologue, string stream, extended data, common part): what is
  // left out is left to a codec.
  for (const auto& rec : *records) {
    // An empty failure means that the record was read. The three texts accepted besides it are
    // matched exactly, so rewording one of them where it is produced makes this test fail.
    const bool codec_matter = rec.failure.empty() || rec.failure == "no codec reads its type" ||
                              rec.failure == "its codec could not read it" ||
                              rec.failure == "its fields run past the record";
    EXPECT_TRUE(codec_matter) << rec.object.type << " " << std::hex << rec.object.handle << ": " << rec.failure;
  }
  auto read = read_dwg(bytes);
  ASSERT_TRUE(read) << read.error();
  EXPECT_TRUE(read->report.objects_read);
  for (const auto& n : read->report.notices) EXPECT_TRUE(n.object_type.has_value()) << n.message;
  EXPECT_EQ(read->report.listed, read->document.objects.size());
  EXPECT_FALSE(read->document.classes.empty());
  const auto* ver = header_value(read->document, "$ACADVER");
  ASSERT_NE(ver, nullptr);
  EXPECT_EQ(dxf::pair_value_to_string(*ver), "AC1021");
  const auto text = slurp(kTwin2007);
  auto twin = read_dxf_into_document(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
  ASSERT_TRUE(twin) << twin.error();
  auto a = entity_counts(read->document), b = entity_counts(*twin);
  // Indexing `a` yields 0 for a kind it lacks, so a missing kind shows up as a count mismatch. The
  // keys this inserts all come from `b`, so the reverse loop below does not report them.
  for (const auto& [k, n] : b) EXPECT_EQ(a[k], n) << k.second << " in " << k.first;
  // The reverse direction finds kinds that the DWG has and the twin lacks, which the loop above
  // cannot see.
  for (const auto& [k, n] : a)
    if (!b.count(k)) ADD_FAILURE() << k.second << " in " << k.first << " only in the DWG";
  // Written as DXF (2007: UTF-8) and read again, every decoded entity stays.
  std::string dxf;
  // The text arrives in pieces through this callback, which appends them in order to form the
  // whole file for the second read.
  ASSERT_TRUE(write_document_dxf(read->document, [&](std::string_view run) {
    dxf.append(run);
    return true;
  }));
  auto again = read_dxf_into_document(dxf);
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(again->version, DwgFileVersion::R2007);
  EXPECT_EQ(entity_counts(*again), entity_counts(read->document, true));
}

// Goes from DWG bytes to DXF text through import_dwg and reads that text back. Its entity counts
// must equal those of a direct read_dwg, so an entity kind lost in the bridge shows up as a
// difference.
TEST(R2007Read, SampleOpensThroughTheBridge) {
  QUODRA_CORPUS_OR_SKIP();
  const auto bytes = slurp(kSample2007);
  auto opened = import_dwg(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), kMaxDwgBytes,
                           kMaxDxfBytes);
  ASSERT_TRUE(opened) << opened.error();
  auto text = read_dxf_into_document(opened->dxf_text);
  ASSERT_TRUE(text) << text.error();
  auto read = read_dwg(bytes);
  ASSERT_TRUE(read);
  EXPECT_EQ(entity_counts(*text), entity_counts(read->document, true));
}

// Damage beyond repair may end in an error or in a partial read, and both are accepted. What is
// not accepted is a result that claims to be complete. Damage within reach of the parity must
// leave the result as it was.
TEST(R2007Read, DamagedCopiesFailOrReadAsValues) {
  QUODRA_CORPUS_OR_SKIP();
  const auto sound = slurp(kSample2007);
  auto c = read_container(sound);
  ASSERT_TRUE(c);
  const auto& objects = *c->section("AcDb:AcDbObjects");
  // Looked up through the maps of the sound file, so the flips below hit the objects data wherever
  // the sample keeps it.
  const std::uint64_t objects_page = c->pages.at(objects.pages.front().id).offset;
  // Cut short: in the header block, in the page map, in the middle, before the end.
  for (std::size_t size : {std::size_t(0x90), std::size_t(0x500), sound.size() / 2, sound.size() - 100}) {
    const std::vector<std::uint8_t> cut(sound.begin(), sound.begin() + std::ptrdiff_t(size));
    auto read = read_dwg(cut);
    if (read) {
      // A shortened file may still open, but it must then report either that the objects were not
      // read or that some were left out.
      EXPECT_FALSE(read->report.objects_read && read->report.left_out == 0) << size;
    }
    // Only the two shortest cuts, 0x90 and 0x500, have to fail here; for the longer ones the
    // section map may or may not read.
    EXPECT_FALSE(read_dwg_section_map(cut) && size < 0x600) << size;
  }
  // A few damaged bytes in a codeword are corrected; a run of them is not, and the read
  // fails as a value.
  struct Flip {
    std::uint64_t at;
    std::size_t count;
    bool reads_whole;
  };
  // Three damaged header bytes stay under the limit of 8 for a codeword wherever they fall, and
  // one byte in a data page is under its limit of 2. The two long runs damage far more bytes than
  // the parity of the codewords they cover can mend.
  for (const Flip f : {Flip{0x80 + 10, 3, true}, Flip{objects_page + 100, 1, true}, Flip{0x80, 0x3D8, false},
                       Flip{objects_page, 4000, false}}) {
    auto bad = sound;
    // XOR with a nonzero constant changes every byte in the run, so the number of damaged bytes is
    // exactly f.count.
    for (std::size_t i = 0; i < f.count; ++i) bad[std::size_t(f.at + i)] ^= 0x5A;
    auto read = read_dwg(bad);
    if (f.reads_whole) {
      ASSERT_TRUE(read) << read.error();
      // Compared with a read of the sound file, not with zero, because the sample itself may have
      // objects that are left out.
      EXPECT_EQ(read->report.left_out, read_dwg(sound)->report.left_out) << f.at;
    } else if (read) {
      EXPECT_FALSE(read->report.objects_read) << f.at;
    }
  }
}

// Builds a container from generated sections and reads each one back byte for byte. It needs no
// corpus, so it covers the container writer even where the sample is absent.
TEST(R2007Write, SectionsComeBackFromTheWrittenContainer) {
  std::mt19937 rng(3);
  r2004::ContainerOut out;
  out.maintenance = 3;
  out.code_page = 30;
  // Several pages, one short, one stored without parity, one empty.
  for (auto [name, size, page] : {std::tuple{"AcDb:AcDbObjects", 5000, 0x800}, std::tuple{"AcDb:Header", 37, 0x7400},
                                  std::tuple{"AcDb:Preview", 700, 0x400}, std::tuple{"AcDb:Template", 0, 0x400}}) {
    r2004::SectionOut s;
    s.name = name;
    s.data.resize(std::size_t(size));
    for (auto& b : s.data) b = std::uint8_t(rng() % 7);  // runs a compressor would take
    s.max_page_size = std::uint32_t(page);
    out.sections.push_back(std::move(s));
  }
  const auto file = r2007::write_container(out);
  auto c = read_container(file);
  ASSERT_TRUE(c) << c.error();
  EXPECT_EQ(c->maintenance, 3);
  // Equal counts also rule out extra sections, which the lookup by name below would not notice.
  ASSERT_EQ(c->sections.size(), out.sections.size());
  for (const auto& s : out.sections) {
    const SectionInfo* back = c->section(s.name);
    ASSERT_NE(back, nullptr) << s.name;
    auto data = read_section(file, *c, *back);
    ASSERT_TRUE(data) << data.error();
    EXPECT_EQ(*data, s.data) << s.name;
    // Pages under parity are packed where that pays; those without stay as they are.
    for (const auto& pg : back->pages) {
      // Encoding 4 marks pages under Reed-Solomon parity. The strict comparison holds because the
      // generated bytes take only seven values, which leaves plenty of repeats to match.
      if (back->encoding == 4) {
        EXPECT_LT(pg.packed, pg.unpacked) << s.name;
      } else {
        EXPECT_EQ(pg.packed, pg.unpacked) << s.name;
      }
    }
  }
}

// Unpacks every section of the sample and packs the same bytes into a new container. As the
// section contents are identical, a difference between the two reads comes from the container
// around them and not from the object codecs.
TEST(R2007Write, SampleRecontaineredReadsTheSame) {
  QUODRA_CORPUS_OR_SKIP();
  const auto sound = slurp(kSample2007);
  auto c = read_container(sound);
  ASSERT_TRUE(c);
  r2004::ContainerOut out;
  out.maintenance = c->maintenance;
  out.code_page = c->code_page;
  for (const auto& s : c->sections) {
    auto data = read_section(sound, *c, s);
    ASSERT_TRUE(data);
    r2004::SectionOut o;
    o.name = s.name;
    o.data = std::move(*data);
    // Keeps each section's own page limit, narrowed from the 64-bit field of the map to the 32
    // bits the writer takes.
    o.max_page_size = std::uint32_t(s.max_page);
    out.sections.push_back(std::move(o));
  }
  const auto file = r2007::write_container(out);
  auto a = read_dwg(sound), b = read_dwg(file);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(b->document.objects.size(), a->document.objects.size());
  // The sample may have objects that are left out, so the rewritten file must match its number and
  // not reach zero.
  EXPECT_EQ(b->report.left_out, a->report.left_out);
  EXPECT_EQ(entity_counts(b->document), entity_counts(a->document));
  EXPECT_EQ(b->document.header.size(), a->document.header.size());
}

// Runs the whole writer on two documents, one read from a 2007 DWG and one from an older DXF, and
// compares entity counts after reading the result back.
TEST(R2007Write, DrawingsWrittenAs2007ReadBack) {
  QUODRA_CORPUS_OR_SKIP();
  const std::filesystem::path twin_2000 = quodra::testing::corpus_file("acadsharp/sample_AC1015_ascii.dxf");
  auto sample = read_dwg(slurp(kSample2007));
  ASSERT_TRUE(sample) << sample.error();
  const auto text = slurp(twin_2000);
  auto from_dxf = read_dxf_into_document(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
  ASSERT_TRUE(from_dxf) << from_dxf.error();
  // The document comes from an AC1015 file. Changing its version is what makes the writer produce
  // a 2007 file, which the AC1021 check below confirms.
  from_dxf->version = DwgFileVersion::R2007;
  for (const DwgDocument* doc : {&sample->document, &*from_dxf}) {
    std::vector<std::string> left_out;
    auto bytes = write_dwg_listing_left_out(*doc, left_out);
    ASSERT_TRUE(bytes) << bytes.error();

    ASSERT_TRUE(std::equal(bytes->begin(), bytes->begin() + 6, "AC1021"));
    auto back = read_dwg(*bytes);
    ASSERT_TRUE(back) << back.error();
    EXPECT_TRUE(back->report.objects_read);
    // Every entity the writer did not list as left out comes back.
    auto expected = entity_counts(*doc, true);
    // Removal goes by type name: one listed entity takes its type out of the expected counts in
    // every layout. The maps are then compared whole, so the file read back must hold no entity of
    // that type at all.
    std::erase_if(expected, [&](const auto& e) { return std::ranges::count(left_out, e.first.second) > 0; });
    EXPECT_EQ(entity_counts(back->document, true), expected);
  }
}

}  // namespace
}  // namespace quodra::dwg::r2007
