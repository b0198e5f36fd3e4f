/*
 * Reports and changes the plot style names of objects and the style that new objects get, held in
 * the header variable CPLOTSTYLE. The typed command takes the selection when it is built, asks for
 * a name and passes both to the `plotstyle` call, so the checks of a change stand in one place,
 * plotstyle_handler. That handler works on a second reference to the drawing and puts it into the
 * document slot once every object has been handled. Changes need a drawing in named mode, while
 * the report works in both modes.
 */
#include "engine/cmd/pagesetup/plot_style_command.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"
#include "doc/header_vars.h"
#include "doc/plot_style_lookup.h"
#include "doc/plot_style_mode.h"
#include "doc/store_walks.h"
#include "engine/args/arg_helpers.h"
#include "engine/args/call_args.h"
#include "engine/cmd/pagesetup/typed_failures.h"
#include "engine/plotting/plot_style_warnings.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "engine/sysvars/drawing_helpers.h"
#include "engine/sysvars/sysvar_tables.h"

namespace quodra::engine {

namespace {

constexpr std::string_view kPlotstyleCmd = "plotstyle";
// Worded without a capital or a full stop because it is used twice: as it stands in the call's
// error, and inside a sentence by PlotStyleCommand::start.
constexpr std::string_view kColorDependent =
    "this drawing uses colour-dependent plot styles, so objects print by their colour (CONVERTPSTYLES converts it to "
    "named plot styles)";

// The result points into `table`, so it is valid only while that table lives and its styles are
// not changed. Null means that no style has the name.
const doc::PlotStyle* find_plot_style_in_table(const doc::PlotStyleTable& table, std::string_view name) {
  for (const doc::PlotStyle& s : table.styles)
    if (base::ascii_iequal(s.name, name)) return &s;
  return nullptr;
}

std::string trimmed(std::string_view text) { return std::string(base::trim_unicode(text)); }

}  // namespace

std::string current_plot_style(const Session& session) {
  const DocumentSlot* slot = session.current_document();
  if (!slot) return "ByLayer";
  const doc::HeaderValue* v = doc::header_var(slot->drawing->header, "CPLOTSTYLE");
  const std::string* text = v ? std::get_if<std::string>(v) : nullptr;
  return text ? *text : "ByLayer";
}

std::optional<doc::PlotStyleTable> current_layout_plot_style_table(const Session& session) {
  const DocumentSlot* slot = session.current_document();
  if (!slot) return std::nullopt;
  return doc::layout_plot_style_table(*slot->drawing, slot->current_layout);
}

namespace {

// What new objects get, how the drawing prints and the named styles it offers: the
// styles of the named tables the layouts use, or of every named table there is when
// no layout uses one.
Json plot_style_report(const Session& session, const doc::Drawing& d) {
  const PlotStyleMode mode = plot_style_mode(d);
  const std::optional<doc::PlotStyleTable> current_table = current_layout_plot_style_table(session);
  std::vector<doc::PlotStyleTable> tables;
  // Two layouts with the same table add it twice; the check on `seen` below drops the repeated
  // style names.
  for (const doc::DrawingLayout& l : d.layouts)
    if (auto t = doc::find_plot_style_table(d, l.plot_settings.plot_style_table); t && t->kind == doc::PlotStyleKind::Named)
      tables.push_back(std::move(*t));
  if (tables.empty())
    for (const std::string& n : doc::plot_style_table_names(d))
      if (auto t = doc::find_plot_style_table(d, n); t && t->kind == doc::PlotStyleKind::Named) tables.push_back(std::move(*t));
  Json styles = Json::array();
  std::vector<std::string> seen;
  for (const doc::PlotStyleTable& t : tables)
    for (const doc::PlotStyle& st : t.styles) {
      // Names that differ only in ASCII case count as one, and the first spelling stays: tables
      // with Normal, Thick and normal, Thin give Normal, Thick, Thin.
      if (std::ranges::any_of(seen, [&](const std::string& n) { return base::ascii_iequal(n, st.name); })) continue;
      seen.push_back(st.name);
      styles.push_back(st.name);
    }
  // In colour-dependent mode the current style is given as ByColor, whatever CPLOTSTYLE still
  // holds.
  return Json{{"current", mode == PlotStyleMode::ColorDependent ? std::string("ByColor") : current_plot_style(session)},
              {"mode", mode == PlotStyleMode::Named ? "named" : "colorDependent"},
              {"styles", std::move(styles)},
              {"table", current_table ? Json(current_table->name) : Json(nullptr)}};
}

}  // namespace

// The arguments choose one of three jobs: no name reports, a name without handles sets CPLOTSTYLE,
// and a name with handles sets those objects. The name is checked before the document, so a bad
// name is refused even when no drawing is open.
HandlerResult plotstyle_handler(Session& session, const Json& args) {
  std::optional<std::string> name;
  if (args.is_object() && args.contains("name")) {
    const Json& v = args["name"];
    // A null `name` is refused here and does not count as a missing one, so it can't turn a change
    // into a report.
    if (!v.is_string()) return std::unexpected(invalid_params_str(kPlotstyleCmd, "`name` must be a plot style name"));
    // From here on the normalised name is used: "BYBLOCK" becomes "ByBlock", and spaces around a
    // name are dropped.
    name = normalize_plot_style_name(v.get_ref<const std::string&>());
    if (!name)
      return std::unexpected(invalid_params_str(
          kPlotstyleCmd, "a plot style is ByLayer, ByBlock or a style name (not empty, without <>/\\\":;?*|,=` or a "
                         "leading *)"));
  }
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  // This has to come before the mode check, or a colour-dependent drawing could not be reported
  // on.
  if (!name) return plot_style_report(session, *slot->drawing);
  if (plot_style_mode(*slot->drawing) == PlotStyleMode::ColorDependent)
    return std::unexpected(invalid_params(kPlotstyleCmd, std::string(kColorDependent)));
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  if (handles->empty()) {
    doc::set_header_text(doc::drawing_make_mut(slot->drawing).header, "CPLOTSTYLE", *name);
    return Json{{"current", *name}};
  }
  // `work` starts as the same drawing as the slot's. If a later handle fails, the function returns
  // without touching the slot, so the objects already done are dropped with `work` and the change
  // is all or nothing.
  doc::SharedDrawing work = slot->drawing;
  std::size_t changed = 0;
  for (doc::Handle h : *handles) {
    // Objects on locked layers, or outside an open reference edit, keep their style.
    if (entity_is_locked(session, h)) continue;
    // Looked up in `work` and not in the slot, so that the edits made earlier in this loop are
    // seen.
    const doc::SharedEntity* e = doc::entity_by_handle(*work, h);
    if (!e || !*e) return std::unexpected(invalid_params_str(kPlotstyleCmd, "no object " + doc::handle_hex(h)));
    // Counts the unlocked objects that end up with the style, including those that had it before.
    ++changed;
    // An entity that has the style already stays shared with earlier copies of the drawing.
    if ((*e)->common.plot_style() == *name) continue;
    if (auto set = doc::set_entity_plot_style(doc::drawing_make_mut(work), h, *name); !set)
      return std::unexpected(CommandError::message(doc::doc_error_display(set.error())));
  }
  slot->drawing = std::move(work);
  return Json{{"changed", changed}, {"plotStyle", *name}};
}

// The selection is copied here, so a later change of the slot's selection does not alter which
// objects the command works on.
PlotStyleCommand::PlotStyleCommand(const Session& session) {
  if (const DocumentSlot* slot = session.current_document()) selected_ = slot->selection;
}

// Refuses a colour-dependent drawing before anything is asked. The current style is echoed only
// without a selection, because with one the prompt is about the objects' own style.
StepResult PlotStyleCommand::start(Session& session) {
  const DocumentSlot* slot = session.current_document();
  if (slot && plot_style_mode(*slot->drawing) == PlotStyleMode::ColorDependent) {
    return finish_refused(session, fmt::format("No named plot styles: {}.", kColorDependent));
  }
  if (selected_.empty()) session_echo_string(session, fmt::format("Current plot style is \"{}\"", current_plot_style(session)));
  return Step::Continue;
}

// Compares each object with the first one found, ignoring ASCII case: Thick and thick give Thick,
// while Thick and Thin give *VARIES*. Handles that find no object are skipped, and when none is
// left the answer is ByLayer. The handler refuses names with a leading *, so *VARIES* can't be
// taken for a real style.
std::string PlotStyleCommand::common_style(const Session& session) const {
  const DocumentSlot* slot = session.current_document();
  if (!slot) return "";
  std::optional<std::string> first;
  for (doc::Handle h : selected_) {
    const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, h);
    if (!e) continue;
    const std::string& style = (*e)->common.plot_style();
    if (!first)
      first = style;
    else if (!base::ascii_iequal(*first, style))
      return "*VARIES*";
  }
  return first.value_or("ByLayer");
}

