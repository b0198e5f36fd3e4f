// Purge passes, the purge report and -PURGE.
#include "engine/cmd/exchange/purge.h"

#include <algorithm>
#include <deque>

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/args/call_args.h"
#include "engine/blocks/block_editor_session.h"
#include "engine/session/prompt.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Removes unused named definitions, zero-length objects and empty texts, either in one structured
// call or in a dialogue that can ask about each name. Both ways use `purge_kind`, which sends a
// type to the routine for named records or for geometry, and `delete_named_item`, which removes a
// single record. Results gather in a `PurgeReport`: `lines` holds text still to be shown, and
// `result` holds a JSON list of names for each kind, whose length gives the counts. The dialogue
// keeps its place in `step_` and uses one report for its whole run.
constexpr std::string_view kName = "purge";

// `label` is used inside sentences and takes a plain `s` for the plural. `key` names the kind's
// list in the JSON result.
struct KindText {
  std::string_view label, key;
};

KindText kind_text(PurgeKind kind) {
  switch (kind) {
    case PurgeKind::Blocks: return {"block", "blocks"};
    case PurgeKind::DimStyles: return {"dimension style", "dimstyles"};
    case PurgeKind::Groups: return {"group", "groups"};
    case PurgeKind::Layers: return {"layer", "layers"};
    case PurgeKind::Linetypes: return {"linetype", "linetypes"};
    case PurgeKind::MLeaderStyles: return {"multileader style", "mleaderstyles"};
    case PurgeKind::MLineStyles: return {"multiline style", "mlinestyles"};
    case PurgeKind::PlotStyles: return {"plot style", "plotstyles"};
    case PurgeKind::TableStyles: return {"table style", "tablestyles"};
    case PurgeKind::TextStyles: return {"text style", "textstyles"};
    case PurgeKind::ZeroLength: return {"zero-length object", "zeroLength"};
    case PurgeKind::EmptyText: return {"empty text object", "emptyText"};
    // `All` and `Other` end up here, as neither has a list of its own.
    default: return {"object", "other"};
  }
}

// The named kinds of All, in the order that lets a style used only inside a purged
// block go in the same run.
constexpr PurgeKind kAllKinds[] = {PurgeKind::Blocks,        PurgeKind::Groups,      PurgeKind::DimStyles,
                                   PurgeKind::MLeaderStyles, PurgeKind::MLineStyles, PurgeKind::TableStyles,
                                   PurgeKind::Layers,        PurgeKind::Linetypes,   PurgeKind::TextStyles,
                                   PurgeKind::PlotStyles};

// Reduces a word to what the aliases are written in: `Zero-length geometry` becomes
// `zerolengthgeometry`.
std::string letters_and_digits(std::string_view s) {
  std::string out;
  for (char c : s)
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) out.push_back(base::ascii_lower(c));
  return out;
}


template <class Records>
bool erase_named(Records& records, std::string_view name) {
  // Every record with a matching name goes, and the change in size tells whether there was one.
  const std::size_t before = records.size();
  std::erase_if(records, [&](const auto& r) { return base::ascii_iequal(r.name, name); });
  return records.size() != before;
}

// Deletes one named record; layers and text styles go through their own delete
// commands, which keep the references consistent (a refusal means not deleted).
std::expected<bool, CommandError> delete_named_item(Session& session, PurgeKind kind, const std::string& name) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  if (kind == PurgeKind::Layers || kind == PurgeKind::TextStyles) {
    // A missing command, a missing handler and a refusal all come back as false rather than as an
    // error, so the name is left out of the report and the run goes on with the next one.
    const CommandSpec* entry =
        find_command(*session.catalog, kind == PurgeKind::Layers ? "layer.delete" : "style.delete");
    return entry && entry->handler && entry->handler(session, Json{{"name", name}}).has_value();
  }
  // Taken only after the branch above, so no reference into the drawing is held while the layer or
  // style command edits it.
  doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
  switch (kind) {
    case PurgeKind::Blocks:
      // The loop finds the key in its stored spelling. The key is passed on as a copy, because the
      // removal may destroy the string it refers to, and returning at once keeps the loop from
      // stepping on through a changed map.
      for (const auto& [key, block] : d.blocks)
        if (base::ascii_iequal(key, name)) return doc::remove_block_definition(d.blocks, std::string(key));
      return false;
    case PurgeKind::DimStyles: return erase_named(d.dim_styles, name);
    case PurgeKind::Groups: return erase_named(d.groups, name);
    case PurgeKind::Linetypes: return erase_named(d.linetypes, name);
    case PurgeKind::MLeaderStyles: return erase_named(d.mleader_styles, name);
    case PurgeKind::MLineStyles: return erase_named(d.mline_styles, name);
    case PurgeKind::TableStyles: return erase_named(d.table_styles, name);
    default: return false;
  }
}

