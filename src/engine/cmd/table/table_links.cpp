// Table breaks and data links.
#include "engine/cmd/table/table_links.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/table_layout.h"
#include "doc/table/delimited_text.h"
#include "engine/args/call_args.h"
#include "engine/cmd/table/cell_calls.h"
#include "engine/cmd/table/table_edit.h"
#include "engine/cmd/table/table_editors.h"
#include "engine/files/file_access.h"
#include "engine/files/guarded_files.h"
#include "engine/files/stored_paths.h"
#include "engine/selection/object_selection.h"
#include "engine/selection/object_selection_command.h"
#include "engine/session/session.h"
#include "engine/units/unit_parse.h"

namespace quodra::engine {

namespace {

// Turns JSON arguments, or the answers typed at a prompt, into changes to a table's breaks and to
// its link with a delimited text file. The break path checks its sizes and direction into a
// TableBreakChange before the edit runs, and the typed command builds the same JSON and goes
// through the same handler. The link path stores the link first and then runs the refresh that the
// update command uses too, so file checks, decoding and parsing sit in one place. That refresh
// takes path and start row from the table itself, so the link has to be stored before it is
// called.
constexpr double kMaxBreakSize = 1e12;

// Zero and the limit itself both pass. The finite test matters for a Json built in code, which can
// hold an infinity or NaN that JSON text cannot spell.
bool break_size(const Json& v) {
  if (!v.is_number()) return false;
  const double d = v.get<double>();
  return std::isfinite(d) && d >= 0 && d <= kMaxBreakSize;
}

// A size key: absent or null gives none, a size in range its value, anything else the message.
std::expected<std::optional<double>, CommandError> optional_size_arg(const Json& args, std::string_view key) {
  const Json* v = arg_member(args, key);
  if (!v || v->is_null()) return std::nullopt;
  if (!break_size(*v)) return std::unexpected(invalid_params("table.break", "invalid " + std::string(key) + ": " + v->dump()));
  return v->get<double>();
}

// Checks run in the order height, spacing, heights, direction, and the first failure is the one
// reported. Keys not read here, such as enabled or repeatTop, are left to apply_table_breaks,
// which gets the whole args beside this change.
std::expected<TableBreakChange, CommandError> break_change(const Json& args) {
  constexpr std::string_view id = "table.break";
  TableBreakChange change;
  auto height = optional_size_arg(args, "height");
  if (!height) return std::unexpected(height.error());
  change.height = *height;
  auto spacing = optional_size_arg(args, "spacing");
  if (!spacing) return std::unexpected(spacing.error());
  change.spacing = *spacing;
  if (const Json* hs = arg_member(args, "heights"); hs && !hs->is_null()) {
    if (!hs->is_array()) return std::unexpected(invalid_params(id, "invalid heights: " + hs->dump()));
    // The emplace makes the list present even for an empty array, so `heights: []` gives a change
    // with zero heights, while an absent or null key gives a change with no list.
    std::vector<double>& out = change.heights.emplace();
    // Entries past the first 1000 are neither checked nor kept: 1001 entries with a string at the
    // end still succeed, with 1000 heights.
    for (std::size_t i = 0; i < hs->size() && i < 1000; ++i) {
      if (!break_size((*hs)[i])) return std::unexpected(invalid_params(id, "`heights` must be non-negative numbers"));
      out.push_back((*hs)[i].get<double>());
    }
  }
  // A direction that is not a string, such as 3, is passed over and leaves the change as it was,
  // whereas an unknown word is refused. The message shows the trimmed, lowered word, so "Up" is
  // reported as up.
  if (const Json* d = arg_member(args, "direction"); d && d->is_string()) {
    std::string dir(base::trim_ascii(d->get_ref<const std::string&>()));
    for (char& c : dir) c = base::ascii_lower(c);
    if (dir == "r" || dir == "right") change.direction = doc::BreakDirection::Right;
    else if (dir == "l" || dir == "left") change.direction = doc::BreakDirection::Left;
    else if (dir == "d" || dir == "down") change.direction = doc::BreakDirection::Down;
    else return std::unexpected(invalid_params(id, "invalid direction " + dir + " (right, left, down)"));
  }
  return change;
}

// TABLEBREAK: a table, then the largest height of a part (or Off).
class TableBreakCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "TABLEBREAK"; }

