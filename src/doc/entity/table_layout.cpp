// Table fragments, cell picking, extents and the placed grid.
#include "doc/entity/table_layout.h"

#include <algorithm>
#include <cmath>

namespace quodra::doc {

namespace {

// Rows past this are never placed: a table read from a file may claim any count, and
// every fragment, grip and grid line walks its rows.
constexpr std::size_t kMaxPlacedRows = 10000;
constexpr std::size_t kMaxFragments = 1000;

// A negative or non-finite height takes no space, and an index beyond row_heights counts as 0
// instead of reading past the end, which matters for fragments handed in by a caller of
// table_grid_lines.
double row_size(const Table& t, std::size_t r) { return r < t.row_heights.size() ? table_size(t.row_heights[r]) : 0.0; }

double fragment_height(const Table& t, const TableFragment& f) {
  double h = 0;
  for (std::uint32_t r : f.rows) h += row_size(t, r);
  return h;
}

// The caller passes n already capped at kMaxPlacedRows; n may be 0, which gives a fragment with an
// origin and no rows.
TableFragment whole_table(const Table& t, std::size_t n) {
  TableFragment f;
  f.rows.resize(n);
  for (std::size_t r = 0; r < n; ++r) f.rows[r] = static_cast<std::uint32_t>(r);
  f.origin = t.insert.xy();
  return f;
}

}  // namespace

// The finiteness test is there for infinity; NaN would already fail the comparison with 0.
double table_size(double v) { return std::isfinite(v) && v > 0 ? v : 0.0; }

bool table_is_broken(const Table& t) {
  if (!t.breaks || !t.breaks->enabled) return false;
  if (table_size(t.breaks->height) > 0) return true;
  // One usable entry is enough. With heights {0, 5} and a common height of 0 the table counts as
  // broken, yet its first fragment has no limit and takes all body rows.
  return std::any_of(t.breaks->heights.begin(), t.breaks->heights.end(), [](double h) { return table_size(h) > 0; });
}

double table_width(const Table& t) {
  double w = 0;
  for (double c : t.col_widths) w += table_size(c);
  return w;
}

std::vector<TableFragment> table_fragments(const Table& t) {
  const std::size_t total = t.row_heights.size();
  const std::size_t n = std::min(total, kMaxPlacedRows);
  if (!table_is_broken(t)) return {whole_table(t, n)};
  // breaks has a value from here on, since table_is_broken returned true.
  const TableBreak& b = *t.breaks;

  // Capped by the row count, so a one-row table with both title and header set gives 1 and the
  // header loop stays in range.
  const std::size_t head = std::min<std::size_t>(total, (t.title ? 1 : 0) + (t.header ? 1 : 0));
  // Needs at least two body rows: with head 2 and n 3 the single body row is placed once, as an
  // ordinary row.
  const bool repeat_last = b.repeat_bottom && head + 1 < n;
  const double last_height = repeat_last ? row_size(t, n - 1) : 0.0;
  // The walk stops before the repeated row, which is appended to each fragment afterwards.
  const std::size_t end = repeat_last ? n - 1 : n;

  std::vector<TableFragment> out;
  std::size_t r = head;
  while (r < end && out.size() < kMaxFragments) {
    const std::size_t k = out.size();
    // A positive entry for this fragment wins over the common height; a result of 0 means no
    // limit.
    const double limit =
        k < b.heights.size() && table_size(b.heights[k]) > 0 ? table_size(b.heights[k]) : table_size(b.height);
    TableFragment f;
    double used = 0;
    if ((k == 0 || b.repeat_top) && head > 0)
      for (std::size_t h = 0; h < head; ++h) {
        f.rows.push_back(static_cast<std::uint32_t>(h));
        used += row_size(t, h);
      }
    // Charged before any body row, so that the row appended later fits: with unit rows, a limit of
    // 3, one header row and a repeated last row, one body row goes in.
    used += last_height;
    const std::size_t first_body = f.rows.size();
    // Every fragment takes at least one body row, even one taller than its limit, so
    // the walk always moves on.
    while (r < end && (limit <= 0 || used + row_size(t, r) <= limit + 1e-9 || f.rows.size() == first_body)) {
      used += row_size(t, r);
      f.rows.push_back(static_cast<std::uint32_t>(r++));
    }
    out.push_back(std::move(f));
  }
  // Without body rows the walk makes nothing, and out[0] and out.back() below need an element.
  if (out.empty()) return {whole_table(t, n)};
  // Rows remain only when kMaxFragments stopped the walk; they join the last fragment whatever its
  // limit.
  for (; r < end; ++r) out.back().rows.push_back(static_cast<std::uint32_t>(r));
  // Runs after the leftover rows are added, so the repeated row ends up at the bottom of each
  // fragment.
  if (repeat_last)
    for (TableFragment& f : out) f.rows.push_back(static_cast<std::uint32_t>(n - 1));

  const double step = table_width(t) + table_size(b.spacing);
  Vec2 at = t.insert.xy();
  out[0].origin = at;
  for (std::size_t k = 1; k < out.size(); ++k) {
    switch (b.direction) {
      case BreakDirection::Right: at.x += step; break;
      case BreakDirection::Left: at.x -= step; break;
      // Fragments differ in height, so the step down is taken from the previous one, repeated rows
      // included: four unit rows and spacing 0.5 move the corner by 4.5.
      case BreakDirection::Down: at.y -= fragment_height(t, out[k - 1]) + table_size(b.spacing); break;
    }
    out[k].origin = at;
    // Entry 0 belongs to the second fragment. The offset goes into origin but not into at, so
    // later fragments are not shifted by it.
    if (k - 1 < b.offsets.size() && geom::is_finite(b.offsets[k - 1])) out[k].origin = at + b.offsets[k - 1];
  }
  return out;
}

std::optional<std::pair<std::size_t, std::size_t>> table_cell_at(const Table& t, Vec2 p) {
  // Where fragments overlap, the first in order that holds the point wins.
  for (const TableFragment& f : table_fragments(t)) {
    const double dy = f.origin.y - p.y, dx = p.x - f.origin.x;
    if (!std::isfinite(dx) || !std::isfinite(dy) || dx < 0 || dy < 0) continue;
    std::optional<std::size_t> row;
    double sum = 0;
    for (std::uint32_t r : f.rows) {
      sum += row_size(t, r);
      if (dy <= sum) {
        row = r;
        break;
      }
    }
    // The point lies below this fragment, but a later one may still hold it.
    if (!row) continue;
    sum = 0;
    for (std::size_t c = 0; c < t.col_widths.size(); ++c) {
      sum += table_size(t.col_widths[c]);
      // The indices come from row and column sizes alone. t.cells may have shorter rows, so a
      // caller must check its bounds before reading the cell.
      if (dx <= sum) return std::pair{*row, c};
    }
  }
  return std::nullopt;
}

geom::Extents table_extents(const Table& t) {
  geom::Extents box;
  const double w = table_width(t);
  for (const TableFragment& f : table_fragments(t)) {
    const Vec2 corner{f.origin.x + w, f.origin.y - fragment_height(t, f)};
    if (geom::is_finite(f.origin)) box.add(f.origin);
    if (geom::is_finite(corner)) box.add(corner);
  }
  return box;
}

Table default_table_entity() {
  Table t;
  t.style = "Standard";
  t.text_height = 0.18;
  // Title and header start out true in a new Table, so they have to be cleared here.
  t.title = false;
  t.header = false;
  return t;
}

std::vector<geom::LineGeom> table_grid_lines(const Table& t, const std::vector<TableFragment>& fragments) {
  std::vector<geom::LineGeom> out;
  const double w = table_width(t);
  auto line = [&](Vec2 a, Vec2 b) {
    if (geom::is_finite(a) && geom::is_finite(b)) out.push_back({a, b});
  };
  for (const TableFragment& f : fragments) {
    const Vec2 o = f.origin;
    double y = o.y;
    line({o.x, y}, {o.x + w, y});
    for (std::uint32_t r : f.rows) {
      y -= row_size(t, r);
      line({o.x, y}, {o.x + w, y});
    }
    double x = o.x;
    // y still holds the bottom edge left by the row loop, which gives the vertical lines their
    // full length.
    line({x, o.y}, {x, y});
    for (double c : t.col_widths) {
      x += table_size(c);
      line({x, o.y}, {x, y});
    }
  }
  return out;
}

}  // namespace quodra::doc
