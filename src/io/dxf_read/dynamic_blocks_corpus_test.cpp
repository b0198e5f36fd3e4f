// Dynamic blocks written by another program: each file (one per parameter kind) shows
// its parameters and its references' sources, keeps them through a save and a reread,
// and a property changed here survives the same round trip.
#include <gtest/gtest.h>

#include "base/ascii.h"
#include "doc/drawing_lookup.h"
#include "doc/dynamic/dynamic_blocks.h"
#include "io/dxf_read/corpus_files.h"
#include "io/dxf_read/dxf_reader.h"
#include "io/dxf_write/dxf_writer.h"

namespace quodra::io {
namespace {

// Takes a file only when the folder directly holding it is named dynamic-blocks; one in a
// subfolder of that folder is passed over.
std::vector<std::filesystem::path> dynamic_block_files() {
  std::vector<std::filesystem::path> out;
  for (const auto& f : testing::corpus_dxf_files())
    if (f.parent_path().filename() == "dynamic-blocks") out.push_back(f);
  return out;
}

std::vector<doc::Handle> references(const doc::Drawing& d) {
  std::vector<doc::Handle> out;
  // Walks d.model and not d.blocks, so the tests below work on the inserts this walk reaches.
  d.model.for_each([&](const doc::Entity& e) {
    if (e.kind.get_if<doc::Insert>()) out.push_back(e.handle);
  });
  return out;
}

// Each reference's source block, values and properties, as one comparable text.
std::string dynamic_summary(const doc::Drawing& d) {
  std::string out;
  for (doc::Handle h : references(d)) {
    auto s = doc::dynamic_block_source(d, h);
    // An insert without a dynamic source adds no line, so the text stays empty when a drawing has
    // no dynamic reference at all.
    if (!s) continue;
    // The line starts with the handle, so two summaries match only if the handles and the order of
    // the references match too. Of the node values only their number is compared.
    out += doc::handle_hex(h) + " " + s->block_name + " " + std::to_string(s->node_values.size()) + ":";
    if (auto p = doc::dynamic_block_properties(d, h))
      for (const auto& prop : p->properties) out += " " + prop.name + "=" + prop.value;
    out += "\n";
  }
  return out;
}

// Uses EXPECT because a gtest ASSERT cannot stand in a function that returns a value. After a
// failed write it reads an empty string, which fails as well, and the caller gets a new drawing:
// the test is marked failed but runs on.
doc::Drawing reread(const doc::Drawing& d) {
  auto text = write_dxf(d, {});
  EXPECT_TRUE(text) << (text ? "" : text.error());
  auto back = read_dxf_bytes(text ? *text : std::string());
  EXPECT_TRUE(back) << (back ? "" : back.error().message);
  return back ? std::move(*back) : doc::new_drawing();
}

TEST(DynamicBlocksCorpus, EachKindIsReadAndKeptThroughASave) {
  QUODRA_CORPUS_OR_SKIP();
  const auto files = dynamic_block_files();
  ASSERT_EQ(files.size(), 10u) << quodra::testing::corpus_dir();
  for (const auto& f : files) {
    SCOPED_TRACE(f.filename().string());
    auto d = read_dxf_file(f.string());
    ASSERT_TRUE(d) << d.error().message;
    const std::string kind = f.stem().string();  // the parameter's DXF type
    bool found = false;
    for (const auto& [name, b] : d->blocks)
      if (auto m = doc::read_dynamic_block(*d, name))
        for (const doc::DynamicParameter& p : m->parameters) {
          const std::string_view k = doc::parameter_kind_name(p.kind);
          // The file's stem must equal BLOCK + kind name + PARAMETER, letter case aside: for
          // BLOCKPOINTPARAMETER the kind name has to be "point" in some letter case.
          found = found || base::ascii_iequal("BLOCK" + std::string(k) + "PARAMETER", kind);
        }
    EXPECT_TRUE(found) << "no parameter of that kind";
    const std::string summary = dynamic_summary(*d);
    EXPECT_FALSE(summary.empty());
    const doc::Drawing back = reread(*d);
    EXPECT_EQ(dynamic_summary(back), summary);
  }
}

TEST(DynamicBlocksCorpus, AChangedPropertySurvivesASave) {
  QUODRA_CORPUS_OR_SKIP();
  for (const auto& f : dynamic_block_files()) {
    if (f.stem() != "BLOCKVISIBILITYPARAMETER" && f.stem() != "BLOCKPOINTPARAMETER") continue;
    SCOPED_TRACE(f.filename().string());
    auto d = read_dxf_file(f.string());
    ASSERT_TRUE(d);
    bool changed = false;
    for (doc::Handle h : references(*d)) {
      auto props = doc::dynamic_block_properties(*d, h);
      // Once one reference has been changed the others are skipped, so each file gets a single
      // change and a single round trip.
      if (!props || props->properties.empty() || changed) continue;
      const doc::DynamicBlockProperty& p = props->properties.front();
      // A property with a list of options gets the last of them; one without a list gets 3.5.
      const std::string value = p.options.empty() ? "3.5" : p.options.back();
      ASSERT_TRUE(doc::set_dynamic_block_property(*d, h, p.name, value));
      // Read after the change, so this is the block the reference names now.
      const std::string block = (*doc::entity_by_handle(*d, h))->kind.get_if<doc::Insert>()->block;
      const doc::Drawing back = reread(*d);
      EXPECT_EQ(dynamic_summary(back), dynamic_summary(*d));
      ASSERT_TRUE(doc::block_by_name(back, block)) << block;
      changed = true;
    }
    // Fails when no reference in the file offered a property, so the loop cannot pass without
    // testing anything.
    EXPECT_TRUE(changed);
  }
}

}  // namespace
}  // namespace quodra::io
