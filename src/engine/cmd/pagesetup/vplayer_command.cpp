/*
 * Runs the typed VPLAYER dialogue as a state machine: `prompt()` words the question for the
 * current step, and `input()` takes the answer and moves the step on. A viewport change is
 * gathered piece by piece, first the action with its colour or style, then the layers, then the
 * viewports, and is sent as one request when the viewports are known. Layer creation and
 * visibility defaults go through the catalog instead, one call per layer. What has been gathered
 * lives in members between inputs, and `back_to_main()` drops the layers and picks before the next
 * option.
 */
#include "engine/cmd/pagesetup/vplayer_command.h"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/color_names.h"
#include "doc/drawing_lookup.h"
#include "doc/store_walks.h"
#include "engine/cmd/pagesetup/name_lists.h"
#include "engine/cmd/pagesetup/typed_failures.h"
#include "engine/cmd/pagesetup/viewport_props.h"
#include "engine/layouts/floating_viewports.h"
#include "engine/layouts/sheet_result_rows.h"
#include "engine/names/wildcard.h"
#include "engine/session/catalog.h"
#include "engine/session/document_views.h"
#include "engine/session/session.h"
#include "engine/sysvars/drawing_helpers.h"
#include "engine/sysvars/sysvar_tables.h"

namespace quodra::engine {

namespace {

using Step = VplayerCommand::Step;
using Action = VplayerCommand::Action;

// Bounds the pieces taken from one typed answer, both for layer patterns and for the new names of
// Newfrz.
constexpr std::size_t kMaxPatterns = 1000;
constexpr std::string_view kBadOption = "Invalid option keyword.";
constexpr std::string_view kNeedPoint = "Requires a point inside a viewport.";
constexpr std::string_view kNoViewport = "No viewport found there.";

// Callers return this before they touch `step_`, so after a wrong answer the dialogue still stands
// at the same question.
StepResult fail(std::string_view message) { return std::unexpected(CommandError::message(std::string(message))); }

// Decides both whether the prompt offers PStyle and whether `main_option()` accepts it, so the two
// can't disagree. Without a document the answer is no.
bool named_plot_styles(const Session& session) {
  const DocumentSlot* slot = session.current_document();
  return slot && plot_style_mode(*slot->drawing) == PlotStyleMode::Named;
}

// The floating viewports of the current layout that are on and show something, in
// draw order; none outside a layout.
std::vector<ViewportRef> sheet_viewports(const Session& session) {
  std::expected<std::vector<ViewportRef>, CommandError> found = layout_viewports(session);
  return found ? std::move(*found) : std::vector<ViewportRef>{};
}

// `viewport_at_point` is given sheet coordinates, but with an active viewport the cursor point is
// in that viewport's model view and is mapped back first. The factor is sheet height over view
// height. With centre (100, 100), height 200, view height 400 and view centre (0, 0) it is 0.5, so
// the point (40, 20) becomes (120, 110).
std::optional<doc::Handle> viewport_under_cursor(const Session& session, geom::Vec2 p) {
  const DocumentSlot* slot = session.current_document();
  if (!slot) return std::nullopt;
  if (auto active = active_viewport(*slot)) {
    const doc::Viewport& a = active->second;
    double s = a.height / a.view_height;
    p = {a.center.x + (p.x - a.view_center.x) * s, a.center.y + (p.y - a.view_center.y) * s};
  }
  // A clipped viewport is found only inside its clip outline, as MSPACE finds it.
  return viewport_at_point(session, p);
}

// The viewport is looked up among those `sheet_viewports()` returns, so a handle that is not in
// that list prints nothing at all.
void list_viewport_frozen_layers(Session& session, doc::Handle h) {
  const DocumentSlot* slot = session.current_document();
  if (!slot) return;
  for (const auto& [handle, v] : sheet_viewports(session)) {
    if (handle != h) continue;
    session_echo_string(session, fmt::format("Layers currently frozen in viewport {}:", v.id));
    if (v.frozen_layers.empty()) session_echo(session, "  (none)");
    for (const std::string& l : v.frozen_layers) session_echo_string(session, fmt::format("  {}", l));
  }
}

// Returns layer names as the drawing spells them, in the order of the patterns and, within a
// pattern, in the order of the layer table. With layers A1, a2 and B1, the text "B*,a*" gives B1,
// A1, a2. A pattern without a match is reported but does not stop the others.
std::vector<std::string> match_layer_patterns(Session& session, std::string_view text) {
  std::vector<std::string> out;
  const DocumentSlot* slot = session.current_document();
  if (!slot) return out;
  std::vector<std::string> unmatched;
  for (const std::string& piece : comma_pieces(text, kMaxPatterns)) {
    bool any = false;
    for (const doc::Layer& l : slot->drawing->layers) {
      if (!wildcard_match(piece, l.name)) continue;
      // Set ahead of the duplicate check: a pattern that finds only layers an earlier pattern
      // already took has still matched and must not be reported as missing.
      any = true;
      if (std::none_of(out.begin(), out.end(), [&](const std::string& n) { return base::ascii_iequal(n, l.name); }))
        out.push_back(l.name);
    }
    if (!any) unmatched.push_back(piece);
  }
  for (const std::string& p : unmatched) session_echo_string(session, fmt::format("Cannot find layer \"{}\".", p));
  return out;
}

// An index goes out as a number and a true colour as text such as "255,128,0". Any other kind of
// colour makes `std::get` throw, so ByLayer and ByBlock have to be refused before this, as the
// colour step does.
Json color_json(const doc::Color& c) {
  if (const auto* i = std::get_if<doc::Color::Index>(&c.v)) return i->value;
  const doc::Rgb& rgb = std::get<doc::Color::True>(c.v).value;
  return fmt::format("{},{},{}", rgb.r, rgb.g, rgb.b);
}

// Puts all layers and viewports into one `viewport.set` request. `color` is read for the Color
// action only and `style` for PlotStyle only, so other callers may pass whatever they hold.
void apply_viewport_layer_action(Session& session, Action action, const doc::Color& color, const std::string& style,
                                 const std::vector<std::string>& layers, const std::vector<doc::Handle>& viewports) {
  // With no layers or no viewports nothing is sent and nothing is echoed; Enter without a pick
  // ends up here.
  if (layers.empty() || viewports.empty()) return;
  Json handles = Json::array();
  for (doc::Handle h : viewports) handles.push_back(doc::handle_hex(h));
  Json request{{"handles", std::move(handles)}};
  switch (action) {
    case Action::Freeze: request["freeze"] = layers; break;
    case Action::Thaw: request["thaw"] = layers; break;
    // Reset brings each layer back to its default for new viewports, so the names are split over
    // two lists. If A1 starts frozen and B1 does not, the request freezes A1 and thaws B1. A name
    // no longer found in the drawing goes to the thaw list.
    case Action::Reset: {
      Json freeze = Json::array(), thaw = Json::array();
      const doc::Drawing& d = *session.current_document()->drawing;
      for (const std::string& name : layers) {
        const doc::Layer* l = doc::layer_by_name(d, name);
        (l && l->vp_freeze_new ? freeze : thaw).push_back(name);
      }
      request["freeze"] = std::move(freeze);
      request["thaw"] = std::move(thaw);
      break;
    }
    case Action::Color:
      request["colors"] = Json::object();
      for (const std::string& l : layers) request["colors"][l] = color_json(color);
      break;
    case Action::PlotStyle:
      request["plotStyles"] = Json::object();
      for (const std::string& l : layers) request["plotStyles"][l] = style;
      break;
  }
  // A refusal is echoed here and not returned, so the command stays open and goes back to its
  // options.
  if (auto r = viewport_set_api(session, request); !r) session_echo(session, typed_failure_text(r.error()));
}

// Layer changes go to the layer family's calls, reached through the catalog.
void layer_call(Session& session, std::string_view id, const Json& args, std::string_view layer, bool& ok) {
  // Cleared first, so a caller that reuses the flag never sees success left over from an earlier
  // layer.
  ok = false;
  // An id without a usable handler becomes an ordinary error result, so it is reported through the
  // same echo as a failed call.
  const CommandSpec* entry = find_command(command_catalog(), id);
  HandlerResult r = entry && entry->handler ? entry->handler(session, args)
                                          : HandlerResult(std::unexpected(CommandError::unknown_command(std::string(id))));
  if (r)
    ok = true;
  else
    session_echo_string(session, fmt::format("Layer \"{}\": {}", layer, typed_failure_text(r.error())));
}

}  // namespace

// `engine::Step` tells the session whether the command goes on. It is written in full because
// plain `Step` in this class means the dialogue state.
StepResult VplayerCommand::start(Session& session) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->current_layout) {
    session_echo(session, "** Command not allowed in Model Tab ** (switch to a layout first)");
    return engine::Step::Done;
  }
  return engine::Step::Continue;
}

