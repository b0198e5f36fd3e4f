// The table cell calls and the typed TABLEDIT and TABLEEXPORT.
#include "engine/cmd/table/cell_calls.h"

#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/table_layout.h"
#include "doc/table/delimited_text.h"
#include "doc/table/table_formula.h"
#include "engine/args/call_args.h"
#include "engine/args/result_echo.h"
#include "engine/cmd/table/table_calls.h"
#include "engine/cmd/table/table_edit.h"
#include "engine/cmd/table/table_editors.h"
#include "engine/files/guarded_files.h"
#include "engine/forms/color_json.h"
#include "engine/session/document_views.h"
#include "engine/session/script_watch.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Finds the table cell under a point and turns loosely typed JSON arguments into checked calls
// that style cells, edit them, build formulas and export a table as delimited text. Cell edits end
// in table_set_api: the point edit and the formula builder only fill in its arguments, and typed
// TABLEDIT calls it with the cell it picked. The two typed commands are small state machines: an
// optional member stays empty until a pick succeeds and decides both the prompt and how input is
// read. They keep a handle rather than a table pointer, so the table is looked up again in the
// current drawing at each step.
std::string trimmed_text(const Json* v) {
  return v && v->is_string() ? std::string(base::trim_ascii(v->get_ref<const std::string&>())) : std::string();
}

// A JSON list of exactly two numbers.
std::optional<geom::Vec2> two_number_point(const Json* v) {
  // An absent argument and a malformed one both give no point, so tabledit_api then works from
  // handle, row and col.
  if (!v) return std::nullopt;
  auto p = point_pair_from_json(base::JsonValue(*v));
  return p ? std::optional<geom::Vec2>(*p) : std::nullopt;
}

// A keyword counts as typed text too. The pointer refers into `in`, so it must not outlive that
// input; null means the input was neither text nor keyword.
const std::string* typed_text(const CommandInput& in) {
  if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) return &t->text;
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) return &k->text;
  return nullptr;
}

// A point and a pick both carry a position, and callers treat them alike.
std::optional<geom::Vec2> input_point(const CommandInput& in) {
  if (const auto* p = std::get_if<CommandInput::Point>(&in.v)) return geom::Vec2{p->x, p->y};
  if (const auto* p = std::get_if<CommandInput::Pick>(&in.v)) return p->pick.point;
  return std::nullopt;
}

// TABLEDIT: one pick, one answer, one cell.
class TableEditCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "TABLEDIT"; }

  Prompt prompt(Session& session) override {
    if (!hit_) return new_prompt("Pick a table cell", true, false, false, false, true);
    Prompt p = new_prompt("Enter text for cell " + doc::format_cell_reference(hit_->row, hit_->col) + " (=formula)",
                          false, false, true, false, true);
    p.literal_text = true;
    const DocumentSlot* doc = session.current_document();
    // The table may have changed since the pick, so the handle is looked up afresh and both
    // indexes are checked. If the cell is gone, the prompt just has no default.
    if (const doc::Table* t = doc && doc->drawing ? stored_table(*doc->drawing, hit_->handle) : nullptr;
        t && hit_->row < t->cells.size() && hit_->col < t->cells[hit_->row].size()) {
      const doc::TableCell& cell = t->cells[hit_->row][hit_->col];
      // A formula cell offers its source, not its result: a cell holding =1+1 suggests "=1+1"
      // rather than "2".
      const std::string& shown = cell.formula ? *cell.formula : cell.text;
      if (!shown.empty()) p.default_keyword = shown;
    }
    return p;
  }

  // The first successful pick sets the cell, and the first text that table_set_api accepts ends
  // the command.
  StepResult input(Session& session, const CommandInput& in) override {
    if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
    // Enter after a pick finishes without writing, so the default shown in the prompt is not
    // stored again. Before a pick there is nothing to finish, so it cancels.
    if (std::holds_alternative<CommandInput::Enter>(in.v)) return hit_ ? Step::Done : Step::Cancel;
    if (!hit_) {
      if (auto p = input_point(in)) {
        hit_ = table_cell_at_point(session, *p);
        if (!hit_) echo_refused_input(session, "No table cell there.");
      }
      // After a miss hit_ is still empty, so the next prompt asks for a cell again.
      return Step::Continue;
    }
    const std::string* text = typed_text(in);
    // Once a cell is picked, a further point is ignored and does not move the pick.
    if (!text) return Step::Continue;
    HandlerResult r = table_set_api(session, Json{{"handle", doc::handle_hex(hit_->handle)},
                                                  {"row", hit_->row},
                                                  {"col", hit_->col},
                                                  {"text", *text}});
    if (r) return Step::Done;
    // A refused text, such as an incomplete formula, comes back as an error while hit_ stays set,
    // so the user can type another text for the same cell.
    return std::unexpected(CommandError::message(r.error().text()));
  }

 private:
  // Empty while the command waits for a pick. Once set it is not cleared, so one run edits one
  // cell.
  std::optional<TableCellHit> hit_;
};