// The three prompts stand for the three states of the command. The default is there to be shown:
// input() ends the command on Enter without applying it.
Prompt PlotStyleCommand::prompt(Session& session) {
  Prompt p;
  if (set_current_) {
    p = new_prompt("Set current plot style", false, false, true, false, true);
    p.default_keyword = current_plot_style(session);
  } else if (!selected_.empty()) {
    p = prompt_with_keywords(new_prompt("Enter plot style for the selected objects", false, false, true, false, true), {"?"});
    p.default_keyword = common_style(session);
  } else {
    p = prompt_with_keywords(new_prompt("Enter current plot style", false, false, true, false, true), {"?", "Current"});
    p.default_keyword = current_plot_style(session);
  }
  return p;
}

// One call serves both uses: with nothing selected the list of handles is empty, and the handler
// then sets CPLOTSTYLE.
StepResult PlotStyleCommand::apply(Session& session, std::string_view name) {
  Json handles = Json::array();
  for (doc::Handle h : selected_) handles.push_back(doc::handle_hex(h));
  auto r =
      run_command_handler(session, kPlotstyleCmd, Json{{"name", std::string(name)}, {"handles", std::move(handles)}});
  if (!r) return std::unexpected(CommandError::message(typed_failure_text(r.error())));
  std::string applied(name);
  // The reply holds the normalised name under `plotStyle` for objects or under `current` for new
  // ones, and the check below needs that spelling and not the typed one.
  for (const char* key : {"plotStyle", "current"})
    if (r->is_object() && r->contains(key)) {
      if ((*r)[key].is_string()) applied = (*r)[key].template get<std::string>();
      break;
    }
  // A style missing from the table is no error: the change has been made by now, and this only
  // tells the user how it will print.
  if (const std::optional<doc::PlotStyleTable> table = current_layout_plot_style_table(session);
      table && !is_special_plot_style_name(applied) && !find_plot_style_in_table(*table, applied))
    session_echo_string(session, fmt::format("Plot style \"{}\" is not in {}: objects with it print as Normal.", applied, table->name));
  return Step::Done;
}

