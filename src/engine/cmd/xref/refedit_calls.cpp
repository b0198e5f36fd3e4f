// In-place reference editing: argument reading, the typed commands and the catalog.
#include "engine/cmd/xref/refedit_calls.h"

#include <algorithm>
#include <span>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing_lookup.h"
#include "engine/args/call_args.h"
#include "engine/blocks/block_command_helpers.h"
#include "engine/blocks/nested_picks.h"
#include "engine/pick/picking.h"
#include "engine/session/session.h"
#include "engine/session/session_picks.h"
#include "engine/xrefs/reference_edits.h"

namespace quodra::engine {

namespace {

// Opens, adjusts and closes the in-place edit of a block reference, by structured call and by
// typed command. EditReferenceCommand gathers a reference, a path of nested references and perhaps
// a list of objects through its stages, then hands them as JSON to refedit_api, which checks them
// and opens the edit. The working set and close commands end in the same engine functions as their
// handlers. All of them turn on the drawing's reference_edit, which must be unset for REFEDIT and
// set for the others. The session's selection serves as the default choice of objects.
CommandError bad(std::string_view id, std::string m) { return CommandError::invalid_params(std::string(id), std::move(m)); }

constexpr std::string_view kNotEditing = "no block reference is being edited (REFEDIT)";

// A handle that finds no entity counts as no reference, so it is passed over among other chosen
// objects instead of failing the choice.
bool is_block_reference(const doc::Drawing& d, doc::Handle h) {
  const doc::SharedEntity* e = doc::entity_by_handle(d, h);
  return e && (*e)->kind.get_if<doc::Insert>();
}

// Editing in place needs a block reference among the chosen objects; the first one is
// the one edited.
bool any_block_reference(const doc::Drawing& d, std::span<const doc::Handle> handles) {
  return std::any_of(handles.begin(), handles.end(), [&](doc::Handle h) { return is_block_reference(d, h); });
}

// Call this only after any_block_reference has said yes for the same handles: with no reference
// among them, find_if returns the end and reading it is undefined.
doc::Handle first_block_reference(const doc::Drawing& d, std::span<const doc::Handle> handles) {
  return *std::find_if(handles.begin(), handles.end(), [&](doc::Handle h) { return is_block_reference(d, h); });
}

// Looks through model space first and then the layouts in their order, comparing names without
// regard to ASCII letter case. Gives nothing if the block is not inserted directly in one of these
// spaces; a reference nested in another block is not found.
std::optional<doc::Handle> first_reference_of_block(const doc::Drawing& d, std::string_view name) {
  std::optional<doc::Handle> found;
  auto look = [&](const doc::EntityStore& store) {
    store.for_each([&](const doc::Entity& e) {
      const auto* ins = e.kind.get_if<doc::Insert>();
      // The callback cannot end the walk, so `!found` keeps the first match from being replaced by
      // a later one.
      if (!found && ins && base::ascii_iequal(ins->block, name)) found = e.handle;
    });
  };
  look(d.model);
  for (const doc::DrawingLayout& l : d.layouts)
    if (!found) look(l.entities);
  return found;
}

// A path that is absent or null reads as empty, which means that the chosen reference's own block
// is edited.
std::expected<std::vector<doc::Handle>, CommandError> path_arg(const Json& args) {
  auto it = args.is_object() ? args.find("path") : args.end();
  if (!args.is_object() || it == args.end() || it->is_null()) return std::vector<doc::Handle>{};
  if (!it->is_array()) return std::unexpected(bad("refedit", fmt::format("`path` must be an array of object handles, got {}", it->dump())));
  // The path leaves out the outermost reference, so at most 15 nested ones are taken, 16 levels in
  // all. The descent in choose_reference stops at the same depth; keep the two limits in step.
  if (it->size() >= 16) return std::unexpected(bad("refedit", "`path` goes deeper than 16 levels"));
  return json_handle_list(*it, "refedit", "path");
}

// Absent and null both give an empty list, so refset_api can join its three lists without asking
// which were given.
std::expected<std::vector<doc::Handle>, CommandError> handle_list_arg(const Json& args, std::string_view key) {
  auto it = args.is_object() ? args.find(std::string(key)) : args.end();
  if (!args.is_object() || it == args.end() || it->is_null()) return std::vector<doc::Handle>{};
  if (!it->is_array())
    return std::unexpected(bad("refset", fmt::format("`{}` must be an array of object handles, got {}", key, it->dump())));
  return json_handle_list(*it, "refset", key);
}

Json hex_list(const std::vector<doc::Handle>& handles) {
  Json out = Json::array();
  for (doc::Handle h : handles) out.push_back(doc::handle_hex(h));
  return out;
}

// Typed words and chosen keywords are read alike, so "n" and the keyword Next lead the same way.
// Points, picks, handles and Enter give nothing, and the caller must tell Enter apart with
// is_enter.
std::optional<std::string> typed_text(const CommandInput& in) {
  if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) return t->text;
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) return k->text;
  return std::nullopt;
}

