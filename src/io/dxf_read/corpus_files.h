// Test support: the DXF files of the public corpus and the DXF type name of a stored entity.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/testing/corpus.h"
#include "doc/entity/entity.h"

namespace quodra::io::testing {

inline std::vector<std::filesystem::path> corpus_dxf_files() {
  return quodra::testing::corpus_files_with_extension(".dxf");
}

/// The DXF record type that the entity is written as (from 2004 on, for arc-length and
/// jogged radius dimensions).
inline std::string entity_dxf_type(const doc::Entity& e) {
  static const char* const names[] = {
      "LINE", "POINT", "CIRCLE", "ARC", "ELLIPSE", "LWPOLYLINE", "POLYLINE", "SPLINE", "HELIX", "RAY", "XLINE",
      "TEXT", "MTEXT", "ATTDEF", "INSERT", "DIMENSION", "MLINE", "LEADER", "MULTILEADER", "HATCH", "SOLID", "TRACE",
      "3DFACE", "REGION", "VIEWPORT", "IMAGE", "WIPEOUT", "ACAD_TABLE", "TOLERANCE", ""};
  if (const auto* u = e.kind.get_if<doc::Unknown>()) return u->dxf_type;
  if (const auto* d = e.kind.get_if<doc::Dimension>(); d && std::holds_alternative<doc::DimKind::ArcLength>(d->kind.v))
    return "ARC_DIMENSION";
  if (const auto* d = e.kind.get_if<doc::Dimension>();
      d && std::holds_alternative<doc::DimKind::Radius>(d->kind.v) && d->marks.jogged)
    return "LARGE_RADIAL_DIMENSION";
  return names[static_cast<std::size_t>(e.kind.tag())];
}

}  // namespace quodra::io::testing