StepResult PlotStyleCommand::input(Session& session, const CommandInput& in) {
  std::string word;
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v))
    word = trimmed(k->text);
  else if (const auto* t = std::get_if<CommandInput::Text>(&in.v))
    word = trimmed(t->text);
  else if (std::holds_alternative<CommandInput::Enter>(in.v))
    return Step::Done;
  else if (std::holds_alternative<CommandInput::Cancel>(in.v))
    return Step::Cancel;
  else
    return std::unexpected(CommandError::message("Requires a plot style name, ByLayer or ByBlock."));
  // Handled before the word can be taken as a name, in each state of the command, and it leaves
  // the command running at the same prompt.
  if (word == "?") {
    const std::optional<doc::PlotStyleTable> table = current_layout_plot_style_table(session);
    if (!table) {
      session_echo(session, "No layout uses a named plot style table yet (PAGESETUP picks one): ByLayer, ByBlock and any "
                            "style name can be given.");
      return Step::Continue;
    }
    session_echo_string(session, fmt::format("Plot styles in {}:", table->name));
    session_echo(session, "  ByLayer");
    session_echo(session, "  ByBlock");
    for (const doc::PlotStyle& s : table->styles) session_echo_string(session, fmt::format("  {}", s.name));
    return Step::Continue;
  }
  // Current is a choice only at the first prompt without a selection. With objects selected, or
  // once the choice is made, the word goes to apply() as a style name.
  if (!set_current_ && selected_.empty() && base::ascii_iequal(word, "current")) {
    set_current_ = true;
    return Step::Continue;
  }
  return apply(session, word);
}

}  // namespace quodra::engine