std::expected<void, CommandError> purge_geometry(Session& session, PurgeKind kind, PurgeReport& report) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  // The handles are collected before anything is removed, so the search does not run over a
  // changing drawing. The drawing is made writable only if something was found.
  const std::vector<doc::Handle> found = purgeable_geometry_handles(*slot->drawing, kind);
  if (!found.empty()) {
    doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
    for (doc::Handle h : found)
      if (doc::remove_entity_by_handle(d, h)) purge_report_add(report, kind, doc::handle_hex(h));
  }
  purge_report_finish(report, kind);
  return {};
}

std::expected<void, CommandError> purge_named(Session& session, PurgeKind kind, std::string_view patterns,
                                              PurgeReport& report) {
  auto names = purge_candidates(session, kind, patterns);
  if (!names) return std::unexpected(names.error());
  if (kind == PurgeKind::PlotStyles) {
    // Exact text: the candidates are the list's own names, so each one removed is reported.
    DocumentSlot* slot = session.current_document();
    if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
    if (!names->empty()) {
      const std::unordered_set<std::string> set(names->begin(), names->end());
      // Plot styles go in one call, which returns the names it really removed. Only those enter
      // the report.
      for (const std::string& removed : purge_plot_style_names(doc::drawing_make_mut(slot->drawing), set))
        purge_report_add(report, kind, removed);
    }
    purge_report_finish(report, kind);
    return {};
  }
  // The list of names is fixed before the first deletion. A refused name is passed over, while an
  // error ends the run without the closing line for this kind.
  for (const std::string& name : *names) {
    auto deleted = delete_named_item(session, kind, name);
    if (!deleted) return std::unexpected(deleted.error());
    if (*deleted) purge_report_add(report, kind, name);
  }
  purge_report_finish(report, kind);
  return {};
}

// Gives 0 for a kind without a list, which is the case when nothing of that kind was deleted.
std::size_t purged_count(const PurgeReport& r, std::string_view key) {
  const auto it = r.result.find(key);
  return it != r.result.end() && it->is_array() ? it->size() : 0;
}

// Clearing the lines keeps the next call from showing them again. `result` is untouched, so the
// counts carry on.
void echo_lines(Session& s, PurgeReport& report) {
  for (const std::string& line : report.lines) session_echo(s, line);
  report.lines.clear();
}

