// The formula language of table cells: A1 references, ranges, the four arithmetic
// operators, powers, signs, parentheses and seven functions, evaluated against the
// cells of the formula's own table. Pure computation: nothing here touches a drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "doc/entity/sheet_kinds.h"

namespace quodra::doc {

/// The ways a formula fails, each shown in its cell as a fixed text.
enum class FormulaError : std::uint8_t { Syntax, Ref, Cycle, DivZero, Value, Limit };

/// "#SYNTAX", "#REF", "#CYCLE", "#DIV/0", "#VALUE" or "#LIMIT".
std::string_view formula_error_text(FormulaError e);

/// A cell position, zero-based; row 0 is the table's first row.
struct CellRef {
  std::uint64_t row = 0;
  std::uint64_t col = 0;
  friend bool operator==(const CellRef&, const CellRef&) = default;
};

struct CellRefHash {
  std::size_t operator()(const CellRef& r) const noexcept {
    return std::hash<std::uint64_t>{}(r.row * 0x9E3779B97F4A7C15ull ^ r.col);
  }
};

/// Always normalised: first_row <= last_row and first_col <= last_col.
struct CellRange {
  std::uint64_t first_row = 0;
  std::uint64_t first_col = 0;
  std::uint64_t last_row = 0;
  std::uint64_t last_col = 0;
  friend bool operator==(const CellRange&, const CellRange&) = default;
};

struct FormulaToken {
  enum class Kind : std::uint8_t { Number, Reference, Name, RefMarker, Punct };
  Kind kind = Kind::Punct;
  std::size_t start = 0;  // byte span in the tokenised text
  std::size_t end = 0;
  double number = 0.0;  // Number
  CellRef ref;          // Reference
  char punct = 0;       // Punct: one of ( ) * + , - / : ; ^
};

enum class FormulaFunction : std::uint8_t { Sum, Average, Count, Min, Max, Abs, Round };

struct FormulaExpr {
  struct Number {
    double value = 0.0;
  };
  struct Cell {
    CellRef ref;
  };
  struct Range {
    CellRange range;
  };
  struct RefError {};
  struct Negate {
    std::unique_ptr<FormulaExpr> operand;
  };
  /// One node for both the additive and the multiplicative level: op is + - * or /.
  struct Chain {
    std::unique_ptr<FormulaExpr> first;
    std::vector<std::pair<char, std::unique_ptr<FormulaExpr>>> rest;
  };
  /// Two or more operands joined by "^", right-associative.
  struct Power {
    std::vector<std::unique_ptr<FormulaExpr>> operands;
  };
  struct Call {
    FormulaFunction function = FormulaFunction::Sum;
    std::vector<std::unique_ptr<FormulaExpr>> args;
  };
  std::variant<Number, Cell, Range, RefError, Negate, Chain, Power, Call> node;
};

/// A number or the error of a failed formula.
using FormulaResult = std::expected<double, FormulaError>;

/// What a reference sees in a cell: a number, nothing numeric (blank, missing, or text
/// that is no number), or the error of a formula cell.
struct CellValue {
  enum class Kind : std::uint8_t { Number, NotNumber, Error };
  Kind kind = Kind::NotNumber;
  double number = 0.0;
  FormulaError error = FormulaError::Syntax;
};

/// What evaluation reads. The grid has min(rows of cells, row heights) rows and as many
/// columns as column widths; `results` holds the formula cells computed so far.
struct FormulaContext {
  const Table* table = nullptr;
  const std::unordered_map<CellRef, FormulaResult, CellRefHash>* results = nullptr;
  std::uint64_t rows = 0;
  std::uint64_t cols = 0;
};

/// The context over a table's grid with the given results (none: no results yet).
FormulaContext formula_context(const Table& t,
                               const std::unordered_map<CellRef, FormulaResult, CellRefHash>* results = nullptr);

/// Longest formula accepted, in characters after the leading "=".
inline constexpr std::size_t kMaxFormulaChars = 1024;
/// Deepest nesting of parentheses and calls, and the most leading signs.
inline constexpr std::size_t kMaxFormulaDepth = 32;
/// Most arguments of one call.
inline constexpr std::size_t kMaxFormulaArgs = 256;
/// Most cells one range may cover.
inline constexpr std::uint64_t kMaxRangeCells = 100000;

/// The whole parse of one formula text (white space trimmed, one leading "=" dropped).
std::expected<FormulaExpr, FormulaError> parse_table_formula(std::string_view text);
/// The tokens of a formula body; none when a byte is not accepted.
std::optional<std::vector<FormulaToken>> tokenize_table_formula(std::string_view text);
/// One A1 reference ("B2", "$b$2"), or none.
std::optional<CellRef> parse_cell_reference(std::string_view text);
/// A = 0 … ZZZ = 18277 (one to three letters, either case), or none.
std::optional<std::uint64_t> column_index_from_letters(std::string_view letters);
/// The A1 text of a cell: (0, 0) is "A1", (2, 26) is "AA3".
std::string format_cell_reference(std::uint64_t row, std::uint64_t col);

/// Appends every cell and range the expression references, left to right; false as soon
/// as a range covers more than kMaxRangeCells cells.
bool collect_formula_ranges(const FormulaExpr& e, std::vector<CellRange>& out);

FormulaResult evaluate_formula(const FormulaContext& ctx, const FormulaExpr& e);
CellValue formula_cell_value(const FormulaContext& ctx, std::uint64_t row, std::uint64_t col);
/// SUM, AVERAGE, COUNT, MIN or MAX over the arguments.
FormulaResult evaluate_aggregate(const FormulaContext& ctx, FormulaFunction f,
                                 const std::vector<std::unique_ptr<FormulaExpr>>& args);

}  // namespace quodra::doc
