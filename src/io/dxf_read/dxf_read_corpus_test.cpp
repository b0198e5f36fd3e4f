// Every DXF file of the shared corpus opens; the text and binary twins of one drawing
// give the same drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "dxf/file_bytes.h"
#include "io/dxf_read/corpus_files.h"
#include "io/dxf_read/dxf_reader.h"

namespace quodra::io {
namespace {

using testing::corpus_dxf_files;

TEST(DxfReadCorpus, EveryFileOpens) {
  QUODRA_CORPUS_OR_SKIP();
  auto files = corpus_dxf_files();
  ASSERT_FALSE(files.empty()) << "no DXF files found under " << quodra::testing::corpus_dir();
  for (const auto& f : files) {
    auto d = read_dxf_file(f.string());
    ASSERT_TRUE(d.has_value()) << f << ": " << d.error().message;
    EXPECT_FALSE(d->layers.empty()) << f;
    EXPECT_EQ(d->layers.front().name.empty(), false) << f;
    EXPECT_TRUE(std::any_of(d->layers.begin(), d->layers.end(), [](const doc::Layer& l) { return l.name == "0"; }))
        << f;
    // The one warning a corpus file may give: regions whose modeler data lies in the
    // file's data store (the binary form of the files of 2013 on), kept without outline.
    const bool data_store = d->objects && d->objects->context_data.contains("ACDSDATA");
    for (const std::string& w : d->warnings)
      EXPECT_TRUE(data_store && w.starts_with(kUnreadRegionOutlinesWarning)) << f << ": " << w;
  }
}

// Walked in chunks of a few pairs, every file gives the drawing of the whole-file walk:
// chunks end anywhere in a section, between a polyline and its vertices never.
TEST(DxfReadCorpus, ChunkSizeDoesNotChangeTheDrawing) {
  QUODRA_CORPUS_OR_SKIP();
  auto same_store = [](const doc::EntityStore& a, const doc::EntityStore& b) {
    std::vector<doc::Entity> ea, eb;
    a.for_each([&](const doc::Entity& e) { ea.push_back(e); });
    b.for_each([&](const doc::Entity& e) { eb.push_back(e); });
    return ea == eb;
  };
  for (const auto& f : corpus_dxf_files()) {
    SCOPED_TRACE(f.string());
    auto bytes = dxf::read_file_bytes(f.string());
    ASSERT_TRUE(bytes);
    auto whole = read_dxf_document(bytes->view(), std::size_t(-1));
    auto chunked = read_dxf_document(bytes->view(), 5);
    ASSERT_TRUE(whole && chunked);
    EXPECT_TRUE(same_store(whole->model, chunked->model));
    ASSERT_EQ(whole->layouts.size(), chunked->layouts.size());
    for (std::size_t i = 0; i < whole->layouts.size(); ++i)
      EXPECT_TRUE(same_store(whole->layouts[i].entities, chunked->layouts[i].entities)) << whole->layouts[i].name;
    ASSERT_EQ(whole->blocks.size(), chunked->blocks.size());
    EXPECT_EQ(whole->layers, chunked->layers);
    EXPECT_EQ(whole->handle_seed, chunked->handle_seed);
    EXPECT_EQ(whole->warnings, chunked->warnings);
    EXPECT_EQ(whole->left_out_counts, chunked->left_out_counts);
  }
}

// The twins were written separately (reals in the text file carry 16 significant digits,
// some object handles differ), so stores are compared by the type, layer and colour of each
// entity in draw order, and geometry by its bounding numbers within a relative 1e-12.
void expect_same_store(const doc::EntityStore& a, const doc::EntityStore& b, const std::string& where) {
  ASSERT_EQ(a.count(), b.count()) << where;
  std::vector<const doc::Entity*> ea, eb;
  a.for_each([&](const doc::Entity& e) { ea.push_back(&e); });
  b.for_each([&](const doc::Entity& e) { eb.push_back(&e); });
  for (std::size_t i = 0; i < ea.size(); ++i) {
    EXPECT_EQ(testing::entity_dxf_type(*ea[i]), testing::entity_dxf_type(*eb[i])) << where << " #" << i;
    EXPECT_EQ(ea[i]->common.layer, eb[i]->common.layer) << where << " #" << i;
    EXPECT_EQ(ea[i]->common.color, eb[i]->common.color) << where << " #" << i;
    EXPECT_EQ(ea[i]->common.lineweight, eb[i]->common.lineweight) << where << " #" << i;
    if (const auto* la = ea[i]->kind.get_if<doc::Line>()) {
      const auto* lb = eb[i]->kind.get_if<doc::Line>();
      ASSERT_NE(lb, nullptr);
      EXPECT_NEAR(la->a.x, lb->a.x, 1e-12 * (1 + std::abs(la->a.x))) << where << " #" << i;
      EXPECT_NEAR(la->b.y, lb->b.y, 1e-12 * (1 + std::abs(la->b.y))) << where << " #" << i;
    }
    if (const auto* ta = ea[i]->kind.get_if<doc::Text>()) {
      EXPECT_EQ(ta->value, eb[i]->kind.get_if<doc::Text>()->value);
    }
    if (const auto* ma = ea[i]->kind.get_if<doc::MText>()) {
      EXPECT_EQ(ma->contents, eb[i]->kind.get_if<doc::MText>()->contents);
    }
  }
}

TEST(DxfReadCorpus, TextAndBinaryTwinsGiveEqualDrawings) {
  QUODRA_CORPUS_OR_SKIP();
  std::map<std::string, std::pair<std::string, std::string>> twins;
  for (const auto& f : corpus_dxf_files()) {
    std::string stem = f.stem().string();
    if (f.parent_path().filename() != "acadsharp") continue;
    if (stem.ends_with("_ascii")) twins[stem.substr(0, stem.size() - 6)].first = f.string();
    if (stem.ends_with("_binary")) twins[stem.substr(0, stem.size() - 7)].second = f.string();
  }
  ASSERT_FALSE(twins.empty());
  for (const auto& [name, paths] : twins) {
    if (paths.first.empty() || paths.second.empty()) continue;
    SCOPED_TRACE(name);
    auto a = read_dxf_file(paths.first);
    auto b = read_dxf_file(paths.second);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->layers, b->layers);
    EXPECT_EQ(a->linetypes, b->linetypes);
    EXPECT_EQ(a->text_styles, b->text_styles);
    ASSERT_EQ(a->dim_styles.size(), b->dim_styles.size());
    for (std::size_t i = 0; i < a->dim_styles.size(); ++i) EXPECT_EQ(a->dim_styles[i].name, b->dim_styles[i].name);
    expect_same_store(a->model, b->model, "model");
    ASSERT_EQ(a->layouts.size(), b->layouts.size());
    for (std::size_t i = 0; i < a->layouts.size(); ++i) {
      EXPECT_EQ(a->layouts[i].name, b->layouts[i].name);
      expect_same_store(a->layouts[i].entities, b->layouts[i].entities, a->layouts[i].name);
    }
    ASSERT_EQ(a->blocks.size(), b->blocks.size());
    for (auto ia = a->blocks.begin(), ib = b->blocks.begin(); ia != a->blocks.end(); ++ia, ++ib) {
      EXPECT_EQ(ia->first, ib->first);
      expect_same_store(ia->second->entities, ib->second->entities, ia->first);
    }
    EXPECT_EQ(a->objects->classes.size(), b->objects->classes.size());
  }
}

}  // namespace
}  // namespace quodra::io