// The action, colour and plot style stay as they are: each option that uses one of them sets it
// again before the request is built. Callers must send their request before calling this, since it
// empties `layers_` and `picked_`.
void VplayerCommand::back_to_main() {
  step_ = Step::MainOption;
  layers_.clear();
  picked_.clear();
}

Prompt VplayerCommand::prompt(Session& session) {
  auto text = [](std::string_view t) { return new_prompt(t, false, false, true, false, true); };
  auto point = [](std::string_view t) { return new_prompt(t, true, false, false, false, true); };
  switch (step_) {
    case Step::MainOption: {
      std::vector<std::string> options{"?", "Color"};
      if (named_plot_styles(session)) options.push_back("PStyle");
      for (const char* o : {"Freeze", "Thaw", "Reset", "Newfrz", "Vpvisdflt"}) options.push_back(o);
      return prompt_with_keywords(new_prompt("Enter an option", false, false, false, false, true), options);
    }
    case Step::PickListViewport: return point("Select a viewport");
    case Step::ColorEntry: return prompt_with_keywords(text("Enter color name or number (1-255)"), {"Truecolor"});
    case Step::TrueColorEntry: return text("Red, Green, Blue");
    case Step::PlotStyleEntry: return text("Enter plot style");
    case Step::LayerNames: {
      // Indexed by the numeric value of `Action`, so the texts must keep the order of that enum:
      // Color is 3 and gives "to change color". A new action needs its text at the matching place.
      static constexpr std::string_view kPurpose[] = {"to freeze", "to thaw", "to reset", "to change color",
                                                      "to change plot style"};
      return text(fmt::format("Enter layer name(s) {}", kPurpose[static_cast<int>(action_)]));
    }
    case Step::ViewportScope: {
      // The two options about the current viewport are offered only while one is active, and the
      // default changes with them. `input()` makes the same choice when Enter is pressed, so the
      // two places must be changed together.
      const DocumentSlot* slot = session.current_document();
      bool through = slot && active_viewport(*slot);
      Prompt p = prompt_with_keywords(new_prompt("Enter an option", false, false, false, false, true),
                                      through ? std::vector<std::string>{"All", "Select", "Current", "Except current"}
                                              : std::vector<std::string>{"All", "Select"});
      return prompt_with_default(p, through ? "Current" : "Select");
    }
    case Step::PickViewports: return point("Select viewports");
    case Step::NewFrozenNames: return text("Enter name(s) of new layers frozen in all viewports");
    case Step::DefaultVisibilityNames: return text("Enter layer name(s) to change default viewport visibility");
    case Step::DefaultVisibilityOption:
      return prompt_with_default(prompt_with_keywords(new_prompt("Enter a default viewport visibility option", false,
                                                                 false, false, false, true),
                                                      {"Frozen", "Thawed"}),
                                 "Thawed");
  }
  return text("");
}

