// MATCHPROP.
#include "engine/cmd/order/matchprop_command.h"

#include <string>
#include <vector>

#include "base/ascii.h"
#include "engine/cmd/order/match_properties.h"
#include "engine/session/script_watch.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// A multiple selection yields its whole list and a single pick a list of one. Enter, typed words
// and other input yield an empty list, which input() takes as nothing picked.
std::vector<doc::Handle> picked_handles(const CommandInput& in) {
  if (const auto* h = std::get_if<CommandInput::Handles>(&in.v)) return h->handles;
  if (const auto* p = std::get_if<CommandInput::Pick>(&in.v)) return {p->pick.handle};
  return {};
}

}  // namespace

Prompt MatchPropCommand::prompt(Session&) {
  switch (phase_) {
    // Both prompts take points as well, so that a typed point picks the object there as
    // at any other selection prompt.
    case Phase::Source: {
      Prompt p = new_prompt("Select source object", true, false, false, true, true);
      p.single_object = true;
      return p;
    }
    case Phase::Destinations:
      return prompt_with_keywords(new_prompt("Select destination object(s)", true, false, true, true, true),
                                  {"Settings"});
    case Phase::Settings: break;
  }
  // Built from the same table settings_input() searches, so a property added to MatchSettings is
  // offered and understood together. ALL and None are not in the table and are matched by hand
  // there.
  std::vector<std::string> keywords;
  for (std::size_t i = 0; i < MatchSettings::kCount; ++i) keywords.emplace_back(match_setting_keyword(i));
  keywords.insert(keywords.end(), {"ALL", "None"});
  return prompt_with_default(
      prompt_with_keywords(new_prompt("Enter a property to turn on or off", false, false, true, false, true), keywords),
      "Done");
}

// source_ is set before the phase moves on, and Settings can be entered only from Destinations, so
// input() may dereference source_ once the Source phase is over.
void MatchPropCommand::take_source(Session& session, doc::Handle source) {
  source_ = source;
  phase_ = Phase::Destinations;
  session_echo(session, match_settings_listing(session_match_settings(session)));
}

StepResult MatchPropCommand::start(Session& session) {
  const DocumentSlot* slot = session.current_document();
  // The selection has to be read before the next line clears it. Exactly one selected object
  // becomes the source; with none or several, the phase stays at Source and the prompt asks for
  // one.
  if (session.settings.pickfirst && slot && slot->selection.size() == 1) take_source(session, slot->selection.front());
  set_selection(session, {});
  return Step::Continue;
}

StepResult MatchPropCommand::input(Session& session, const CommandInput& in) {
  const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
  // Settings comes before the Enter test because Enter there goes back to the destinations, while
  // in the other phases it ends the command.
  if (phase_ == Phase::Settings) return settings_input(session, in);
  if (enter) return Step::Done;
  const std::vector<doc::Handle> picked = picked_handles(in);
  if (phase_ == Phase::Source) {
    if (!picked.empty()) {
      take_source(session, picked.front());
      set_selection(session, {});
    }
    return Step::Continue;
  }
  std::string word;
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) word = k->text;
  else if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) word = t->text;
  // Blank typed text is refused like a wrong word, while an empty keyword falls through and is
  // ignored, since it picks nothing.
  if (!word.empty() || std::holds_alternative<CommandInput::Text>(in.v)) {
    if (base::ascii_to_lower(base::trim_ascii(word)) == "settings") phase_ = Phase::Settings;
    else echo_refused_input(session, "*Invalid selection*");
    return Step::Continue;
  }
  if (picked.empty()) return Step::Continue;
  // The switches are read again for each pick, so a change made in Settings between two picks
  // applies from the second one on.
  std::expected<std::size_t, CommandError> r = match_properties(session, *source_, picked, session_match_settings(session));
  if (!r) return std::unexpected(r.error());
  set_selection(session, {});
  return Step::Continue;
}

StepResult MatchPropCommand::settings_input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Enter>(in.v)) {
    phase_ = Phase::Destinations;
    return Step::Continue;
  }
  std::string word;
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) word = k->text;
  else if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) word = std::string(base::trim_ascii(t->text));
  else return Step::Continue;
  const std::string folded = base::ascii_to_lower(word);
  // A copy is changed and stored only at the end, so an unknown word leaves the session's switches
  // as they were.
  MatchSettings s = session_match_settings(session);
  if (folded == "done") {
    phase_ = Phase::Destinations;
    return Step::Continue;
  }
  if (folded == "none" || folded == "all") {
    s.on.fill(folded == "all");
  } else {
    bool known = false;
    for (std::size_t i = 0; i < MatchSettings::kCount && !known; ++i)
      if (folded == base::ascii_to_lower(match_setting_keyword(i)) ||
          folded == base::ascii_to_lower(match_setting_json_name(i))) {
        // A word flips its switch rather than setting it: after None, "layer" leaves Layer alone
        // on, and a second "layer" turns it off again. Either the prompt keyword or the JSON name
        // will do, in any ASCII case.
        s.on[i] = !s.on[i];
        known = true;
      }
    if (!known) {
      // Answered like the destination prompt's wrong words: the prompt stays, and a
      // script ends there.
      echo_refused_input(session, "Invalid option keyword.");
      return Step::Continue;
    }
  }
  set_session_match_settings(session, s);
  session_echo(session, match_settings_listing(s));
  return Step::Continue;
}

}  // namespace quodra::engine
