// Area formats and the lot area table.
#include "survey/lot_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/utf8.h"
#include "survey/point_file.h"

namespace quodra::survey {

namespace {

// The buffer holds the largest finite double: 309 digits, a sign, a point and four decimals take
// 315 characters.
std::string fixed(double v, int decimals) {
  char buf[400];
  const int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return std::string(buf, n > 0 ? std::size_t(n) : 0);
}

}  // namespace

// Rounds before grouping, so 999.999 becomes 1000.00 and then gains its comma.
std::string format_area_number(double a) {
  if (!std::isfinite(a)) return "-";
  std::string t = fixed(a, 2);
  std::string sign;
  // The sign is set aside so that it isn't counted as a digit when grouping.
  if (t.starts_with('-')) {
    sign = "-";
    t.erase(0, 1);
  }
  const std::size_t dot = t.find('.');
  const std::string digits = t.substr(0, dot), fraction = t.substr(dot + 1);
  std::string out = sign;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where a multiple of three digits remains: 1234567 gets one before the 2 and
    // one before the 5.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out + "." + fraction;
}

// Only the square metres are grouped; hectares and acres are plain numbers.
std::array<std::string, 3> area_columns(double a) {
  if (!std::isfinite(a)) return {"-", "-", "-"};
  return {format_area_number(a), fixed(a / SQUARE_METRES_PER_HECTARE, 4), fixed(a / SQUARE_METRES_PER_ACRE, 4)};
}

std::array<std::string, 3> area_texts(double a) {
  const auto c = area_columns(a);
  return {c[0] + " sq m", c[1] + " ha", c[2] + " ac"};
}

namespace {

// Even-odd crossing of the side (a, b) with the horizontal line at y, and where.
bool crosses(geom::Vec2 a, geom::Vec2 b, double y) { return (y < a.y) != (y < b.y); }
// Call only for a side that crosses() accepts: its ends then differ in y, so the divisor isn't
// zero.
double crossing_x(geom::Vec2 a, geom::Vec2 b, double y) { return a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y); }

}  // namespace

std::optional<geom::Vec2> lot_label_point(std::span<const geom::Vec2> p) {
  const std::size_t n = p.size();
  if (n < 3) return std::nullopt;
  double sum = 0;
  geom::Vec2 weighted{0, 0};
  for (std::size_t i = 0; i < n; ++i) {
    // Working relative to the first corner keeps the products small at large map coordinates,
    // where the subtraction would otherwise lose digits.
    const geom::Vec2 u = p[i] - p[0], v = p[(i + 1) % n] - p[0];
    const double c = geom::cross(u, v);
    sum += c;
    weighted = weighted + (u + v) * c;
  }
  if (!std::isfinite(sum) || sum == 0) return std::nullopt;
  // The sum is twice the signed area, so 3 * sum is the usual six times the area. The sign
  // cancels, so either winding works. A 10 by 10 square gives 3000 / 600 = 5 on both axes.
  const geom::Vec2 centroid = p[0] + weighted * (1 / (3 * sum));
  if (!std::isfinite(centroid.x) || !std::isfinite(centroid.y)) return std::nullopt;
  bool inside = false;
  for (std::size_t i = 0; i < n; ++i) {
    const geom::Vec2 a = p[i], b = p[(i + 1) % n];
    if (crosses(a, b, centroid.y) && centroid.x < crossing_x(a, b, centroid.y)) inside = !inside;
  }
  if (inside) return centroid;
  double lo = INFINITY, hi = -INFINITY;
  for (geom::Vec2 q : p) {
    if (std::isnan(q.y)) continue;
    lo = std::min(lo, q.y), hi = std::max(hi, q.y);
  }
  const double ym = (lo + hi) / 2;
  std::vector<double> xs;
  for (std::size_t i = 0; i < n; ++i) {
    const geom::Vec2 a = p[i], b = p[(i + 1) % n];
    // A corner exactly on the line counts once where the outline passes through, and a level side
    // never counts, so crossings come in pairs.
    if (crosses(a, b, ym)) xs.push_back(crossing_x(a, b, ym));
  }
  if (xs.size() < 2) return centroid;
  std::sort(xs.begin(), xs.end());
  std::size_t best = 0;
  // Sorted crossings pair up as inside spans. With 0, 3, 7, 10 both spans are 3 wide, and >= picks
  // the later.
  for (std::size_t k = 2; k + 1 < xs.size(); k += 2)
    if (xs[k + 1] - xs[k] >= xs[best + 1] - xs[best]) best = k;
  return geom::Vec2{(xs[best] + xs[best + 1]) / 2, ym};
}

