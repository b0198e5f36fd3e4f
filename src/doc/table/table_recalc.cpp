// Recalculation of a table's formulas in dependency order (Kahn's algorithm over the
// formula cells), bounded by the number of formulas and of referenced cells visited.
#include "doc/table/table_recalc.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <unordered_map>
#include <vector>

#include "doc/table/cell_style_choice.h"
#include "doc/table/table_formula.h"

namespace quodra::doc {

bool recalculate_table_formulas(Table& t, const TableStyle& style) {
  // This first context has no results attached and only supplies the grid size. The one used for
  // evaluation is built after the dependency graph.
  const FormulaContext grid = formula_context(t);
  std::vector<CellRef> cells;
  std::unordered_map<CellRef, std::size_t, CellRefHash> index_of;
  for (std::uint64_t r = 0; r < grid.rows; ++r) {
    const std::vector<TableCell>& row = t.cells[r];
    // A row may hold more or fewer cells than the grid has columns, so the smaller count bounds
    // the scan. A cell's position in `cells` is its node number in the arrays below.
    for (std::uint64_t c = 0; c < std::min<std::uint64_t>(row.size(), grid.cols); ++c)
      if (row[c].formula) {
        index_of.emplace(CellRef{r, c}, cells.size());
        cells.push_back({r, c});
      }
  }
  if (cells.empty()) return false;

  const std::size_t n = cells.size();
  std::unordered_map<CellRef, FormulaResult, CellRefHash> results;
  std::vector<std::optional<FormulaExpr>> exprs(n);
  std::vector<std::size_t> in_degree(n, 0);
  std::vector<std::vector<std::size_t>> dependents(n);
  std::size_t visits = 0;
  std::vector<CellRange> ranges;
  std::vector<std::size_t> deps;

  for (std::size_t i = 0; i < n; ++i) {
    const CellRef at = cells[i];
    // A settled formula keeps an empty expression and an in-degree of 0. It still enters the
    // queue, so the formulas that read it are released and find its error in `results`.
    auto settle = [&](FormulaError e) { results.insert_or_assign(at, std::unexpected(e)); };
    // Once the shared budget is spent, `visits` stays above the limit, so each later formula gets
    // the limit error without being parsed.
    if (n > kMaxFormulaCells || visits > kMaxFormulaVisits) {
      settle(FormulaError::Limit);
      continue;
    }
    std::expected<FormulaExpr, FormulaError> parsed = parse_table_formula(*t.cells[at.row][at.col].formula);
    if (!parsed) {
      settle(parsed.error());
      continue;
    }
    ranges.clear();
    if (!collect_formula_ranges(*parsed, ranges)) {
      settle(FormulaError::Limit);
      continue;
    }
    deps.clear();
    bool spent = false;
    for (const CellRange& r : ranges) {
      // Clipping keeps a huge range from walking past the grid. The subtraction cannot wrap,
      // because a formula cell was found and the grid therefore has at least one row and one
      // column.
      const std::uint64_t last_row = std::min(r.last_row, grid.rows - 1);
      const std::uint64_t last_col = std::min(r.last_col, grid.cols - 1);
      for (std::uint64_t row = r.first_row; !spent && row <= last_row; ++row)
        for (std::uint64_t col = r.first_col; col <= last_col; ++col) {
          if (++visits > kMaxFormulaVisits) {
            spent = true;
            break;
          }
          if (auto it = index_of.find({row, col}); it != index_of.end()) deps.push_back(it->second);
        }
      if (spent) break;
    }
    if (spent) {
      settle(FormulaError::Limit);
      continue;
    }
    // One edge is kept per pair, however many ranges cover the same cell. A formula whose range
    // includes its own cell depends on itself, never reaches in-degree 0 and is reported as a
    // cycle.
    std::sort(deps.begin(), deps.end());
    deps.erase(std::unique(deps.begin(), deps.end()), deps.end());
    in_degree[i] = deps.size();
    for (std::size_t d : deps) dependents[d].push_back(i);
    exprs[i] = std::move(*parsed);
  }

  std::deque<std::size_t> queue;
  for (std::size_t i = 0; i < n; ++i)
    if (in_degree[i] == 0) queue.push_back(i);
  // The context points at `results`, which fills while the queue drains, so a formula must not be
  // evaluated before its last dependency has its entry.
  const FormulaContext ctx = formula_context(t, &results);
  while (!queue.empty()) {
    const std::size_t i = queue.front();
    queue.pop_front();
    if (exprs[i]) results.insert_or_assign(cells[i], evaluate_formula(ctx, *exprs[i]));
    for (std::size_t d : dependents[i])
      if (--in_degree[d] == 0) queue.push_back(d);
  }

  bool changed = false;
  for (const CellRef& at : cells) {
    auto it = results.find(at);
    // Left without a result: on a reference cycle or behind one.
    const FormulaResult result = it != results.end() ? it->second : std::unexpected(FormulaError::Cycle);
    TableCell& cell = t.cells[at.row][at.col];
    const CellStyle cs = table_cell_style(style, table_cell_style_name(t, at.row, at.col));
    // A Text style shows the formula's source, even where evaluation failed.
    std::string text = cs.format == CellFormat::Text ? *cell.formula
                       : result                       ? format_cell_number(cs, *result)
                                                      : std::string(formula_error_text(result.error()));
    if (text != cell.text) {
      cell.text = std::move(text);
      changed = true;
    }
  }
  return changed;
}

}  // namespace quodra::doc