// -PURGE: type, names, whether to verify, then one question per name.
class PurgeCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return "-PURGE"; }

  Prompt prompt(Session&) override { return purge_prompt(); }

  StepResult input(Session& s, const CommandInput& in) override {
    // Answered before the host drawing is brought in, and without a closing report.
    if (std::holds_alternative<CommandInput::Cancel>(in.v)) return quodra::engine::Step::Cancel;
    // In the Block Editor use is judged over the whole drawing, not the edited block alone.
    StepResult out = quodra::engine::Step::Continue;
    // The wrapper expects a handler that returns JSON, so the real outcome of the step leaves
    // through `out` and the null only says that it went well. An error is passed through the
    // wrapper as well, so that it learns of the failure.
    HandlerResult ran = run_on_host_drawing(s, [&](Session& whole) -> HandlerResult {
      out = purge_input_step(whole, in);
      if (!out) return std::unexpected(out.error());
      return Json(nullptr);
    });
    if (!ran) return std::unexpected(ran.error());
    return out;
  }

 private:
  // Hides the engine's own `Step` within this class, which is why the results are spelled out as
  // `quodra::engine::Step`.
  enum class Step { Type, Names, Verify, Confirm };

  // The question of each step, with its keywords and default.
  Prompt purge_prompt() const {
    switch (step_) {
      case Step::Type: {
        std::vector<std::string> keywords;
        // Taken from the same table that the answer is looked up in, so the choices offered and
        // those understood stay alike.
        for (const PurgeType& t : PURGE_TYPES) keywords.emplace_back(t.keyword);
        return prompt_with_keywords(new_prompt("Enter type of unused objects to purge", false, false, false, false, true),
                                    keywords);
      }
      case Step::Names:
        return prompt_with_default(new_prompt("Enter name(s) to purge", false, false, true, false, true), "*");
      case Step::Verify:
        // Yes is the default: Enter leads on to one question for each name.
        return prompt_with_default(
            prompt_with_keywords(new_prompt("Verify each name to be purged?", false, false, false, false, true),
                                 {"Yes", "No"}),
            "Y");
      case Step::Confirm:
        // Asks about the front of `names_`, which stays there until the answer arrives. The test
        // for empty is needed because `front` on an empty deque is undefined. No is the default
        // here, so a plain Enter deletes nothing.
        return prompt_with_default(
            prompt_with_keywords(new_prompt(fmt::format("Purge {} \"{}\"?", kind_text(kind_).label,
                                                        names_.empty() ? std::string() : names_.front()),
                                            false, false, false, false, true),
                                 {"Yes", "No"}),
            "N");
    }
    return new_prompt("", false, false, false, false, true);
  }

  // Null for input that is not a keyword. The pointer refers into `in` and must not outlive it.
  const std::string* keyword_of(const CommandInput& in) const {
    const auto* k = std::get_if<CommandInput::Keyword>(&in.v);
    return k ? &k->text : nullptr;
  }
  bool enter(const CommandInput& in) const { return std::holds_alternative<CommandInput::Enter>(in.v); }

  // A purge service that fails sends the command back to its first question.
  StepResult service_failed(const CommandError& e) {
    step_ = Step::Type;
    return std::unexpected(e);
  }

  StepResult purge_finish(Session& s) {
    echo_lines(s, report_);
    // The selection is emptied because it may hold objects that have just been removed.
    set_selection(s, {});
    return quodra::engine::Step::Done;
  }

  StepResult purge_input_step(Session& s, const CommandInput& in) {
    switch (step_) {
      case Step::Type: {
        // Enter at the first question ends the command with nothing purged and the selection as it
        // was.
        if (enter(in)) return quodra::engine::Step::Done;
        const std::string* k = keyword_of(in);
        const PurgeType* type = k ? parse_purge_keyword(*k) : nullptr;
        if (!type) return std::unexpected(CommandError::message("Invalid option keyword."));
        // A type was found, so `k` is not null from here on.
        kind_ = type->kind;
        // Orphaned data goes at once only when answered by its keyword; an alias of it
        // asks for names like the other kinds of its code.
        if (kind_ == PurgeKind::ZeroLength || kind_ == PurgeKind::EmptyText ||
            (kind_ == PurgeKind::Other && *k == "Orphaned data")) {
          if (auto r = purge_kind(s, kind_, "*", report_); !r) return service_failed(r.error());
          return purge_finish(s);
        }
        step_ = Step::Names;
        return quodra::engine::Step::Continue;
      }
      case Step::Names: {
        std::string_view text;
        // A name can arrive as text or as a keyword. Enter leaves `text` empty, which becomes `*`.
        if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) text = t->text;
        if (const std::string* k = keyword_of(in)) text = *k;
        text = base::trim_unicode(text);
        pattern_ = text.empty() ? "*" : std::string(text);
        step_ = Step::Verify;
        return quodra::engine::Step::Continue;
      }
      case Step::Verify: {
        const std::string* k = keyword_of(in);
        if (!k && !enter(in)) return std::unexpected(CommandError::message("Enter Yes or No."));
        // Only No purges everything at once. Enter and every other keyword lead to the separate
        // questions.
        if (k && *k == "No") {
          if (auto r = purge_kind(s, kind_, pattern_, report_); !r) return service_failed(r.error());
          return purge_finish(s);
        }
        // `All` is spread out into its kinds here, so the steps that follow deal with one kind at
        // a time.
        kinds_.clear();
        if (kind_ == PurgeKind::All)
          kinds_.assign(std::begin(kAllKinds), std::end(kAllKinds));
        else
          kinds_.push_back(kind_);
        return purge_verify_kinds(s);
      }
      case Step::Confirm: {
        const std::string* k = keyword_of(in);
        if (!k && !enter(in)) return std::unexpected(CommandError::message("Enter Yes or No."));
        // Copied first, since `pop_front` destroys the string.
        const std::string name = names_.front();
        names_.pop_front();
        // Deleting takes an explicit Yes. Enter and other keywords skip the name without a line in
        // the report.
        if (k && *k == "Yes") {
          auto deleted = delete_named_item(s, kind_, name);
          if (!deleted) return service_failed(deleted.error());
          if (*deleted) {
            purge_report_add(report_, kind_, name);
            echo_lines(s, report_);
          }
        }
        // The step stays at Confirm, so the next prompt asks about the new front of `names_`.
        if (!names_.empty()) return quodra::engine::Step::Continue;
        // Closes the kind with its count: of three blocks answered Yes, Enter, Yes, and both
        // deletions carried out, the line reads `2 blocks deleted.`
        purge_report_finish(report_, kind_);
        return purge_verify_kinds(s);
      }
    }
    return quodra::engine::Step::Done;
  }

  // The next kind with names to confirm; the command ends when none is left.
  StepResult purge_verify_kinds(Session& s) {
    while (!kinds_.empty()) {
      kind_ = kinds_.front();
      kinds_.pop_front();
      // Candidates are looked up only when a kind's turn comes, after the deletions of the earlier
      // kinds. A layer used only by a block that was just deleted can thus still be offered.
      auto names = purge_candidates(s, kind_, pattern_);
      if (!names) return service_failed(names.error());
      // A kind with nothing to ask about gets its closing line and is passed over without a
      // prompt.
      if (names->empty()) {
        purge_report_finish(report_, kind_);
        continue;
      }
      names_.assign(names->begin(), names->end());
      step_ = Step::Confirm;
      // Shows the closing lines of the kinds dealt with so far before the next question appears.
      echo_lines(s, report_);
      return quodra::engine::Step::Continue;
    }
    return purge_finish(s);
  }

  Step step_ = Step::Type;
  // The kind chosen at the first question, and later the one whose names are being confirmed.
  PurgeKind kind_ = PurgeKind::All;
  std::string pattern_ = "*";
  // Names still to be asked about, the current one in front. Never empty while the command waits
  // for an answer at Confirm, which relies on `front`.
  std::deque<std::string> names_;
  // The kinds still to come after `kind_`.
  std::deque<PurgeKind> kinds_;
  PurgeReport report_;
};