bool is_enter(const CommandInput& in) { return std::holds_alternative<CommandInput::Enter>(in.v); }

// REFEDIT reads answers by their first letter after trimming, in upper case.
char first_upper(std::string_view text) {
  const std::string_view t = base::trim_unicode(text);
  // Text that is blank after trimming gives '\0', which matches no option letter. It thus gets the
  // stage's error message and is not taken for the default, as Enter is.
  return t.empty() ? '\0' : base::ascii_upper(t.front());
}

// The fallback goes into the prompt, while what Enter does is decided separately in each input
// method. Change the two together, or the prompt will promise another default than the one taken.
Prompt keywords_prompt(std::string_view text, std::vector<std::string> keywords, std::string_view fallback) {
  return prompt_with_default(prompt_with_keywords(new_prompt(text, false, false, true, false, true), keywords), fallback);
}

}  // namespace

// Gives the reason why a command cannot run, or nothing if it can. The catalog uses it as the
// precondition of the working set and close entries.
std::optional<std::string> require_reference_edit(const Session& session) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::string("no drawing open");
  if (!slot->drawing->reference_edit) return std::string(kNotEditing);
  return std::nullopt;
}

// Settles the reference, then the path down to the block to edit, then the object filter, and
// opens the edit last, once the arguments have passed. The typed command comes through here too,
// so a rule added here holds for both.
HandlerResult refedit_api(Session& session, const Json& args) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::Drawing& d = *slot->drawing;
  // A drawing has one reference edit at a time; a second must wait until the first is closed.
  if (d.reference_edit) return std::unexpected(bad("refedit", "a reference is already being edited; finish with REFCLOSE"));
  std::optional<doc::Handle> reference;
  // A name wins over handles given with it. Without a name, the handles from args_handles are
  // searched and the first block reference among them is taken.
  if (auto name = arg_str(args, "name")) {
    reference = first_reference_of_block(d, *name);
  } else {
    auto handles = args_handles(session, args);
    if (!handles) return std::unexpected(handles.error());
    if (any_block_reference(d, *handles)) reference = first_block_reference(d, *handles);
  }
  // Also catches an unknown name and a choice without a reference, since both leave `reference`
  // unset.
  if (!reference || !is_block_reference(d, *reference)) return std::unexpected(bad("refedit", "select a block reference"));
  if (!doc::space_of_entity(d, *reference)) return std::unexpected(bad("refedit", "the reference is in no space"));
  auto path = path_arg(args);
  if (!path) return std::unexpected(path.error());
  auto levels = resolve_edit_levels(d, *reference, *path);
  if (!levels) return std::unexpected(levels.error());
  // The code below takes the last level as the block being edited, so there must be at least one.
  if (levels->empty()) return std::unexpected(bad("refedit", "select a block reference"));
  const bool attdefs = arg_bool(args, "attdefs", false);
  const doc::BlockDefinition& block = *levels->back().block;
  // Unset stands for the whole block. Once set, it holds the handle values of the chosen objects,
  // and a handle given twice counts once.
  std::optional<std::set<std::uint64_t>> filter;
  if (auto it = args.is_object() ? args.find("objects") : args.end(); args.is_object() && it != args.end() && !it->is_null()) {
    // Nothing to do for "all", in upper or lower case: the filter stays unset, as it does when
    // `objects` is absent or null.
    if (it->is_string() && base::ascii_iequal(it->get<std::string>(), "all")) {
    } else if (it->is_array()) {
      // An empty list is refused instead of being read as all, because only an unset filter has
      // that meaning.
      if (it->empty()) return std::unexpected(bad("refedit", "`objects` is empty"));
      filter.emplace();
      for (const Json& v : *it) {
        auto h = json_value_as_handle(v);
        if (!h) return std::unexpected(bad("refedit", fmt::format("`objects`: {} is not an object handle", v.dump())));
        // The search covers the entities of the innermost block alone, so an object of an outer
        // block or of the drawing's spaces is refused even though it exists.
        const doc::SharedEntity* e = doc::store_entity_by_handle(block.entities, *h);
        if (!e)
          return std::unexpected(bad("refedit", fmt::format("object {} is not in block \"{}\"", doc::handle_hex(*h), block.name)));
        if (const auto* ad = (*e)->kind.get_if<doc::AttDef>()) {
          // Tested before `attdefs`, so that the caller is not told to pass an option that would
          // not help: a constant definition is refused either way.
          if (ad->constant)
            return std::unexpected(bad("refedit", fmt::format("object {} is a constant attribute definition, which can't "
                                                              "be edited in place",
                                                              doc::handle_hex(*h))));
          if (!attdefs)
            return std::unexpected(bad("refedit", fmt::format("object {} is an attribute definition: pass `attdefs: true` "
                                                              "to edit it",
                                                              doc::handle_hex(*h))));
        }
        filter->insert(h->value);
      }
    } else {
      return std::unexpected(bad("refedit", fmt::format("`objects` must be \"all\" or an array of handles, got {}", it->dump())));
    }
  }
  auto opened = open_reference_edit(session, *reference, *path, *levels, filter, attdefs);
  if (!opened) return std::unexpected(opened.error());
  std::uint64_t faded = 0;
  // An original counts as faded when its second value is not zero, so `faded` can be smaller than
  // the number of originals.
  for (const auto& o : opened->originals) faded += o[1] != 0;
  return Json{{"block", opened->block_name},
              {"faded", faded},
              {"insert", doc::handle_hex(*reference)},
              {"path", hex_list(*path)},
              {"working", hex_list(opened->working_set)}};
}

