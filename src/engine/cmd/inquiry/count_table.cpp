// The count table: a title, a Name/Count header and one row per counted block.
#include "engine/cmd/inquiry/count_table.h"

#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "doc/table/table_grid.h"
#include "doc/table_style.h"
#include "engine/args/call_args.h"
#include "engine/args/result_echo.h"
#include "engine/cmd/inquiry/block_count.h"
#include "engine/cmd/inquiry/inquiry_helpers.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/prompt.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Counts block references in a chosen scope and places the result as a table entity in the current
// space. A click in the interactive command is packed into a JSON "at" argument and sent to the
// same handler that serves structured calls, so both routes share one set of checks and one way of
// building. The handler reads its arguments, counts, lays out the geometry in a style taken from
// the drawing and then adds the entity. The catalog entry ties the command factory and the handler
// together.
constexpr std::string_view kCountTableName = "counttable";

// CTABLESTYLE's style in any letter case, else the drawing's first, else the standard one.
doc::TableStyle count_table_style(const doc::Drawing& d) {
  const std::string name = doc::header_text_or(d.header, "CTABLESTYLE", "Standard");
  // The style is returned by value, so the table built from it does not depend on the drawing's
  // style list.
  for (const doc::TableStyle& t : d.table_styles)
    if (base::ascii_iequal(t.name, name)) return t;
  // front() on an empty vector is undefined, which is why the empty list is tested first.
  return d.table_styles.empty() ? doc::standard_table_style() : d.table_styles.front();
}

class CountTableCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return "COUNTTABLE"; }
  Prompt prompt(Session&) override { return new_prompt("Specify insertion point", true, false, false, false, true); }
  // Enter ends the command without a table, and input that yields no point keeps the prompt open.
  // The first point finishes the command, or ends it with the handler's error.
  StepResult input(Session& s, const CommandInput& in) override {
    if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
    if (std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Done;
    const auto p = clicked_point(in);
    if (!p) return Step::Continue;
    // With "at" as the sole argument, nested counting stays on and the scope is whatever
    // count_scope_from_args gives when none is named.
    auto r = counttable_handler(s, Json{{"at", Json::array({finite_or_null(p->x), finite_or_null(p->y)})}});
    if (!r) return std::unexpected(r.error());
    echo_result_message(s, *r);
    return Step::Done;
  }
};

std::expected<CommandPtr, CommandError> new_counttable_command(Session&) {
  return std::make_unique<CountTableCommand>();
}

}  // namespace

// std::map iterates in byte order, so capitals sort before small letters: {"door": 3, "Window":
// 12} gives {"Window", "12"}, then {"door", "3"}.
std::vector<std::vector<std::string>> count_table_rows(const std::map<std::string, std::uint64_t>& counts) {
  std::vector<std::vector<std::string>> rows;
  rows.reserve(counts.size());
  for (const auto& [block, count] : counts) rows.push_back({block, std::to_string(count)});
  return rows;
}

// Nothing is added to the drawing until the point, the scope, the document and a non-empty count
// are all settled, so a refusal on any of them inserts no table.
HandlerResult counttable_handler(Session& session, const Json& args) {
  auto at = require_point_arg(args, "at", kCountTableName);
  if (!at) return std::unexpected(at.error());
  auto scope = count_scope_from_args(session, kCountTableName, args, false);
  if (!scope) return std::unexpected(scope.error());
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  bool nested = true;
  // A "nested" value that is not a boolean is ignored rather than refused: {"nested": 0} still
  // counts nested references.
  if (args.is_object() && !args.empty()) {
    const auto it = args.find("nested");
    if (it != args.end() && it->is_boolean()) nested = it->get<bool>();
  }

  const BlockCountResult r = count_block_references(*slot->drawing, *scope, nested, std::nullopt);
  // A scope without references is an error, so a table with headings and no rows is not inserted.
  if (r.counts.empty())
    return std::unexpected(
        invalid_params(kCountTableName, fmt::format("No block references in {}.", count_scope_label(*scope))));

  doc::TableBuildInput input;
  input.x = at->x;
  input.y = at->y;
  // Title and header are passed separately, so this is the number of data rows. It must equal the
  // size of cells, and cols must match both the two headings and the pairs made by
  // count_table_rows.
  input.rows = r.counts.size();
  input.cols = 2;
  input.title = "Block Count";
  input.header = std::vector<std::string>{"Name", "Count"};
  input.cells = count_table_rows(r.counts);
  doc::Table table = doc::build_table_geometry(count_table_style(*slot->drawing), input);

  // The drawing is read for the style before this edit; afterwards the reply uses just the count
  // result and the new handle.
  auto handle = add_entity_to_current_space(session, std::move(table));
  if (!handle) return std::unexpected(handle.error());
  // Message and rows give the number of distinct blocks, not of references: 3 doors and 12 windows
  // report 2.
  return Json{{"handle", doc::handle_hex(*handle)},
              {"message", fmt::format("Table of {} block(s) inserted.", r.counts.size())},
              {"rows", r.counts.size()},
              {"selfCheck", count_self_check(r)}};
}

QUODRA_CATALOG_LIST CommandSpec counttable_entry() {
  CommandSpec s;
  s.id = "counttable";
  s.title = "Count Table";
  s.argument_text = "{at: [x,y], space?: current (default)|model|all|<layout>, nested?: bool} \u2192 {handle}: a table of the block counts";
  s.factory = &new_counttable_command;
  s.precondition = &require_document;
  s.handler = &counttable_handler;
  s.edits_drawing = true;
  return s;
}

}  // namespace quodra::engine
