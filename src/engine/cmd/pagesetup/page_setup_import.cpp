/*
 * Merges named page setups from a loaded source drawing into the current one, along with the plot
 * style tables they refer to, by a single call or a typed dialogue. Both ways turn name patterns
 * into indices into the source's setups, pair each index with a replace answer, and pass the list
 * to import_page_setups. That function works on a copy of the drawing and swaps it in at the end
 * if a setup was added or replaced. The dialogue tells its stages apart by source_ and pending_:
 * file name, setup names, then one question a clash. The indices hold for the source they were
 * picked from, so source_ must not change while they are kept.
 */
#include "engine/cmd/pagesetup/page_setup_import.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/plot_style_lookup.h"
#include "engine/args/list_arg_readers.h"
#include "engine/cmd/pagesetup/name_lists.h"
#include "engine/cmd/pagesetup/named_page_setups.h"
#include "engine/plotting/plot_args.h"
#include "engine/plotting/plot_style_warnings.h"
#include "engine/session/session.h"
#include "engine/sysvars/drawing_helpers.h"

namespace quodra::engine {

namespace {

constexpr std::string_view kPsetupinCmd = "psetupin";
// Bounds the patterns taken from one call. Typed input passes SIZE_MAX instead.
constexpr std::size_t kMaxNames = 1000;

CommandError psetupin_error(std::string message) {
  return CommandError::invalid_params(std::string(kPsetupinCmd), std::move(message));
}

// The separator goes in once there is text before it, so "Plan" and "Site" give "Plan, Site", with
// nothing before the first or after the last.
std::string joined(const std::vector<std::string>& items, std::string_view sep) {
  std::string out;
  for (const std::string& i : items) out += (out.empty() ? "" : std::string(sep)) + i;
  return out;
}

// The length test has to come first: with a name shorter than the suffix the unsigned subtraction
// would wrap, and substr would throw. "SITE.CTB" ends in ".ctb" here.
bool has_suffix(std::string_view name, std::string_view suffix) {
  return name.size() >= suffix.size() && base::ascii_iequal(name.substr(name.size() - suffix.size()), suffix);
}

// The names an import asks about, each found in one lookup: the drawing's page setups and
// plot style tables as the import changes them, the source's tables, and the kind each
// asked table name stands for. A file of many setups so costs one step a setup, not a
// pass over the drawing's setups and tables for each.
class ImportLookups {
 public:
  // Keys are ASCII lower case, and emplace leaves an existing entry alone, so the first of several
  // equal names wins. The copy is read here and not kept, but the source's tables are held by
  // pointer, so the source must outlive this object.
  ImportLookups(const doc::Drawing& copy, const PageSetupSource& source) : source_(source) {
    for (std::size_t i = 0; i < copy.page_setups.size(); ++i) setup_at_.emplace(base::ascii_to_lower(copy.page_setups[i].name), i);
    for (const doc::PlotStyleTable& t : copy.plot_style_tables) held_.emplace(base::ascii_to_lower(t.name), t.kind);
    for (const doc::PlotStyleTable& t : source.plot_style_tables)
      source_tables_.emplace(base::ascii_to_lower(base::trim_unicode(t.name)), &t);
  }

  /// The index of the drawing's first page setup of the name (ASCII case ignored).
  std::optional<std::size_t> setup(std::string_view name) const {
    auto it = setup_at_.find(base::ascii_to_lower(name));
    return it == setup_at_.end() ? std::nullopt : std::optional(it->second);
  }
  // The index is the place the setup is about to take. Stored indices stay right because the
  // import appends setups and removes none.
  void setup_added(std::string_view name, std::size_t index) { setup_at_.emplace(base::ascii_to_lower(name), index); }

  bool holds_table(std::string_view name) const { return held_.contains(base::ascii_to_lower(name)); }
  void table_added(const doc::PlotStyleTable& t) {
    const std::string key = base::ascii_to_lower(t.name);
    held_.emplace(key, t.kind);
    // An answer remembered for this name may have come from the source or the extension. The
    // drawing's own table ranks first now, so the name has to be asked afresh.
    kinds_.erase(key);
  }

  /// The source's first table of the name, its own name trimmed.
  const doc::PlotStyleTable* source_table(std::string_view name) const {
    auto it = source_tables_.find(base::ascii_to_lower(name));
    return it == source_tables_.end() ? nullptr : it->second;
  }

