// The classic layer commands that work through picked objects: LAYFRZ, LAYOFF, LAYLCK,
// LAYULK and LAYCUR select and then run their structured tool; LAYDEL and LAYMRG
// collect layers by pick or name, warn, and run laydel or laymrg.
#include "engine/cmd/layer/layer_pick_commands.h"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/utf8.h"
#include "doc/drawing_lookup.h"
#include "engine/cmd/layer/layer_edits.h"
#include "engine/cmd/layer/layer_rules.h"
#include "engine/selection/object_selection.h"
#include "engine/session/operations.h"
#include "engine/session/script_watch.h"

namespace quodra::engine {

namespace {

// Turns object selections into calls of structured layer tools through two step-driven command
// classes. PickAndRunCommand hands the selected handles to run_on, and its PickMode decides
// whether it then ends or asks again. LayerDeleteMergeCommand moves through numbered stages,
// gathering checked layer names and, for a merge, a target, and calls its tool only after a Yes.
// Both classes go through run_catalog_handler, return its error as the step's own and echo the
// result message on success. The factories at the end choose the tool id, prompt and mode.
StepResult run_on(Session& session, std::string_view id, const std::vector<doc::Handle>& handles) {
  Json hs = Json::array();
  // Handles travel as upper-case hexadecimal text without a prefix: value 255 becomes "FF".
  for (doc::Handle h : handles) hs.push_back(fmt::format("{:X}", h.value));
  auto r = run_catalog_handler(session, id, Json{{"handles", hs}});
  if (!r) return std::unexpected(r.error());
  echo_result_message(session, *r);
  return Step::Done;
}

// OnePick ends after one run, Repeat starts a new single pick after each successful run, and
// UntilEnter leaves the selection without the one-pick limit and runs once on the whole set.
enum class PickMode { OnePick, Repeat, UntilEnter };

class PickAndRunCommand final : public InteractiveCommand {
 public:
  PickAndRunCommand(std::string_view id, std::string_view name, std::optional<std::string_view> prompt, PickMode mode,
                    ObjectSelection selection)
      : id_(id), name_(name), prompt_(prompt), mode_(mode), selection_(std::move(selection)) {
    if (mode_ != PickMode::UntilEnter) selection_.one_pick = true;
  }
  std::string_view name() const override { return name_; }
  StepResult start(Session& session) override {
    // Objects selected before the command started are used at once, without a prompt. This ends
    // the command in Repeat mode too, since run_on returns Done.
    if (selection_.done && !selection_.selected.empty()) return run_on(session, id_, selection_.selected);
    return Step::Continue;
  }
  Prompt prompt(Session&) override {
    Prompt p = object_selection_prompt(selection_);
    if (prompt_) p.text = std::string(*prompt_);
    return p;
  }
  StepResult input(Session& session, const CommandInput& in) override {
    if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
    SelectionStep step = select_objects_step(selection_, session, in);
    // Done carries the finished set of handles. A step that is neither Done nor Nothing falls
    // through to Continue, so the selection keeps collecting.
    if (auto* done = std::get_if<SelectionStep::Done>(&step.v)) {
      auto r = run_on(session, id_, done->handles);
      // A failed run ends the command even in Repeat mode. After a successful one, Repeat needs a
      // new selection object, because the old one still holds the handles just used.
      if (!r || mode_ != PickMode::Repeat) return r;
      selection_ = new_single_object_selection();
      return Step::Continue;
    }
    if (std::holds_alternative<SelectionStep::Nothing>(step.v)) {
      // In Repeat mode a pick that hits nothing only reports "0 found" and asks again, so Enter is
      // the way to finish. In the other modes an empty selection ends the command without running
      // the tool.
      if (mode_ == PickMode::Repeat && !std::holds_alternative<CommandInput::Enter>(in.v)) {
        session_echo(session, "0 found");
        selection_ = new_single_object_selection();
        return Step::Continue;
      }
      return Step::Done;
    }
    return Step::Continue;
  }

