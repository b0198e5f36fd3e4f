// RENAME: one named object of the drawing gets a new name, and every place that names
// it follows: layers through layer.set, text styles through style.rename, blocks with
// their references, linetypes, dimension styles, plot styles, table and multileader
// styles, views and UCSs.
#include "engine/cmd/layer/rename.h"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/dim_style.h"
#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"
#include "doc/header_vars.h"
#include "doc/store_walks.h"
#include "engine/args/call_args.h"
#include "engine/blocks/block_editor_session.h"
#include "engine/cmd/layer/layer_rules.h"
#include "engine/session/block_editor_state.h"
#include "engine/session/operations.h"

namespace quodra::engine {

namespace {

CommandError refuse(std::string message) { return invalid_params("rename", std::move(message)); }

// Only ASCII letters are folded; letters beyond ASCII must match byte for byte.
bool iequal(std::string_view a, std::string_view b) { return base::ascii_iequal(a, b); }

// 1 to 255 bytes, not blank, not beginning with '*', none of the forbidden characters.
bool is_valid_symbol_name(std::string_view name) {
  // The limit counts bytes, so a name in UTF-8 with accented letters reaches it with fewer than
  // 255 characters. The empty test comes first because `front` needs at least one byte.
  if (name.empty() || name.size() > 255 || name.front() == '*' || base::trim_unicode(name).empty()) return false;
  return name.find_first_of("<>/\\\":;?*|,=`") == std::string_view::npos;
}

// Null without a drawing. The functions below call `readable` first and dereference this result on
// the strength of that. Making the drawing writable may replace it with a copy, so a pointer or
// iterator from `readable` must not be used to reach the new state.
doc::Drawing* writable(Session& session) {
  DocumentSlot* doc = session.current_document();
  return doc && doc->drawing ? &doc::drawing_make_mut(doc->drawing) : nullptr;
}

// Gives the drawing for checks without making it writable, so a refused rename leaves it
// untouched.
const doc::Drawing* readable(Session& session) {
  DocumentSlot* doc = session.current_document();
  return doc && doc->drawing ? doc->drawing.get() : nullptr;
}

// The references that follow a renamed block: block references, and multileaders whose
// content is that block. Names compare without letter case, as the block table finds them.
bool block_reference_matches(const doc::Entity& e, std::string_view old) {
  if (const auto* i = e.kind.get_if<doc::Insert>()) return iequal(i->block, old);
  if (const auto* m = e.kind.get_if<doc::MLeader>()) return m->block && iequal(m->block->block, old);
  return false;
}

// Does not compare the old name again: it overwrites whatever block the entity names, so it may be
// called only on entities that block_reference_matches accepted.
void rename_block_reference(doc::Entity& e, std::string_view to) {
  if (auto* i = e.kind.get_if<doc::Insert>()) i->block = std::string(to);
  if (auto* m = e.kind.get_if<doc::MLeader>(); m && m->block) m->block->block = std::string(to);
}

// The tables and multileaders that follow a renamed table style or multileader style.
bool style_reference_matches(const doc::Entity& e, std::string_view table, std::string_view old) {
  // The table decides which kind of entity counts, so a table style and a multileader style that
  // share a name are not confused.
  if (table == "tablestyle") {
    const auto* t = e.kind.get_if<doc::Table>();
    return t && iequal(t->style, old);
  }
  if (table == "mleaderstyle") {
    const auto* m = e.kind.get_if<doc::MLeader>();
    return m && iequal(m->style, old);
  }
  return false;
}

// Goes by the kind of entity alone and relies on style_reference_matches having chosen it.
void rename_style_reference(doc::Entity& e, std::string_view to) {
  if (auto* m = e.kind.get_if<doc::MLeader>()) m->style = std::string(to);
  if (auto* t = e.kind.get_if<doc::Table>()) t->style = std::string(to);
}

// An unset variable is compared as its fallback. The callers refuse to rename "Standard" and
// "ByLayer", and a block's old name is not empty, so a variable that is unset stays unset.
void rename_header(doc::Drawing& d, std::string_view var, std::string_view fallback, std::string_view old,
                   std::string_view to) {
  if (iequal(doc::header_text_or(d.header, var, fallback), old)) doc::set_header_text(d.header, var, to);
}

// All checks run on the read-only drawing. After them come the block's key and name, then its
// references, then the header and the arrowheads of the dimension styles.
HandlerResult rename_block(Session& session, std::string_view from, std::string_view to_arg) {
  const std::string_view to = base::trim_unicode(to_arg);
  if (!is_valid_symbol_name(to)) return std::unexpected(refuse("invalid block name"));
  const doc::Drawing* d0 = readable(session);
  if (!d0) return std::unexpected(CommandError::no_active_document());
  // The block being edited stands in for model space until BCLOSE; renaming any block
  // under it would leave the editor saving to a name that is gone.
  if (d0->block_editor_saved && session.current_document()->block_editor_open)
    return std::unexpected(refuse("a block cannot be renamed while the Block Editor is open; close it (BCLOSE) first"));
  // The edited block is saved back under its name at BCLOSE: renaming it meanwhile
  // would leave the editor saving to a name that is gone.
  if (const std::optional<std::string> edited = block_editor_block_name(session);
      edited && iequal(base::trim_unicode(from), *edited))
    return std::unexpected(refuse(fmt::format("block `{}` is open in the Block Editor; close it (BCLOSE) to rename it", *edited)));
  // A name beginning with '*' is an anonymous or space block, whether or not it is listed.
  if (from.starts_with('*')) return std::unexpected(refuse("an anonymous block cannot be renamed"));
  // Holds the spelling stored in the table, which may differ in case from `from`. It is a copy
  // because the key is replaced further down while the references still have to be matched against
  // the old name.
  std::string old;
  for (const auto& [name, b] : d0->blocks)
    if (iequal(name, from)) {
      old = name;
      break;
    }
  if (old.empty()) return std::unexpected(refuse("no such block"));
  if (old.front() == '*' || (d0->blocks.at(old) && d0->blocks.at(old)->anonymous))
    return std::unexpected(refuse("an anonymous block cannot be renamed"));
  // A change of case alone passes, since the block found under the new name would be the block
  // itself: "door" may become "DOOR", but not "Window" if a "window" exists.
  if (!iequal(to, old) && doc::block_by_name(*d0, to))
    return std::unexpected(refuse(fmt::format("a block `{}` already exists", to)));
  doc::Drawing& d = *writable(session);
  // A map key cannot be changed in place, so the node is taken out, given its new key and put back
  // without copying the block. The clash test above ensures that the new key is free.
  auto node = d.blocks.extract(old);
  // The block may be shared with other holders, so it is made unique before its own name changes.
  // Key and name have to stay the same text.
  if (node.mapped()) doc::make_block_unique(node.mapped()).name = std::string(to);
  node.key() = std::string(to);
  d.blocks.insert(std::move(node));
  rewrite_entity_references(
      d, [&](const doc::Entity& e) { return block_reference_matches(e, old); },
      [&](doc::Entity& e) { rename_block_reference(e, to); });
  rename_header(d, "INSNAME", "", old, to);
  // Dimension styles name their arrowhead blocks by text, so each of the three fields is followed
  // separately.
  for (doc::DimStyle& s : d.dim_styles)
    for (std::string* f : {&s.arrow_block, &s.arrow_block1, &s.arrow_block2})
      if (iequal(*f, old)) *f = std::string(to);
  return Json(nullptr);
}

// Tables whose records carry a name and nothing else refers to them by name, or only
// the entities and one header variable.
template <typename Record>
HandlerResult rename_record(Session& session, std::vector<Record> doc::Drawing::*table, std::string_view label,
                            std::string_view from, std::string_view to_arg, bool standard_stays) {
  // Validates, renames the record and returns its old stored name as JSON text. The references are
  // left to the caller, which needs that name to find them.
  const std::string_view to = base::trim_unicode(to_arg);
  if (!is_valid_symbol_name(to)) return std::unexpected(refuse("invalid name"));
  if (standard_stays && iequal(from, "Standard")) return std::unexpected(refuse("the Standard style cannot be renamed"));
  const doc::Drawing* d0 = readable(session);
  if (!d0) return std::unexpected(CommandError::no_active_document());
  const auto& records = d0->*table;
  // The clash is tested before the old name is looked up, so a call with both faults reports the
  // clash. A change of case alone is let through.
  if (!iequal(to, from) && std::any_of(records.begin(), records.end(), [&](const Record& r) { return iequal(r.name, to); }))
    return std::unexpected(refuse(fmt::format("`{}` already exists", to)));
  auto it = std::find_if(records.begin(), records.end(), [&](const Record& r) { return iequal(r.name, from); });
  if (it == records.end()) return std::unexpected(refuse(fmt::format("no {} `{}`", label, from)));
  // An index is kept because the iterator belongs to the drawing as it was before `writable`,
  // which may put a copy in its place.
  const std::size_t index = static_cast<std::size_t>(it - records.begin());
  // Copied before the name is overwritten; the caller matches references against it.
  const std::string old = it->name;
  doc::Drawing& d = *writable(session);
  (d.*table)[index].name = std::string(to);
  return Json(old);  // the caller rewrites the references it knows of
}

// The stored plot style names, then the names in use that are not stored (exactly).
std::vector<std::string> known_plot_style_names(const doc::Drawing& d) {
  // With "Normal" stored and "Normal" and "Red" in use, the result is "Normal", "Red". The
  // comparison is by exact bytes, so "red" and "RED" would both be listed.
  std::vector<std::string> out = d.plot_style_names;
  for (std::string& name : doc::used_plot_style_names(d))
    if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(std::move(name));
  return out;
}

// Plot styles are plain names without a record of their own, so a style that is merely in use can
// be renamed too. The new name is then written wherever the old one stands: the stored list,
// layers, the header, entities and the overrides held by viewports.
HandlerResult rename_plot_style(Session& session, std::string_view from_arg, std::string_view to_arg) {
  const std::string to(base::trim_unicode(to_arg));
  const std::string_view from = base::trim_unicode(from_arg);
  if (!is_valid_symbol_name(to) || doc::is_special_plot_style_name(to))
    return std::unexpected(refuse("invalid plot style name"));
  if (iequal(from, "Normal")) return std::unexpected(refuse("the Normal plot style cannot be renamed"));
  const doc::Drawing* d0 = readable(session);
  if (!d0) return std::unexpected(CommandError::no_active_document());
  const std::vector<std::string> known = known_plot_style_names(*d0);
  auto old_it = std::find_if(known.begin(), known.end(), [&](const std::string& n) { return iequal(n, from); });
  if (old_it == known.end()) return std::unexpected(refuse(fmt::format("no plot style `{}`", from)));
  // The spelling as listed, so that messages and comparisons do not depend on how the caller typed
  // it.
  const std::string old = *old_it;
  if (!iequal(to, old) && std::any_of(known.begin(), known.end(), [&](const std::string& n) { return iequal(n, to); }))
    return std::unexpected(refuse(fmt::format("a plot style `{}` already exists", to)));
  doc::Drawing& d = *writable(session);
  // Stored names are trimmed for the comparison, so " Red " follows a rename of "Red" and comes
  // out as the new name without the blanks.
  auto follow = [&](auto& name) {
    if (iequal(base::trim_unicode(name), old)) name = to;
  };
  for (std::string& n : d.plot_style_names) follow(n);
  for (doc::Layer& l : d.layers) follow(l.plot_style);
  std::string current(doc::header_text_or(d.header, "CPLOTSTYLE", "ByLayer"));
  if (iequal(base::trim_unicode(current), old)) doc::set_header_text(d.header, "CPLOTSTYLE", to);
  rewrite_entity_references(
      d,
      [&](const doc::Entity& e) {
        // An entity qualifies through its own plot style or, if it is a viewport, through any of
        // its per-layer plot styles.
        if (iequal(base::trim_unicode(e.common.plot_style()), old)) return true;
        const auto* vp = e.kind.get_if<doc::Viewport>();
        return vp && std::any_of(vp->layer_plot_styles.begin(), vp->layer_plot_styles.end(),
                                 [&](const auto& p) { return iequal(base::trim_unicode(p.second), old); });
      },
      [&](doc::Entity& e) {
        // Tested again because a viewport may have been chosen for a layer override alone; its own
        // plot style must then stay as it is.
        if (iequal(base::trim_unicode(e.common.plot_style()), old)) e.common.set_plot_style(to);
        if (auto* vp = e.kind.get_if<doc::Viewport>())
          for (auto& p : vp->layer_plot_styles) follow(p.second);
      });
  return Json(nullptr);
}

}  // namespace

// Sends the rename to the code that owns the table. The table name is taken in any letter case and
// defaults to "layer"; a name that no branch knows is refused at the end.
HandlerResult rename_api(Session& session, const Json& args) {
  const std::string table = base::ascii_to_lower(arg_str(args, "table").value_or("layer"));
  const auto from = arg_str(args, "from");
  const auto to = arg_str(args, "to");
  if (!from) return std::unexpected(refuse("`from` is required"));
  if (!to) return std::unexpected(refuse("`to` is required"));
  if (table == "layer") {
    // Looked up in the session's own catalog, as the call to rename itself was.
    const CommandSpec* layer_set = session.catalog ? find_command(*session.catalog, "layer.set") : nullptr;
    if (!layer_set || !layer_set->handler) return std::unexpected(refuse("no layer.set command"));
    // The layer command does its own checks and updates. Its error is passed on, while its result
    // is replaced by null so that a successful rename answers alike for all tables.
    auto r = layer_set->handler(session, Json{{"name", *from}, {"newName", *to}});
    if (!r) return r;
    return Json(nullptr);
  }
  if (table == "block") return rename_block(session, *from, *to);
  // Trimmed in the same way as inside rename_record, so the references receive exactly the text
  // stored in the record.
  const std::string_view new_name = base::trim_unicode(*to);
  // Drops the old name that rename_record returns, for tables whose references are not followed
  // here.
  auto done = [](const HandlerResult& r) -> HandlerResult {
    if (!r) return r;
    return Json(nullptr);
  };
  if (table == "ucs") return done(rename_record(session, &doc::Drawing::ucss, "ucs", *from, *to, false));
  if (table == "view") return done(rename_record(session, &doc::Drawing::views, "view", *from, *to, false));
  if (table == "tablestyle") {
    // The record goes first because this call also does the checking: if it fails, no reference
    // has been touched. The final `true` protects the "Standard" style.
    auto r = rename_record(session, &doc::Drawing::table_styles, "tablestyle", *from, *to, true);
    if (!r) return r;
    const std::string old = r->get<std::string>();
    // Safe to dereference, since rename_record succeeds only with a drawing present.
    doc::Drawing& d = *writable(session);
    rename_header(d, "CTABLESTYLE", "Standard", old, new_name);
    rewrite_entity_references(
        d, [&](const doc::Entity& e) { return style_reference_matches(e, "tablestyle", old); },
        [&](doc::Entity& e) { rename_style_reference(e, new_name); });
    return Json(nullptr);
  }
  // Two spellings of the table are accepted, but the matcher below knows only "mleaderstyle", so
  // that one is passed on.
  if (table == "mleaderstyle" || table == "multileaderstyle") {
    auto r = rename_record(session, &doc::Drawing::mleader_styles, "mleaderstyle", *from, *to, true);
    if (!r) return r;
    const std::string old = r->get<std::string>();
    doc::Drawing& d = *writable(session);
    rename_header(d, "CMLEADERSTYLE", "Standard", old, new_name);
    rewrite_entity_references(
        d, [&](const doc::Entity& e) { return style_reference_matches(e, "mleaderstyle", old); },
        [&](doc::Entity& e) { rename_style_reference(e, new_name); });
    return Json(nullptr);
  }
  if (table == "linetype" || table == "ltype") {
    // Every check comes before anything changes: the new name, the drawing, the fixed
    // names, a clash, then the old name.
    if (!is_valid_symbol_name(new_name))
      return std::unexpected(refuse(fmt::format("`{}` is not a valid linetype name", new_name)));
    const doc::Drawing* d0 = readable(session);
    if (!d0) return std::unexpected(CommandError::no_active_document());
    // These names are refused even if the table lists them, because layers and objects use them
    // with a fixed meaning.
    for (const char* fixed : {"ByLayer", "ByBlock", "Continuous"})
      if (iequal(*from, fixed)) return std::unexpected(refuse(fmt::format("the {} linetype cannot be renamed", *from)));
    if (!iequal(new_name, *from) && doc::linetype_by_name(*d0, new_name))
      return std::unexpected(refuse(fmt::format("a linetype `{}` already exists", new_name)));
    if (!doc::linetype_by_name(*d0, *from)) return std::unexpected(refuse("no such linetype"));
    // Repeats the name and clash checks on the way, then changes the record and hands back its
    // stored spelling for the references.
    auto r = rename_record(session, &doc::Drawing::linetypes, "linetype", *from, *to, false);
    if (!r) return r;
    const std::string old = r->get<std::string>();
    doc::Drawing& d = *writable(session);
    // Layers hold their linetype by name, so they are rewritten here; the entities follow in the
    // walk below.
    for (doc::Layer& l : d.layers)
      if (iequal(l.linetype, old)) l.linetype = std::string(new_name);
    rename_header(d, "CELTYPE", "ByLayer", old, new_name);
    rewrite_entity_references(d, [&](const doc::Entity& e) { return iequal(e.common.linetype, old); },
                              doc::rename_entity_linetype(old, std::string(new_name)));
    return Json(nullptr);
  }
  // Text styles belong to the style family, which renames every reference with them.
  if (table == "style" || table == "textstyle") {
    auto r = run_catalog_handler(session, "style.rename", Json{{"from", *from}, {"to", *to}});
    if (!r) return r;
    return Json(nullptr);
  }
  // Dimension styles are likewise handed to their own command, with the names passed on untrimmed.
  if (table == "dimstyle") {
    auto r = run_catalog_handler(session, "dimstyle.rename", Json{{"from", *from}, {"to", *to}});
    if (!r) return r;
    return Json(nullptr);
  }
  if (table == "plotstyle") return rename_plot_style(session, *from, *to);
  return std::unexpected(refuse("unsupported table"));
}

namespace {

// One row of the command's first question: the keyword offered, the table name passed to
// rename_api, and the word used in prompts and messages.
struct RenameType {
  const char* keyword;
  const char* table;  // null: offered, not renamed here
  const char* noun;
};
// Each table named here must be known to both rename_api and named_object_exists. A row with a
// null table can be chosen, but ends in a refusal after both names have been given.
constexpr RenameType kRenameTypes[] = {
    {"Block", "block", "block"},           {"Dimstyle", "dimstyle", "dimension style"},
    {"LAyer", "layer", "layer"},           {"LType", "linetype", "linetype"},
    {"Material", nullptr, "material"},     {"multileadeRstyle", "mleaderstyle", "multileader style"},
    {"Plotstyle", "plotstyle", "plot style"}, {"textStyle", "style", "text style"},
    {"Tablestyle", "tablestyle", "table style"}, {"Ucs", "ucs", "UCS"},
    {"VIew", "view", "view"},              {"VPort", nullptr, "viewport configuration"}};

// Lets the command turn down an unknown old name before it asks for the new one. Names compare
// without ASCII letter case, as in the rename itself.
bool named_object_exists(const doc::Drawing& d, std::string_view table, std::string_view name) {
  auto in = [&](const auto& records) {
    return std::any_of(records.begin(), records.end(), [&](const auto& r) { return iequal(r.name, name); });
  };
  if (table == "ucs") return in(d.ucss);
  if (table == "view") return in(d.views);
  if (table == "block") return doc::block_by_name(d, name) != nullptr;
  if (table == "layer") return in(d.layers);
  if (table == "style") return in(d.text_styles);
  if (table == "linetype") return in(d.linetypes);
  if (table == "dimstyle") return in(d.dim_styles);
  if (table == "tablestyle") return in(d.table_styles);
  if (table == "mleaderstyle") return in(d.mleader_styles);
  if (table == "plotstyle") {
    // Includes names in use but not stored, to agree with what rename_plot_style accepts.
    const auto known = known_plot_style_names(d);
    return std::any_of(known.begin(), known.end(), [&](const std::string& n) { return iequal(n, name); });
  }
  // An unlisted table passes, which leaves the decision to rename_api.
  return true;
}

// Asks for type, old name and new name in turn. The two fields say which step is due: no type yet,
// type without old name, or both. Choosing "Block", then "door", then "gate" ends in a rename_api
// call with table "block", from "door", to "gate".
class RenameCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return "-RENAME"; }
  Prompt prompt(Session&) override {
    if (!type_) {
      std::vector<std::string> kw;
      for (const RenameType& t : kRenameTypes) kw.emplace_back(t.keyword);
      return prompt_with_keywords(new_prompt("Enter object type to rename", false, false, false, false, true), kw);
    }
    // The same prompt serves both names; whether `old_` is set picks the word, as in "Enter old
    // block name" and then "Enter new block name".
    Prompt p = new_prompt(fmt::format("Enter {} {} name", old_ ? "new" : "old", type_->noun), false, false, true, false, true);
    p.literal_text = true;  // names may hold blanks
    return p;
  }
  StepResult input(Session& session, const CommandInput& in) override {
    if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
    // Enter ends the command at any step. The drawing is unchanged then, because it is touched
    // only once the new name arrives.
    if (std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Done;
    const auto* kw = std::get_if<CommandInput::Keyword>(&in.v);
    const auto* tx = std::get_if<CommandInput::Text>(&in.v);
    if (!type_) {
      // A keyword is taken as it comes; typed text is first matched against the prompt, which at
      // this step lists the keywords. No match leaves `word` empty and the loop finds nothing.
      std::optional<std::string> word;
      if (kw) word = kw->text;
      else if (tx) word = match_prompt_keyword(prompt(session), tx->text);
      for (const RenameType& t : kRenameTypes)
        if (word && *word == t.keyword) {
          // Points into the constant table above, which outlives the command, so nothing has to be
          // freed.
          type_ = &t;
          return Step::Continue;
        }
      return std::unexpected(CommandError::message("Invalid option keyword."));
    }
    if (!kw && !tx) return Step::Continue;
    // A name may arrive as a keyword or as text, and both are treated as the name. Blank text asks
    // the same question again.
    const std::string text(base::trim_unicode(kw ? kw->text : tx->text));
    if (text.empty()) return Step::Continue;
    if (!old_) {
      // Types without a table skip the existence check and are turned down after the new name.
      if (type_->table) {
        const doc::Drawing* d = readable(session);
        if (!d) return std::unexpected(CommandError::no_active_document());
        if (!named_object_exists(*d, type_->table, text))
          return std::unexpected(CommandError::message(fmt::format("No {} named \"{}\".", type_->noun, text)));
      }
      // Kept as typed, apart from the trimming; rename_api finds the stored spelling itself.
      old_ = text;
      return Step::Continue;
    }
    if (!type_->table) {
      return finish_refused(session, fmt::format("Renaming a {} is not available yet.", type_->noun));
    }
    // In the Block Editor the rename concerns the whole drawing, not only the block shown.
    const Json args{{"table", type_->table}, {"from", *old_}, {"to", text}};
    auto r = run_on_host_drawing(session, [&](Session& s) { return rename_api(s, args); });
    // `old_` stays set after a failure, so the next text is again read as the new name. If "gate"
    // is taken, another name can be given without starting over.
    if (!r) return std::unexpected(CommandError::message(step_error_text(r.error())));
    return Step::Done;
  }

 private:
  // Null until a type has been chosen.
  const RenameType* type_ = nullptr;
  std::optional<std::string> old_;
};

}  // namespace

std::expected<CommandPtr, CommandError> rename_command_factory(Session&) {
  return CommandPtr(std::make_unique<RenameCommand>());
}

}  // namespace quodra::engine
