// Table layout: merges marked on an occupancy grid, cells placed with their resolved
// cell styles, borders chosen between neighbouring cells and joined into runs.
#include "render/table_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "base/ascii.h"
#include "doc/entity/table_layout.h"
#include "doc/table/cell_style_choice.h"
#include "doc/table_style.h"
#include "render/text_boxes.h"

namespace quodra::render {

namespace {

// No owning cell at a position, or no text for a placed cell.
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// A cell that owns its position, with its span already clipped to the grid. Its index in `placed`
// is the id that the owner grid in lay_out stores; `style` indexes CellLayout::styles.
struct PlacedCell {
  std::uint32_t row = 0, col = 0, rows = 1, cols = 1;
  std::uint32_t style = 0;
  std::uint32_t text = kNone;  // index into the layout's texts
};

// Everything one layout of an unbroken table worked out, kept by the cache so that a
// change of cell texts alone can be placed without laying the table out again.
struct CellLayout {
  TableLayout layout;
  std::vector<PlacedCell> placed;
  // One entry for each cell style name met, with heights and margins already multiplied by
  // `scale`.
  std::vector<doc::CellStyle> styles;
  // Boundaries rather than sizes, one more than there are columns or rows. Row offsets grow
  // downwards and are subtracted from `iy`.
  std::vector<double> col_off, row_off;
  double ix = 0, iy = 0, scale = 1.0;
};

// The same cap that lay_out gives cumulative_offsets, so each row and column counted here has both
// its boundaries there.
std::size_t capped(std::size_t n) { return std::min(n, kMaxLayoutRowsCols); }

// Null where the table has a row height or column width but no cell record; such a position is
// still placed and bordered, without text.
const doc::TableCell* cell_at(const doc::Table& t, std::size_t r, std::size_t c) {
  return r < t.cells.size() && c < t.cells[r].size() ? &t.cells[r][c] : nullptr;
}

std::optional<TableCellText> place_text(const CellLayout& l, const PlacedCell& p, const doc::Table& t) {
  const doc::TableCell* cell = cell_at(t, p.row, p.col);
  if (!cell || cell->text.empty()) return std::nullopt;
  const doc::CellStyle& s = l.styles[p.style];
  const int a = std::clamp<int>(s.align, 1, 9);
  // Alignments 1 to 9 run left to right, then top to bottom: 6 gives h = 2 and v = 1, the right
  // edge at middle height.
  const int h = (a - 1) % 3, v = (a - 1) / 3;
  const double left = l.col_off[p.col], right = l.col_off[p.col + p.cols];
  const double top = l.row_off[p.row], bottom = l.row_off[p.row + p.rows];
  TableCellText out;
  out.text_style = s.text_style;
  out.text = cell->text;
  out.row = p.row;
  out.col = p.col;
  out.position.x = l.ix + (h == 0 ? left + s.margin_h : h == 1 ? (left + right) / 2 : right - s.margin_h);
  out.position.y = l.iy - (v == 0 ? top + s.margin_v : v == 1 ? (top + bottom) / 2 : bottom - s.margin_v);
  // The cell's own height is in unscaled table terms, so it takes the scale here; the style's
  // height took it in lay_out. A missing, zero or negative one falls back to the style.
  const double own = cell->text_height.value_or(0.0) * l.scale;
  out.height = std::isfinite(own) && own > 0 ? own : s.text_height;
  // A text wider than its cell wraps inside it rather than running over the next one.
  const double inside = right - left - 2 * s.margin_h;
  // Column 10 wide with margins of 1 leaves 8 to wrap in; margins that use up the cell give 0.
  out.width = std::isfinite(inside) && inside > 0 ? inside : 0.0;
  out.color = s.text_color;
  out.align = static_cast<std::uint8_t>(a);
  return out;
}

// The height a placed text needs in its row: its wrapped lines and the margins above and
// below; 0 for no text.
double needed_height(const doc::Drawing& d, const CellLayout& l, const PlacedCell& p, const doc::Table& t) {
  const std::optional<TableCellText> text = place_text(l, p, t);
  if (!text) return 0.0;
  const std::optional<TextCorners> box = mtext_corners(d, table_text_mtext(*text));
  if (!box) return 0.0;
  const double h = (*box)[0].y - (*box)[3].y + 2 * l.styles[p.style].margin_v;
  return std::isfinite(h) ? h : 0.0;
}

// Rebuilds the text list in cell order and renews each cell's index into it. It needs offsets,
// styles, scale and placed cells, so lay_out calls it last; the cache calls it again when a text
// appears or goes.
void place_texts(CellLayout& l, const doc::Table& t) {
  l.layout.texts.clear();
  for (PlacedCell& p : l.placed) {
    p.text = kNone;
    if (auto text = place_text(l, p, t)) {
      p.text = static_cast<std::uint32_t>(l.layout.texts.size());
      l.layout.texts.push_back(std::move(*text));
    }
  }
}

// Appends a border, extending the last one instead when the new one continues it in
// the same colour and lineweight: a row of equal borders becomes one segment.
void add_border(std::vector<TableBorderSegment>& out, TableBorderSegment s) {
  if (!out.empty()) {
    TableBorderSegment& last = out.back();
    const double dx1 = last.end.x - last.start.x, dy1 = last.end.y - last.start.y;
    const double dx2 = s.end.x - s.start.x, dy2 = s.end.y - s.start.y;
    const double cross = std::fabs(dx1 * dy2 - dy1 * dx2);
    const double lengths = std::hypot(dx1, dy1) * std::hypot(dx2, dy2);
    // Exact equality is enough because neighbouring borders compute their shared end from the same
    // offset. A border left out in between breaks the run, since the next one no longer starts
    // where the last ended. Only the last segment is looked at, so callers must walk along one
    // boundary at a time.
    if (last.end.x == s.start.x && last.end.y == s.start.y && last.color == s.color &&
        last.lineweight == s.lineweight && cross <= (lengths + 1) * 1e-12) {
      last.end = s.end;
      return;
    }
  }
  out.push_back(std::move(s));
}

// The border between two positions along one boundary: `first` above or left, `second`
// below or right; `inside` picks the style's inner border, `near`/`far` the outer ones.
std::optional<doc::CellBorder> border_between(const CellLayout& l, std::uint32_t first, std::uint32_t second,
                                              doc::CellBorder doc::CellBorders::*inside,
                                              doc::CellBorder doc::CellBorders::*first_side,
                                              doc::CellBorder doc::CellBorders::*second_side) {
  if (first == kNone && second == kNone) return std::nullopt;
  // Both sides belong to one merged cell, so no line crosses it.
  if (first == second) return std::nullopt;
  if (second == kNone) return l.styles[l.placed[first].style].borders.*first_side;
  const doc::CellStyle& b = l.styles[l.placed[second].style];
  if (first == kNone) return b.borders.*second_side;
  const doc::CellStyle& a = l.styles[l.placed[first].style];
  // Neighbours of one style share its inner border. Where styles differ, the lower or right cell
  // gives colour and lineweight, and the line shows only if both cells show theirs.
  if (l.placed[first].style == l.placed[second].style) return b.borders.*inside;
  doc::CellBorder out = b.borders.*second_side;
  out.visible = (a.borders.*first_side).visible && out.visible;
  return out;
}

CellLayout lay_out(const doc::Drawing& d, const doc::Table& t) {
  CellLayout l;
  const doc::TableStyle ts = doc::table_style_of(d, t);
  l.col_off = cumulative_offsets(t.col_widths, kMaxLayoutRowsCols);
  l.row_off = cumulative_offsets(t.row_heights, kMaxLayoutRowsCols);
  l.ix = t.insert.x;
  l.iy = t.insert.y;
  const std::size_t rows = capped(t.row_heights.size()), cols = capped(t.col_widths.size());
  if (rows == 0 || cols == 0) return l;

  const TableCellGrid grid = table_cell_grid(t);
  // Must come before the cell loop: an overflowing grid may have empty rows, which the loop would
  // index.
  if (rows * cols > kMaxLayoutCells || grid.overflow) {
    // Too big or too tangled to lay out cell by cell: the outline shows where it is.
    const double w = l.col_off.back(), h = l.row_off.back();
    const Vec2 c[5] = {{l.ix, l.iy}, {l.ix + w, l.iy}, {l.ix + w, l.iy - h}, {l.ix, l.iy - h}, {l.ix, l.iy}};
    // ByBlock makes draw_table give the outline the table entity's own colour and width.
    for (int i = 0; i < 4; ++i)
      l.layout.borders.push_back({c[i], c[i + 1], doc::Color::by_block(), doc::Lineweight::by_block()});
    // `placed` is still empty here, so an outlined table has no fills or texts, and its row
    // heights are left alone.
    return l;
  }

  // A table text height of 5 over a style height of 2.5 doubles the style's heights and margins. A
  // zero style height gives infinity or NaN, and the scale stays 1.
  const double q = t.text_height / ts.text_height;
  l.scale = std::isfinite(q) && q > 0 ? q : 1.0;

  std::unordered_map<std::string, std::uint32_t> style_index;
  // A position can stay unowned: if A's merge covers B, and B's own merge covers C, C is marked in
  // the grid but B is never placed to claim it. Borders then treat C like the outside of the
  // table.
  std::vector<std::uint32_t> owner(rows * cols, kNone);
  for (std::size_t r = 0; r < rows; ++r)
    for (std::size_t c = 0; c < cols; ++c) {
      if (grid.grid[r][c]) continue;
      PlacedCell p;
      p.row = static_cast<std::uint32_t>(r);
      p.col = static_cast<std::uint32_t>(c);
      const doc::TableCell* cell = cell_at(t, r, c);
      if (cell && cell->merged) {
        // A span of 0 counts as 1, and one that runs over the edge is cut: 5 rows from row 2 of a
        // 4-row table become 2. This keeps row + rows inside the offsets.
        p.rows = static_cast<std::uint32_t>(std::min<std::size_t>(std::max(cell->merged->first, 1u), rows - r));
        p.cols = static_cast<std::uint32_t>(std::min<std::size_t>(std::max(cell->merged->second, 1u), cols - c));
      }
      const std::string name = doc::table_cell_style_name(t, r, c);
      // Keys are lower-cased, so names differing only in case share a style. The index stored is
      // the current size of `styles`, which is right only because a fresh style is pushed straight
      // away.
      auto [it, fresh] = style_index.try_emplace(base::ascii_to_lower(name), static_cast<std::uint32_t>(l.styles.size()));
      if (fresh) {
        doc::CellStyle s = doc::table_cell_style(ts, name);
        s.text_height *= l.scale;
        s.margin_h *= l.scale;
        s.margin_v *= l.scale;
        l.styles.push_back(std::move(s));
      }
      p.style = it->second;
      const auto id = static_cast<std::uint32_t>(l.placed.size());
      for (std::size_t rr = r; rr < r + p.rows; ++rr)
        for (std::size_t cc = c; cc < c + p.cols; ++cc)
          if (owner[rr * cols + cc] == kNone) owner[rr * cols + cc] = id;
      l.placed.push_back(p);
    }

  for (const PlacedCell& p : l.placed) {
    const doc::CellStyle& s = l.styles[p.style];
    if (!s.fill) continue;
    const double left = l.ix + l.col_off[p.col], right = l.ix + l.col_off[p.col + p.cols];
    const double top = l.iy - l.row_off[p.row], bottom = l.iy - l.row_off[p.row + p.rows];
    // Corners go round from the bottom left; draw_table relies on this ring when it splits the
    // fill into triangles 0-1-2 and 0-2-3.
    l.layout.fills.push_back({{{{left, bottom}, {right, bottom}, {right, top}, {left, top}}}, *s.fill});
  }

  auto own = [&](std::size_t r, std::size_t c) { return owner[r * cols + c]; };
  using B = doc::CellBorders;
  // Boundary 0 is the top edge and boundary `rows` the bottom one, each with a cell on one side
  // only. Columns form the inner loop so that add_border can join neighbours: three equal columns
  // of 10 give one segment of 30.
  for (std::size_t b = 0; b <= rows; ++b)
    for (std::size_t c = 0; c < cols; ++c) {
      const std::uint32_t above = b > 0 ? own(b - 1, c) : kNone, below = b < rows ? own(b, c) : kNone;
      const auto border = border_between(l, above, below, &B::inside_h, &B::bottom, &B::top);
      if (!border || !border->visible) continue;
      const double y = l.iy - l.row_off[b];
      add_border(l.layout.borders,
                 {{l.ix + l.col_off[c], y}, {l.ix + l.col_off[c + 1], y}, border->color, border->lineweight});
    }
  for (std::size_t b = 0; b <= cols; ++b)
    for (std::size_t r = 0; r < rows; ++r) {
      const std::uint32_t left = b > 0 ? own(r, b - 1) : kNone, right = b < cols ? own(r, b) : kNone;
      const auto border = border_between(l, left, right, &B::inside_v, &B::right, &B::left);
      if (!border || !border->visible) continue;
      const double x = l.ix + l.col_off[b];
      add_border(l.layout.borders,
                 {{x, l.iy - l.row_off[r]}, {x, l.iy - l.row_off[r + 1]}, border->color, border->lineweight});
    }

  place_texts(l, t);
  return l;
}

// One fragment of a broken table as a table of its own.
doc::Table fragment_table(const doc::Table& t, const doc::TableFragment& f) {
  doc::Table out;
  const std::size_t cols = capped(t.col_widths.size());
  out.insert = {f.origin.x, f.origin.y, t.insert.z};
  out.col_widths = t.col_widths;
  out.style = t.style;
  out.text_height = t.text_height;
  // Row style names are resolved just below with the row's index in the whole table, so the
  // fragment carries them row by row and leaves both flags off.
  out.title = out.header = false;
  const std::size_t n = capped(f.rows.size());
  for (std::size_t k = 0; k < n; ++k) {
    const std::uint32_t r = f.rows[k];
    out.row_heights.push_back(r < t.row_heights.size() ? t.row_heights[r] : 0.0);
    out.row_styles.push_back(doc::table_row_style_name(t, r));
    std::vector<doc::TableCell> row;
    if (r < t.cells.size()) row.assign(t.cells[r].begin(), t.cells[r].begin() + std::min(t.cells[r].size(), cols));
    // Short or absent rows are padded with empty cells, which lets the merge loop and lay_out
    // treat each row as `cols` wide.
    row.resize(cols);
    out.cells.push_back(std::move(row));
  }
  // Above this limit lay_out draws only the outline, so the merges need no trimming.
  if (n * cols <= kMaxLayoutCells)
    for (std::size_t k = 0; k < n; ++k)
      for (doc::TableCell& cell : out.cells[k]) {
        if (!cell.merged) continue;
        // A merge reaches only over the rows that follow on without a gap here.
        std::uint32_t& span = cell.merged->first;
        if (span >= 2) {
          // With rows {0, 5, 6, 9} and a 3-row merge on row 5, row 6 follows on but 9 is not 7, so
          // the merge shrinks to 2.
          std::uint32_t run = 1;
          while (run < span && k + run < n && f.rows[k + run] == f.rows[k] + run) ++run;
          span = run;
        }
        if (cell.merged->first <= 1 && cell.merged->second <= 1) cell.merged.reset();
      }
  return out;
}

}  // namespace

std::vector<double> cumulative_offsets(const std::vector<double>& sizes, std::size_t cap) {
  const std::size_t n = std::min(sizes.size(), cap);
  std::vector<double> out(n + 1, 0.0);
  // A width that is not finite counts as 0, so later offsets are not spoiled: {10, NaN, 5} gives
  // {0, 10, 10, 15}.
  for (std::size_t k = 0; k < n; ++k) out[k + 1] = out[k] + (std::isfinite(sizes[k]) ? sizes[k] : 0.0);
  return out;
}

TableCellGrid table_cell_grid(const doc::Table& t) {
  const std::size_t rows = capped(t.row_heights.size()), cols = capped(t.col_widths.size());
  TableCellGrid out;
  if (rows * cols > kMaxLayoutCells) {
    out.overflow = true;
    out.grid.assign(rows, {});
    return out;
  }
  out.grid.assign(rows, std::vector<std::uint8_t>(cols, 0));
  // Overlapping or huge merges could mark the same positions over and over; the budget
  // keeps the marking linear in the size of the grid.
  std::size_t budget = rows * cols * 4 + 1024;
  for (std::size_t j = 0; j < rows && j < t.cells.size(); ++j)
    for (std::size_t e = 0; e < cols && e < t.cells[j].size(); ++e) {
      const auto& merged = t.cells[j][e].merged;
      if (!merged) continue;
      const std::size_t r_end = std::min<std::size_t>(rows, j + std::max<std::size_t>(merged->first, 1));
      const std::size_t c_end = std::min<std::size_t>(cols, e + std::max<std::size_t>(merged->second, 1));
      for (std::size_t r = j; r < r_end; ++r)
        for (std::size_t c = e; c < c_end; ++c) {
          // A 10 by 10 table starts with 1424. When it runs out the grid is only partly marked, so
          // callers must test `overflow` before they read it.
          if (budget <= 1) {
            out.overflow = true;
            return out;
          }
          --budget;
          // The merging cell is not marked by its own merge; 1 means that another cell's merge
          // covers the position.
          if (r != j || c != e) out.grid[r][c] = 1;
        }
    }
  return out;
}

TableLayout layout_table_cells(const doc::Drawing& d, const doc::Table& t) { return std::move(lay_out(d, t).layout); }

TableLayout table_layout(const doc::Drawing& d, const doc::Table& t) {
  const std::vector<doc::TableFragment> fragments = doc::table_fragments(t);
  if (fragments.size() <= 1) return layout_table_cells(d, t);
  TableLayout out;
  for (const doc::TableFragment& f : fragments) {
    TableLayout part = layout_table_cells(d, fragment_table(t, f));
    // Turns the fragment's row number back into the table's: in a fragment of rows {0, 5, 6}, row
    // 2 is row 6.
    for (TableCellText& text : part.texts) text.row = f.rows[text.row];
    out.fills.insert(out.fills.end(), part.fills.begin(), part.fills.end());
    out.borders.insert(out.borders.end(), part.borders.begin(), part.borders.end());
    std::move(part.texts.begin(), part.texts.end(), std::back_inserter(out.texts));
  }
  return out;
}

std::vector<double> table_row_heights_for_texts(const doc::Drawing& d, const doc::Table& t) {
  CellLayout l = lay_out(d, t);
  std::vector<double> heights = t.row_heights;
  if (l.placed.empty()) return heights;
  for (const PlacedCell& p : l.placed) {
    // A text merged over several rows does not say which of them should grow, so it is passed
    // over.
    if (p.rows != 1 || p.row >= heights.size()) continue;
    const double need = needed_height(d, l, p, t);
    if (!(need > heights[p.row] + 1e-9)) continue;
    // Rows only grow, and the raised height is what the next cell is compared with: needs of 12
    // and 15 in a row of 10 end at 15.
    heights[p.row] = need;
  }
  return heights;
}

// Both needed_height and draw_table build their text here, so the wrapping that is measured is the
// wrapping that is drawn.
doc::MText table_text_mtext(const TableCellText& text) {
  doc::MText m;
  m.insert = {text.position.x, text.position.y, 0.0};
  m.height = text.height;
  m.attach = text.align;
  m.width = text.width;
  m.style = text.text_style;
  m.contents = text.text;
  return m;
}

struct TableLayoutCache::State {
  // The table as last laid out, texts included; later calls are compared with it.
  doc::Table table;
  doc::TableStyle style;
  CellLayout cells;
  TableLayout whole;  // broken tables: the joined layout
  bool broken = false;
};

// Defaulted here rather than in the class because destroying a State needs its full definition,
// which stands just above.
TableLayoutCache::TableLayoutCache() = default;
TableLayoutCache::~TableLayoutCache() = default;
TableLayoutCache::TableLayoutCache(TableLayoutCache&&) noexcept = default;
TableLayoutCache& TableLayoutCache::operator=(TableLayoutCache&&) noexcept = default;

namespace {

// Everything the layout reads except the cells' texts (and formulas, which it ignores).
bool same_shape(const doc::Table& a, const doc::Table& b) {
  // A field that the layout starts to read must be compared here too, or the cache would hand out
  // a stale layout. A NaN size never equals itself, so such a table is laid out anew each time.
  if (a.insert != b.insert || a.col_widths != b.col_widths || a.row_heights != b.row_heights || a.style != b.style ||
      a.text_height != b.text_height || a.title != b.title || a.header != b.header || a.row_styles != b.row_styles ||
      a.breaks != b.breaks || a.cells.size() != b.cells.size())
    return false;
  for (std::size_t r = 0; r < a.cells.size(); ++r) {
    if (a.cells[r].size() != b.cells[r].size()) return false;
    for (std::size_t c = 0; c < a.cells[r].size(); ++c) {
      const doc::TableCell &x = a.cells[r][c], &y = b.cells[r][c];
      if (x.merged != y.merged || x.style != y.style || x.text_height != y.text_height) return false;
    }
  }
  return true;
}

}  // namespace

// The result refers to the cache's own state, and the next call may change or replace it;
// layout_for_drawing therefore copies it under the lock.
const TableLayout& TableLayoutCache::layout(const doc::Drawing& d, const doc::Table& t) {
  doc::TableStyle style = doc::table_style_of(d, t);
  if (state_ && !state_->broken && state_->style == style && same_shape(state_->table, t)) {
    State& s = *state_;
    std::size_t relaid = 0;
    bool regroup = false;
    for (PlacedCell& p : s.cells.placed) {
      const doc::TableCell* now = cell_at(t, p.row, p.col);
      if (!now) continue;  // no record here, in the kept table either: the shapes match
      std::string& was = s.table.cells[p.row][p.col].text;
      if (now->text == was) continue;
      ++relaid;
      was = now->text;
      // Position, width and height do not depend on the words, so a text that stays non-empty is
      // swapped in place.
      if (p.text != kNone && !now->text.empty())
        s.cells.layout.texts[p.text].text = now->text;
      else
        regroup = true;  // a text appears or goes: the list is rebuilt in cell order
    }
    if (regroup) place_texts(s.cells, t);
    // The version moves only when something changed, which lets layout_for_drawing go on using its
    // snapshot.
    if (relaid > 0) ++version_;
    last_relaid_ = relaid;
    return s.cells.layout;
  }
  // A broken table is compared whole, texts included, because its joined layout keeps no link from
  // cell to text; one edited text rebuilds it all.
  if (state_ && state_->broken && state_->style == style && state_->table == t) {
    last_relaid_ = 0;  // a broken table as it was: its joined layout stands
    return state_->whole;
  }
  state_ = std::make_unique<State>();
  state_->table = t;
  state_->style = std::move(style);
  // Settled before the layout is made, since it decides whether `whole` or `cells` is filled and
  // later returned.
  state_->broken = doc::table_fragments(t).size() > 1;
  if (state_->broken)
    state_->whole = table_layout(d, t);
  else
    state_->cells = lay_out(d, t);
  const TableLayout& out = state_->broken ? state_->whole : state_->cells.layout;
  ++version_;
  last_relaid_ = out.texts.size();
  return out;
}

}  // namespace quodra::render
