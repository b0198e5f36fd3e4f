// Writing a drawing as a DXF file: the one entry that turns a drawing into the pair
// list of a whole file, and its serialisation as DXF text or binary DXF.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "doc/drawing.h"
#include "dxf/drawing_version.h"
#include "dxf/pair.h"

namespace quodra::base {
class ByteSink;
}

namespace quodra::io {

/// How a drawing is saved.
struct DxfWriteOptions {
  dxf::DrawingVersion version = dxf::DrawingVersion::R2018;
  bool binary = false;
};

/// What a save as DWG keeps of the records the drawing holds without modelling them: the
/// DXF text made for it leaves out the kept objects (and raw entities' extension
/// dictionaries) the DWG writer would leave out, and what hangs from them, so that none
/// takes a handle the file will not hold: the file read back and saved again then hands
/// out the same handles. Unset functions keep everything.
struct DwgSaveKeeps {
  std::function<bool(const doc::StoredObject&)> object;
  std::function<bool(const doc::Entity&)> entity;
  /// Told of each kept object left out for that: `refused` when the object itself was
  /// refused, false when it hangs from one that was (an object or an entity).
  std::function<void(const doc::StoredObject&, bool refused)> left_out;
};

/// The pairs of a complete DXF file: HEADER, CLASSES, TABLES, BLOCKS, ENTITIES,
/// OBJECTS and EOF. `dxf_version` (0-5, AC1015 to AC1032) is the declared version;
/// `content_version` is the version whose features the content may use (255: the same).
/// Never fails and never changes the drawing.
std::vector<dxf::DxfPair> document_to_dxf_pairs(const doc::Drawing& drawing, std::uint8_t dxf_version,
                                                 std::uint8_t content_version = 255,
                                                 const DwgSaveKeeps* dwg_keeps = nullptr);

/// The blocks a save as DXF (or as DWG, through its DXF text) writes under another name:
/// other programs take block names without regard to letter case, so of two names that
/// differ only in case the later one in name order is written as NAME_2 (or _3 ...), its
/// references with it. Stored name -> name in the file; empty when none is.
std::map<std::string, std::string> dxf_block_renames(const doc::Drawing& drawing);

/// The $DWGCODEPAGE text: the drawing's own code page for 2000 and 2004 when it is one
/// other readers know (normalised, e.g. "ansi_1251" gives "ANSI_1251"), else "ANSI_1252".
std::string dxf_write_code_page(const doc::Drawing& drawing, std::uint8_t dxf_version);

/// The bytes of the DXF file (text in UTF-8 from 2007 on, in the code page before;
/// or binary DXF), handed to `sink` as they are made, so that they are never held whole.
/// Fails with base::kOutputNotTaken when the sink refuses them.
std::expected<void, std::string> write_dxf_to(base::ByteSink& sink, const doc::Drawing& drawing,
                                              const DxfWriteOptions& options);

/// The bytes of the DXF file, as write_dxf_to makes them.
std::expected<std::string, std::string> write_dxf(const doc::Drawing& drawing, const DxfWriteOptions& options);

/// The groups of the drawing's kept objects that a DXF save leaves out because their
/// number code holds no number, counted by "TYPE group CODE" (none: empty).
std::map<std::string, std::uint64_t> dxf_kept_groups_left_out(const doc::Drawing& drawing);

/// Writes the file through a temporary beside it, so that a failed save leaves any
/// earlier file as it was.
std::expected<void, std::string> save_dxf_file(const doc::Drawing& drawing, const std::filesystem::path& path,
                                               const DxfWriteOptions& options);

}  // namespace quodra::io
