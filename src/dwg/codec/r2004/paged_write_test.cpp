// Writing paged files (2004, 2010, 2013, 2018): every page of our output verifies its
// checksums, and the file reads back to the drawing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "base/ascii.h"
#include "base/testing/corpus.h"
#include "dwg/codec/dwg_codec.h"
#include "dwg/codec/r2004/r2004_file.h"
#include "dwg/codec/sample_files_for_tests.h"

namespace quodra::dwg {
namespace {

// Each record's type and pairs by handle, the way a reader sees the drawing.
std::map<std::uint64_t, std::pair<std::string, std::vector<std::string>>> records(const DwgDocument& doc) {
  std::map<std::uint64_t, std::pair<std::string, std::vector<std::string>>> out;
  for (const auto& o : doc.objects) {
    auto& r = out[o.handle];
    r.first = o.type;
    for (const auto& p : o.pairs) r.second.push_back(std::to_string(p.code) + "=" + dxf::pair_value_to_string(p));
  }
  return out;
}

constexpr DwgFileVersion kPaged[] = {DwgFileVersion::R2004, DwgFileVersion::R2010, DwgFileVersion::R2013,
                                     DwgFileVersion::R2018};

TEST(PagedWrite, OurFilesVerifyAndReadBackEqual) {
  QUODRA_CORPUS_OR_SKIP();
  const std::filesystem::path path = quodra::testing::corpus_file("acadsharp/sample_AC1015.dwg");
  auto source = read_dwg(slurp(path));
  ASSERT_TRUE(source) << source.error();
  for (DwgFileVersion v : kPaged) {
    SCOPED_TRACE(std::string(version_magic(v)));
    DwgDocument doc = source->document;
    doc.version = v;
    // Records kept undecoded are of 2000 and cannot be written at another version.
    // Tables and table styles are not written from 2010 on.
    std::erase_if(doc.objects, [v](const DwgObject& o) {
      return o.undecoded() || ((o.type == "ACAD_TABLE" || o.type == "TABLESTYLE") && v >= DwgFileVersion::R2010);
    });
    doc.reindex();
    auto bytes = write_dwg(doc);
    ASSERT_TRUE(bytes) << bytes.error();
    auto c = r2004::read_container(*bytes);
    ASSERT_TRUE(c) << c.error();
    EXPECT_TRUE(c->header_crc_ok);
    for (const auto& s : c->sections) {
      auto data = r2004::read_section(*bytes, *c, s);
      ASSERT_TRUE(data) << data.error();
    }
    auto back = read_dwg(*bytes);
    ASSERT_TRUE(back) << back.error();
    for (const auto& n : back->report.notices) ADD_FAILURE() << n.message;
    // The same types by handle as written (later versions may add fields that 2000
    // lacks), and a second save of what was read gives back the same drawing.
    std::map<std::uint64_t, std::string> types_written, types_read;
    for (const auto& o : doc.objects) types_written[o.handle] = o.type;
    for (const auto& o : back->document.objects) types_read[o.handle] = o.type;
    for (const auto& [h, t] : types_written) EXPECT_EQ(types_read[h], t) << std::hex << h;
    auto again = write_dwg(back->document);
    ASSERT_TRUE(again) << again.error();
    auto second = read_dwg(*again);
    ASSERT_TRUE(second) << second.error();
    auto want = records(back->document), got = records(second->document);
    std::size_t differ = 0;
    for (const auto& [h, r] : want) {
      auto it = got.find(h);
      if (it == got.end() || it->second != r) {
        if (++differ <= 3) {
          std::string x, y;
          for (auto& q : r.second) x += q + " ";
          if (it != got.end())
            for (auto& q : it->second.second) y += q + " ";
          ADD_FAILURE() << r.first << " " << std::hex << h << " differs:\n" << x << "\n" << y;
        }
      }
    }
    EXPECT_EQ(differ, 0u);
  }
}

}  // namespace
}  // namespace quodra::dwg