// Joins the two ways of asking: `handles` go to the removals if `mode` begins with r, otherwise to
// the additions. For example, add [A] with handles [B] and mode "remove" adds A and removes B in
// one change. With no list given, both stay empty and the call just reports the working set.
HandlerResult refset_api(Session& session, const Json& args) {
  auto add = handle_list_arg(args, "add");
  if (!add) return std::unexpected(add.error());
  auto remove = handle_list_arg(args, "remove");
  if (!remove) return std::unexpected(remove.error());
  auto handles = handle_list_arg(args, "handles");
  if (!handles) return std::unexpected(handles.error());
  const auto mode = arg_str(args, "mode");
  // A reference, so that the insert below extends the very list passed on. Both lists have been
  // checked by now, which makes it sound to dereference them.
  auto& target = mode && !mode->empty() && base::ascii_lower(mode->front()) == 'r' ? *remove : *add;
  target.insert(target.end(), handles->begin(), handles->end());
  return change_working_set(session, *add, *remove);
}

HandlerResult refset_add_api(Session& session, const Json& args) {
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  return change_working_set(session, *handles, {});
}

// Takes the same road as the typed Remove, whose result also counts the handles that were not in
// the working set.
HandlerResult refset_remove_api(Session& session, const Json& args) {
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  return remove_from_working_set(session, *handles);
}

// `option` wins over `save` and is judged by its first letter: {option: "d", save: true} discards.
// With neither given the changes are saved; an option beginning with another letter, or an empty
// one, is refused.
HandlerResult refclose_api(Session& session, const Json& args) {
  bool save = arg_bool(args, "save", true);
  if (auto option = arg_str(args, "option")) {
    const char first = option->empty() ? '\0' : base::ascii_lower(option->front());
    if (first != 'd' && first != 's')
      return std::unexpected(bad("refclose", fmt::format("unknown option \"{}\" (save or discard)", *option)));
    save = first == 's';
  }
  return close_reference_edit(session, save);
}