// Words are compared exactly and with case, so an option must arrive in the spelling that
// `prompt()` lists.
StepResult VplayerCommand::main_option(Session& session, const std::string& word) {
  if (word == "?") {
    const DocumentSlot* slot = session.current_document();
    // With an active viewport its list is printed at once and the step does not change; otherwise
    // the user is asked to pick a viewport.
    if (auto active = slot ? active_viewport(*slot) : std::nullopt)
      list_viewport_frozen_layers(session, active->first);
    else
      step_ = Step::PickListViewport;
  } else if (word == "Color") {
    // `action_` is not set yet. That happens when a valid colour has been read, and likewise for
    // the plot style.
    step_ = Step::ColorEntry;
  } else if (word == "PStyle" && named_plot_styles(session)) {
    step_ = Step::PlotStyleEntry;
  } else if (word == "Freeze" || word == "Thaw" || word == "Reset") {
    action_ = word == "Freeze" ? Action::Freeze : word == "Thaw" ? Action::Thaw : Action::Reset;
    step_ = Step::LayerNames;
  } else if (word == "Newfrz") {
    step_ = Step::NewFrozenNames;
  } else if (word == "Vpvisdflt") {
    step_ = Step::DefaultVisibilityNames;
  } else {
    return fail(kBadOption);
  }
  return engine::Step::Continue;
}

