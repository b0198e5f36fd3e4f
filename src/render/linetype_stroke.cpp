// Dash generation walks the chain cutting it at the pattern's element ends; the stroke
// adds adaptive fitting and the pattern's texts.
#include "render/linetype_stroke.h"

#include <cmath>

#include "render/linetype_text.h"
#include "render/text_emission.h"

namespace quodra::render {

namespace {

// A chain of no points or one point has length 0, since the loop starts at the second point.
double chain_length(std::span<const Vec2> chain) {
  double total = 0.0;
  for (std::size_t i = 1; i < chain.size(); ++i) total += geom::length(chain[i] - chain[i - 1]);
  return total;
}

}  // namespace

// Works in two stages: patterns that cannot or should not be laid out return the whole chain as
// one piece, and the rest are walked segment by segment, with the pattern state carried over the
// corners.
std::vector<std::vector<Vec2>> dash_points(std::span<const Vec2> chain, const DashPattern& dashes, double pixel_size) {
  std::vector<std::vector<Vec2>> out;
  double period = 0.0;
  for (double d : dashes) period += std::abs(d);
  const double total = chain_length(chain);
  // The negated comparisons also catch NaN. Limiting repeats times elements matters for long
  // patterns: 50000 repeats pass the first limit, but with more than 40 elements each they exceed
  // kMaxDashPieces. Past this test there is at least one element, so reading dashes[0] below is
  // valid.
  const bool solid = dashes.empty() || !(period > 0) || !std::isfinite(period) || !std::isfinite(total) ||
                     period < pixel_size || !(period > 1e-12) || total / period > kMaxPatternRepeats ||
                     total / period * static_cast<double>(dashes.size()) > static_cast<double>(kMaxDashPieces);
  if (solid) {
    out.emplace_back(chain.begin(), chain.end());
    return out;
  }
  std::size_t elem = 0;
  double left = std::abs(dashes[0]);  // what remains of the current element
  std::vector<Vec2> piece;
  auto ink = [&](std::size_t e) { return dashes[e] >= 0; };
  // The clear gives the moved-from vector a known empty state before it is filled again.
  auto flush = [&] {
    if (piece.size() >= 2) out.push_back(std::move(piece));
    piece.clear();
  };
  // The current element, its remainder and the open piece outlive a segment, so a dash bends round
  // a corner. With {3, -1} on (0,0), (2,0), (2,2), the first piece is (0,0), (2,0), (2,1).
  for (std::size_t i = 1; i < chain.size(); ++i) {
    const Vec2 a = chain[i - 1], b = chain[i];
    const double seg = geom::length(b - a);
    double pos = 0.0;
    if (!(seg > 0)) continue;
    while (pos < seg) {
      // A dot uses up no length, so pos stays put and the next element starts at the same place.
      // One due exactly at a segment's end waits for the next segment that has length.
      if (dashes[elem] == 0.0) {  // a dot
        flush();
        out.push_back({a + (b - a) * (pos / seg)});
        elem = (elem + 1) % dashes.size();
        left = std::abs(dashes[elem]);
        continue;
      }
      const double step = std::min(left, seg - pos);
      const Vec2 p0 = a + (b - a) * (pos / seg), p1 = a + (b - a) * ((pos + step) / seg);
      if (ink(elem)) {
        if (piece.empty()) piece.push_back(p0);
        piece.push_back(p1);
      }
      pos += step;
      left -= step;
      // The tolerance treats a rounding remainder as used up, so it does not become a tiny extra
      // step.
      if (left <= 1e-12) {
        if (ink(elem)) flush();
        elem = (elem + 1) % dashes.size();
        left = std::abs(dashes[elem]);
      }
    }
  }
  // A dash cut short by the end of the chain is still kept.
  flush();
  return out;
}

// Walks the pattern along a plain length, clipping the last dash: a total of 4 under {2, -1} gives
// (0, 2) and (3, 4).
std::optional<std::vector<std::pair<double, double>>> dash_intervals(double total, const DashPattern& dashes,
                                                                     double min_pattern) {
  double period = 0.0;
  for (double d : dashes) period += std::abs(d);
  if (dashes.empty() || !std::isfinite(period) || !(period > 1e-12) || period < min_pattern) return std::nullopt;
  if (!std::isfinite(total) || !(total > 0) || total / period > kMaxAdaptiveRepeats) return std::nullopt;
  std::vector<std::pair<double, double>> out;
  bool inks = false;
  for (double d : dashes) inks = inks || d >= 0;
  if (!inks) return out;
  // The repeat cap above keeps the walk short; the counters guard a pattern of
  // vanishing elements beside long ones.
  double x = 0.0;
  std::size_t e = 0, walked = 0;
  while (x < total && out.size() <= kMaxDashPieces && walked < 2 * kMaxDashPieces) {
    const double g = dashes[e];
    if (g >= 0) out.emplace_back(x, std::min(x + g, total));
    x += std::abs(g);
    e = (e + 1) % dashes.size();
    ++walked;
  }
  return out;
}

// For {0.5, -0.25} on a length of 10, (10 - 0.5) / 0.75 rounds to 13 repeats, which fill 10.25, so
// the factor is 10 / 10.25. Only a first element that is a dash is counted once more.
double adaptive_dash_factor(const DashPattern& dashes, double d) {
  if (dashes.empty()) return 1.0;
  double p = 0;
  for (double x : dashes) p += std::abs(x);
  const double f = dashes[0] > 0 ? dashes[0] : 0.0;
  if (!(p > 1e-12) || !std::isfinite(p) || !std::isfinite(d) || !(d > 0)) return 1.0;
  // On a chain shorter than the first dash this stays at zero repeats, and that one dash is shrunk
  // to fill the chain.
  const double n = std::max(0.0, std::round((d - f) / p));
  if (n > kMaxAdaptiveRepeats) return 1.0;
  const double t = f + p * n;
  // Reached when a pattern that does not begin with a dash rounds to zero repeats; there is
  // nothing to divide by.
  if (!(t > 1e-12)) return 1.0;
  const double factor = d / t;
  return std::isfinite(factor) && factor > 0 ? factor : 1.0;
}

void stroke_with_linetype(RenderContext& ctx, const DrawState& ds, const StrokeBundle& b,
                          std::span<const Vec2> chain) {
  if (!b.dashes || b.dashes->empty()) {
    emit_styled_polyline(ctx, ds, b.color, b.width, chain);
    return;
  }
  // Copied because fitting rescales the elements, while the bundle only points at the caller's
  // pattern.
  DashPattern dashes = *b.dashes;
  double scale = b.scale;
  if (b.adaptive) {
    const double factor = adaptive_dash_factor(dashes, chain_length(chain));
    for (double& x : dashes) x *= factor;
    // The texts get the same factor, or they would drift away from the dashes they belong to.
    scale *= factor;
  }
  // Brings the pixel size into the chain's units: with a determinant of 16 the scale is 4, and a
  // pixel of 1 becomes 0.25. A collapsed or non-finite transform gets a tiny scale, hence a huge
  // pixel, which makes ordinary patterns solid.
  double det = std::sqrt(std::abs(ds.transform.det()));
  if (!(det >= 1e-12) || !std::isfinite(det)) det = 1e-12;
  const double pixel = ctx.options->pixel_size > 0 ? ctx.options->pixel_size / det : 0.0;
  for (const auto& piece : dash_points(chain, dashes, pixel)) {
    if (piece.size() == 1) emit_point(ctx, ds, b.color, piece[0].x, piece[0].y);
    else emit_styled_polyline(ctx, ds, b.color, b.width, piece);
  }
  if (ctx.options->text && b.linetype && ds.drawing) {
    for (const auto& run : linetype_text_glyphs(*ds.drawing, chain, *b.linetype, scale, pixel))
      emit_text(ctx, ds, b.color, b.width, run);
  }
}

}  // namespace quodra::render