// A missing or non-string separator means a comma, but a string outside the accepted set is
// refused. The match is exact: "TAB" and "tab " both fail.
std::expected<char, CommandError> export_separator(const Json& args) {
  const Json* v = arg_member(args, "separator");
  if (!v || !v->is_string()) return ',';
  const std::string& s = v->get_ref<const std::string&>();
  if (s == "tab") return '\t';
  if (s == "\t" || s == "," || s == ";") return s[0];
  // Dumping the text as JSON quotes and escapes it, so stray blanks or control characters show up
  // in the message.
  return std::unexpected(invalid_params("tableexport", "unsupported separator " + Json(s).dump() +
                                                           " (\",\", \";\" or tab)"));
}

// TABLEEXPORT: a table, then the file.
class TableExportCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "TABLEEXPORT"; }

  Prompt prompt(Session& session) override {
    if (!table_) return select_table_prompt();
    Prompt p = new_prompt("Enter file name", false, false, true, false, true);
    p.literal_text = true;
    p.default_keyword = default_export_path(session.current_document());
    return p;
  }

  StepResult input(Session& session, const CommandInput& in) override {
    // While no table is chosen, this step also handles Enter and Esc; the checks below apply to
    // the file name only.
    if (!table_) return choose_table_step(session, in, table_);
    if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
    const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
    std::string path;
    // Enter takes the same path that the prompt offered, worked out again from the current
    // document.
    if (enter) path = default_export_path(session.current_document());
    else if (const std::string* text = typed_text(in)) path = std::string(base::trim_ascii(*text));
    else return Step::Continue;
    HandlerResult r = tableexport_api(session, Json{{"handle", doc::handle_hex(*table_)}, {"path", path}});
    // A file that cannot be written ends the command with the reason rather than asking again.
    if (!r) return finish_refused(session, r.error().text());
    echo_result_message(session, *r);
    return Step::Done;
  }

 private:
  // Filled in by choose_table_step through a reference. Once it is set, prompt and input move on
  // to the file name.
  std::optional<doc::Handle> table_;
};

}  // namespace

std::optional<TableCellHit> table_cell_at_point(const Session& session, geom::Vec2 p) {
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::nullopt;
  const doc::Drawing& d = *doc->drawing;
  const doc::EntityStore* space = &d.model;
  // A paper layout is searched only when no viewport is active in it; otherwise the work goes to
  // model space.
  if (doc->current_layout && !active_viewport(*doc)) {
    // Cleared first so that a layout name with no match ends in "no hit" instead of a search of
    // model space.
    space = nullptr;
    for (const doc::DrawingLayout& l : d.layouts)
      if (l.name == *doc->current_layout) {
        space = &l.entities;
        break;
      }
    if (!space) return std::nullopt;
  }
  std::optional<TableCellHit> hit;
  space->for_each([&](const doc::Entity& e) {
    // The visit goes on after a hit, so this keeps the first table found when several overlap.
    if (hit) return;
    if (const auto* t = e.kind.get_if<doc::Table>())
      if (auto cell = doc::table_cell_at(*t, p)) hit = TableCellHit{e.handle, cell->first, cell->second};
  });
  return hit;
}

Prompt select_table_prompt() {
  Prompt p = new_prompt("Select a table", true, false, false, true, true);
  p.single_object = true;
  return p;
}