// This and the discard handler take no notice of their arguments, so an `option` passed to them
// cannot turn a save into a discard or the reverse.
HandlerResult refclose_save_api(Session& session, const Json&) { return close_reference_edit(session, true); }
HandlerResult refclose_discard_api(Session& session, const Json&) { return close_reference_edit(session, false); }

StepResult EditReferenceCommand::start(Session& session) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  // Said before the first question is asked. Otherwise the user would answer them all and be
  // refused by refedit_api at the end.
  if (slot->drawing->reference_edit) {
    session_echo(session, "A reference is already being edited; finish with REFCLOSE.");
    return Step::Cancel;
  }
  // A reference selected beforehand skips the first question. No point comes with it, so there is
  // nothing to follow inwards, and the command goes on to the choice of objects.
  if (any_block_reference(*slot->drawing, slot->selection))
    return choose_reference(session, first_block_reference(*slot->drawing, slot->selection), std::nullopt);
  return Step::Continue;
}

Prompt EditReferenceCommand::prompt(Session& session) {
  switch (stage_) {
    case Stage::SelectReference: return new_prompt("Select reference", true, false, false, false, true);
    case Stage::ChooseLevel: {
      std::string chain;
      if (const DocumentSlot* slot = session.current_document(); slot && slot->drawing && !path_.empty()) {
        // Takes the first level_ references below the outermost. With path_ [A, B, C] and level_ 1
        // that is [B], and the prompt names the blocks of A and B. This needs level_ to stay below
        // the size of path_, or the range would run past the end.
        std::vector<doc::Handle> nested(path_.begin() + 1, path_.begin() + 1 + level_);
        if (auto levels = resolve_edit_levels(*slot->drawing, path_[0], nested))
          for (const EditLevel& l : *levels) chain += (chain.empty() ? "" : " > ") + l.block->name;
      }
      return keywords_prompt(fmt::format("Edit {}?", chain), {"Ok", "Next"}, "Next");
    }
    case Stage::ChooseObjects: return keywords_prompt("Edit which objects?", {"All", "Nested"}, "All");
    case Stage::SelectNested: return new_prompt("Select nested objects", true, false, false, false, true);
    case Stage::AskAttributeDefinitions:
      return keywords_prompt("Edit the attribute definitions too?", {"Yes", "No"}, "No");
  }
  return new_prompt("", false, false, false, false, true);
}

// Sets path_ to the chosen reference and, when a point is given, to the references nested under
// that point, from the outside in. The members change only at the end, so a refusal leaves the
// command as it was.
StepResult EditReferenceCommand::choose_reference(Session& session, doc::Handle h, std::optional<geom::Vec2> at) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::Drawing& d = *slot->drawing;
  if (!is_block_reference(d, h)) return std::unexpected(bad("refedit", "select a block reference"));
  // An outermost reference that does not resolve is an error, while trouble further in merely ends
  // the descent below.
  if (auto levels = resolve_edit_levels(d, h, {}); !levels) return std::unexpected(levels.error());
  std::vector<doc::Handle> path{h};
  if (at) {
    const double aperture = pick_aperture(session).first;
    // Each turn picks at the same point within the block reached so far and goes one level deeper
    // if it hits a reference. A miss, an ordinary object or a depth of 16 ends it.
    while (path.size() < 16) {
      auto levels = resolve_edit_levels(d, path[0], {path.begin() + 1, path.end()});
      if (!levels) break;
      const EditLevel& inner = levels->back();
      auto picked = pick_in_edit_level(d, inner, at->x, at->y, aperture);
      if (!picked) break;
      const doc::SharedEntity* e = doc::store_entity_by_handle(inner.block->entities, *picked);
      if (!e || !(*e)->kind.get_if<doc::Insert>()) break;
      std::vector<doc::Handle> longer(path.begin() + 1, path.end());
      longer.push_back(*picked);
      // Tried before it is taken, so that path_ holds only references that resolve. One that does
      // not is left out, and the levels above it are still offered.
      if (!resolve_edit_levels(d, path[0], longer)) break;
      path.push_back(*picked);
    }
  }
  path_ = std::move(path);
  // The outermost block is offered first; Next then moves inwards. With a single level there is
  // nothing to choose, and that question is skipped.
  level_ = 0;
  stage_ = path_.size() >= 2 ? Stage::ChooseLevel : Stage::ChooseObjects;
  return Step::Continue;
}