std::expected<CommandPtr, CommandError> new_purge_command(Session&) { return std::make_unique<PurgeCommand>(); }

}  // namespace

void purge_report_add(PurgeReport& report, PurgeKind kind, std::string_view name) {
  const KindText t = kind_text(kind);
  report.lines.push_back(fmt::format("Deleting {} \"{}\".", t.label, name));
  // A key that holds anything but a list is left as it is, a null among them.
  auto it = report.result.find(std::string(t.key));
  // The list is made at the first deletion, so a kind without deletions has no key in the result.
  if (it == report.result.end()) it = report.result.emplace(std::string(t.key), Json::array()).first;
  if (it->is_array()) it->push_back(std::string(name));
}

void purge_report_finish(PurgeReport& report, PurgeKind kind) {
  const KindText t = kind_text(kind);
  // The count is the length of the list in the result. For layers, 0 gives `No unreferenced layers
  // found.`, 1 gives `1 layer deleted.` and 3 gives `3 layers deleted.`
  const std::size_t n = purged_count(report, t.key);
  report.lines.push_back(n == 0   ? fmt::format("No unreferenced {}s found.", t.label)
                         : n == 1 ? fmt::format("1 {} deleted.", t.label)
                                  : fmt::format("{} {}s deleted.", n, t.label));
}

// Both parsers search this from the top, and the first match wins. Aliases must consist of
// lower-case letters and digits alone, because `parse_purge_type` compares them as they stand with
// a word reduced to that form. Kinds marked `Other` are accepted as answers but have nothing to
// delete.
const std::vector<PurgeType> PURGE_TYPES{
    {"Blocks", {"blocks", "block"}, PurgeKind::Blocks},
    {"DEtailviewstyles", {"detailviewstyles"}, PurgeKind::Other},
    {"Dimstyles", {"dimstyles", "dimstyle"}, PurgeKind::DimStyles},
    {"Groups", {"groups", "group"}, PurgeKind::Groups},
    {"LAyers", {"layers", "layer"}, PurgeKind::Layers},
    {"LTypes", {"ltypes", "linetypes", "linetype"}, PurgeKind::Linetypes},
    {"MAterials", {"materials"}, PurgeKind::Other},
    {"MUltileaderstyles", {"multileaderstyles", "mleaderstyles", "mleaderstyle"}, PurgeKind::MLeaderStyles},
    {"Plotstyles", {"plotstyles", "plotstyle"}, PurgeKind::PlotStyles},
    {"SHapes", {"shapes"}, PurgeKind::Other},
    {"textSTyles", {"textstyles", "textstyle", "styles", "style"}, PurgeKind::TextStyles},
    {"Mlinestyles", {"mlinestyles", "mlinestyle"}, PurgeKind::MLineStyles},
    {"SEctionviewstyles", {"sectionviewstyles"}, PurgeKind::Other},
    {"Tablestyles", {"tablestyles", "tablestyle"}, PurgeKind::TableStyles},
    {"Visualstyles", {"visualstyles"}, PurgeKind::Other},
    {"Regapps", {"regapps"}, PurgeKind::Other},
    {"Zero-length geometry", {"zerolengthgeometry", "zerolength"}, PurgeKind::ZeroLength},
    {"Empty text objects", {"emptytextobjects", "emptytext"}, PurgeKind::EmptyText},
    {"Orphaned data", {"orphaneddata", "orphaned"}, PurgeKind::Other},
    {"All", {"all"}, PurgeKind::All},
};

