// Linetype texts: one layout per text element, copied, turned and moved to each place
// the element falls on the chain.
#include "render/linetype_text.h"

#include <cmath>

#include "base/ascii.h"
#include "doc/drawing_lookup.h"
#include "text/font_catalog.h"
#include "text/stroke_font.h"
#include "text/text_placement.h"

namespace quodra::render {

using geom::Vec2;

namespace {

struct Template {
  text::TextOutlines outlines;
  // Distance from the start of a repeat to the end of the text's own element, already scaled.
  double position = 0.0;
  double rotation = 0.0;
  bool absolute = false;
  double x_offset = 0.0, y_offset = 0.0;
};

double finite_or(double v, double fallback) { return std::isfinite(v) ? v : fallback; }
double positive_or(double v, double fallback) { return std::isfinite(v) && v > 0 ? v : fallback; }

}  // namespace

// Lays out each usable text element once as a template at the origin, then steps through the
// repeats and puts a copy wherever a template falls. Unusable input gives an empty result.
std::vector<text::TextOutlines> linetype_text_glyphs(const doc::Drawing& drawing, std::span<const Vec2> chain,
                                                     const doc::Linetype& pattern, double scale, double pixel_size) {
  std::vector<text::TextOutlines> out;
  if (chain.size() < 2 || pattern.elements.empty()) return out;
  bool any_text = false;
  for (const auto& e : pattern.elements) any_text = any_text || (e.text && !base::trim_ascii(*e.text).empty());
  if (!any_text) return out;
  scale = positive_or(scale, 1.0);
  double sum = 0;
  for (const auto& e : pattern.elements) sum += std::abs(e.length);
  const double period = scale * sum;
  double length = 0;
  for (std::size_t i = 1; i < chain.size(); ++i) length += geom::length(chain[i] - chain[i - 1]);
  if (!std::isfinite(period) || !std::isfinite(length) || period <= 1e-12 || pixel_size > period ||
      length / period > kMaxLinetypeRepeats)
    return out;

  std::vector<Template> templates;
  double running = 0;
  for (const auto& e : pattern.elements) {
    // Advanced before the skips below, so elements without text still push later texts along. For
    // lengths 1, -0.5 (text), -0.5 the text sits at 1.5 in a period of 2.
    running += std::abs(e.length) * scale;
    if (!e.text || base::trim_ascii(*e.text).empty()) continue;
    const std::string style_name = e.style && !e.style->empty() ? *e.style : "Standard";
    doc::TextStyle style = doc::standard_text_style();
    if (const doc::TextStyle* found = doc::text_style_by_name(drawing, style_name)) style = *found;
    // A style height that is not positive counts as 1, so the element's scale alone then sets the
    // size.
    const double height = positive_or(style.height, 1.0) * positive_or(e.scale, 1.0) * scale;
    // The factors are positive, but their product can still underflow to zero or overflow.
    if (!(height > 0) || !std::isfinite(height)) continue;
    // Left empty for stroke fonts and for styles that name no font.
    std::optional<text::FontFace> face;
    if (!style.font.empty() && !text::is_stroke_font_name(style.font)) face = text::resolve_font(style.font);
    text::TextParams p;
    p.height = height;
    p.width_factor = positive_or(style.width_factor, 1.0);
    p.oblique = finite_or(style.oblique, 0.0);
    p.backwards = style.backwards;
    p.upside_down = style.upside_down;
    Template t;
    t.outlines = text::text_outlines_with_box(face, *e.text, p).outlines;
    t.position = running;
    t.rotation = finite_or(e.rotation, 0.0);
    t.absolute = e.absolute_rotation;
    t.x_offset = finite_or(e.x_offset * scale, 0.0);
    t.y_offset = finite_or(e.y_offset * scale, 0.0);
    templates.push_back(std::move(t));
  }
  if (templates.empty()) return out;

  // A forward walk: each template is found from where the previous one was.
  std::size_t seg = 1;
  // Together with seg this is kept between templates and repeats. That works because positions
  // never decrease, and it spares searching the chain from its start for each text.
  double walked = 0;  // length before segment `seg`
  // Has no end condition of its own: the growing offset leads to the return below. Multiplying by
  // the repeat number avoids the rounding drift of repeated addition.
  for (std::size_t repeat = 0;; ++repeat) {
    const double offset = static_cast<double>(repeat) * period;
    for (const Template& t : templates) {
      const double at = offset + t.position;
      // The small tolerance keeps a text that falls exactly on the chain's end despite rounding.
      if (at > length + 1e-9 || out.size() >= kMaxLinetypeTexts || seg >= chain.size()) return out;
      Vec2 start, u;
      double before = 0;
      bool found = false;
      for (; seg < chain.size(); ++seg) {
        const double len = geom::length(chain[seg] - chain[seg - 1]);
        // Points that coincide give no direction, and dividing by their distance would spoil u.
        if (!(len > 1e-15)) continue;
        start = chain[seg - 1];
        u = (chain[seg] - chain[seg - 1]) / len;
        before = walked;
        found = true;
        // Leaves walked as the length before the chosen segment, so the next template can resume
        // there. The last segment also takes a position just past its end.
        if (walked + len >= at || seg + 1 == chain.size()) break;
        walked += len;
      }
      if (!found) return out;
      if (seg >= chain.size()) seg = chain.size() - 1;
      // The x offset runs along the travel direction and the y offset along its left normal:
      // heading along +x, a y offset of 2.5 moves the text up by 2.5.
      const Vec2 anchor = start + u * (at - before) + u * t.x_offset + Vec2{-u.y, u.x} * t.y_offset;
      double dir = std::atan2(u.y, u.x);
      if (!std::isfinite(dir)) dir = 0;
      if (dir < 0) dir += geom::kTau;
      // An absolute text ignores the chain's direction; a relative one turns with the segment it
      // lands on.
      const double angle = t.absolute ? t.rotation : dir + t.rotation;
      // Placing changes the outlines, so the template itself must stay at the origin for later
      // repeats.
      text::TextOutlines placed = t.outlines;
      text::place_text_outlines(placed, {0, 0}, anchor, angle);
      out.push_back(std::move(placed));
    }
  }
}

}  // namespace quodra::render
