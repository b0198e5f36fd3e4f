// Frame text parsing and layout. Everything is bounded by the character, line, cell
// and run-width limits, so a frame costs the same whatever an entity holds.
#include "doc/tolerance_frame.h"

#include <algorithm>
#include <cmath>

#include "base/ascii.h"
#include "base/utf8.h"

namespace quodra::doc {

using geom::Vec2;

namespace {


// Turns frame text into placed drawing primitives in two stages. parse_frame_text walks the text
// once and feeds FrameParser, which adds to the last cell of the last line, so a code affects what
// comes after it. layout_tolerance_frame runs that parse, drops the cells and lines that show
// nothing and places the rest from left to right and top to bottom. Symbol shapes come from
// gdt_symbol_geometry in a unit box and are scaled, moved and turned during layout. No state is
// kept between calls.
class FrameParser {
 public:
  // Starts with one line of one empty cell, and line_break adds the same, so lines_.back().back()
  // exists for the calls that append to it.
  FrameParser() { lines_.push_back({ToleranceCell{}}); }

  // False once the line limit is reached: the rest of the text is ignored.
  bool line_break() {
    if (lines_.size() >= kMaxToleranceLines) return false;
    lines_.push_back({ToleranceCell{}});
    return true;
  }
  void new_cell() {
    // Past the twelfth cell the separator is dropped and later text runs on in that last cell.
    if (lines_.back().size() < kMaxToleranceCells) lines_.back().emplace_back();
  }
  void text(char32_t c) {
    ToleranceCell& cell = lines_.back().back();
    // A string run is opened only at the start of a cell or after a symbol, so neighbouring
    // characters share one run and are measured and placed as one text.
    if (cell.empty() || !std::holds_alternative<std::string>(cell.back())) cell.emplace_back(std::string());
    base::append_utf8(std::get<std::string>(cell.back()), c);
  }
  void text(std::string_view s) {
    // Widens byte by byte, so it suits ASCII text only, such as the "%%" passed below.
    for (char c : s) text(char32_t(static_cast<unsigned char>(c)));
  }
  void symbol(GdtSymbol s) { lines_.back().back().emplace_back(s); }

  // Empties the parser, so it has to be the last call.
  std::vector<ToleranceLine> take() { return std::move(lines_); }

