// Frame layout: each row a run of boxed cells; symbols are drawn as lines so that they
// show whatever fonts the machine has.
#include "render/tolerance_frame.h"

#include <cmath>

#include "base/ascii.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "render/style_font.h"
#include "text/mtext_outlines.h"

namespace quodra::render {

using geom::Vec2;

namespace {

std::vector<std::string_view> split(std::string_view s, std::string_view sep, std::size_t limit) {
  std::vector<std::string_view> out;
  while (out.size() < limit) {
    const std::size_t at = s.find(sep);
    out.push_back(s.substr(0, at));
    if (at == std::string_view::npos) break;
    s.remove_prefix(at + sep.size());
  }
  return out;
}

std::vector<Vec2> circle(Vec2 c, double r, double from = 0, double sweep = geom::kTau) {
  std::vector<Vec2> out;
  for (int i = 0; i <= 24; ++i) {
    const double a = from + sweep * i / 24;
    out.push_back(c + Vec2{std::cos(a), std::sin(a)} * r);
  }
  return out;
}

// The letters inside a circle for the material and projection modifiers.
char circled_letter(char letter) {
  switch (letter) {
    case 'l': return 'L';
    case 'm': return 'M';
    case 's': return 'S';
    case 'p': return 'P';
    default: return 0;
  }
}

}  // namespace

std::vector<std::vector<Vec2>> gdt_symbol_lines(char letter, Vec2 at, double h) {
  auto p = [&](double x, double y) { return at + Vec2{x * h, y * h}; };
  const Vec2 c = p(0.5, 0);
  std::vector<std::vector<Vec2>> out;
  auto arrow = [&](Vec2 a, Vec2 b) {
    out.push_back({a, b});
    const Vec2 d = geom::unit_or_zero(b - a), n{-d.y, d.x};
    out.push_back({b - d * (0.25 * h) + n * (0.1 * h), b, b - d * (0.25 * h) - n * (0.1 * h)});
  };
  switch (base::ascii_lower(letter)) {
    case 'a': out = {{p(0.8, 0.35), p(0.1, -0.4), p(0.9, -0.4)}}; break;                        // angularity
    case 'b': out = {{p(0.5, -0.4), p(0.5, 0.4)}, {p(0.1, -0.4), p(0.9, -0.4)}}; break;          // perpendicularity
    case 'c': out = {{p(0.1, -0.3), p(0.7, -0.3), p(0.9, 0.3), p(0.3, 0.3), p(0.1, -0.3)}}; break;  // flatness
    case 'd': {                                                                                  // surface profile
      auto arc = circle(p(0.5, -0.25), 0.4 * h, 0, geom::kPi);
      arc.push_back(arc.front());
      out = {arc};
      break;
    }
    case 'e': out = {circle(c, 0.4 * h)}; break;                                                   // circularity
    case 'f': out = {{p(0.2, -0.4), p(0.45, 0.4)}, {p(0.55, -0.4), p(0.8, 0.4)}}; break;          // parallelism
    case 'g': out = {circle(c, 0.28 * h), {p(0.05, -0.4), p(0.5, 0.4)}, {p(0.5, -0.4), p(0.95, 0.4)}}; break;
    case 'h': arrow(p(0.2, -0.4), p(0.8, 0.4)); break;                                            // circular runout
    case 't':                                                                                     // total runout
      arrow(p(0.1, -0.4), p(0.45, 0.4));
      arrow(p(0.5, -0.4), p(0.85, 0.4));
      out.push_back({p(0.1, -0.4), p(0.5, -0.4)});
      break;
    case 'i': out = {{p(0.25, 0.3), p(0.75, 0.3)}, {p(0.05, 0), p(0.95, 0)}, {p(0.25, -0.3), p(0.75, -0.3)}}; break;
    case 'j': out = {circle(c, 0.3 * h), {p(0.05, 0), p(0.95, 0)}, {p(0.5, -0.45), p(0.5, 0.45)}}; break;  // position
    case 'k': out = {circle(p(0.5, -0.25), 0.4 * h, 0, geom::kPi)}; break;                        // line profile
    case 'r': out = {circle(c, 0.4 * h), circle(c, 0.2 * h)}; break;                              // concentricity
    case 'u': out = {{p(0.1, 0), p(0.9, 0)}}; break;                                              // straightness
    case 'n': out = {circle(c, 0.35 * h), {p(0.15, -0.45), p(0.85, 0.45)}}; break;                // diameter
    case 'l': case 'm': case 's': case 'p': out = {circle(c, 0.45 * h)}; break;
    default: break;
  }
  return out;
}

ToleranceFrame layout_tolerance_frame(std::string_view text, double h, double gap,
                                      const std::function<double(std::string_view)>& width_of) {
  ToleranceFrame f;
  if (!(h > 0) || !std::isfinite(h)) return f;
  if (!(gap >= 0) || !std::isfinite(gap)) gap = 0;
  const double row_h = h + 2 * gap;
  const auto rows = split(text, "^J", kMaxFrameRows);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const double y = -static_cast<double>(r) * row_h;
    double x = 0;
    std::vector<double> edges;
    for (std::string_view cell : split(rows[r], "%%v", kMaxFrameCells)) {
      if (base::trim_ascii(cell).empty()) continue;
      edges.push_back(x);
      double cursor = x + gap;
      std::string run;
      auto flush = [&] {
        if (run.empty()) return;
        f.texts.push_back({run, {cursor, y}, h});
        cursor += width_of(run);
        run.clear();
      };
      while (!cell.empty()) {
        if (cell.starts_with("{\\Fgdt;") || cell.starts_with("{\\fgdt;")) {
          const std::size_t close = cell.find('}');
          const std::string_view letters = cell.substr(7, close == std::string_view::npos ? cell.npos : close - 7);
          flush();
          for (char ch : letters) {
            for (auto& l : gdt_symbol_lines(ch, {cursor, y}, h)) f.lines.push_back(std::move(l));
            if (char inner = circled_letter(base::ascii_lower(ch))) {
              const double w = width_of(std::string(1, inner)) * 0.6;
              f.texts.push_back({std::string(1, inner), {cursor + 0.5 * h - 0.5 * w, y}, 0.6 * h});
            }
            cursor += h;
          }
          cell.remove_prefix(close == std::string_view::npos ? cell.size() : close + 1);
          continue;
        }
        run += cell.front();
        cell.remove_prefix(1);
      }
      flush();
      x = cursor + gap;
    }
    if (edges.empty()) continue;
    const double top = y + row_h / 2, bottom = y - row_h / 2;
    f.lines.push_back({{0, top}, {x, top}, {x, bottom}, {0, bottom}, {0, top}});
    for (std::size_t i = 1; i < edges.size(); ++i) f.lines.push_back({{edges[i], top}, {edges[i], bottom}});
  }
  return f;
}