  Prompt prompt(Session&) override {
    if (!table_) return select_table_prompt();
    Prompt p = new_prompt("Enter maximum part height or", true, true, true, false, true);
    p.keywords = {"Off"};
    return p;
  }

  StepResult input(Session& session, const CommandInput& in) override {
    if (!table_) return choose_table_step(session, in, table_);
    if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
    const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
    // Enter leaves without calling the handler, so the table keeps the breaks it has.
    if (enter) return Step::Done;
    const std::string* text = nullptr;
    // Typed text and a chosen keyword end in the same string, so Off works either way. Other
    // input, such as a point, is ignored and the prompt stays.
    if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) text = &t->text;
    if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) text = &k->text;
    if (!text) return Step::Continue;
    const std::string_view answer = base::trim_ascii(*text);
    Json args{{"handle", doc::handle_hex(*table_)}};
    // Off sends enabled false and no height, so the change carries no new size. The single letter
    // o is enough, in either case.
    if (base::ascii_iequal(answer, "off") || base::ascii_iequal(answer, "o")) {
      args["enabled"] = false;
    } else if (auto h = parse_distance(answer); h && std::isfinite(*h) && *h > 0) {
      // Zero is refused at this prompt, although break_size lets a structured call pass it. The
      // upper limit is not tested here: a height above kMaxBreakSize is turned down by the
      // handler, which ends the command instead of asking again.
      args["height"] = *h;
      args["enabled"] = true;
    } else {
      // An error returned from here leaves the command running at the same prompt, so another
      // answer can be typed.
      return std::unexpected(CommandError::message("Requires a positive number or Off."));
    }
    HandlerResult r = table_break_api(session, args);
    // The table chosen cannot take the break (its layer was locked meanwhile, say): asking
    // again would only fail again.
    if (!r) return finish_refused(session, r.error().text());
    session_echo(session, "Table in " + std::to_string((*r)["parts"].get<std::uint64_t>()) + " part(s).");
    return Step::Done;
  }

 private:
  // Empty until the first step has chosen a table. Its state alone tells prompt and input which of
  // the two steps they are in.
  std::optional<doc::Handle> table_;
};

}  // namespace

HandlerResult table_break_api(Session& session, const Json& args) {
  auto change = break_change(args);
  if (!change) return std::unexpected(change.error());
  HandlerResult r = apply_table_breaks(session, args, "table.break", *change);
  if (!r) return r;
  // Looked up after the edit, so that the parts are counted on the changed table. If the table
  // cannot be found, the count falls back to 1.
  const DocumentSlot* doc = session.current_document();
  const auto handle = hex_handle_text((*r)["handle"].get<std::string>());
  const doc::Table* t = doc && doc->drawing && handle ? stored_table(*doc->drawing, *handle) : nullptr;
  (*r)["parts"] = t ? doc::table_fragments(*t).size() : 1;
  return r;
}

