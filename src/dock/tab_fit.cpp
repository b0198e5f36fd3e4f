/*
 * Shares a strip's width among its tabs, or a row's among its items. fit_tab_strip sets aside room
 * for content after the tabs and leaves the rest to fit_tabs, which tries full widths, then
 * narrowing, then hiding. Both of the last two steps end in narrow_to_fit, which finds a common
 * cap for the wide tabs. fit_row_with_overflow stands apart: it rejects bad input instead of
 * cleaning it, and never narrows an item.
 */
#include "dock/tab_fit.h"

#include <algorithm>
#include <cmath>

namespace quodra::dock {

namespace {

constexpr float kMaxLength = 1'000'000.0f;

// NaN and both infinities become 0, not the upper limit; only finite values are clamped.
float clean(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, kMaxLength) : 0.0f; }

bool usable_length(float v, bool zero_ok) { return std::isfinite(v) && (zero_ok ? v >= 0.0f : v > 0.0f) && v <= kMaxLength; }

double sum(const std::vector<float>& v) {
  double s = 0.0;
  for (float x : v) s += x;
  return s;
}

}  // namespace

std::vector<FittedTab> narrow_to_fit(std::span<const float> widths, std::span<const std::uint64_t> indices,
                                     float available, float m) {
  std::vector<float> v;
  v.reserve(indices.size());
  for (auto i : indices) v.push_back(i < widths.size() ? widths[i] : 0.0f);
  float hi = m;
  for (float x : v) hi = std::max(hi, x);
  // A tab already narrower than m keeps its own width, and no cap pushes a wider one below m.
  auto capped = [&](float x, float cap) { return std::min(x, std::max(cap, std::min(x, m))); };
  auto capped_sum = [&](float cap) {
    double s = 0.0;
    for (float x : v) s += capped(x, cap);
    return s;
  };
  float cap = hi;
  if (sum(v) > available) {
    float lo = m;
    // Bisection between m and the widest tab. lo only rises to caps whose sum fits, so ending on
    // lo errs on the narrow side: three tabs of 100 in 240 settle just about at 80.
    for (int k = 0; k < 32; ++k) {
      float mid = lo + (hi - lo) * 0.5f;
      if (capped_sum(mid) <= available) lo = mid;
      else hi = mid;
    }
    cap = lo;
  }
  std::vector<FittedTab> out;
  out.reserve(v.size());
  float remaining = available;
  for (std::size_t k = 0; k < v.size(); ++k) {
    // Clipping to what remains keeps the sum within the available width even when the minimum
    // widths do not fit; later tabs then shrink first.
    float w = std::min(capped(v[k], cap), remaining);
    remaining = std::max(remaining - w, 0.0f);
    out.push_back({indices[k], w});
  }
  return out;
}

TabStripFit fit_tabs(std::span<const float> raw, std::uint64_t active, float available, float m, float button) {
  std::vector<float> w;
  w.reserve(raw.size());
  for (float x : raw) w.push_back(clean(x));
  const float W = clean(available);
  m = clean(m);
  button = clean(button);
  const std::size_t n = w.size();
  TabStripFit fit;
  if (n == 0) return fit;
  std::vector<std::uint64_t> all(n);
  for (std::size_t i = 0; i < n; ++i) all[i] = i;
  if (sum(w) <= W) {
    for (std::size_t i = 0; i < n; ++i) fit.visible.push_back({i, w[i]});
    return fit;
  }
  if (n == 1) {
    fit.visible.push_back({0, W});
    return fit;
  }
  double narrowed = 0.0;
  for (float x : w) narrowed += std::min(x, m);
  if (narrowed <= W) {
    fit.visible = narrow_to_fit(w, all, W, m);
    return fit;
  }
  const float B = std::min(button, W);
  const std::size_t k = std::min<std::uint64_t>(active, n - 1);
  double used = std::min(w[k], m);
  std::vector<std::uint64_t> shown;
  // The active tab's minimum is already in used, so it is shown wherever it stands. The scan goes
  // on after a miss, letting a later, narrower tab still fit.
  for (std::size_t i = 0; i < n; ++i) {
    if (i == k) {
      shown.push_back(i);
    } else if (used + std::min(w[i], m) <= W - B) {
      used += std::min(w[i], m);
      shown.push_back(i);
    } else {
      fit.hidden.push_back(i);
    }
  }
  fit.visible = narrow_to_fit(w, shown, W - B, m);
  fit.overflow_width = B;
  return fit;
}

TabStripFit fit_tab_strip(std::span<const float> widths, std::uint64_t active, float available, float extra,
                          float m) {
  if (!(extra > 0.0f)) return fit_tabs(widths, active, available, m);
  std::vector<float> with_extra(widths.begin(), widths.end());
  with_extra.push_back(extra);
  TabStripFit fit = fit_tabs(with_extra, active, available, m);
  if (!fit.hidden.empty()) {
    const float W = clean(available);
    TabStripFit alone = fit_tabs(widths, active, std::max(W - std::min(extra, m), 0.0f), m);
    double taken = alone.overflow_width;
    for (auto& t : alone.visible) taken += t.width;
    alone.extra_width = std::max(std::min(extra, static_cast<float>(W - taken)), 0.0f);
    return alone;
  }
  fit.extra_width = fit.visible.back().width;
  // With nothing hidden, the last visible entry is the extra content, not a tab.
  fit.visible.pop_back();
  return fit;
}

std::optional<RowFit> fit_row_with_overflow(std::span<const float> widths, float available, float gap,
                                            float reserve) {
  if (widths.size() > 4096 || !usable_length(available, true) || !usable_length(gap, true) || !usable_length(reserve, false))
    return std::nullopt;
  double total = 0.0;
  for (float w : widths) {
    if (!usable_length(w, false)) return std::nullopt;
    total += w;
  }
  RowFit fit;
  const double gaps = widths.empty() ? 0.0 : static_cast<double>(widths.size() - 1) * gap;
  if (available >= gaps + total) {
    for (std::size_t i = 0; i < widths.size(); ++i) fit.shown.push_back({i, widths[i]});
    return fit;
  }
  if (available < reserve) return std::nullopt;
  double run = 0.0;
  std::size_t i = 0;
  // Each shown item also pays for the gap after it, since the overflow control follows. Widths 40,
  // 50, 30 in 100 with gap 10 and reserve 20 leave 80: the first uses 50, the second would reach
  // 110.
  for (; i < widths.size() && run + widths[i] + gap <= available - reserve; ++i) {
    fit.shown.push_back({i, widths[i]});
    run += widths[i] + gap;
  }
  for (; i < widths.size(); ++i) fit.overflowed.push_back(i);
  fit.reserve = reserve;
  return fit;
}

}  // namespace quodra::dock