// Asks about attribute definitions only if the block at the chosen level has one that is not
// constant, since the answer would change nothing otherwise. Reached from All and from the end of
// the nested selection alike.
StepResult EditReferenceCommand::finish_objects(Session& session) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  if (path_.empty()) return std::unexpected(bad("refedit", "select a block reference"));
  auto levels = resolve_edit_levels(*slot->drawing, path_[0], {path_.begin() + 1, path_.begin() + 1 + level_});
  if (!levels) return std::unexpected(levels.error());
  bool has_attdefs = false;
  levels->back().block->entities.for_each([&](const doc::Entity& e) {
    if (const auto* ad = e.kind.get_if<doc::AttDef>(); ad && !ad->constant) has_attdefs = true;
  });
  if (has_attdefs) {
    stage_ = Stage::AskAttributeDefinitions;
    return Step::Continue;
  }
  return open(session, false);
}

// Packs the answers as the arguments of a structured call, so both roads share one set of checks.
// With path_ [A, B, C] and level_ 1, the handle is A and the path is [B]; C was offered but not
// chosen, so it stays out.
StepResult EditReferenceCommand::open(Session& session, bool attdefs) {
  if (path_.empty()) return std::unexpected(bad("refedit", "select a block reference"));
  Json args{{"handle", doc::handle_hex(path_[0])},
            {"path", hex_list({path_.begin() + 1, path_.begin() + 1 + level_})},
            {"attdefs", attdefs},
            {"objects", nested_mode_ ? hex_list(nested_) : Json(nullptr)}};
  HandlerResult r = refedit_api(session, args);
  if (!r) return std::unexpected(r.error());
  // Cleared once the edit is open; after a refusal the user keeps the selection.
  set_selection(session, {});
  const std::string block = r->contains("block") && (*r)["block"].is_string() ? (*r)["block"].get<std::string>() : "";
  const std::size_t working = r->contains("working") ? (*r)["working"].size() : 0;
  session_echo_string(session, fmt::format("Editing block \"{}\" in place: {} object(s) in the working set. REFCLOSE saves or "
                                           "discards the changes.",
                                           block, working));
  return Step::Done;
}