  /// The kind a table name stands for: the drawing's table of the name, else a built-in
  /// one or one of the plot styles folder, else the source's, else what the file
  /// extension says. Asked once a name.
  std::optional<doc::PlotStyleKind> table_kind(std::string_view name) {
    const std::string key = base::ascii_to_lower(base::trim_unicode(name));
    // An unknown kind is remembered as well, as an empty optional. Finding the entry is therefore
    // what counts, not whether it holds a kind.
    if (auto it = kinds_.find(key); it != kinds_.end()) return it->second;
    std::optional<doc::PlotStyleKind> kind;
    if (auto it = held_.find(key); it != held_.end() && !doc::is_no_plot_style_table(name)) kind = it->second;
    else if (const std::optional<doc::PlotStyleTable> t = doc::find_plot_style_table(kNoTables, name)) kind = t->kind;
    else if (const doc::PlotStyleTable* t = source_table(key)) kind = t->kind;
    else if (is_named_plot_style_file(name)) kind = doc::PlotStyleKind::Named;
    else if (has_suffix(name, ".ctb")) kind = doc::PlotStyleKind::ColorDependent;
    kinds_.emplace(key, kind);
    return kind;
  }

 private:
  // Passed to find_plot_style_table in place of the current drawing, so that tables held there
  // play no part in that step.
  static inline const doc::Drawing kNoTables{};
  const PageSetupSource& source_;
  std::unordered_map<std::string, std::size_t> setup_at_;
  std::unordered_map<std::string, doc::PlotStyleKind> held_;
  // Pointers into the source's table list, valid while that list is neither changed nor destroyed.
  std::unordered_map<std::string, const doc::PlotStyleTable*> source_tables_;
  std::unordered_map<std::string, std::optional<doc::PlotStyleKind>> kinds_;
};

// Walks the source's setups, not the names, so the result is in source order and holds an index
// once even when several patterns match it: "P*,Plan" gives Plan a single time.
std::vector<std::size_t> taken(const PageSetupSource& source, const std::vector<std::string>& names, bool exact) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < source.page_setups.size(); ++i)
    if (page_setup_name_matches(names, exact, source.page_setups[i])) out.push_back(i);
  return out;
}

}  // namespace

// Each choice goes through the same steps: drop a table of the wrong kind, settle a name clash,
// add or replace the setup, then bring its table. A setup that is not taken is reported as skipped
// and does not stop the others.
HandlerResult import_page_setups(Session& session, const PageSetupSource& source,
                                 const std::vector<PageSetupChoice>& choices) {
  DocumentSlot* slot = session.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  const PlotStyleMode mode = plot_style_mode(*slot->drawing);
  // All changes go to this copy, so the stored drawing stays as it is until the swap at the end.
  doc::Drawing copy = *slot->drawing;
  ImportLookups lookups(copy, source);
  std::vector<std::string> imported, replaced, skipped, tables, cleared;
  for (const PageSetupChoice& c : choices) {
    // An index outside the source is passed over without a place in the report.
    if (c.index >= source.page_setups.size()) continue;
    doc::PageSetup setup = source.page_setups[c.index];
    bool was_cleared = false;
    // A view into the local setup's string. It must not be read once that string is cleared below.
    std::string_view table = base::trim_unicode(setup.settings.plot_style_table);
    if (mode != PlotStyleMode::Undecided && !table.empty() && !base::ascii_iequal(table, "none")) {
      auto kind = lookups.table_kind(table);
      doc::PlotStyleKind want = mode == PlotStyleMode::Named ? doc::PlotStyleKind::Named : doc::PlotStyleKind::ColorDependent;
      // A table of unknown kind keeps its name. In a colour-dependent drawing "site.stb" counts as
      // named by its extension, so the setup comes without it. Only the local copy is cleared, not
      // the source.
      if (kind && *kind != want) {
        setup.settings.plot_style_table.clear();
        was_cleared = true;
      }
    }
    // The look-up also knows setups added earlier in this run, so a second choice of the same name
    // counts as a clash with the first.
    if (const std::optional<std::size_t> clash = lookups.setup(setup.name)) {
      if (!c.replace) {
        skipped.push_back(setup.name);
        continue;
      }
      // The settings and the kind are taken over but the drawing's spelling of the name stays, so
      // sheets that carry the setup by name still find it.
      doc::PageSetup& kept = copy.page_setups[*clash];
      kept.settings = setup.settings;
      kept.model = setup.model;
      replaced.push_back(kept.name);
    } else if (copy.page_setups.size() >= kMaxPageSetups) {
      // A full drawing takes no new names, while replacing still works there because the list does
      // not grow.
      skipped.push_back(setup.name);
      continue;
    } else {
      // Has to come before the push_back, since the size at this moment is the index the new setup
      // will get.
      lookups.setup_added(setup.name, copy.page_setups.size());
      copy.page_setups.push_back(setup);
      imported.push_back(setup.name);
    }
    // Noted this late so that a skipped setup is not also reported as having lost its table.
    if (was_cleared) cleared.push_back(setup.name);
    // Read again because the name may have been cleared above; an empty one needs no table.
    std::string_view need = base::trim_unicode(setup.settings.plot_style_table);
    if (need.empty()) continue;
    // A table is copied when the drawing has none of that name and the source does. Recording it
    // lets the next setup find it: Plan and Elev both use site.ctb, and one copy is made.
    if (const doc::PlotStyleTable* t = lookups.holds_table(need) ? nullptr : lookups.source_table(need)) {
      copy.plot_style_tables.push_back(*t);
      lookups.table_added(*t);
      tables.push_back(t->name);
    }
  }
  // Tables are added only after a setup was taken, so testing these two lists covers them too.
  // With everything skipped the old pointer stays, and the drawing does not count as changed. The
  // copy is moved from here and must not be read below.
  if (!imported.empty() || !replaced.empty()) slot->drawing = std::make_shared<const doc::Drawing>(std::move(copy));
  std::string message = fmt::format("{} page setup(s) imported from {}", imported.size() + replaced.size(), source.name);
  if (!skipped.empty()) message += "; kept this drawing's " + joined(skipped, ", ");
  if (!cleared.empty())
    message += fmt::format("; this drawing uses {} plot styles, so these came without their plot style table: {}",
                           mode == PlotStyleMode::Named ? "named" : "colour-dependent", joined(cleared, ", "));
  return Json{{"imported", imported}, {"replaced", replaced}, {"skipped", skipped},
              {"tables", tables},     {"cleared", cleared},   {"message", message}};
}