// All input is checked before any layout, in a fixed order that decides which error is reported.
// Only the areas of the entries are read, not their labels.
std::expected<std::vector<SurveyItem>, SurveyError> lot_area_table(std::span<const LotTableEntry> entries, double left,
                                                                   double top, double h) {
  if (entries.size() > MAX_TABLE_LOTS) return std::unexpected(SurveyError::too_many("lots in one table", MAX_TABLE_LOTS));
  if (entries.empty()) return std::unexpected(SurveyError::no_result("there are no lots for the table"));
  if (!(std::isfinite(h) && h > 0 && h <= 1e9)) return std::unexpected(SurveyError::message("the text height must be a positive size"));
  if (!survey_usable(left) || !survey_usable(top))
    return std::unexpected(SurveyError::message("the table's position isn't a usable coordinate"));
  for (const LotTableEntry& e : entries)
    if (!std::isfinite(e.area) || e.area < 0) return std::unexpected(SurveyError::message("a lot area isn't a usable number"));

  std::vector<std::array<std::string, 4>> rows;
  rows.reserve(entries.size() + 2);
  rows.push_back({"LOT", "AREA (sq m)", "AREA (ha)", "AREA (ac)"});
  double total = 0;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const auto c = area_columns(entries[k].area);
    rows.push_back({std::to_string(k + 1), c[0], c[1], c[2]});
    // Adds unrounded areas, so TOTAL may differ from the sum of the printed rows: three lots of
    // 0.004 print 0.00 each but total 0.01.
    total += entries[k].area;
  }
  const auto t = area_columns(total);
  rows.push_back({"TOTAL", t[0], t[1], t[2]});

  double x[5] = {left, 0, 0, 0, 0};
  for (int col = 0; col < 4; ++col) {
    double widest = 0;
    // Estimates the width as 0.95 of the text height per character, counting code points rather
    // than bytes.
    for (const auto& row : rows) widest = std::max(widest, double(base::utf8_to_u32(row[col]).size()) * 0.95 * h);
    // Leaves one text height of margin on each side of the widest cell.
    x[col + 1] = x[col] + widest + 2 * h;
  }
  const double r = double(rows.size());
  const double bottom = top - r * 2 * h;
  std::vector<SurveyItem> items;
  // The exact count: rows + 1 horizontal rules, 5 vertical ones and 4 texts per row.
  items.reserve(rows.size() + 6 + 4 * rows.size());
  auto line = [&](geom::Vec2 a, geom::Vec2 b) { items.push_back({SurveyLine{a, b}, SurveyLayer::SurveyArea}); };
  // Horizontal rules come first, then vertical ones, then texts row by row; the tests find items
  // by this order.
  for (std::size_t l = 0; l <= rows.size(); ++l) line({x[0], top - double(l) * 2 * h}, {x[4], top - double(l) * 2 * h});
  for (int i = 0; i < 5; ++i) line({x[i], top}, {x[i], bottom});
  for (std::size_t row = 0; row < rows.size(); ++row) {
    // Half a text height below the row's middle, so text standing on y is centred in the row.
    const double y = top - (double(row) + 0.5) * 2 * h - 0.5 * h;
    for (int col = 0; col < 4; ++col) {
      // The header and the lot column are centred; other cells end one text height left of their
      // right rule.
      const bool centred = col == 0 || row == 0;
      const geom::Vec2 at{centred ? (x[col] + x[col + 1]) / 2 : x[col + 1] - h, y};
      items.push_back({SurveyText{at, h, 0, rows[row][col]}, SurveyLayer::SurveyArea, std::uint8_t(centred ? 1 : 2)});
    }
  }
  return items;
}

}  // namespace quodra::survey