// The cells are touched last, after the document, link, path and file have passed, so a file that
// cannot be read leaves them as they were. Errors made here carry the id datalinkupdate even when
// datalink is the caller.
std::expected<std::pair<std::uint64_t, std::uint64_t>, CommandError> update_table_data_link(Session& session,
                                                                                           doc::Handle handle,
                                                                                           bool path_as_written) {
  constexpr std::string_view id = "datalinkupdate";
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::Table* t = stored_table(*doc->drawing, handle);
  if (!t) return std::unexpected(invalid_params(id, "object is not a table"));
  if (!t->data_link) return std::unexpected(invalid_params(id, "the table has no data link"));
  // Copied, because the path and start row are still used while the refresh edits the table that t
  // points into.
  const doc::DataLink link = *t->data_link;
  std::filesystem::path file = link.path;
  // A stored path may be relative to the drawing: a.tsv is looked for beside the drawing's own
  // file. A drawing without a path passes no file to the resolver, which can also refuse, as it
  // does for a path on another computer.
  if (!path_as_written) {
    std::optional<std::filesystem::path> drawing_file;
    if (doc->path && !doc->path->empty()) drawing_file = *doc->path;
    auto resolved = resolve_stored_path(link.path, drawing_file);
    if (!resolved)
      return std::unexpected(
          invalid_params(id, link.path + ": not opened, " + std::string(path_refusal_text(resolved.error()))));
    file = *resolved;
  }
  const std::string shown = path_as_written ? link.path : file.string();
  // Tested before the size is asked, so that neither size nor content is requested from the disk
  // while the flag is set.
  if (assistant_file_flag()) return std::unexpected(invalid_params(id, shown + ": " + std::string(kAssistantFileRefusal)));
  auto size = file_size_unless_assistant(file);
  if (!size) return std::unexpected(invalid_params(id, shown + ": " + size.error().message));
  // A file of exactly 8388608 bytes passes and one byte more is refused. The shift turns the limit
  // into megabytes for the message: 8388608 >> 20 is 8.
  if (*size > kMaxDataLinkBytes)
    return std::unexpected(invalid_params(id, shown + ": larger than " + std::to_string(kMaxDataLinkBytes >> 20) + " MB"));
  // Read under the same limit: the file may have grown since its size was asked.
  auto bytes = read_file_unless_assistant(file, kMaxDataLinkBytes);
  if (!bytes) return std::unexpected(invalid_params(id, shown + ": " + bytes.error().message));
  std::string text = base::utf8_lossy(*bytes);
  // A byte order mark left in place would become part of the first cell's text. It takes three
  // bytes in UTF-8.
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  const doc::DelimitedRows rows = doc::parse_delimited_text(text, doc::detect_separator(link.path, text));
  std::pair<std::uint64_t, std::uint64_t> counts;
  // The refresh fills counts with the table's whole size, not the file's: three lines placed from
  // row 1, below a title, give 4 rows.
  HandlerResult r = refresh_table_from_data_link(session, Json{{"handle", doc::handle_hex(handle)}}, id,
                                                 link.start_row, rows, counts);
  if (!r) return std::unexpected(r.error());
  return counts;
}

HandlerResult datalink_api(Session& session, const Json& args) {
  constexpr std::string_view id = "datalink";
  // Only the boolean true removes the link. False or a value of another type falls through to
  // linking, which then needs a path.
  if (const Json* rm = arg_member(args, "remove"); rm && rm->is_boolean() && rm->get<bool>()) {
    HandlerResult r = clear_table_data_link(session, args, id);
    if (!r) return r;
    return Json{{"removed", true}};
  }
  const Json* p = arg_member(args, "path");
  // An absent path, one that is not a string and one of blanks only all become the empty string,
  // and so share one refusal.
  const std::string path = p && p->is_string() ? std::string(base::trim_ascii(p->get_ref<const std::string&>())) : "";
  if (path.empty()) return std::unexpected(invalid_params(id, "`path` of a CSV file is required"));
  // A typed path is stored absolute, taken against the folder it was typed in, so that
  // the link still finds its file when the drawing is saved elsewhere.
  std::error_code ec;
  std::filesystem::path here = std::filesystem::current_path(ec);
  auto typed = resolve_typed_path(path, ec ? std::nullopt : std::optional<std::filesystem::path>(here));
  if (!typed) return std::unexpected(invalid_params(id, path + ": " + std::string(path_refusal_text(typed.error()))));
  HandlerResult linked = set_table_data_link(session, args, id, typed->string(), arg_unsigned(args, "startRow"));
  if (!linked) return linked;
  const auto handle = hex_handle_text((*linked)["handle"].get<std::string>());
  if (!handle) return std::unexpected(invalid_params(id, "no table"));
  // The path was made absolute above, so it is opened as written and not resolved against the
  // drawing's folder.
  auto counts = update_table_data_link(session, *handle, true);
  if (!counts) return std::unexpected(counts.error());
  return Json{{"handle", doc::handle_hex(*handle)}, {"rows", counts->first}, {"cols", counts->second}};
}