// Each stage reads its own kinds of input and ignores those it has no use for. A wrong answer
// returns an error without touching stage_, so the question still stands. Cancel is handled first
// and means the same at each stage.
StepResult EditReferenceCommand::input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  const std::optional<std::string> text = typed_text(in);
  switch (stage_) {
    case Stage::SelectReference: {
      if (const auto* p = std::get_if<CommandInput::Point>(&in.v)) {
        auto h = pick_object_at_point(session, p->x, p->y);
        if (!h) return std::unexpected(bad("refedit", "select a block reference"));
        // The point goes along with the handle so that choose_reference can look for nested
        // references under it; a list of handles, further down, has no point to give.
        return choose_reference(session, *h, geom::Vec2{p->x, p->y});
      }
      if (const auto* pk = std::get_if<CommandInput::Pick>(&in.v))
        return choose_reference(session, pk->pick.handle, pk->pick.point);
      if (const auto* hs = std::get_if<CommandInput::Handles>(&in.v)) {
        const DocumentSlot* slot = session.current_document();
        if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
        if (!any_block_reference(*slot->drawing, hs->handles))
          return std::unexpected(bad("refedit", "select a block reference"));
        return choose_reference(session, first_block_reference(*slot->drawing, hs->handles), std::nullopt);
      }
      if (is_enter(in)) return Step::Done;
      return Step::Continue;
    }
    case Stage::ChooseLevel: {
      const char c = is_enter(in) ? 'N' : text ? first_upper(*text) : '\0';
      if (!is_enter(in) && !text) return Step::Continue;
      if (c == 'N') {
        // Goes round and returns to the outermost block after the innermost: with three levels 0,
        // 1, 2, 0. The lower bound of 1 keeps an empty path from dividing by zero.
        level_ = (level_ + 1) % std::max<std::size_t>(path_.size(), 1);
        return Step::Continue;
      }
      if (c == 'O') {
        stage_ = Stage::ChooseObjects;
        return Step::Continue;
      }
      return std::unexpected(bad("refedit", "Enter Ok or Next."));
    }
    case Stage::ChooseObjects: {
      // Must come before the next line, which reads `text` whenever the input is not Enter.
      if (!is_enter(in) && !text) return Step::Continue;
      const char c = is_enter(in) ? 'A' : first_upper(*text);
      if (c == 'N') {
        // Remembered for open(), which sends the picked objects instead of null when this is set.
        nested_mode_ = true;
        stage_ = Stage::SelectNested;
        return Step::Continue;
      }
      if (c == 'A') return finish_objects(session);
      return std::unexpected(bad("refedit", "Enter All or Nested."));
    }
    case Stage::SelectNested: {
      // A bare point and a pick are treated alike: only the place counts, and the object there is
      // looked up in the block being edited, not in the space.
      std::optional<geom::Vec2> at;
      if (const auto* p = std::get_if<CommandInput::Point>(&in.v)) at = geom::Vec2{p->x, p->y};
      if (const auto* pk = std::get_if<CommandInput::Pick>(&in.v)) at = pk->pick.point;
      if (at) {
        const DocumentSlot* slot = session.current_document();
        if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
        auto levels = resolve_edit_levels(*slot->drawing, path_.at(0), {path_.begin() + 1, path_.begin() + 1 + level_});
        if (!levels) return std::unexpected(levels.error());
        auto hit = pick_in_edit_level(*slot->drawing, levels->back(), at->x, at->y, pick_aperture(session).first);
        if (!hit) {
          session_echo(session, "0 found");
          return Step::Continue;
        }
        // An object picked twice is kept once, and the list takes at most 20000. In both cases the
        // echo reports the find with an unchanged total.
        if (std::find(nested_.begin(), nested_.end(), *hit) == nested_.end() && nested_.size() < 20000) nested_.push_back(*hit);
        session_echo_string(session, fmt::format("1 found, {} total", nested_.size()));
        return Step::Continue;
      }
      if (is_enter(in)) {
        // An empty list cannot go on, since refedit_api refuses an empty `objects`; the command
        // ends here with a message.
        if (!nested_.empty()) return finish_objects(session);
        session_echo(session, "No nested objects selected.");
        return Step::Cancel;
      }
      return Step::Continue;
    }
    case Stage::AskAttributeDefinitions: {
      if (!is_enter(in) && !text) return Step::Continue;
      const char c = is_enter(in) ? 'N' : first_upper(*text);
      if (c == 'Y') return open(session, true);
      if (c == 'N') return open(session, false);
      return std::unexpected(bad("refedit", "Enter Yes or No."));
    }
  }
  return Step::Continue;
}

StepResult WorkingSetCommand::start(Session& session) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  if (!slot->drawing->reference_edit) return std::unexpected(bad("refset", std::string(kNotEditing)));
  // Ask has to wait for an answer before a pre-selection can be judged, because whether an object
  // is of use depends on the mode. Add and Remove judge it at once.
  if (mode_ == Mode::Ask) return Step::Continue;
  return refset_begin(session, mode_);
}

Prompt WorkingSetCommand::refset_prompt() const {
  if (mode_ == Mode::Ask) {
    // The text names the keywords and the default itself and is shown as written.
    Prompt p = prompt_with_default(
        prompt_with_keywords(new_prompt("Enter an option [Add/Remove] <Add>", false, false, true, false, true),
                             {"Add", "Remove"}),
        "Add");
    p.verbatim = true;
    return p;
  }
  Prompt p = object_selection_prompt(selection_);
  // Replaces the general selection text, so that the user sees which way the objects will go.
  p.text = mode_ == Mode::Remove ? "Select objects to remove" : "Select objects to add";
  return p;
}