 private:
  // These are views, not copies, so the text behind them must outlive the command. The factories
  // below pass string literals, which do.
  std::string_view id_, name_;
  std::optional<std::string_view> prompt_;
  PickMode mode_;
  ObjectSelection selection_;
};

// LAYDEL and LAYMRG: stage 0 layers by pick or (1) by name, stage 2 the merge target by
// pick or (3) by name, stage 4 the Yes/No after the warning.
class LayerDeleteMergeCommand final : public InteractiveCommand {
 public:
  explicit LayerDeleteMergeCommand(bool merge) : merge_(merge) {}
  std::string_view name() const override { return merge_ ? "LAYMRG" : "LAYDEL"; }

  Prompt prompt(Session&) override {
    auto names = [](std::string_view text) {
      Prompt p = new_prompt(text, false, false, true, false, true);
      p.literal_text = true;  // layer names may hold blanks
      return p;
    };
    auto picks = [](std::string_view text, std::vector<std::string> kw) {
      return prompt_with_keywords(new_prompt(text, false, false, false, true, true), kw);
    };
    switch (stage_) {
      // Undo is offered only once a layer has been chosen. The input step matches words against
      // this same prompt, so the keyword list also decides what can be typed.
      case 0:
        return picks(merge_ ? "Select object on layer to merge" : "Select object on layer to delete",
                     chosen_.empty() ? std::vector<std::string>{"Name"} : std::vector<std::string>{"Name", "Undo"});
      case 1: return names("Enter layer name");
      case 2: return picks("Select object on target layer", {"Name"});
      case 3: return names("Enter target layer name");
      default:
        return prompt_with_default(prompt_with_keywords(new_prompt("", false, false, false, false, true), {"Yes", "No"}),
                                   "No");
    }
  }

  StepResult input(Session& session, const CommandInput& in) override {
    if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
    const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
    // The input is first reduced to at most one word or one list of handles, so that each stage
    // can treat a typed keyword, plain text, a single pick and a set of handles alike.
    std::optional<std::string> word;
    if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) word = k->text;
    if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) word = t->text;
    std::vector<doc::Handle> picked;
    if (const auto* h = std::get_if<CommandInput::Handles>(&in.v)) picked = h->handles;
    if (const auto* p = std::get_if<CommandInput::Pick>(&in.v)) picked = {p->pick.handle};
    const doc::Drawing* d = session.current_document() ? session.current_document()->drawing.get() : nullptr;
    switch (stage_) {
      case 0:
      case 2: {
        if (enter) {
          // Enter at the target prompt abandons the merge, and Enter with no layer chosen ends the
          // command. Otherwise Enter closes the list: a merge goes on to its target, a delete
          // straight to the warning.
          if (stage_ == 2 || chosen_.empty()) return Step::Done;
          if (merge_) stage_ = 2;
          else confirm(session);
          return Step::Continue;
        }
        if (!picked.empty() && d) {
          const std::vector<std::string> layers = picked_layer_names(*d, picked);
          // While layers are being collected, each distinct layer of the picked objects is added.
          // For the target only the first one counts, because a merge has a single destination.
          if (stage_ == 0)
            for (const std::string& l : layers) add_layer(session, l);
          else if (!layers.empty())
            set_target(session, layers.front());
          return Step::Continue;
        }
        const std::optional<std::string> k = word ? match_prompt_keyword(prompt(session), *word) : std::nullopt;
        if (k == "Name") stage_ = stage_ == 0 ? 1 : 3;
        else if (k == "Undo" && stage_ == 0) {
          // pop_back needs a non-empty list. That holds because the prompt matched above lists
          // Undo only when chosen_ has an entry.
          chosen_.pop_back();
          session_echo_string(session, fmt::format("Selected layers: {}.", joined_names(chosen_)));
        } else if (word)
          echo_refused_input(session, "*Invalid selection*");
        return Step::Continue;
      }
      case 1:
        // The stage goes back to picking before the text is looked at, so an empty answer or a
        // refused name returns to the object prompt with the earlier choices kept.
        stage_ = 0;
        // Splits the answer at commas and skips blank pieces: "Walls, ,Doors" adds Walls, passes
        // over the blank and adds Doors. The last piece has no comma after it, so substr takes the
        // rest and the loop breaks.
        if (word)
          for (std::string_view rest = *word; ;) {
            const std::size_t comma = rest.find(',');
            const std::string_view piece = base::trim_unicode(rest.substr(0, comma));
            if (!piece.empty()) add_layer(session, piece);
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
          }
        return Step::Continue;
      case 3:
        // This must come before set_target, which moves on to stage 4 through confirm when it
        // accepts the name. A refused name leaves stage 2 standing, so the target is asked for
        // again.
        stage_ = 2;
        if (word) set_target(session, *word);
        return Step::Continue;
      default: {
        // Enter takes the prompt's default, No, and ends the command with nothing changed.
        if (enter) return Step::Done;
        // Only Yes goes on and any other keyword says no; an answer that is no keyword at
        // all (a pick, a stray word) asks again rather than ending the command unasked.
        const bool keyword = std::holds_alternative<CommandInput::Keyword>(in.v);
        const std::optional<std::string> k = word ? match_prompt_keyword(prompt(session), *word) : std::nullopt;
        if (!keyword && !k) return std::unexpected(CommandError::message("Enter Yes or No."));
        if (k != "Yes") return Step::Done;
        // target_ can be dereferenced here: a merge reaches stage 4 only through set_target, which
        // fills it before calling confirm.
        Json args = merge_ ? Json{{"from", chosen_}, {"to", *target_}} : Json{{"names", chosen_}};
        auto r = run_catalog_handler(session, merge_ ? "laymrg" : "laydel", args);
        if (!r) return std::unexpected(r.error());
        echo_result_message(session, *r);
        return Step::Done;
      }
    }
  }