 private:
  std::vector<ToleranceLine> lines_;
};

bool is_one_of(char32_t c, std::u32string_view set) { return set.find(c) != std::u32string_view::npos; }

}  // namespace

// The enum value is the index here, so GDT_SYMBOLS has to stay in enum order; at() throws for a
// value past the table.
char gdt_symbol_font_letter(GdtSymbol s) { return GDT_SYMBOLS.at(std::size_t(s)).letter; }
std::string_view gdt_symbol_name(GdtSymbol s) { return GDT_SYMBOLS.at(std::size_t(s)).name; }

std::optional<GdtSymbol> gdt_symbol_by_font_letter(char32_t letter) {
  for (const GdtSymbolEntry& e : GDT_SYMBOLS)
    if (char32_t(e.letter) == letter) return e.code;
  return std::nullopt;
}

// Codes are tried first, and each branch steps i past what it used. A code cut short by the end of
// the text stops the parse and keeps what was read, so "A%%" and "A\Hx" both give "A".
std::vector<ToleranceLine> parse_frame_text(std::string_view text) {
  const std::u32string t = base::utf8_to_u32(base::first_chars(text, kMaxToleranceChars));
  FrameParser p;
  bool gdt = false;
  // Holds the symbol-font switch as it was at each open brace, so that the closing brace can bring
  // it back.
  std::vector<bool> stack;
  const std::size_t n = t.size();
  std::size_t i = 0;
  while (i < n) {
    const char32_t c = t[i];
    const char32_t next = i + 1 < n ? t[i + 1] : 0;
    const bool has_next = i + 1 < n;
    if (c == U'%' && next == U'%') {
      if (i + 2 >= n) break;
      char32_t k = t[i + 2];
      // Only ASCII is lowered, because the cast to char would mangle a larger code point.
      if (k < 0x80) k = char32_t(base::ascii_lower(char(k)));
      i += 3;
      switch (k) {
        case U'c': p.symbol(GdtSymbol::Diameter); break;
        case U'd': p.text(U'\u00B0'); break;
        case U'p': p.text(U'\u00B1'); break;
        case U'%': p.text(U'%'); break;
        case U'v': p.new_cell(); break;
        default:
          p.text("%%");
          p.text(k);
      }
      continue;
    }
    if (c == U'\\') {
      if (!has_next) break;
      // These codes carry an argument up to the semicolon. It is dropped whole, except that a font
      // name sets the switch: "a\S1^2;b" gives "ab".
      if (is_one_of(next, U"ACHQSTWc") || next == U'F' || next == U'f') {
        const std::size_t semi = t.find(U';', i + 2);
        if (semi == std::u32string::npos) break;
        if (next == U'F' || next == U'f') {
          const std::string name =
              base::ascii_to_lower(base::trim_unicode(base::u32_to_utf8(std::u32string_view(t).substr(i + 2, semi - i - 2))));
          // A font whose trimmed, lower-cased name begins with "gdt" turns the switch on; another
          // font turns it off.
          gdt = name.size() > 2 && name.starts_with("gdt");
        }
        i = semi + 1;
      } else if (is_one_of(next, U"KLOklo")) {
        i += 2;
      } else if (next == U'P') {
        if (!p.line_break()) break;
        i += 2;
      } else if (is_one_of(next, U"\\{}")) {
        p.text(next);
        i += 2;
      } else if (next == U'~') {
        p.text(U' ');
        i += 2;
      } else {
        // Only the backslash is used up; the next character goes through the loop again, so "\X"
        // shows as typed.
        p.text(U'\\');
        i += 1;
      }
      continue;
    }
    if (c == U'^' && (next == U'J' || next == U'j')) {
      if (!p.line_break()) break;
      i += 2;
      continue;
    }
    ++i;
    // A carriage return is skipped below, so "\r\n" makes one break, not two.
    if (c == U'\n') {
      if (!p.line_break()) break;
    } else if (c == U'\r') {
    } else if (c == U'{') {
      if (stack.size() < 64) stack.push_back(gdt);
    } else if (c == U'}') {
      // With nothing saved the switch goes off. Of 70 nested braces 64 are saved, and the six
      // extra closes still leave plain text.
      gdt = !stack.empty() && stack.back();
      if (!stack.empty()) stack.pop_back();
    } else if (auto s = gdt ? gdt_symbol_by_font_letter(c) : std::nullopt) {
      p.symbol(*s);
    } else {
      p.text(c);
    }
  }
  return p.take();
}

std::vector<FramePrimitive> gdt_symbol_geometry(GdtSymbol s) {
  using P = std::vector<FramePrimitive>;
  auto line = [](double ax, double ay, double bx, double by) { return FramePolyline{{{ax, ay}, {bx, by}}}; };
  auto circle = [](double r) { return FrameCircle{{0.5, 0.5}, r}; };
  auto arrow = [](Vec2 tip, Vec2 d) {
    // The head reaches 0.3 back from the tip and 0.1 to each side; d gives only the direction.
    const Vec2 u = geom::unit_or_zero(d), b = tip - u * 0.3, n{-u.y, u.x};
    return FrameTriangle{{tip, b + n * 0.1, b - n * 0.1}};
  };
  switch (s) {
    case GdtSymbol::Position: return P{circle(0.3), line(0, 0.5, 1, 0.5), line(0.5, 0, 0.5, 1)};
    case GdtSymbol::Concentricity: return P{circle(0.45), circle(0.25)};
    case GdtSymbol::Symmetry: return P{line(0, 0.5, 1, 0.5), line(0.2, 0.2, 0.8, 0.2), line(0.2, 0.8, 0.8, 0.8)};
    case GdtSymbol::Parallelism: return P{line(0.1, 0.05, 0.5, 0.95), line(0.5, 0.05, 0.9, 0.95)};
    case GdtSymbol::Perpendicularity: return P{line(0.05, 0.05, 0.95, 0.05), line(0.5, 0.05, 0.5, 0.95)};
    case GdtSymbol::Angularity: return P{FramePolyline{{{0.95, 0.05}, {0.05, 0.05}, {0.85, 0.75}}}};
    case GdtSymbol::Cylindricity:
      // Both slanted lines touch the circle: the second has its midpoint near (0.772, 0.373),
      // which is 0.3 from the centre, the radius.
      return P{circle(0.3), line(0.01679853301865533, 0.17363158500388481, 0.4394167947593548, 1.0799393720405348),
               line(0.5605832052406452, -0.0799393720405348, 0.9832014669813447, 0.8263684149961151)};
    case GdtSymbol::Flatness: return P{FramePolyline{{{0, 0.25}, {0.7, 0.25}, {1, 0.75}, {0.3, 0.75}, {0, 0.25}}}};
    case GdtSymbol::Circularity: return P{circle(0.45)};
    case GdtSymbol::Straightness: return P{line(0, 0.5, 1, 0.5)};
    case GdtSymbol::SurfaceProfile: return P{FrameArc{{0.5, 0.2}, 0.45, 0, geom::kPi}, line(0.05, 0.2, 0.95, 0.2)};
    case GdtSymbol::LineProfile: return P{FrameArc{{0.5, 0.2}, 0.45, 0, geom::kPi}};
    case GdtSymbol::CircularRunout: return P{line(0.2, 0.05, 0.7, 0.95), arrow({0.7, 0.95}, {0.5, 0.9})};
    case GdtSymbol::TotalRunout:
      return P{line(0.05, 0.05, 0.5, 0.05), line(0.05, 0.05, 0.45, 0.95), line(0.5, 0.05, 0.9, 0.95),
               arrow({0.45, 0.95}, {0.4, 0.9}), arrow({0.9, 0.95}, {0.4, 0.9})};
    case GdtSymbol::Diameter: return P{circle(0.35), line(0.1, 0, 0.9, 1)};
    case GdtSymbol::Mmc:
      return P{circle(0.5), FramePolyline{{{0.3, 0.25}, {0.3, 0.75}, {0.5, 0.45}, {0.7, 0.75}, {0.7, 0.25}}}};
    case GdtSymbol::Lmc: return P{circle(0.5), FramePolyline{{{0.38, 0.75}, {0.38, 0.25}, {0.65, 0.25}}}};
    case GdtSymbol::Rfs:
      // The arcs meet at (0.5, 0.5): the upper one ends at 270 degrees, its lowest point, and the
      // lower one runs from 200 degrees through 0 to 90, its highest.
      return P{circle(0.5), FrameArc{{0.5, 0.625}, 0.125, 0.3490658503988659, 4.71238898038469},
               FrameArc{{0.5, 0.375}, 0.125, 3.490658503988659, 1.5707963267948966}};
    case GdtSymbol::Projected:
      return P{circle(0.5), FramePolyline{{{0.5, 0.5}, {0.38, 0.5}, {0.38, 0.75}, {0.5, 0.75}}},
               FrameArc{{0.5, 0.625}, 0.125, -1.5707963267948966, 1.5707963267948966}, line(0.38, 0.5, 0.38, 0.25)};
  }
  return {};
}

namespace {

// A symbol counts at once, text only when it holds more than white space.
bool shows_something(const ToleranceCell& cell) {
  for (const ToleranceRun& r : cell)
    if (const auto* t = std::get_if<std::string>(&r); !t || !base::trim_unicode(*t).empty()) return true;
  return false;
}

}  // namespace

FrameLayout layout_tolerance_frame(std::string_view text, Vec2 insert, double rotation, double height, double gap,
                                   const TextWidthFn& width) {
  const double h = height > 0 && std::isfinite(height) ? std::min(height, 1e12) : 0.18;
  // The sign is dropped and the gap kept between h/4 and 2h. At h 2 a gap of 0 becomes 0.5, 10
  // becomes 4 and -1 becomes 1.
  const double g = std::isfinite(gap) ? std::clamp(std::abs(gap), h / 4, 2 * h) : h / 2;
  const double theta = std::isfinite(rotation) ? rotation : 0.0;
  const Vec2 origin = geom::is_finite(insert) ? insert : Vec2{0, 0};
  const double cs = std::cos(theta), sn = std::sin(theta);
  // Maps u along the line and v up from its middle to drawing coordinates, so the rotation of
  // points lives here alone.
  auto at = [&](double u, double v) { return origin + Vec2{u * cs - v * sn, u * sn + v * cs}; };
  auto edge = [&](double u0, double v0, double u1, double v1) { return FramePolyline{{at(u0, v0), at(u1, v1)}}; };

  std::vector<ToleranceLine> lines = parse_frame_text(text);
  // Cells go before lines, since a line may become empty only by losing its cells. Later lines
  // then move up.
  for (ToleranceLine& l : lines) std::erase_if(l, [](const ToleranceCell& c) { return !shows_something(c); });
  std::erase_if(lines, [](const ToleranceLine& l) { return l.empty(); });

  FrameLayout out;
  if (lines.empty()) {
    out.extents.add(origin);
    return out;
  }
  auto run_width = [&](const ToleranceRun& r) {
    if (std::holds_alternative<GdtSymbol>(r)) return h;
    const double w = width ? width(std::get<std::string>(r), h) : 0.0;
    return std::isfinite(w) ? std::clamp(w, 0.0, 4096 * h) : 0.0;
  };
  double previous_width = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const double top = h - 2 * h * double(i), bottom = -h - 2 * h * double(i), middle = -2 * h * double(i);
    double u = 0;
    for (const ToleranceCell& cell : lines[i]) {
      std::vector<double> widths;
      // The cell has at least one run after the erasing above, so size() - 1 cannot wrap. Runs
      // stand h/4 apart.
      double content = h / 4 * double(cell.size() - 1);
      for (const ToleranceRun& r : cell) content += widths.emplace_back(run_width(r));
      const double cell_width = std::max(2 * h, content + 2 * g);
      // Only the left edge is drawn per cell; the next cell's left edge closes it, and the last
      // one is closed after the loop.
      out.frame.push_back(edge(u, top, u, bottom));
      double x = u + (cell_width - content) / 2;
      for (std::size_t k = 0; k < cell.size(); ++k) {
        const double base_v = middle - h / 2;
        if (const auto* t = std::get_if<std::string>(&cell[k])) {
          const Vec2 p = at(x, base_v);
          out.texts.push_back({*t, p.x, p.y, h, theta});
        } else {
          auto map = [&](Vec2 q) { return at(x + q.x * h, base_v + q.y * h); };
          for (FramePrimitive& prim : gdt_symbol_geometry(std::get<GdtSymbol>(cell[k]))) {
            std::visit(
                [&](auto& s) {
                  using S = std::decay_t<decltype(s)>;
                  if constexpr (std::is_same_v<S, FramePolyline> || std::is_same_v<S, FrameTriangle>) {
                    for (Vec2& q : s.points) q = map(q);
                  } else {
                    s.center = map(s.center);
                    s.radius *= h;
                    if constexpr (std::is_same_v<S, FrameArc>) {
                      // map turns the centre only, so the arc's angles need the rotation added.
                      s.start = geom::normalize_angle(s.start + theta);
                      s.end = geom::normalize_angle(s.end + theta);
                    }
                  }
                },
                prim);
            out.symbols.push_back(std::move(prim));
          }
        }
        x += widths[k] + h / 4;
      }
      u += cell_width;
    }
    out.frame.push_back(edge(u, top, u, bottom));
    if (i == 0) out.frame.push_back(edge(0, top, u, top));
    else if (u > previous_width) out.frame.push_back(edge(previous_width, top, u, top));
    out.frame.push_back(edge(0, bottom, u, bottom));
    // All four corners are needed, because in a turned frame any of them may be the outermost.
    for (Vec2 corner : {at(0, top), at(u, top), at(0, bottom), at(u, bottom)}) out.extents.add(corner);
    previous_width = u;
  }
  return out;
}

}  // namespace quodra::doc