namespace quodra::dwg {
namespace {

// Entities by layout and type; the other blocks' together, as anonymous blocks are
// numbered anew by each read.
std::map<std::pair<std::string, std::string>, int> space_entity_counts(const DwgDocument& doc) {
  std::map<std::pair<std::string, std::string>, int> out;
  for (const auto& o : doc.objects) {
    if (!o.is_entity) continue;
    const DwgObject* owner = doc.object(o.owner);
    std::string block = owner ? base::ascii_to_upper(record_name(*owner)) : "";
    if (!block.starts_with("*MODEL_SPACE") && !block.starts_with("*PAPER_SPACE")) block = "(blocks)";
    ++out[{block, o.type}];
  }
  return out;
}

TEST(PagedWrite, DxfTwinsSavedAtTheirVersionKeepEveryEntity) {
  QUODRA_CORPUS_OR_SKIP();
  for (const char* v : {"AC1018", "AC1024", "AC1027", "AC1032"}) {
    SCOPED_TRACE(v);
    const std::string path = quodra::testing::corpus_file(std::string("acadsharp/sample_") + v + "_ascii.dxf").string();
    const auto text = slurp(path);
    auto doc = read_dxf_into_document(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
    ASSERT_TRUE(doc) << doc.error();
    ASSERT_EQ(version_magic(doc->version), v);
    std::vector<std::string> left_out;
    auto bytes = write_dwg_listing_left_out(*doc, left_out);
    ASSERT_TRUE(bytes) << bytes.error();
    auto back = read_dwg(*bytes);
    ASSERT_TRUE(back) << back.error();
    std::map<std::string, int> undecoded;
    for (const auto& n : back->report.notices) ++undecoded[n.object_type.value_or(n.message)];
    for (const auto& [what, n] : undecoded) ADD_FAILURE() << n << " x " << what;
    auto want = space_entity_counts(*doc), got = space_entity_counts(back->document);
    for (const auto& t : left_out) {
      for (auto& [k, n] : want)
        if (k.second == t && n > 0) {
          --n;
          break;
        }
    }
    for (const auto& [k, n] : want)
      if (n) { EXPECT_EQ(got[k], n) << k.second << " in " << k.first; }
  }
}

}  // namespace
}  // namespace quodra::dwg

namespace quodra::dwg {
namespace {

std::uint32_t le32_at(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
         std::uint32_t(b[at + 3]) << 24;
}

// Section names in the order the section map lists them, and in the order of their
// pages in the file.
std::pair<std::vector<std::string>, std::vector<std::string>> section_orders(const r2004::Container& c,
                                                                            const std::vector<std::string>& skip) {
  std::vector<std::string> listed;
  std::vector<std::pair<std::uint64_t, std::string>> placed;
  for (const auto& s : c.sections) {
    if (std::find(skip.begin(), skip.end(), s.name) != skip.end()) continue;
    listed.push_back(s.name);
    if (!s.pages.empty()) placed.emplace_back(c.pages.at(s.pages.front().number).offset, s.name);
  }
  std::sort(placed.begin(), placed.end());
  std::vector<std::string> in_file;
  for (auto& [at, name] : placed) in_file.push_back(name);
  return {listed, in_file};
}

TEST(PagedWrite, SectionsListedAndPlacedAsInRealFiles) {
  QUODRA_CORPUS_OR_SKIP();
  // What real files carry besides: the save history and, from 2013 on, the data store.
  const std::vector<std::string> skip = {"AcDb:AppInfoHistory", "AcDb:AcDsPrototype_1b"};
  for (auto [v, sample] : {std::pair{DwgFileVersion::R2004, "AC1018"}, std::pair{DwgFileVersion::R2018, "AC1032"}}) {
    SCOPED_TRACE(sample);
    const std::string path = quodra::testing::corpus_file(std::string("acadsharp/sample_") + sample + ".dwg").string();
    const auto real = slurp(path);
    auto rc = r2004::read_container(real);
    ASSERT_TRUE(rc) << rc.error();
    DwgDocument doc;
    doc.version = v;
    auto ours = write_dwg(doc);
    ASSERT_TRUE(ours) << ours.error();
    auto oc = r2004::read_container(*ours);
    ASSERT_TRUE(oc) << oc.error();
    auto [real_listed, real_placed] = section_orders(*rc, skip);
    auto [our_listed, our_placed] = section_orders(*oc, skip);
    EXPECT_EQ(our_listed, real_listed);
    // The 2004 sample lists its Template without a page.
    std::erase_if(our_placed, [&](const std::string& n) {
      return std::find(real_placed.begin(), real_placed.end(), n) == real_placed.end();
    });
    EXPECT_EQ(our_placed, real_placed);
    for (const auto& s : rc->sections) {
      const r2004::SectionInfo* o = oc->section(s.name);
      if (o) { EXPECT_EQ(o->id, s.id) << s.name; }
    }
    // The plain header locates the drawing properties, the preview and the application
    // record; the preview opens with its sentinel and the application record with the
    // name of its list.
    const std::span<const std::uint8_t> f(*ours);
    const std::uint32_t summary = le32_at(f, 0x20), preview = le32_at(f, 0x0D), app = le32_at(f, 0x2C);
    for (auto [name, at] : {std::pair{"AcDb:SummaryInfo", summary}, std::pair{"AcDb:Preview", preview},
                            std::pair{"AcDb:AppInfo", app}}) {
      const r2004::SectionInfo* s = oc->section(name);
      ASSERT_NE(s, nullptr) << name;
      EXPECT_EQ(oc->pages.at(s->pages.front().number).offset + 0x20, at) << name;
    }
    auto pv = r2004::read_section(f, *oc, *oc->section("AcDb:Preview"));
    ASSERT_TRUE(pv) << pv.error();
    ASSERT_GE(pv->size(), 37u);
    EXPECT_EQ(pv->at(0), 0x1F);
    EXPECT_EQ(pv->at(20), 0);  // no images
    auto ai = r2004::read_section(f, *oc, *oc->section("AcDb:AppInfo"));
    ASSERT_TRUE(ai) << ai.error();
    ASSERT_GT(ai->size(), 38u);
    EXPECT_EQ(le32_at(*ai, 0), 3u);
    EXPECT_EQ(ai->at(4), 16);
    std::string name;
    for (std::size_t i = 0; i < 15; ++i) name += char(ai->at(6 + 2 * i));
    EXPECT_EQ(name, "AppInfoDataList");
    // The file header counts every page, both maps among them, and places the end of
    // the last page (the page map) from 0x100 on, as it places the page map; readers
    // check both.
    const std::vector<std::uint8_t>* const files[] = {&real, &*ours};
    for (const std::vector<std::uint8_t>* file : files) {
      const std::span<const std::uint8_t> bytes(*file);
      auto c = r2004::read_container(bytes);
      ASSERT_TRUE(c) << c.error();
      const auto mask = r2004::magic_sequence(0x6C);
      std::vector<std::uint8_t> h(0x6C);
      for (std::size_t i = 0; i < h.size(); ++i) h[i] = bytes[0x80 + i] ^ mask[i];
      EXPECT_EQ(le32_at(h, 0x40), c->pages.size()) << (file == &real ? "real" : "ours");
      const r2004::PagePlace& map = c->pages.at(std::int32_t(le32_at(h, 0x50)));
      EXPECT_EQ(le32_at(h, 0x2C) + 0x100, map.offset + map.size) << (file == &real ? "real" : "ours");
    }
    // The application's record of the file is as long as the real one (its maintenance
    // versions take four bytes from 2018 on).
    EXPECT_EQ(oc->section("AcDb:AuxHeader")->total_size, rc->section("AcDb:AuxHeader")->total_size);
    auto back = read_dwg(*ours);
    ASSERT_TRUE(back) << back.error();
  }
}

}  // namespace
}  // namespace quodra::dwg
