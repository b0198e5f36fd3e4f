// Frame text building: every user value is escaped so that it shows as typed and can
// never open a symbol-font switch, a cell or a line of its own.
#include "doc/tolerance_text.h"

#include <utility>

#include "base/utf8.h"
#include "doc/text_filters.h"

namespace quodra::doc {

namespace {

// Builds the text that parse_frame_text reads, from rows of symbols, tolerances and datums.
// build_tolerance_text makes the cells of each row, joins them with "%%v" and joins the lines with
// "^J". User values are trimmed, cut to length and escaped, while symbol codes are added after
// that step so that they still act as codes. Symbol names are looked up in one table, which also
// serves the material conditions.
constexpr std::size_t kMaxRows = 8;
constexpr std::size_t kMaxDatums = 3;
// Counted before escaping, so the text written may be longer.
constexpr std::size_t kMaxValueChars = 256;

// Names are compared exactly with the result of name_match_key, so a new entry has to be spelled
// the way that function returns it. Several names may share a symbol.
constexpr std::pair<std::string_view, GdtSymbol> kSymbolsByName[] = {
    {"position", GdtSymbol::Position},
    {"pos", GdtSymbol::Position},
    {"trueposition", GdtSymbol::Position},
    {"concentricity", GdtSymbol::Concentricity},
    {"coaxiality", GdtSymbol::Concentricity},
    {"symmetry", GdtSymbol::Symmetry},
    {"parallelism", GdtSymbol::Parallelism},
    {"perpendicularity", GdtSymbol::Perpendicularity},
    {"angularity", GdtSymbol::Angularity},
    {"cylindricity", GdtSymbol::Cylindricity},
    {"flatness", GdtSymbol::Flatness},
    {"circularity", GdtSymbol::Circularity},
    {"roundness", GdtSymbol::Circularity},
    {"straightness", GdtSymbol::Straightness},
    {"surfaceprofile", GdtSymbol::SurfaceProfile},
    {"profile", GdtSymbol::SurfaceProfile},
    {"surface", GdtSymbol::SurfaceProfile},
    {"profileofasurface", GdtSymbol::SurfaceProfile},
    {"lineprofile", GdtSymbol::LineProfile},
    {"line", GdtSymbol::LineProfile},
    {"profileofaline", GdtSymbol::LineProfile},
    {"circularrunout", GdtSymbol::CircularRunout},
    {"runout", GdtSymbol::CircularRunout},
    {"totalrunout", GdtSymbol::TotalRunout},
    {"total", GdtSymbol::TotalRunout},
    {"diameter", GdtSymbol::Diameter},
    {"dia", GdtSymbol::Diameter},
    {"\u2300", GdtSymbol::Diameter},
    {"\u00F8", GdtSymbol::Diameter},
    {"%%c", GdtSymbol::Diameter},
    {"mmc", GdtSymbol::Mmc},
    {"m", GdtSymbol::Mmc},
    {"lmc", GdtSymbol::Lmc},
    {"l", GdtSymbol::Lmc},
    {"rfs", GdtSymbol::Rfs},
    {"s", GdtSymbol::Rfs},
    {"projected", GdtSymbol::Projected},
};

// The braces confine the font switch to one letter. Without them, lower-case letters in the value
// that follows would be read as symbols.
std::string symbol_code(GdtSymbol s) { return std::string("{\\Fgdt;") + gdt_symbol_font_letter(s) + "}"; }

// The symbol of a material condition modifier; other modifiers are ignored.
std::optional<GdtSymbol> material_condition(const std::optional<std::string>& material) {
  if (!material) return std::nullopt;
  auto s = gdt_symbol_by_name(*material);
  // An unknown name gives an empty optional, which equals none of the three and falls through.
  if (s == GdtSymbol::Mmc || s == GdtSymbol::Lmc || s == GdtSymbol::Rfs) return s;
  return std::nullopt;
}

std::string trimmed(std::string_view s) { return std::string(base::trim_unicode(s)); }

}  // namespace

std::optional<GdtSymbol> gdt_symbol_by_name(std::string_view name) {
  const std::string key = name_match_key(name);
  for (const auto& [n, s] : kSymbolsByName)
    if (n == key) return s;
  return std::nullopt;
}

std::string escape_tolerance_value(std::string_view text) {
  std::string out;
  // Cutting first means that an escape is never split in the middle.
  for (char32_t c : base::utf8_to_u32(base::first_chars(text, kMaxValueChars))) {
    switch (c) {
      case U'\\': out += "\\\\"; break;
      case U'{': out += "\\{"; break;
      case U'}': out += "\\}"; break;
      // Two percent signs open a code and the third makes it a literal one, so "50%" is written as
      // "50%%%" and shows as "50%".
      case U'%': out += "%%%"; break;
      // Each of these would start or help to start a new line, so a space takes its place; "^J"
      // becomes " J".
      case U'^': case U'\n': case U'\r': out += ' '; break;
      default: base::append_utf8(out, c);
    }
  }
  return out;
}

// White-space text counts as content here, unlike in the layout, which drops such cells. Lines of
// empty cells give false.
bool frame_has_content(const std::vector<ToleranceLine>& lines) {
  for (const ToleranceLine& line : lines)
    for (const ToleranceCell& cell : line)
      for (const ToleranceRun& run : cell)
        if (std::holds_alternative<GdtSymbol>(run) || !std::get<std::string>(run).empty()) return true;
  return false;
}

// The order is diameter sign, value, condition: "0.05" with the diameter set and "M" gives
// "{\Fgdt;n}0.05{\Fgdt;m}".
std::string tolerance_cell_text(const std::optional<ToleranceValue>& v) {
  if (!v) return {};
  const std::string value = trimmed(v->value);
  const std::optional<GdtSymbol> condition = material_condition(v->material);
  std::string out;
  if (v->diameter) out += symbol_code(GdtSymbol::Diameter);
  out += escape_tolerance_value(value);
  if (condition) out += symbol_code(*condition);
  return !value.empty() || v->diameter || condition ? out : std::string();
}

std::string build_tolerance_text(const FrameSpec& content) {
  std::vector<std::string> lines;
  for (std::size_t r = 0; r < content.lines.size() && r < kMaxRows; ++r) {
    const FrameLine& row = content.lines[r];
    std::vector<std::string> cells;
    // The first three cells are added even when empty, so that tolerances and datums keep their
    // columns; a row with only a second tolerance of 0.1 becomes "%%v%%v0.1".
    cells.push_back(row.symbol ? symbol_code(*row.symbol) : std::string());
    cells.push_back(tolerance_cell_text(row.tol1));
    cells.push_back(tolerance_cell_text(row.tol2));
    for (std::size_t d = 0; d < row.datums.size() && d < kMaxDatums; ++d) {
      std::string cell = escape_tolerance_value(trimmed(row.datums[d].letter));
      if (auto c = material_condition(row.datums[d].material)) cell += symbol_code(*c);
      cells.push_back(std::move(cell));
    }
    while (!cells.empty() && cells.back().empty()) cells.pop_back();
    // Only trailing empty cells were removed, so no cells left means that the row had no content,
    // and it adds no line.
    if (cells.empty()) continue;
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) line += (i ? "%%v" : "") + cells[i];
    lines.push_back(std::move(line));
  }
  // The height and the projected symbol share one line after the rows, and the datum identifier
  // comes last on a line of its own.
  const std::string height = trimmed(content.height);
  if (!height.empty() || content.projected)
    lines.push_back(escape_tolerance_value(height) + (content.projected ? symbol_code(GdtSymbol::Projected) : ""));
  if (const std::string id = trimmed(content.datum_id); !id.empty()) lines.push_back(escape_tolerance_value(id));
  std::string out;
  // The break goes between lines only, so no lines at all give an empty text.
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "^J" : "") + lines[i];
  return out;
}

}  // namespace quodra::doc
