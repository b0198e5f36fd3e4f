// Object snap mode tables and typed snap words.
#include "engine/snap/osnap_modes.h"

#include <bit>

#include "base/ascii.h"

namespace quodra::engine {

// A row's position must equal its bit number, because osnap_mode_name uses the count of trailing
// zeros as the index: 32 has five and finds row 5, Intersection.
const std::array<OsnapMode, 14> OSNAP_MODES{{
    {1, "Endpoint"}, {2, "Midpoint"}, {4, "Center"}, {8, "Node"}, {16, "Quadrant"}, {32, "Intersection"},
    {64, "Insertion"}, {128, "Perpendicular"}, {256, "Tangent"}, {512, "Nearest"}, {1024, "Geometric Center"},
    {2048, "Apparent Intersection"}, {4096, "Extension"}, {8192, "Parallel"},
}};

// Words that share their first three letters, such as apparent and appint, also share a mode, so
// no accepted prefix is ambiguous. A new word that breaks this would be decided by row order.
const std::array<OsnapModeWord, 18> OSNAP_MODE_WORDS{{
    {1, "endpoint"}, {2, "midpoint"}, {4, "center"}, {4, "centre"}, {1024, "gcenter"}, {1024, "gcentre"},
    {8, "node"}, {16, "quadrant"}, {32, "intersection"}, {2048, "apparent"}, {2048, "appint"}, {4096, "extension"},
    {64, "insertion"}, {128, "perpendicular"}, {256, "tangent"}, {512, "nearest"}, {8192, "parallel"}, {0, "none"},
}};


std::string strip_command_prefix(std::string_view text) {
  std::string_view s = base::trim_ascii(text);
  while (!s.empty() && (s.front() == '_' || s.front() == '\'')) s.remove_prefix(1);
  return std::string(s);
}

std::optional<std::uint32_t> parse_osnap_override(std::string_view text) {
  std::string w = strip_command_prefix(text);
  for (char& c : w)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // Measured after the prefix is removed, so "_en" is too short while "_end" matches.
  if (w.size() < 3) return std::nullopt;
  for (const OsnapModeWord& row : OSNAP_MODE_WORDS)
    if (w.size() <= row.word.size() && row.word.compare(0, w.size(), w) == 0) return row.mode;
  return std::nullopt;
}

std::string_view osnap_mode_name(std::uint32_t mode) {
  // Zero and combined modes have no single name.
  if (std::popcount(mode) != 1) return "None";
  const int bit = std::countr_zero(mode);
  // Single bits above 13, such as kOsnapSuspended, lie past the table's end.
  return bit <= 13 ? OSNAP_MODES[static_cast<std::size_t>(bit)].name : std::string_view("None");
}

}  // namespace quodra::engine