std::expected<CommandPtr, CommandError> new_page_setup_import_command(Session&) {
  return CommandPtr(std::make_unique<PsetupinCommand>());
}

// Loads the source first, since both listing and importing need it. `list` answers before the
// check for an empty source, so a file without setups gives an empty list there and an error on
// import.
HandlerResult psetupin_api(Session& session, const Json& args) {
  auto source = load_page_setup_source(args);
  if (!source) return std::unexpected(source.error());
  // Only a JSON true switches a flag on; a 1 or the string "true" counts as off.
  auto is_true = [&](std::string_view key) { return args.is_object() && args.contains(key) && args.at(key) == true; };
  if (is_true("list")) {
    Json setups = Json::array();
    for (const doc::PageSetup& s : source->page_setups) setups.push_back(named_page_setup_json(s));
    return Json{{"file", source->name}, {"setups", std::move(setups)}};
  }
  if (source->page_setups.empty())
    return std::unexpected(psetupin_error(fmt::format("{} has no named page setups", source->name)));
  std::vector<std::string> names;
  // A null `names` means the same as none, which asks for every setup by "*".
  const Json* given = args.is_object() && args.contains("names") && !args.at("names").is_null() ? &args.at("names") : nullptr;
  if (!given) {
    names = {"*"};
  } else if (given->is_string()) {
    names = comma_pieces(given->get_ref<const std::string&>(), kMaxNames);
  } else if (given->is_array()) {
    for (const Json& e : *given) {
      // Checked before the limit is applied, so an element of the wrong type fails the call
      // wherever it stands in the list.
      auto n = page_setup_name_element(e);
      if (!n) return std::unexpected(n.error());
      std::string_view t = base::trim_unicode(*n);
      if (!t.empty() && names.size() < kMaxNames) names.emplace_back(t);
    }
  } else {
    return std::unexpected(psetupin_error("`names` must be a page setup name or a list of them"));
  }
  std::vector<std::size_t> picked = taken(*source, names, is_true("exact"));
  // The error shows the names as they were understood: " zz , ,y" is quoted as `zz,y`.
  if (picked.empty())
    return std::unexpected(
        psetupin_error(fmt::format("no page setup in {} matches `{}`", source->name, joined(names, ","))));
  std::vector<PageSetupChoice> choices;
  // A call cannot ask questions, so one `replace` answer serves all the clashes.
  for (std::size_t i : picked) choices.push_back({i, is_true("replace")});
  return import_page_setups(session, *source, choices);
}

