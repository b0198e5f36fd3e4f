// The lines of a solid modeller's text (groups 1 and 3 of a record's AcDbModelerGeometry
// part). Their characters are stored turned (159 minus the code), which makes a caret of
// every 'A'. A text DXF file writes a caret "^ " as in any other text; a binary DXF file
// and a DWG file hold it bare. Pairs in memory carry the text file's form, so the binary
// form is turned into it on reading and back on writing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dxf/pair.h"

namespace quodra::dxf {

/// Follows a record's pairs in order and tells which are modeller lines. The record
/// starts at its code-0 pair, the lines' part at its 100 AcDbModelerGeometry marker.
class ModelerLineWalk {
 public:
  /// Whether this pair, the next of the record, is a modeller line.
  bool line(const DxfPair& p) {
    if (p.code == 0) {
      in_part_ = false;
    } else if (p.code == 100) {
      const auto* s = std::get_if<DxfString>(&p.value);
      in_part_ = s && s->view() == "AcDbModelerGeometry";
    } else if (p.code >= 1000) {
      in_part_ = false;  // extended data
    }
    return in_part_ && (p.code == 1 || p.code == 3) && std::holds_alternative<DxfString>(p.value);
  }

 private:
  bool in_part_ = false;
};

/// A bare line as a text file writes it: every caret "^ ".
inline std::string escape_modeler_line(std::string_view line) {
  std::string out;
  out.reserve(line.size() + 8);
  for (const char c : line) {
    out += c;
    if (c == '^') out += ' ';
  }
  return out;
}

/// A text file's line bare: every "^ " a caret; any other caret stays as it is.
inline std::string unescape_modeler_line(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    out += line[i];
    if (line[i] == '^' && i + 1 < line.size() && line[i + 1] == ' ') ++i;
  }
  return out;
}

/// Whether the line holds a caret, the only case in which either form differs.
inline bool has_caret(std::string_view line) { return line.find('^') != std::string_view::npos; }

}  // namespace quodra::dxf