// Continue is returned whether or not a table was chosen, so the caller must look at `table` to
// tell. Input that is neither a selection nor a position is passed over without a message.
Step choose_table_step(Session& session, const CommandInput& in, std::optional<doc::Handle>& table) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v) || std::holds_alternative<CommandInput::Enter>(in.v))
    return Step::Cancel;
  if (const auto* sel = std::get_if<CommandInput::Handles>(&in.v)) {
    table = first_table_of(session, sel->handles);
    if (!table) echo_refused_input(session, "The object is not a table.");
  } else if (auto p = input_point(in)) {
    if (auto hit = table_cell_at_point(session, *p)) table = hit->handle;
    else echo_refused_input(session, "No table there.");
  }
  return Step::Continue;
}

std::optional<doc::Handle> first_table_of(const Session& session, const std::vector<doc::Handle>& handles) {
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::nullopt;
  // The order of the given handles decides, and handles that are not tables are skipped: a line
  // followed by two tables gives the first of those tables.
  for (doc::Handle h : handles)
    if (stored_table(*doc->drawing, h)) return h;
  return std::nullopt;
}

HandlerResult table_cellstyle_api(Session& session, const Json& args) {
  constexpr std::string_view id = "table.cellstyle";
  const Json* style = arg_member(args, "style");
  if (!style) return std::unexpected(invalid_params(id, "`style` (cell style name) is required"));
  // Null is let through on purpose: it becomes an empty name below, which clears the style, while
  // a missing `style` is refused above.
  if (!style->is_null() && !style->is_string())
    return std::unexpected(invalid_params(id, "`style` must be a cell style name"));
  const std::string name = trimmed_text(style);
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  // A copy, so the list does not depend on the drawing staying in place while the session is being
  // edited.
  const std::vector<doc::TableStyle> styles = doc->drawing->table_styles;
  return apply_table_cell_style(session, args, id, styles, name);
}

HandlerResult tabledit_api(Session& session, const Json& args) {
  // Keys are assigned below, and nlohmann::json throws when a string key is used on a value such
  // as an array or a number.
  Json call = args.is_object() ? args : Json::object();
  if (auto p = two_number_point(arg_member(args, "at"))) {
    auto hit = table_cell_at_point(session, *p);
    // A valid point that hits no cell is refused even when handle, row and col were also given;
    // there is no fallback to them.
    if (!hit) return std::unexpected(invalid_params("tabledit", "no table cell at that point"));
    // The hit overwrites any handle, row and col from the caller, so the point wins.
    call["handle"] = doc::handle_hex(hit->handle);
    call["row"] = hit->row;
    call["col"] = hit->col;
  }
  // Later refusals come from table_set_api and therefore name `table.set`, not `tabledit`.
  return table_set_api(session, call);
}