// The members alone decide the question. input() also calls this to match an answer against the
// keywords, so the "Yes" and "No" offered here must stay the words it compares with.
Prompt PsetupinCommand::prompt(Session&) {
  if (!source_) return new_prompt("Enter file name", false, false, true, false, true);
  if (pending_.empty())
    return prompt_with_default(
        prompt_with_keywords(new_prompt("Enter user-defined page setup to import", false, false, true, false, true), {"?"}),
        "*");
  const std::string& name = source_->page_setups[pending_.front()].name;
  return prompt_with_default(
      prompt_with_keywords(new_prompt(fmt::format("Page setup \"{}\" already exists. Redefine?", name), false, false,
                                      false, false, true),
                           {"Yes", "No"}),
      "N");
}

// Runs after the names are given and after each answer, and imports once no clash is waiting.
// Cancelling between two questions therefore leaves the drawing untouched.
StepResult PsetupinCommand::finish(Session& session) {
  if (!pending_.empty()) return Step::Continue;
  if (!source_) return Step::Cancel;
  auto r = import_page_setups(session, *source_, chosen_);
  if (!r) return std::unexpected(r.error());
  session_echo(session, (*r)["message"].get<std::string>());
  return Step::Done;
}

StepResult PsetupinCommand::input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  // Enter is kept apart from text because it means something different at each stage: end the
  // command at the file name, "*" at the names, No at a question.
  const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
  std::optional<std::string> text;
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) text = k->text;
  if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) text = t->text;
  // Other kinds of input leave the question open. From here on, text is set whenever enter is
  // false, which the uses of *text below rely on.
  if (!text && !enter) return Step::Continue;

  if (!source_) {
    if (enter) return Step::Cancel;
    // Quotes are taken off after the blanks, as a pasted path often has them. Input of nothing but
    // quotes leaves an empty path and ends the command.
    std::string_view path = base::trim_unicode(*text);
    while (!path.empty() && path.front() == '"') path.remove_prefix(1);
    while (!path.empty() && path.back() == '"') path.remove_suffix(1);
    if (path.empty()) return Step::Cancel;
    auto source = load_page_setup_source(Json{{"path", std::string(path)}});
    // source_ is still empty here, so the next input is again read as a file name.
    if (!source) return std::unexpected(source.error());
    if (source->page_setups.empty()) {
      return finish_refused(session, fmt::format("{} has no named page setups.", source->name));
    }
    source_ = std::move(*source);
    return Step::Continue;
  }

  if (pending_.empty()) {
    // Lists the setups and stays at this stage, so the names can be typed next.
    if (text && *text == "?") {
      for (const doc::PageSetup& s : source_->page_setups)
        session_echo_string(session, fmt::format("Page setup: {}{}", s.name, s.model ? " (model space)" : ""));
      return Step::Continue;
    }
    const std::string typed = enter ? "*" : *text;
    std::vector<std::size_t> picked = taken(*source_, comma_pieces(typed, SIZE_MAX), false);
    if (picked.empty())
      return std::unexpected(psetupin_error(fmt::format("no page setup in {} matches `{}`", source_->name, typed)));
    // The drawing is needed here to find the clashes. The slot is looked up afresh and not kept
    // between inputs.
    const DocumentSlot* slot = session.current_document();
    if (!slot) return std::unexpected(CommandError::no_active_document());
    std::vector<PageSetupChoice> chosen;
    std::vector<std::size_t> pending;
    for (std::size_t i : picked) {
      std::string_view name = base::trim_unicode(source_->page_setups[i].name);
      bool clash = std::any_of(slot->drawing->page_setups.begin(), slot->drawing->page_setups.end(),
                               [&](const doc::PageSetup& s) { return base::ascii_iequal(s.name, name); });
      // Setups without a clash are settled at once and the others wait for an answer. With "site"
      // in the drawing, "Site,Elev" puts Elev in chosen and Site in pending.
      if (clash)
        pending.push_back(i);
      else
        chosen.push_back({i, false});
    }
    chosen_ = std::move(chosen);
    pending_ = std::move(pending);
    // Without clashes this imports straight away; otherwise it returns to ask the first question.
    return finish(session);
  }

  std::optional<std::string> answer = enter ? std::optional<std::string>("No") : match_prompt_keyword(prompt(session), *text);
  // The pending list is unchanged, so the same setup is asked about again.
  if (!answer) return std::unexpected(psetupin_error("answer Yes or No"));
  // After a No the setup is not passed on at all, so the import does not report it as skipped.
  if (*answer == "Yes") chosen_.push_back({pending_.front(), true});
  // The front entry is the one just answered; removing it brings up the next question, or the
  // import.
  pending_.erase(pending_.begin());
  return finish(session);
}

}  // namespace quodra::engine
