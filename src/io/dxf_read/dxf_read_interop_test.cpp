// Interop: what the reader makes of every corpus file agrees with an independent reader
// (ezdxf, run by /usr/bin/python3): table names, block names, and per layout the count of
// entities of each type. Runs only as the "interop" CTest entry (QUODRA_INTEROP set).
#include <gtest/gtest.h>

#include <algorithm>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/testing/paths.h"
#include "io/dxf_read/arrowhead_blocks.h"
#include "io/dxf_read/corpus_files.h"
#include "io/dxf_read/dxf_reader.h"

extern char** environ;

namespace quodra::io {
namespace {

// Runs a program with an argument vector (no shell) and returns its standard output.
std::string run_capture(const std::vector<std::string>& argv) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(fds[1]);
  std::string out;
  if (rc == 0) {
    char buf[65536];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, std::size_t(n));
    int status = 0;
    waitpid(pid, &status, 0);
  }
  close(fds[0]);
  return out;
}

std::set<std::string> upper_set(const std::vector<std::string>& names) {
  std::set<std::string> s;
  for (const auto& n : names) s.insert(base::ascii_to_upper(n));
  return s;
}

// The names ezdxf sees must all be ours; ours may add only what a new drawing starts with
// (and, for layers, the layers that entities name without a table record).
void expect_names(const std::vector<std::string>& ours, const std::vector<std::string>& theirs,
                  const std::set<std::string>& allowed_extra, const std::string& what) {
  auto a = upper_set(ours), b = upper_set(theirs);
  // The anonymous blocks of tables ("*T" and a number) are drawn again from the tables,
  // so the reader lets them go.
  auto table_block = [&](const std::string& n) {
    return what == "blocks" && n.size() > 2 && n.starts_with("*T") &&
           std::all_of(n.begin() + 2, n.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  // A block of a built-in arrowhead name that holds just that arrowhead and that nothing
  // shows is dropped: the arrowhead is drawn from its kind and written again when named.
  auto builtin_arrowhead = [&](const std::string& n) { return what == "blocks" && arrowhead_block_name(n); };
  for (const auto& n : b)
    EXPECT_TRUE(a.count(n) || table_block(n) || builtin_arrowhead(n)) << what << ": ours lacks " << n;
  for (const auto& n : a) EXPECT_TRUE(b.count(n) || allowed_extra.count(n)) << what << ": ours adds " << n;
}

std::map<std::string, int> type_counts(const doc::EntityStore& store) {
  std::map<std::string, int> m;
  store.for_each([&](const doc::Entity& e) { ++m[testing::entity_dxf_type(e)]; });
  return m;
}

TEST(DxfReadInterop, AgreesWithAnIndependentReader) {
  if (!std::getenv("QUODRA_INTEROP")) GTEST_SKIP() << "runs as the interop test";
  QUODRA_CORPUS_OR_SKIP();
  auto files = testing::corpus_dxf_files();
  ASSERT_FALSE(files.empty()) << "no DXF files found under " << quodra::testing::corpus_dir();
  std::vector<std::string> argv{"/usr/bin/python3", std::string(quodra::testing::testdata_dir()) + "/dxf_read/ezdxf_summary.py"};
  for (const auto& f : files) argv.push_back(f.string());
  auto all = nlohmann::json::parse(run_capture(argv), nullptr, false);
  ASSERT_TRUE(all.is_object()) << "the independent reader gave no result";
  for (const auto& f : files) {
    SCOPED_TRACE(f.string());
    const auto& want = all.at(f.string());
    ASSERT_FALSE(want.contains("error")) << want.dump();
    auto d = read_dxf_file(f.string());
    ASSERT_TRUE(d) << d.error().message;
    std::vector<std::string> layers, ltypes, styles, dims, blocks;
    for (const auto& l : d->layers) layers.push_back(l.name);
    for (const auto& l : d->linetypes) ltypes.push_back(l.name);
    for (const auto& s : d->text_styles) styles.push_back(s.name);
    for (const auto& s : d->dim_styles) dims.push_back(s.name);
    for (const auto& [name, b] : d->blocks) blocks.push_back(name);
    std::set<std::string> used_layers{"0", "DEFPOINTS"};
    auto note = [&](const doc::EntityStore& s) {
      s.for_each([&](const doc::Entity& e) { used_layers.insert(base::ascii_to_upper(e.common.layer)); });
    };
    note(d->model);
    for (const auto& l : d->layouts) note(l.entities);
    for (const auto& [n, b] : d->blocks) note(b->entities);
    expect_names(layers, want["layers"].get<std::vector<std::string>>(), used_layers, "layers");
    expect_names(ltypes, want["linetypes"].get<std::vector<std::string>>(), {"BYBLOCK", "BYLAYER", "CONTINUOUS"},
                 "linetypes");
    expect_names(styles, want["styles"].get<std::vector<std::string>>(), {"STANDARD"}, "text styles");
    expect_names(dims, want["dimstyles"].get<std::vector<std::string>>(), {"STANDARD"}, "dimension styles");
    std::vector<std::string> their_blocks;
    for (const auto& n : want["blocks"]) {
      std::string u = base::ascii_to_upper(n.get<std::string>());
      if (u != "*MODEL_SPACE" && !u.starts_with("*PAPER_SPACE")) their_blocks.push_back(n.get<std::string>());
    }
    expect_names(blocks, their_blocks, {}, "blocks");
    for (const auto& [name, counts] : want["layouts"].items()) {
      const doc::EntityStore* store = nullptr;
      if (name == "Model") store = &d->model;
      for (const auto& l : d->layouts)
        if (l.name == name) store = &l.entities;
      ASSERT_NE(store, nullptr) << "no layout " << name;
      std::map<std::string, int> theirs;
      for (const auto& [t, n] : counts.items()) theirs[t] = n.get<int>();
      EXPECT_EQ(type_counts(*store), theirs) << "layout " << name;
    }
    EXPECT_EQ(d->layouts.size() + 1, want["layouts"].size());
  }
}

}  // namespace
}  // namespace quodra::io