// Once the mode is known: a pre-selection holding an object the mode can act on is taken
// as the object selection takes it; one that holds none is dropped, so that Remove never
// reports a selection of outside objects as ignored without asking.
StepResult WorkingSetCommand::refset_begin(Session& session, Mode mode) {
  // Set before the test below, which reads mode_ and not the parameter.
  mode_ = mode;
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  if (!slot->drawing->reference_edit) return std::unexpected(bad("refset", std::string(kNotEditing)));
  const std::vector<doc::Handle>& working = slot->drawing->reference_edit->working_set;
  const std::vector<doc::Handle> chosen = slot->selection;
  // With a working set of {5, 6}, a selection of {6, 9} serves both modes, by 6 for Remove and by
  // 9 for Add. A selection of {9} alone serves Add, and Remove drops it and asks.
  const bool acts = std::any_of(chosen.begin(), chosen.end(), [&](doc::Handle h) {
    const bool in = std::find(working.begin(), working.end(), h) != working.end();
    return mode_ == Mode::Remove ? in : !in;
  });
  if (!acts) set_selection(session, {});
  selection_ = new_object_selection(session);
  if (selection_.done && !selection_.selected.empty()) return apply(session, selection_.selected);
  // Starts the asking with a clean selection state, so that nothing from the attempt with the
  // pre-selection is carried over.
  selection_ = ObjectSelection{};
  return Step::Continue;
}

// Ends the command for a pre-selection and for objects picked one by one. An error returns before
// anything is echoed and before the selection is cleared, so the chosen objects remain for another
// try.
StepResult WorkingSetCommand::apply(Session& session, const std::vector<doc::Handle>& handles) {
  auto r = mode_ == Mode::Remove ? remove_from_working_set(session, handles) : change_working_set(session, handles, {});
  if (!r) return std::unexpected(r.error());
  // Looked for first, because the result of an addition carries no such count.
  if (r->contains("ignored") && (*r)["ignored"].get<std::uint64_t>() > 0)
    session_echo_string(session, fmt::format("{} object(s) not in the working set were ignored.", (*r)["ignored"].get<std::uint64_t>()));
  session_echo_string(session, fmt::format("{} object(s) in the working set.", (*r)["working"].size()));
  set_selection(session, {});
  return Step::Done;
}

StepResult WorkingSetCommand::input(Session& session, const CommandInput& in) {
  if (mode_ == Mode::Ask) {
    const std::optional<std::string> text = typed_text(in);
    // A point or a pick is no answer to Add or Remove and ends the command, as Cancel does.
    if (!text && !is_enter(in)) return Step::Cancel;
    // Only a word beginning with r removes; Enter and other words take the default, Add.
    const Mode mode = text && !text->empty() && base::ascii_lower(text->front()) == 'r' ? Mode::Remove : Mode::Add;
    return refset_begin(session, mode);
  }
  SelectionStep step = select_objects_step(selection_, session, in);
  if (std::holds_alternative<SelectionStep::Pending>(step.v)) return Step::Continue;
  // Finishing without objects ends the command normally and leaves the working set as it was.
  if (std::holds_alternative<SelectionStep::Nothing>(step.v)) return Step::Done;
  return apply(session, std::get<SelectionStep::Done>(step.v).handles);
}

Prompt CloseReferenceCommand::prompt(Session&) {
  // The text names the keywords itself; shown as written, they are not listed twice.
  Prompt p = keywords_prompt("Enter option [Save/Discard reference changes] <Save>", {"Save", "Discard"}, "Save");
  p.verbatim = true;
  return p;
}

// Enter and words that do not begin with d save the changes. This is more lenient than
// refclose_api, which refuses an unknown option. Input that is neither text nor Enter ends the
// command and leaves the reference edit open.
StepResult CloseReferenceCommand::input(Session& session, const CommandInput& in) {
  const std::optional<std::string> text = typed_text(in);
  if (!text && !is_enter(in)) return Step::Cancel;
  const bool save = !(text && !text->empty() && base::ascii_lower(text->front()) == 'd');
  auto r = close_reference_edit(session, save);
  if (!r) return std::unexpected(r.error());
  session_echo(session, save ? "Reference changes saved." : "Reference changes discarded.");
  return Step::Done;
}