// A handles array wins over handle, and only without either are all linked tables taken. An empty
// array still counts as a list, so it updates nothing rather than everything.
HandlerResult datalinkupdate_api(Session& session, const Json& args) {
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::Drawing& d = *doc->drawing;
  auto linked = [&](doc::Handle h) {
    const doc::Table* t = stored_table(d, h);
    return t && t->data_link;
  };
  // All targets are gathered before the first refresh, because a refresh edits the drawing whose
  // stores are walked here.
  std::vector<doc::Handle> targets;
  const Json* list = arg_member(args, "handles");
  const Json* one = arg_member(args, "handle");
  if (list && list->is_array()) {
    // Entries that are not strings, not handles or not linked tables are dropped without an error.
    // Duplicates stay, so a table listed twice is refreshed twice.
    for (const Json& v : *list)
      if (v.is_string())
        if (auto h = hex_handle_text(v.get_ref<const std::string&>()); h && linked(*h)) targets.push_back(*h);
  } else if (one && one->is_string()) {
    if (auto h = hex_handle_text(one->get_ref<const std::string&>()); h && linked(*h)) targets.push_back(*h);
  } else {
    auto collect = [&](const doc::EntityStore& store) {
      store.for_each([&](const doc::Entity& e) {
        if (const auto* t = e.kind.get_if<doc::Table>(); t && t->data_link) targets.push_back(e.handle);
      });
    };
    collect(d.model);
    for (const doc::DrawingLayout& l : d.layouts) collect(l.entities);
  }
  std::uint64_t updated = 0;
  Json errors = Json::array();
  std::string message;
  // A failed link does not stop the others. It adds one entry to errors and one line to the
  // message, and the call as a whole still succeeds.
  for (doc::Handle h : targets) {
    if (auto r = update_table_data_link(session, h, false)) {
      ++updated;
    } else {
      errors.push_back(r.error().text());
      message += "\n" + r.error().text();
    }
  }
  message = std::to_string(updated) + " data link(s) updated." + message;
  return Json{{"updated", updated}, {"errors", errors}, {"message", message}};
}

std::expected<CommandPtr, CommandError> new_tablebreak_command(Session&) {
  return std::make_unique<TableBreakCommand>();
}

// DATALINKUPDATE: objects, then the refresh of the linked tables among them.
std::expected<CommandPtr, CommandError> new_datalinkupdate_command(Session&) {
  return std::make_unique<ObjectSelectionCommand>("datalinkupdate", "DATALINKUPDATE");
}

// datalink has no factory here, so it is offered as a structured call only, while the other two
// can also run as interactive commands.
QUODRA_CATALOG_LIST std::vector<CommandSpec> table_break_command_specs() {
  return {
      CommandSpec{.id = "table.break",
                  .title = "Table Breaks",
                  .argument_text = "{handle, enabled?, direction?: right|left|down, repeatTop?, repeatBottom?, height? "
                                   "(largest part height), heights?: [first parts], spacing?, resetPositions?: bool} "
                                   "\u2192 {parts}",
                  .factory = new_tablebreak_command,
                  .precondition = require_document,
                  .handler = table_break_api,
                  .edits_drawing = true},
      CommandSpec{.id = "datalink",
                  .title = "Data Link...",
                  .menu_path = {"Insert", "Data Link..."},
                  .argument_text = "{handle, path (.csv, .txt/.tsv tab-separated), startRow? (default: below the "
                                   "title), remove?: bool} \u2192 {rows, cols}",
                  .precondition = require_document,
                  .handler = datalink_api,
                  .edits_drawing = true},
      CommandSpec{.id = "datalinkupdate",
                  .title = "Update Data Links",
                  .argument_text = "{handles?} (default: every linked table) \u2192 {updated}",
                  .factory = new_datalinkupdate_command,
                  .precondition = require_document,
                  .handler = datalinkupdate_api,
                  .edits_drawing = true},
  };
}

}  // namespace quodra::engine