 private:
  // Gives the layers of the picked objects in pick order, each once whatever its case. Model space
  // is searched first, then the layouts until one holds the handle. A handle found in none of them
  // is skipped silently.
  static std::vector<std::string> picked_layer_names(const doc::Drawing& d, const std::vector<doc::Handle>& handles) {
    std::vector<std::string> out;
    for (doc::Handle h : handles) {
      const doc::SharedEntity* e = doc::store_entity_by_handle(d.model, h);
      for (std::size_t i = 0; !e && i < d.layouts.size(); ++i) e = doc::store_entity_by_handle(d.layouts[i].entities, h);
      if (!e || !*e) continue;
      const std::string& l = (*e)->common.layer;
      if (std::none_of(out.begin(), out.end(), [&](const std::string& n) { return layer_name_equal(n, l); }))
        out.push_back(l);
    }
    return out;
  }

  // Looks a typed or picked name up in the current drawing. An unknown name is reported to the
  // user here, so callers just return on null. Without a drawing it returns null with no message.
  const doc::Layer* found(Session& session, std::string_view text) {
    const DocumentSlot* doc = session.current_document();
    if (!doc || !doc->drawing) return nullptr;
    const doc::Layer* l = find_layer(*doc->drawing, base::trim_unicode(text));
    if (!l) echo_refused_input(session, fmt::format("Layer \"{}\" not found.", base::trim_unicode(text)));
    return l;
  }

  // Checks a layer before it joins chosen_, and reports each refusal without leaving the stage.
  // The name stored is the table's spelling, not the typed one.
  void add_layer(Session& session, std::string_view text) {
    const doc::Layer* l = found(session, text);
    if (!l) return;
    const std::string verb = merge_ ? "merge" : "delete";
    if (is_protected_layer_name(l->name)) {
      echo_refused_input(session, fmt::format("Cannot {} layer \"{}\" (layer 0 and Defpoints always stay).", verb, l->name));
      return;
    }
    if (l->name.find('|') != std::string::npos) {
      echo_refused_input(session, fmt::format("Cannot {} xref-dependent layer \"{}\".", verb, l->name));
      return;
    }
    // Only a delete refuses the current layer; a merge accepts it as a source. The document needs
    // no new null check, since found returned a layer from it.
    if (!merge_ && layer_name_equal(l->name, current_layer_of(*session.current_document()->drawing))) {
      echo_refused_input(session, fmt::format("Cannot delete the current layer \"{}\".", l->name));
      return;
    }
    // Choosing a layer twice leaves the list as it was, but the list is still echoed so that the
    // user sees where it stands.
    if (std::none_of(chosen_.begin(), chosen_.end(), [&](const std::string& n) { return layer_name_equal(n, l->name); }))
      chosen_.push_back(l->name);
    session_echo_string(session, fmt::format("Selected layers: {}.", joined_names(chosen_)));
  }