namespace {

// The mode is a template argument because a factory receives the session and nothing else; each
// instance is a plain function that the catalog can hold.
template <WorkingSetCommand::Mode M>
std::expected<CommandPtr, CommandError> new_refset(Session&) {
  return CommandPtr(std::make_unique<WorkingSetCommand>(M));
}
std::expected<CommandPtr, CommandError> new_refedit(Session&) { return CommandPtr(std::make_unique<EditReferenceCommand>()); }
std::expected<CommandPtr, CommandError> new_refclose(Session&) { return CommandPtr(std::make_unique<CloseReferenceCommand>()); }

// Shared by the menu entries below, so that they stay together in one submenu.
constexpr std::string_view kMenu = "Xref and Block In-place Editing";

}  // namespace

// The plain `refset` and `refclose` ask for their option, while the dotted entries fix it and
// carry the menu paths. `refclose.save` and `refclose.discard` have no factory, as they have
// nothing to ask. `refedit` requires just a document, since its own code turns down a second edit;
// the others require an open reference edit before they run. The argument texts describe what the
// handlers read and return, so change them along with the handlers.
QUODRA_CATALOG_LIST std::vector<CommandSpec> reference_edit_command_specs() {
  return {
      CommandSpec{.id = "refedit",
                  .title = "Edit Reference In-Place",
                  .menu_path = {"Tools", kMenu, "Edit Reference In-Place"},
                  .argument_text = "{handle? | handles? | name? (a block reference, default the selection), path?: "
                                   "[handles] (nested references to go down through, each an object of the block "
                                   "before it: their last one's block is edited), objects?: [object handles of the "
                                   "block edited] (default all), attdefs?: bool (its non-constant attribute "
                                   "definitions join the working set; default false: they stay out and the reference "
                                   "keeps showing its attribute values)} → {block, insert, path, working: [handles], "
                                   "faded}",
                  .factory = new_refedit,
                  .precondition = require_document,
                  .handler = refedit_api,
                  .edits_drawing = true},
      CommandSpec{.id = "refset",
                  .title = "Working Set",
                  .argument_text = "{add?: [handles], remove?: [handles]} (or {handles, mode?: \"add\"|\"remove\"}); with "
                                   "neither: lists the working set → {working: [handles], added, removed}",
                  .factory = new_refset<WorkingSetCommand::Mode::Ask>,
                  .precondition = require_reference_edit,
                  .handler = refset_api,
                  .edits_drawing = true},
      CommandSpec{.id = "refset.add",
                  .title = "Add to Working Set",
                  .menu_path = {"Tools", kMenu, "Add to Working Set"},
                  .argument_text = "{handles? (default the selection)} → {working: [handles], added, removed}",
                  .factory = new_refset<WorkingSetCommand::Mode::Add>,
                  .precondition = require_reference_edit,
                  .handler = refset_add_api,
                  .edits_drawing = true},
      CommandSpec{.id = "refset.remove",
                  .title = "Remove from Working Set",
                  .menu_path = {"Tools", kMenu, "Remove from Working Set"},
                  .argument_text = "{handles? (default the selection; objects not in the working set are ignored)} → "
                                   "{working: [handles], added, removed, ignored}",
                  .factory = new_refset<WorkingSetCommand::Mode::Remove>,
                  .precondition = require_reference_edit,
                  .handler = refset_remove_api,
                  .edits_drawing = true},
      CommandSpec{.id = "refclose",
                  .title = "Close Reference Edit",
                  .argument_text = "{option?: \"save\"|\"discard\" | save?: bool (default true)} → {block, saved, objects}",
                  .factory = new_refclose,
                  .precondition = require_reference_edit,
                  .handler = refclose_api,
                  .edits_drawing = true},
      CommandSpec{.id = "refclose.save",
                  .title = "Save Reference Edits",
                  .menu_path = {"Tools", kMenu, "Save Reference Edits"},
                  .argument_text = "{} → {block, saved, objects}",
                  .precondition = require_reference_edit,
                  .handler = refclose_save_api,
                  .edits_drawing = true},
      CommandSpec{.id = "refclose.discard",
                  .title = "Discard Reference Edits",
                  .menu_path = {"Tools", kMenu, "Discard Reference Edits"},
                  .argument_text = "{} → {block, saved, objects}",
                  .precondition = require_reference_edit,
                  .handler = refclose_discard_api,
                  .edits_drawing = true},
  };
}

}  // namespace quodra::engine
