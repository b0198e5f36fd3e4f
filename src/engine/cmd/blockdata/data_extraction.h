// Data extraction: the block references of the drawing and their attribute values as a
// grid of columns and rows, returned as data and, on request, written to a delimited
// file and inserted as a TABLE.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/session/catalog.h"
#include "engine/session/command.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// Which references and tags are extracted: comma-separated wildcard patterns, and
/// whether equal rows are combined into one with a count.
struct ExtractionOptions {
  std::string blocks = "*";
  std::string tags = "*";
  bool combine = true;
};

/// One cell of an output row.
using ExtractionValue = std::variant<std::string, std::uint64_t, double>;

/// Text as is, a count in decimal, a real in fixed notation with four decimals and its
/// trailing zeros (then a trailing point) cut, "-0" shown as "0"; inf, -inf and NaN.
std::string extraction_cell_text(const ExtractionValue& cell);


/// The grid as {columns, rows, file?, table?}. Only `handles` / `handle` of `args` are
/// read here. Nothing is written and no table inserted when the grid is too large for a
/// table; the file is written whole (never half) before the table is inserted, and a
/// failed file inserts no table.
HandlerResult extract_block_data(Session& session, const Json& args, const ExtractionOptions& options,
                                 const std::optional<std::string>& file, std::optional<geom::Vec2> at,
                                 const std::optional<std::string>& title);

/// Structured handler of `dataextraction` and `eattext`.
HandlerResult dataextraction_api(Session& session, const Json& args);

/// The drawing's file path (else its name) with the extension replaced by "csv";
/// "extraction.csv" without a drawing.
std::string default_extraction_path(const Session& session);

/// DATAEXTRACTION at the command line: block names, combine, table and/or file,
/// insertion point, file name.
class DataExtractionCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "DATAEXTRACTION"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

  int step() const { return step_; }

 private:
  StepResult run(Session& session, std::optional<std::string> file);

  std::optional<geom::Vec2> at_;
  std::optional<std::string> blocks_;
  bool combine_ = true;
  bool to_table_ = false;
  bool to_file_ = false;
  int step_ = 0;
};

}  // namespace quodra::engine
