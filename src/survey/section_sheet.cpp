// Laying out a section sheet.
#include "survey/section_sheet.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/utf8.h"
#include "survey/point_file.h"
#include "survey/section_profile.h"

namespace quodra::survey {

namespace {

// Estimates the width from the count of code points, since bytes would overstate text beyond
// ASCII.
double text_width(const std::string& text, double k) { return double(base::utf8_to_u32(text).size()) * 0.95 * k; }

// The level of a run at x: its first or last level beyond its ends, else interpolated.
double level_at(const ProfileRun& run, double x) {
  // Finds the first point at or after x; the run must not be empty. With points (0, 10) and (10,
  // 20), x = 4 gives 10 + 4 * 10 / 10 = 14.
  const auto it = std::lower_bound(run.begin(), run.end(), x, [](const auto& p, double v) { return p.first < v; });
  if (it == run.begin()) return run.front().second;
  if (it == run.end()) return run.back().second;
  const auto [c0, l0] = *(it - 1);
  const auto [c1, l1] = *it;
  return c1 > c0 ? l0 + (x - c0) * (l1 - l0) / (c1 - c0) : l1;
}

// What the table shows at one station.
struct StationLabel {
  std::optional<double> level;  // the ground level there, when a run covers it
  std::string x_text, level_text;
  double offset;  // from the first station
  bool shown;     // whether its two figures are drawn
};

}  // namespace

// Checks the input, clips the ground to the stations, settles the datum, picks the labels that fit
// and sizes the table from them, and only then creates items. The table stands on the asked
// position, with the ground above it.
std::expected<SectionSheet, SurveyError> layout_section_sheet(const SectionSheetSpec& asked) {
  // Written as a negated test so that NaN is refused too.
  if (!(asked.hscale >= 1 && asked.hscale <= 100000 && asked.vscale >= 1 && asked.vscale <= 100000))
    return std::unexpected(SurveyError::message("section scales must be between 1:1 and 1:100000"));
  if (!survey_usable(asked.position.x) || !survey_usable(asked.position.y))
    return std::unexpected(SurveyError::message("the section's position isn't a usable coordinate"));
  const auto& st = asked.stations;
  if (st.size() > MAX_SECTION_STATIONS) return std::unexpected(SurveyError::too_many("stations in one section", MAX_SECTION_STATIONS));
  if (st.empty()) return std::unexpected(SurveyError::no_result("a section needs at least one station"));
  // Equal neighbours pass; only a step back is refused.
  for (std::size_t i = 0; i < st.size(); ++i)
    if (!survey_usable(st[i]) || (i > 0 && st[i] < st[i - 1]))
      return std::unexpected(SurveyError::message("section stations must be usable numbers in increasing order"));
  for (const ProfileRun& run : asked.ground)
    for (const auto& [x, z] : run)
      if (!survey_usable(x) || !survey_usable(z))
        return std::unexpected(SurveyError::message("the ground has a point that isn't a usable number"));

  const double s0 = st.front(), sn = st.back(), extent = sn - s0;
  std::vector<ProfileRun> runs;
  for (const ProfileRun& run : asked.ground) {
    if (run.empty()) continue;
    // A run that reaches the first or last station gets an interpolated point exactly there; one
    // that starts or ends between them keeps its own end.
    const bool in_range0 = s0 >= run.front().first - 1e-6 && s0 <= run.back().first + 1e-6;
    const bool in_range_n = sn >= run.front().first - 1e-6 && sn <= run.back().first + 1e-6;
    ProfileRun clipped;
    if (in_range0) clipped.emplace_back(s0, level_at(run, s0));
    for (const auto& p : run)
      if (p.first > s0 && p.first < sn) clipped.push_back(p);
    // With a single station both ends coincide, so the second is left out. The run then has one
    // point and is dropped below.
    if (s0 < sn && in_range_n) clipped.emplace_back(sn, level_at(run, sn));
    if (clipped.size() >= 2) runs.push_back(std::move(clipped));
  }
  // Stays infinite without ground, which skips the check of a given datum against it.
  double lowest = INFINITY;
  for (const ProfileRun& run : runs)
    for (const auto& p : run) lowest = std::min(lowest, p.second);
  double datum = 0;
  if (asked.datum) {
    datum = *asked.datum;
    if (!survey_usable(datum)) return std::unexpected(SurveyError::message("the datum must be a level within 1e9"));
    if (std::isfinite(lowest) && datum > lowest)
      return std::unexpected(SurveyError::message(fmt::format("the datum must not be above the lowest ground level ({})", format_survey_number(lowest))));
  } else {
    if (runs.empty()) return std::unexpected(SurveyError::no_result("there is no ground along the section; give a datum to draw it anyway"));
    // Puts the datum between one and two units below the lowest ground, so 12.3 gives 11. The
    // small addition makes 11.9999999 count as 12 and give 11, not 10.
    datum = std::floor(lowest + 1e-6) - 1;
  }

  // The text height, and the unit of the table's sizes: a horizontal scale of 200 gives 0.5.
  const double k = 2.5 * asked.hscale / 1000;
  std::vector<StationLabel> labels;
  double last_shown = 0;
  for (std::size_t i = 0; i < st.size(); ++i) {
    StationLabel l;
    l.offset = st[i] - s0;
    l.level = profile_level_at(runs, st[i]);
    l.x_text = asked.cross ? format_level(st[i]) : format_chainage(st[i]);
    l.level_text = l.level ? format_level(*l.level) : "-";
    // Hides figures that would crowd the last ones shown. With k = 0.5 the gap is 0.6, so of
    // offsets 0, 0.4 and 0.7 the middle one is hidden.
    l.shown = i == 0 || l.offset >= last_shown + 1.2 * k;
    if (l.shown) last_shown = l.offset;
    labels.push_back(std::move(l));
  }
  // The last station must show its figures, so the shown one before it gives way if too close,
  // unless it is the first. One is enough, because shown stations already keep the gap among
  // themselves.
  if (!labels.back().shown) {
    labels.back().shown = true;
    for (std::size_t i = labels.size() - 1; i-- > 0;) {
      if (!labels[i].shown) continue;
      if (i != 0 && labels[i].offset > labels.back().offset - 1.2 * k) labels[i].shown = false;
      break;
    }
  }
  double widest_x = 0, widest_level = 0;
  for (const StationLabel& l : labels) {
    if (!l.shown) continue;
    widest_x = std::max(widest_x, text_width(l.x_text, k));
    widest_level = std::max(widest_level, text_width(l.level_text, k));
  }
  // The figures are turned upright, so their widths set the heights of the rows.
  const double r_d = 2.5 * k, r_x = std::max(2.5 * k, widest_x + k), r_l = std::max(2.5 * k, widest_level + k);
  const double table = r_d + r_x + r_l;
  const double x0 = asked.position.x, y0 = asked.position.y, yd = y0 + table;
  // The vertical exaggeration: 1:200 across and 1:100 up gives 2.
  const double e = asked.hscale / asked.vscale;
  // Stations start k to the right of the upright line at 16 * k, which closes the heading column.
  auto X = [&](double s) { return x0 + 17 * k + (s - s0); };
  auto Y = [&](double z) { return yd + (z - datum) * e; };
  double hg = 0;
  for (const ProfileRun& run : runs)
    for (const auto& p : run) hg = std::max(hg, (p.second - datum) * e);
  const std::string title = fmt::format("{}  H 1:{}  V 1:{}", asked.title, asked.hscale, asked.vscale);
  // A short section can be narrower than its title, so the wider of the two counts.
  const double w = std::max(extent + 18 * k, text_width(title, k));
  const double h = 3 * k + table + hg;
  // Tested before any item is made; the negated form also refuses NaN.
  if (!(w <= 1e9 && h <= 1e9 && x0 + w <= 1e9 && y0 + h <= 1e9))
    return std::unexpected(SurveyError::message(
        "the section would be too big to draw (past 1e9 m): raise the datum or use a smaller vertical exaggeration"));

  SectionSheet out{{}, w, h, datum};
  auto& items = out.items;
  const double xr = x0 + 18 * k + extent;
  auto grid = [&](geom::Vec2 a, geom::Vec2 b) { items.push_back({SurveyLine{a, b}, SurveyLayer::SectionGrid}); };
  auto text = [&](geom::Vec2 at, double rotation, std::string t, std::uint8_t just) {
    items.push_back({SurveyText{at, k, rotation, std::move(t)}, SurveyLayer::SectionText, just});
  };
  grid({x0, yd}, {xr, yd});
  grid({x0, yd - r_d}, {xr, yd - r_d});
  grid({x0, yd - r_d - r_x}, {xr, yd - r_d - r_x});
  grid({x0, y0}, {xr, y0});
  grid({x0, yd}, {x0, y0});
  grid({x0 + 16 * k, yd}, {x0 + 16 * k, y0});
  grid({xr, yd}, {xr, y0});
  text({x0 + k / 2, yd - r_d / 2 - k / 2}, 0, "DATUM " + format_survey_number(datum), 0);
  text({x0 + k / 2, yd - r_d - r_x / 2 - k / 2}, 0, asked.cross ? "OFFSET" : "CHAINAGE", 0);
  text({x0 + k / 2, yd - r_d - r_x - r_l / 2 - k / 2}, 0, "EXISTING LEVEL", 0);
  for (std::size_t i = 0; i < st.size(); ++i) {
    const StationLabel& l = labels[i];
    // The upright is drawn even where the figures are hidden, but not where the ground lies on the
    // datum and it would have no length.
    if (l.level && (*l.level - datum) * e > 0) grid({X(st[i]), Y(*l.level)}, {X(st[i]), yd});
    if (!l.shown) continue;
    text({X(st[i]) + k / 2, yd - r_d - r_x / 2}, 1.5707963267948966, l.x_text, 1);
    text({X(st[i]) + k / 2, yd - r_d - r_x - r_l / 2}, 1.5707963267948966, l.level_text, 1);
  }
  for (const ProfileRun& run : runs) {
    SurveyPolyline line;
    // Clipped runs stay separate polylines, so gaps in the ground stay open.
    for (const auto& [x, z] : run) line.points.push_back({X(x), Y(z)});
    items.push_back({std::move(line), SurveyLayer::SectionGround});
  }
  // The 3 * k in the height covers this offset of 2 * k and the title's own height k.
  text({x0 + w / 2, yd + hg + 2 * k}, 0, title, 1);
  return out;
}

}  // namespace quodra::survey