// Turns the chosen option into viewport handles and applies the change, except for Select, which
// first collects picks over further inputs. All and Except current draw on the viewports shown on
// the sheet, while Current takes the active one directly.
StepResult VplayerCommand::scope(Session& session, const std::string& option) {
  const DocumentSlot* slot = session.current_document();
  std::optional<doc::Handle> active;
  if (slot)
    if (auto a = active_viewport(*slot)) active = a->first;
  std::vector<doc::Handle> all;
  for (const auto& [h, v] : sheet_viewports(session)) all.push_back(h);
  std::vector<doc::Handle> targets;
  if (option == "All") {
    targets = all;
  } else if (option == "Current") {
    if (active) targets.push_back(*active);
  } else if (option == "Except current") {
    // `active` is optional, and an empty one differs from every handle, so without an active
    // viewport this selects the same as All.
    for (doc::Handle h : all)
      if (h != active) targets.push_back(h);
  } else if (option == "Select") {
    step_ = Step::PickViewports;
    picked_.clear();
    return engine::Step::Continue;
  } else {
    return fail(kBadOption);
  }
  // Must come before `back_to_main()`, which clears the layers being sent.
  apply_viewport_layer_action(session, action_, color_, plot_style_, layers_, targets);
  back_to_main();
  return engine::Step::Continue;
}