  // Accepts the merge target and goes straight to the warning. Layer 0 and Defpoints are allowed
  // here, since the target is kept; xref-dependent layers and the layers being merged are refused.
  void set_target(Session& session, std::string_view text) {
    const doc::Layer* l = found(session, text);
    if (!l) return;
    if (l->name.find('|') != std::string::npos) {
      echo_refused_input(session, fmt::format("Cannot merge into xref-dependent layer \"{}\".", l->name));
      return;
    }
    if (std::any_of(chosen_.begin(), chosen_.end(), [&](const std::string& n) { return layer_name_equal(n, l->name); })) {
      echo_refused_input(session, fmt::format("Cannot merge layer \"{}\" into itself.", l->name));
      return;
    }
    target_ = l->name;
    confirm(session);
  }

  // Shows the warning and enters the Yes/No stage. The wording follows merge_ and target_, so
  // target_ has to be set before a merge gets here.
  void confirm(Session& session) {
    session_echo(session, "******** WARNING ********");
    if (merge_ && target_)
      session_echo_string(session, fmt::format("You are about to merge {} into layer \"{}\".", quoted_layer_list_text(chosen_), *target_));
    else
      session_echo_string(session, fmt::format("You are about to delete {} and every object on it from this drawing.",
                                               quoted_layer_list_text(chosen_)));
    session_echo(session, "Do you wish to continue?");
    stage_ = 4;
  }

  bool merge_;
  std::vector<std::string> chosen_;
  std::optional<std::string> target_;
  // A delete goes 0 to 4, with side trips to 1 for typed names. A merge goes 0, 2, 4, with side
  // trips to 1 and 3.
  int stage_ = 0;
};

// The selection is created from the session when the command is made, and start then checks
// whether it is already complete.
std::expected<CommandPtr, CommandError> pick_command(Session& session, std::string_view id, std::string_view name,
                                                     std::optional<std::string_view> prompt, PickMode mode) {
  return CommandPtr(std::make_unique<PickAndRunCommand>(id, name, prompt, mode, new_object_selection(session)));
}

}  // namespace

std::expected<CommandPtr, CommandError> layfrz_command_factory(Session& s) {
  return pick_command(s, "layfrz", "LAYFRZ", "Select an object on the layer to be frozen", PickMode::OnePick);
}
std::expected<CommandPtr, CommandError> layoff_command_factory(Session& s) {
  return pick_command(s, "layoff", "LAYOFF", "Select an object on the layer to be turned off", PickMode::Repeat);
}
std::expected<CommandPtr, CommandError> laylck_command_factory(Session& s) {
  return pick_command(s, "laylck", "LAYLCK", "Select an object on the layer to be locked", PickMode::OnePick);
}
std::expected<CommandPtr, CommandError> layulk_command_factory(Session& s) {
  return pick_command(s, "layulk", "LAYULK", "Select an object on the layer to be unlocked", PickMode::OnePick);
}
std::expected<CommandPtr, CommandError> laycur_command_factory(Session& s) {
  // With no prompt text of its own, LAYCUR shows the one that object_selection_prompt builds.
  return pick_command(s, "laycur", "LAYCUR", std::nullopt, PickMode::UntilEnter);
}
std::expected<CommandPtr, CommandError> laydel_command_factory(Session&) {
  return CommandPtr(std::make_unique<LayerDeleteMergeCommand>(false));
}
std::expected<CommandPtr, CommandError> laymrg_command_factory(Session&) {
  return CommandPtr(std::make_unique<LayerDeleteMergeCommand>(true));
}

}  // namespace quodra::engine
