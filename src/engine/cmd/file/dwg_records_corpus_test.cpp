// What a DWG of the corpus holds beyond the drawing model comes back whole through a save
// as DWG of its own version: the DXF of that file's drawing holds the same retained
// records as the DXF of the original's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "base/testing/corpus.h"
#include "doc/store_walks.h"
#include "engine/cmd/file/file_formats.h"
#include "engine/cmd/file/lost_objects.h"
#include "engine/cmd/file/proxy_data.h"
#include "io/dxf_read/dxf_reader.h"
#include "io/dxf_write/dxf_writer.h"

namespace quodra::engine {
namespace {

std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool handle_code(int c) {
  return c == 5 || c == 105 || (c >= 320 && c <= 369) || (c >= 390 && c <= 399) || c == 480 || c == 481 || c == 1005;
}

// A retained record as its type and groups with handle values left aside (a save gives
// kept records new handles), a proxy's class by name (a save numbers the classes anew)
// and its drawing format by version alone (the maintenance release above it is the
// file's, and our save writes its own).
std::string canonical(const doc::StoredObject& o, const std::vector<std::string>& classes) {
  std::string r = o.type;
  const bool proxy = base::ascii_iequal(o.type, "ACAD_PROXY_OBJECT");
  if (proxy) r += " of " + proxy_class_name(classes, o.tags).value_or("?");
  for (const doc::RawTag& t : o.tags) {
    if (proxy && t.code == 91) continue;
    if (proxy && t.code == 95) {
      r += "|95=" + std::to_string(std::strtoll(t.value.c_str(), nullptr, 10) & 0xFFFF);
      continue;
    }
    r += "|" + std::to_string(t.code) + "=" + (handle_code(t.code) ? std::string("#") : t.value);
  }
  return r;
}

// The records a drawing retains from its file, sorted, but for those hanging from an
// entity in `gone`.
std::vector<std::string> retained(const doc::Drawing& d, const std::set<std::uint64_t>& gone = {}) {
  std::vector<std::string> out;
  if (!d.objects) return out;
  const std::vector<std::string> classes = class_names(d);
  std::map<std::uint64_t, std::uint64_t> owner;
  for (const auto* list : {&d.objects->dictionaries, &d.objects->objects, &d.objects->xrecords, &d.objects->proxies})
    for (const doc::StoredObject& o : *list) owner[o.handle.value] = o.owner.value;
  auto hangs_from_gone = [&](std::uint64_t h) {
    for (int i = 0; i < 64 && h != 0; ++i) {
      if (gone.contains(h)) return true;
      auto it = owner.find(h);
      if (it == owner.end()) return false;
      h = it->second;
    }
    return false;
  };
  for (const auto* list : {&d.objects->dictionaries, &d.objects->objects, &d.objects->xrecords, &d.objects->proxies})
    for (const doc::StoredObject& o : *list)
      if (!hangs_from_gone(o.handle.value)) out.push_back(canonical(o, classes));
  std::sort(out.begin(), out.end());
  return out;
}

// The records the DXF written from the drawing retains when it is read.
std::vector<std::string> retained_in_dxf(const doc::Drawing& d, const std::set<std::uint64_t>& gone = {}) {
  auto text = io::write_dxf(d, {dxf::DrawingVersion::R2018, false});
  if (!text) {
    ADD_FAILURE() << text.error();
    return {};
  }
  auto read = io::read_dxf_document(*text);
  if (!read) {
    ADD_FAILURE() << read.error().message;
    return {};
  }
  return retained(*read, gone);
}

TEST(DwgRecordsCorpus, ADwgSavedAtItsVersionGivesTheDxfRecordsTheOriginalDoes) {
  QUODRA_CORPUS_OR_SKIP();
  const auto files = quodra::testing::corpus_files_with_extension(".dwg");
  ASSERT_FALSE(files.empty());
  for (const auto& f : files) {
    SCOPED_TRACE(f.filename().string());
    auto original = read_dwg_bytes(slurp(f));
    ASSERT_TRUE(original) << original.error();
    const std::uint8_t version = drawing_version_index(*original);
    auto saved = write_dwg_bytes(*original, version);
    ASSERT_TRUE(saved) << saved.error();
    auto again = read_dwg_bytes(*saved);
    ASSERT_TRUE(again) << again.error();
    // What hangs from an entity the DWG cannot hold as it is goes with it, and the save
    // says so: a solid without its modeler data (which files from 2013 on keep elsewhere),
    // a multileader before 2007 (written as a leader and its text).
    LostObjects counts;
    const io::DwgSaveKeeps keeps = dwg_save_keeps(*original, version, counts);
    std::set<std::uint64_t> gone;
    for_each_drawing_entity(*original, false, [&](const doc::Entity& e) {
      if (!keeps.entity(e) || (version < 2 && e.kind.is<doc::MLeader>())) gone.insert(e.handle.value);
    });
    // The entities the drawing keeps as their records (solids, regions and bodies, with
    // their data from the file's data storage from 2013 on; records kept as read) come
    // back, each kind as often.
    auto kept_entities = [](const doc::Drawing& d) {
      std::map<std::string, std::size_t> n;
      for_each_drawing_entity(d, false, [&](const doc::Entity& e) {
        if (auto k = kept_modeler_record(e.kind)) ++n[base::ascii_to_upper(base::trim_ascii(k->type))];
      });
      n["modeller data"] = doc::acis_record_handles(d).size();
      return n;
    };
    EXPECT_EQ(kept_entities(*original), kept_entities(*again));
    const auto before = retained_in_dxf(*original, gone), after = retained_in_dxf(*again);
    EXPECT_FALSE(before.empty());
    std::vector<std::string> lost, gained;
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(lost));
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(gained));
    for (std::size_t i = 0; i < lost.size() && i < 5; ++i) ADD_FAILURE() << "lost: " << lost[i].substr(0, 300);
    for (std::size_t i = 0; i < gained.size() && i < 5; ++i) ADD_FAILURE() << "gained: " << gained[i].substr(0, 300);
  }
}

}  // namespace
}  // namespace quodra::engine