// The first switch holds the steps where Enter or a point has a meaning of its own; the steps that
// only read text are left to the second. Cancel ends the command from any step, and requests sent
// earlier are not taken back here.
StepResult VplayerCommand::input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return engine::Step::Cancel;
  const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
  const auto* point = std::get_if<CommandInput::Point>(&in.v);
  // Keywords and typed text end up in the same trimmed word, so the steps need not know which way
  // an answer came. It stays empty for Enter and for points.
  std::optional<std::string> word;
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) word = std::string(base::trim_unicode(k->text));
  if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) word = std::string(base::trim_unicode(t->text));

  switch (step_) {
    case Step::MainOption:
      if (enter) return engine::Step::Done;
      if (!word) return fail(kBadOption);
      return main_option(session, *word);
    case Step::PickListViewport:
      if (enter) {
        back_to_main();
        return engine::Step::Continue;
      }
      if (!point) return fail(kNeedPoint);
      if (auto h = viewport_under_cursor(session, {point->x, point->y}))
        list_viewport_frozen_layers(session, *h);
      else
        session_echo(session, kNoViewport);
      back_to_main();
      return engine::Step::Continue;
    case Step::ViewportScope:
      if (enter) {
        // Enter stands for the default that `prompt()` shows in this state.
        const DocumentSlot* slot = session.current_document();
        return scope(session, slot && active_viewport(*slot) ? "Current" : "Select");
      }
      if (!word) return fail(kBadOption);
      return scope(session, *word);
    case Step::PickViewports:
      if (enter) {
        apply_viewport_layer_action(session, action_, color_, plot_style_, layers_, picked_);
        back_to_main();
        return engine::Step::Continue;
      }
      if (!point) return fail(kNeedPoint);
      if (auto h = viewport_under_cursor(session, {point->x, point->y})) {
        // A viewport picked again is ignored and the count is not echoed anew, so the request
        // names each one once.
        if (std::find(picked_.begin(), picked_.end(), *h) == picked_.end()) {
          picked_.push_back(*h);
          session_echo_string(session, fmt::format("{} viewport(s) selected.", picked_.size()));
        }
      } else {
        // A miss leaves the step and the earlier picks alone, so picking goes on until Enter.
        session_echo(session, kNoViewport);
      }
      return engine::Step::Continue;
    case Step::DefaultVisibilityOption: {
      if (!enter && word != "Frozen" && word != "Thawed") return fail(kBadOption);
      // On Enter `word` is empty and compares unequal to "Frozen", which yields the default,
      // Thawed.
      const bool frozen = word == "Frozen";
      for (const std::string& l : layers_) {
        bool ok = false;
        // `layer_call()` reports a failure itself, so the loop goes on with the next layer and
        // `ok` is not looked at.
        layer_call(session, "layer.set", Json{{"name", l}, {"newVpFreeze", frozen}}, l, ok);
      }
      back_to_main();
      return engine::Step::Continue;
    }
    default: break;
  }
  // The text steps: Enter or an input without text goes back to the options.
  if (enter || !word) {
    back_to_main();
    return engine::Step::Continue;
  }
  switch (step_) {
    case Step::ColorEntry:
      // Any other word is parsed by the case below, so a colour is accepted in the same forms at
      // both colour questions.
      if (*word == "Truecolor") {
        step_ = Step::TrueColorEntry;
        return engine::Step::Continue;
      }
      [[fallthrough]];
    case Step::TrueColorEntry: {
      auto c = doc::parse_color(*word);
      if (!c || c->is_by_layer() || c->is_by_block())
        return fail("Requires a color name, a number from 1 to 255 or Red,Green,Blue.");
      color_ = *c;
      action_ = Action::Color;
      step_ = Step::LayerNames;
      return engine::Step::Continue;
    }
    case Step::PlotStyleEntry: {
      // The normalized name is what is stored and later sent, not the text as typed.
      auto name = normalize_plot_style_name(*word);
      if (!name || is_special_plot_style_name(*name))
        return fail("Requires a plot style name (a viewport override can't be ByLayer or ByBlock).");
      plot_style_ = *name;
      action_ = Action::PlotStyle;
      step_ = Step::LayerNames;
      return engine::Step::Continue;
    }
    case Step::LayerNames:
      // If no pattern found a layer there is nothing to apply, so the question about viewports is
      // skipped.
      layers_ = match_layer_patterns(session, *word);
      if (layers_.empty())
        back_to_main();
      else
        step_ = Step::ViewportScope;
      return engine::Step::Continue;
    case Step::DefaultVisibilityNames:
      layers_ = match_layer_patterns(session, *word);
      if (layers_.empty())
        back_to_main();
      else
        step_ = Step::DefaultVisibilityOption;
      return engine::Step::Continue;
    case Step::NewFrozenNames: {
      // Taken from the drawing as a whole and not from `sheet_viewports()`, which is limited to
      // the current layout.
      const std::vector<doc::Handle> everywhere = floating_viewport_handles(*session.current_document()->drawing);
      std::vector<std::string> made;
      for (const std::string& name : comma_pieces(*word, kMaxPatterns)) {
        bool ok = false;
        // `newVpFreeze` covers viewports made later; the freeze request after the loop covers
        // those that exist now. Only layers really created go into it: for "N1, N1" the second
        // call fails and is echoed, and N1 is frozen once.
        layer_call(session, "layer.new", Json{{"name", name}, {"newVpFreeze", true}}, name, ok);
        if (ok) made.push_back(name);
      }
      apply_viewport_layer_action(session, Action::Freeze, color_, plot_style_, made, everywhere);
      back_to_main();
      return engine::Step::Continue;
    }
    default: break;
  }
  back_to_main();
  return engine::Step::Continue;
}

}  // namespace quodra::engine
