// The TABLE command.
#include "engine/cmd/table/table_command.h"

#include <cmath>
#include <string>

#include "doc/table/table_grid.h"
#include "engine/cmd/table/table_edit.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/session.h"
#include "engine/units/unit_parse.h"

namespace quodra::engine {

namespace {

// Asks for a column count, a data-row count and an insertion point, and adds one table to the
// current space. The two optional counts are the whole state: `prompt`, `input` and `preview` each
// look at which of them is set, so they agree on the current question. `table_at` dereferences
// both and may run only once both are set.
class TableCommand : public InteractiveCommand {
 public:
  explicit TableCommand(doc::TableStyle style) : style_(std::move(style)) {}

  std::string_view name() const override { return "TABLE"; }

  Prompt prompt(Session&) override {
    // The defaults shown here, 5 and 1, are repeated as numbers in `input`, which does not read
    // the prompt. Change both together.
    if (!columns_) return count_prompt("Enter number of columns", "5");
    if (!rows_) return count_prompt("Enter number of data rows", "1");
    return new_prompt("Specify insertion point", true, false, false, false, true);
  }

  StepResult input(Session& session, const CommandInput& in) override {
    if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
    const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
    if (!columns_ || !rows_) {
      // Once `columns_` is set, the answer being read is the row count, so the row limit applies.
      const std::uint64_t bound = columns_ ? doc::kMaxTableRows : doc::kMaxTableCols;
      // Enter takes the default without passing through `typed_count`.
      std::optional<std::uint64_t> n = enter ? std::optional<std::uint64_t>(columns_ ? 1 : 5) : typed_count(in, bound);
      if (!n) {
        return std::unexpected(CommandError::message("Requires an integer between 1 and " + std::to_string(bound) + "."));
      }
      (columns_ ? rows_ : columns_) = *n;
      return Step::Continue;
    }
    // Enter at the point question ends the command without adding a table.
    if (enter) return Step::Done;
    const auto* pt = std::get_if<CommandInput::Point>(&in.v);
    if (!pt) return Step::Continue;
    auto h = add_entity_to_current_space(session, doc::EntityKind(table_at({pt->x, pt->y})));
    if (!h) return std::unexpected(h.error());
    return Step::Done;
  }

  std::vector<doc::EntityKind> preview(Session&, geom::Vec2 cursor) override {
    if (!columns_ || !rows_) return {};
    return {doc::EntityKind(table_at(cursor))};
  }

 private:
  static Prompt count_prompt(std::string_view text, std::string fallback) {
    Prompt p = new_prompt(text, false, true, false, false, true);
    p.default_keyword = std::move(fallback);
    return p;
  }

  // A typed count from 1 to the bound, rounded to the nearest whole number.
  static std::optional<std::uint64_t> typed_count(const CommandInput& in, std::uint64_t bound) {
    const std::string* text = nullptr;
    if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) text = &t->text;
    if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) text = &k->text;
    if (!text) return std::nullopt;
    const std::optional<double> v = parse_distance(*text);
    // NaN is neither below 1 nor above the bound, so it needs the finite test. The range is
    // checked before rounding: 2.5 becomes 3, but 0.6 is refused although it would round to 1.
    if (!v || !std::isfinite(*v) || *v < 1 || *v > static_cast<double>(bound)) return std::nullopt;
    return static_cast<std::uint64_t>(std::round(*v));
  }

  doc::Table table_at(geom::Vec2 at) const {
    doc::TableBuildInput in;
    in.x = at.x;
    in.y = at.y;
    in.rows = static_cast<std::size_t>(*rows_);
    in.cols = static_cast<std::size_t>(*columns_);
    // One blank text per column gives the table an empty header row on top of the data rows, so 1
    // data row makes 2 rows in all.
    if (style_.header) in.header = std::vector<std::string>(in.cols);
    return doc::build_table_geometry(style_, in);
  }

  std::optional<std::uint64_t> columns_;
  std::optional<std::uint64_t> rows_;
  doc::TableStyle style_;
};

}  // namespace

// The style is read once, when the command starts, so the preview and the stored table use the
// same one.
std::expected<CommandPtr, CommandError> table_command_factory(Session& session) {
  return std::make_unique<TableCommand>(current_table_style(session));
}

}  // namespace quodra::engine
