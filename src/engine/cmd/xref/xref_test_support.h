// A session with a scratch folder and small referenced drawings written as DXF files.
#pragma once

#include <fstream>
#include <string>

#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/cmd/file/drawing_codec.h"
#include "engine/cmd/testing/session_fixture.h"
#include "engine/files/file_hooks.h"
#include "engine/files/temp_dir_for_tests.h"

namespace quodra::engine::testing {

struct XrefFixture : SessionFixture {
  TempDir dir;
  static void SetUpTestSuite() { install_drawing_hooks(); }

  std::string path(const std::string& name) { return (dir.path / name).string(); }

  /// Writes the drawing as a DXF file in the scratch folder; its full path.
  std::string write(const std::string& name, const doc::Drawing& d) {
    auto bytes = save_hook()->write_drawing_with_options(d, path(name), SaveOptions{});
    EXPECT_TRUE(bytes) << name;
    std::ofstream(path(name), std::ios::binary) << (bytes ? *bytes : std::string());
    return path(name);
  }

  /// A drawing with a line on layer WALLS (linetype DASHED) and one on layer 0 drawn
  /// Continuous, optionally referring to other files.
  static doc::Drawing part(const std::vector<std::pair<std::string, std::string>>& xrefs = {}) {
    doc::Drawing d = doc::new_drawing();
    d.header = doc::imperial_header_vars();
    d.linetypes.push_back(doc::simple_linetype("DASHED", "dashes", {0.5, -0.25}));
    doc::Layer walls = doc::new_layer("WALLS");
    walls.linetype = "DASHED";
    d.layers.push_back(walls);
    doc::Common on_walls = doc::default_common();
    on_walls.layer = "WALLS";
    (void)doc::add_entity(d, doc::Space::model(), on_walls, doc::Line{{0, 0, 0}, {10, 0, 0}});
    doc::Common zero = doc::default_common();
    zero.linetype = "Continuous";
    (void)doc::add_entity(d, doc::Space::model(), zero, doc::Line{{0, 0, 0}, {0, 10, 0}});
    for (const auto& [name, file] : xrefs) {
      doc::BlockDefinition b = doc::new_block_definition(name);
      b.xref_path = file;
      d.blocks[name] = std::make_shared<const doc::BlockDefinition>(std::move(b));
      (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Insert{.block = name});
    }
    return d;
  }

  const doc::BlockDefinition* block(std::string_view name) {
    const doc::SharedBlock b = doc::block_by_name(drawing(), name);
    return b.get();
  }
  bool has_layer(std::string_view name) { return doc::layer_by_name(drawing(), name) != nullptr; }
  std::string error_of(const HandlerResult& r) { return r ? std::string("(ok)") : r.error().text(); }
};

}  // namespace quodra::engine::testing