// Builds the formula text from the function and its arguments, then stores it through
// table_set_api. A missing or non-string function means sum.
HandlerResult table_formula_api(Session& session, const Json& args) {
  constexpr std::string_view id = "table.formula";
  std::string function = "sum";
  if (const Json* f = arg_member(args, "function"); f && f->is_string()) {
    function = std::string(base::trim_ascii(f->get_ref<const std::string&>()));
    for (char& c : function) c = base::ascii_lower(c);
  }
  const auto row = arg_unsigned(args, "row");
  if (!row) return std::unexpected(invalid_params(id, "`row` is required"));
  const auto col = arg_unsigned(args, "col");
  if (!col) return std::unexpected(invalid_params(id, "`col` is required"));
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  bool title = false, header = false;
  // Only looks for the title and header flags. A missing or bad handle leaves both false here, and
  // table_set_api receives the handle as given.
  if (const Json* h = arg_member(args, "handle"); h && h->is_string())
    if (auto handle = hex_handle_text(h->get_ref<const std::string&>()))
      if (const doc::Table* t = stored_table(*doc->drawing, *handle)) {
        title = t->title;
        header = t->header;
      }
  // The first name is matched against the lower-cased input, the second is the spelling written
  // into the formula.
  static constexpr std::pair<std::string_view, std::string_view> kAggregates[] = {
      {"sum", "Sum"}, {"average", "Average"}, {"count", "Count"}, {"min", "Min"}, {"max", "Max"}};
  std::string formula;
  const auto* aggregate = std::find_if(std::begin(kAggregates), std::end(kAggregates),
                                       [&](const auto& a) { return a.first == function; });
  if (aggregate != std::end(kAggregates)) {
    std::string range;
    if (const Json* r = arg_member(args, "range"); r && r->is_string()) {
      range = std::string(base::trim_ascii(r->get_ref<const std::string&>()));
    } else {
      // The cells above: from the first data row down to the row above this one.
      const std::uint64_t first = (title ? 1 : 0) + (header ? 1 : 0);
      // With a title and a header the first data row is 2. Row 5, column 1 gives B3:B5, while row
      // 2 is refused. Row 0 is refused too, which keeps *row - 1 below from wrapping around.
      if (first >= *row) return std::unexpected(invalid_params(id, "`range` is required (no data cells above this one)"));
      range = doc::format_cell_reference(first, *col) + ":" + doc::format_cell_reference(*row - 1, *col);
    }
    formula = "=" + std::string(aggregate->second) + "(" + range + ")";
  } else if (function == "cell") {
    const Json* c = arg_member(args, "cell");
    if (!c || !c->is_string()) return std::unexpected(invalid_params(id, "`cell` (e.g. \"A1\") is required"));
    const std::string& written = c->get_ref<const std::string&>();
    const std::string trimmed(base::trim_ascii(written));
    if (!doc::parse_cell_reference(trimmed)) return std::unexpected(invalid_params(id, "invalid cell " + written));
    // Case and $ signs are kept as written, so " $a$3 " becomes "=$a$3".
    formula = "=" + trimmed;
  } else if (function == "equation") {
    const Json* e = arg_member(args, "expression");
    if (!e || !e->is_string()) return std::unexpected(invalid_params(id, "`expression` is required"));
    const std::string trimmed(base::trim_ascii(e->get_ref<const std::string&>()));
    // The equals sign is added only when it is absent: "A3*2" and "=A3*2" give the same formula.
    formula = trimmed.starts_with('=') ? trimmed : "=" + trimmed;
  } else {
    return std::unexpected(invalid_params(
        id, "unknown function " + function + " (sum, average, count, min, max, cell, equation)"));
  }
  Json call = args;
  // Replaces any `formula` the caller passed, while handle, row and col go on unchanged.
  call["formula"] = formula;
  HandlerResult r = table_set_api(session, call);
  if (!r) return r;
  (*r)["formula"] = formula;
  return r;
}

HandlerResult tableexport_api(Session& session, const Json& args) {
  constexpr std::string_view id = "tableexport";
  auto handle = table_handle_arg(session, args, id);
  if (!handle) return std::unexpected(handle.error());
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::Table* stored = stored_table(*doc->drawing, *handle);
  if (!stored) return std::unexpected(invalid_params(id, "object is not a table"));
  const doc::Table table = *stored;
  // Checked before the file is written, so a bad separator leaves no file behind.
  auto separator = export_separator(args);
  if (!separator) return std::unexpected(separator.error());
  const std::string text = doc::table_delimited_text(table, *separator);
  Json result{{"handle", doc::handle_hex(*handle)},
              {"rows", table.cells.size()},
              {"cols", table.col_widths.size()},
              {"csv", text}};
  // A missing or blank path means no file: the text comes back in `csv` alone, without `path` or
  // `message`.
  if (const std::string path = trimmed_text(arg_member(args, "path")); !path.empty()) {
    // A failed write refuses the whole call, so the caller does not get the text either.
    if (auto w = write_table_export_file(path, text); !w) return std::unexpected(invalid_params(id, w.error()));
    result["path"] = path;
    result["message"] = "Table exported to " + path + ".";
  }
  return result;
}

std::string default_export_path(const DocumentSlot* doc) {
  if (!doc || !doc->path || doc->path->empty()) return "table.csv";
  // Replaces the last extension, or adds one where there is none: /plans/site.dwg and /plans/site
  // both give /plans/site.csv.
  return std::filesystem::path(*doc->path).replace_extension("csv").string();
}

std::expected<CommandPtr, CommandError> new_tabledit_command(Session&) { return std::make_unique<TableEditCommand>(); }

std::expected<CommandPtr, CommandError> new_tableexport_command(Session&) {
  return std::make_unique<TableExportCommand>();
}

}  // namespace quodra::engine