// Ignores ASCII case but not punctuation or blanks: `zero-length geometry` is found, `zero length
// geometry` is not.
const PurgeType* parse_purge_keyword(std::string_view word) {
  for (const PurgeType& t : PURGE_TYPES) {
    if (base::ascii_iequal(word, t.keyword)) return &t;
    for (std::string_view a : t.aliases)
      if (base::ascii_iequal(word, a)) return &t;
  }
  return nullptr;
}

// More lenient than the keyword lookup, as blanks and punctuation don't count: `Zero length` is
// reduced to `zerolength` and finds that alias. A word with no letters or digits matches nothing.
const PurgeType* parse_purge_type(std::string_view word) {
  const std::string w = letters_and_digits(word);
  for (const PurgeType& t : PURGE_TYPES) {
    if (letters_and_digits(t.keyword) == w) return &t;
    for (std::string_view a : t.aliases)
      if (a == w) return &t;
  }
  return nullptr;
}

std::expected<void, CommandError> purge_kind(Session& session, PurgeKind kind, std::string_view patterns,
                                             PurgeReport& report) {
  switch (kind) {
    case PurgeKind::All:
      // Covers the named kinds only; zero-length objects and empty texts have to be asked for by
      // their own type. The first error ends the run.
      for (PurgeKind k : kAllKinds)
        if (auto r = purge_named(session, k, patterns, report); !r) return r;
      return {};
    case PurgeKind::Other:
      report.lines.emplace_back("No unreferenced objects of this type found.");
      return {};
    case PurgeKind::ZeroLength:
    case PurgeKind::EmptyText:
      // `patterns` has no effect here, since these objects have no names to compare.
      return purge_geometry(session, kind, report);
    default:
      return purge_named(session, kind, patterns, report);
  }
}

HandlerResult purge_api(Session& session, const Json& args) {
  const auto text = [&](const char* key, std::string_view fallback) {
    // A missing value and one that is not a string both give the fallback, so `names` set to 5
    // counts as `*`.
    return args.is_object() && args.contains(key) && args[key].is_string() ? args[key].get<std::string>()
                                                                           : std::string(fallback);
  };
  const std::string word = text("type", "all");
  const PurgeType* type = parse_purge_type(word);
  // Unlike a value of the wrong JSON type, a string that names no known type is an error.
  if (!type) return std::unexpected(invalid_params(kName, fmt::format("unknown type `{}`", word)));
  PurgeReport report;
  if (auto r = purge_kind(session, type->kind, text("names", "*"), report); !r) return std::unexpected(r.error());
  set_selection(session, {});
  std::string message;
  for (const std::string& line : report.lines) message += (message.empty() ? "" : "\n") + line;
  // The elements of a braced list are evaluated from left to right, so the three counts are read
  // before `report.result` is moved out in the last one. `purged` has to stay behind them.
  return Json{{"blocks", purged_count(report, "blocks")},
              {"layers", purged_count(report, "layers")},
              {"linetypes", purged_count(report, "linetypes")},
              {"message", std::move(message)},
              {"purged", std::move(report.result)}};
}

QUODRA_CATALOG_LIST CommandSpec purge_entry() {
  CommandSpec s;
  s.id = "purge";
  s.title = "Purge";
  s.aliases = {"pu", "-purge"};
  s.argument_text =
      "{type?: all|blocks|dimstyles|groups|layers|linetypes|mleaderstyles|plotstyles|tablestyles|textstyles|"
      "zerolength|emptytext (default all: every named type), names?: \"A*,B\" (default *)} \u2192 purged";
  // `factory` starts the dialogue and `handler` answers the structured call. The precondition and
  // the edit flag are set once for both.
  s.factory = &new_purge_command;
  s.precondition = &require_document;
  s.handler = &purge_api;
  s.edits_drawing = true;
  return s;
}

}  // namespace quodra::engine
