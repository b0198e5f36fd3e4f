// Test support: the DXF files of the shared corpus and the DXF type name of a stored entity.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "doc/entity/entity.h"

namespace quodra::io::testing {

inline std::vector<std::filesystem::path> corpus_dxf_files() {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(QUODRA_SOURCE_DIR) / ".." / "shared" / "corpus";
  std::vector<fs::path> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    std::string ext = it->path().extension().string();
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (it->is_regular_file() && ext == ".dxf") files.push_back(fs::weakly_canonical(it->path()));
  }
  std::sort(files.begin(), files.end());
  return files;
}

/// The DXF record type that the entity is written as (from 2004 on, for arc-length
/// dimensions).
inline std::string entity_dxf_type(const doc::Entity& e) {
  static const char* const names[] = {
      "LINE", "POINT", "CIRCLE", "ARC", "ELLIPSE", "LWPOLYLINE", "POLYLINE", "SPLINE", "HELIX", "RAY", "XLINE",
      "TEXT", "MTEXT", "ATTDEF", "INSERT", "DIMENSION", "MLINE", "LEADER", "MULTILEADER", "HATCH", "SOLID", "TRACE",
      "3DFACE", "REGION", "VIEWPORT", "IMAGE", "WIPEOUT", "ACAD_TABLE", "TOLERANCE", ""};
  if (const auto* u = e.kind.get_if<doc::Unknown>()) return u->dxf_type;
  if (const auto* d = e.kind.get_if<doc::Dimension>(); d && std::holds_alternative<doc::DimKind::ArcLength>(d->kind.v))
    return "ARC_DIMENSION";
  return names[static_cast<std::size_t>(e.kind.tag())];
}

}  // namespace quodra::io::testing