PlacedToleranceFrame place_tolerance_frame(const doc::Drawing& drawing, const doc::Tolerance& t) {
  const doc::DimStyle* found = doc::dim_style_by_name(drawing, t.style);
  const doc::DimStyle style = found ? *found : doc::standard_dim_style();
  double scale = style.scale;
  if (!(scale > 0) || !std::isfinite(scale)) scale = doc::header_real_or(drawing.header, "DIMSCALE", 1.0);
  if (!(scale > 0) || !std::isfinite(scale)) scale = 1.0;
  const double h = style.text_height * scale, gap = std::abs(style.text_gap) * scale;
  const auto font = style_font(drawing, style.text_style);
  auto width_of = [&](std::string_view text) {
    text::MTextLayoutInput in;
    in.height = h;
    in.attach = 4;
    in.font = font;
    const text::MTextOutlines o = text::layout_mtext_outlines(text, in);
    return o.extents.is_empty() ? 0.0 : o.extents.max.x - o.extents.min.x;
  };
  PlacedToleranceFrame out;
  out.frame = layout_tolerance_frame(t.text, h, gap, width_of);
  out.text_style = style.text_style;
  Vec2 u = geom::unit_or_zero(t.dir.xy());
  if (u == Vec2{}) u = {1, 0};
  out.angle = std::atan2(u.y, u.x);
  const Vec2 v{-u.y, u.x}, o = t.insert.xy();
  auto place = [&](Vec2 p) { return o + u * p.x + v * p.y; };
  for (auto& line : out.frame.lines)
    for (Vec2& p : line) p = place(p);
  for (auto& ft : out.frame.texts) ft.position = place(ft.position);
  return out;
}

}  // namespace quodra::render
