// -XREF, XATTACH and XBIND at the command line.
#include "engine/cmd/xref/xref_commands.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing_lookup.h"
#include "engine/cmd/xref/xref_calls.h"
#include "engine/files/drawing_file_block.h"
#include "engine/selection/object_selection_command.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// The typed text or keyword of an input, trimmed; none for any other input.
std::optional<std::string> trimmed_typed_text(const CommandInput& in) {
  // Blank text gives an empty string, while Enter, cancel and other inputs without text give no
  // value, so callers that need real text test for both.
  if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) return std::string(base::trim_unicode(t->text));
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) return std::string(base::trim_unicode(k->text));
  return std::nullopt;
}

bool is_cancel(const CommandInput& in) { return std::holds_alternative<CommandInput::Cancel>(in.v); }

Prompt text_prompt(std::string_view text) { return new_prompt(text, false, false, true, false, true); }

// The spellings have to equal those compared in choose_option, where "Attach" has no branch of its
// own: a keyword added here without a branch there would start an attach.
const std::vector<std::string> kOptionKeywords = {"?", "Bind", "Detach", "Path", "Unload", "Reload", "Overlay", "Attach"};
// Each entry needs a key of the same spelling in the kTypes map of XbindCommand::input, whose at()
// throws for a missing one.
const std::vector<std::string> kBindKeywords = {"Block", "Dimstyle", "LAyer", "LType", "Style"};

}  // namespace

Prompt XrefCommand::prompt(Session& session) {
  // The branch is picked at compile time from the type of the current state. The last else stands
  // for Place, so a new state without its own branch fails to compile unless it has an insert
  // member.
  return std::visit(
      [&](auto& s) -> Prompt {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, ChooseOption>) {
          Prompt p = prompt_with_keywords(new_prompt("Enter an option", false, false, false, false, true), kOptionKeywords);
          return prompt_with_default(std::move(p), "Attach");
        } else if constexpr (std::is_same_v<S, ChooseNames>) {
          if (s.option == "?") return prompt_with_default(text_prompt("Enter xref(s) to list"), "*");
          return text_prompt(fmt::format("Enter xref name(s) to {}", s.option));
        } else if constexpr (std::is_same_v<S, ChoosePathNames>) {
          return text_prompt("Edit path for which xref(s)");
        } else if constexpr (std::is_same_v<S, EnterNewPath>) {
          // Calling front() on an empty deque is undefined, hence the test. The name shown is the
          // one that input() pops next.
          const std::string name = s.queue.empty() ? std::string() : s.queue.front();
          // The current path is offered, so that the user edits it rather than typing it anew.
          std::string current;
          if (const DocumentSlot* slot = session.current_document(); slot && slot->drawing)
            if (const doc::SharedBlock b = doc::block_by_name(*slot->drawing, name); b && b->xref_path)
              current = *b->xref_path;
          Prompt p = text_prompt(fmt::format("Enter new path for \"{}\"", name));
          return current.empty() ? p : prompt_with_default(std::move(p), current);
        } else if constexpr (std::is_same_v<S, EnterFile>) {
          return text_prompt(fmt::format("Enter name of file to {}", s.overlay ? "overlay" : "attach"));
        } else {
          return s.insert->prompt(session);
        }
      },
      state_);
}

// Compares exact, case-sensitive spellings, so callers pass a keyword already matched against
// kOptionKeywords; whatever is left falls through to attach. The lower-case words stored in
// ChooseNames are used both in the next prompt and as the "option" argument.
StepResult XrefCommand::choose_option(std::string_view k) {
  if (k == "?") state_ = ChooseNames{"?"};
  else if (k == "Bind") state_ = ChooseNames{"bind"};
  else if (k == "Detach") state_ = ChooseNames{"detach"};
  else if (k == "Unload") state_ = ChooseNames{"unload"};
  else if (k == "Reload") state_ = ChooseNames{"reload"};
  else if (k == "Path") state_ = ChoosePathNames{};
  else if (k == "Overlay") state_ = EnterFile{true};
  else state_ = EnterFile{false};
  return Step::Continue;
}

// Attaches first and places second: the xref exists before the insert command starts, so a failure
// or early end of the insert is returned as this command's result without detaching anything here.
StepResult XrefCommand::enter_file(Session& session, bool overlay, std::string_view typed) {
  auto attached = attach_xref(session, path_file_stem(typed), typed, overlay);
  if (!attached) return std::unexpected(CommandError::message(attached.error().typed_text()));
  const CommandSpec* insert = find_command(command_catalog(), "insert");
  // With no insert command to run, the attach alone completes the command.
  if (!insert || !insert->factory) return Step::Done;
  auto made = insert->factory(session);
  if (!made) return std::unexpected(made.error());
  std::shared_ptr<InteractiveCommand> placing(std::move(*made));
  // Only Continue means that the insert command still wants input; an error, Done or Cancel is
  // passed on as it is.
  if (auto started = placing->start(session); !started || *started != Step::Continue) return started;
  // The insert command begins at its block-name prompt: the new xref block answers it.
  StepResult named = placing->input(session, CommandInput::text(*attached));
  if (!named || *named != Step::Continue) return named;
  state_ = Place{std::move(placing)};
  return Step::Continue;
}

StepResult XrefCommand::input(Session& session, const CommandInput& in) {
  // Tested before cancel, so that during placement the insert command receives every input, cancel
  // included, and decides itself how to end.
  if (auto* place = std::get_if<Place>(&state_)) return place->insert->input(session, in);
  if (is_cancel(in)) return Step::Cancel;
  const std::optional<std::string> typed = trimmed_typed_text(in);
  if (std::holds_alternative<ChooseOption>(state_)) {
    // Enter takes the default that the prompt offers.
    if (std::holds_alternative<CommandInput::Enter>(in.v)) return choose_option("Attach");
    // An exact keyword is taken at once. Any other keyword is not refused yet, because its text is
    // also in typed and goes through the matcher below.
    if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v); k && std::find(kOptionKeywords.begin(), kOptionKeywords.end(), k->text) != kOptionKeywords.end())
      return choose_option(k->text);
    if (typed) {
      auto matched = match_prompt_keyword(prompt(session), *typed);
      if (!matched) return std::unexpected(CommandError::message("Invalid option keyword."));
      return choose_option(*matched);
    }
    // Input without text, such as a picked point, leaves the state alone and the same prompt is
    // asked again.
    return Step::Continue;
  }
  if (auto* s = std::get_if<ChooseNames>(&state_)) {
    std::string names = typed ? *typed : std::string();
    if (names.empty()) {
      // Only the listing has a default. Enter after "?" lists every xref, while Enter after Bind
      // or Detach ends without touching any; acting on all of them takes a typed "*".
      if (s->option != "?") return Step::Done;
      names = "*";
    }
    const std::string option = s->option;
    auto r = run_xref_option(session, Json{{"option", option}, {"names", names}});
    if (!r) return std::unexpected(r.error());
    // Refused parameters have already been echoed and come back as success with no value, so the
    // inner optional is tested before the listing is printed.
    if (*r && option == "?") print_xref_listing(session, **r);
    return Step::Done;
  }
  if (std::holds_alternative<ChoosePathNames>(state_)) {
    if (!typed || typed->empty()) return Step::Done;
    const DocumentSlot* slot = session.current_document();
    if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
    // The patterns are expanded once, here. If "A,B*" matches A, B1 and B2, the queue holds three
    // names and the path prompt appears three times.
    std::vector<std::string> names = xref_names_matching(*slot->drawing, *typed);
    if (names.empty()) return finish_refused(session, fmt::format("No xref matches \"{}\".", *typed));
    state_ = EnterNewPath{{names.begin(), names.end()}};
    return Step::Continue;
  }
  if (auto* s = std::get_if<EnterNewPath>(&state_)) {
    if (s->queue.empty()) return Step::Done;
    const std::string name = s->queue.front();
    // Popped before the call, so a path refused for its parameters is echoed and the next name
    // follows; other errors leave through the return below.
    s->queue.pop_front();
    // Enter keeps the path of this xref and goes on. With A and B queued, Enter and then "b.dxf"
    // changes B alone.
    if (typed && !typed->empty()) {
      auto r = run_xref_option(session, Json{{"option", "path"}, {"names", name}, {"path", *typed}});
      if (!r) return std::unexpected(r.error());
    }
    auto* left = std::get_if<EnterNewPath>(&state_);
    return left && !left->queue.empty() ? Step::Continue : Step::Done;
  }
  if (auto* s = std::get_if<EnterFile>(&state_)) {
    // Unlike the name prompts, a blank answer here asks again instead of ending the command.
    if (!typed || typed->empty()) return Step::Continue;
    // The flag is passed by value because enter_file may replace state_, which destroys the
    // EnterFile that s points to.
    return enter_file(session, s->overlay, *typed);
  }
  return Step::Continue;
}

std::vector<doc::Entity> XrefCommand::preview_entities(Session& session, geom::Vec2 cursor) {
  if (auto* place = std::get_if<Place>(&state_)) return place->insert->preview_entities(session, cursor);
  return {};
}

Prompt XbindCommand::prompt(Session&) {
  if (!type_) return prompt_with_keywords(new_prompt("Enter symbol type to bind", false, false, false, false, true), kBindKeywords);
  return new_prompt(fmt::format("Enter dependent {} name(s)", *type_), false, false, true, false, true);
}

StepResult XbindCommand::input(Session& session, const CommandInput& in) {
  if (!type_) {
    // The type prompt has no default, so Enter cancels just as Escape does.
    if (std::holds_alternative<CommandInput::Enter>(in.v) || is_cancel(in)) return Step::Cancel;
    std::optional<std::string> keyword;
    if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v))
      keyword = k->text;
    if (!keyword || std::find(kBindKeywords.begin(), kBindKeywords.end(), *keyword) == kBindKeywords.end()) {
      const std::optional<std::string> typed = trimmed_typed_text(in);
      // The prompt is built again for its keywords; type_ is still empty here, so it is the one
      // that lists the symbol types.
      keyword = typed ? match_prompt_keyword(prompt(session), *typed) : std::nullopt;
    }
    if (!keyword) return std::unexpected(CommandError::message("Invalid option keyword."));
    static const std::map<std::string, std::string> kTypes = {
        {"Block", "block"}, {"Dimstyle", "dimstyle"}, {"LAyer", "layer"}, {"LType", "linetype"}, {"Style", "style"}};
    type_ = kTypes.at(*keyword);
    return Step::Continue;
  }
  const std::optional<std::string> typed = trimmed_typed_text(in);
  // Enter, cancel and blank text all end the command at this point with nothing bound.
  if (!typed || typed->empty()) return Step::Done;
  HandlerResult r = xbind_command(session, Json{{"type", *type_}, {"names", *typed}});
  if (!r) {
    // Parameter refusals finish the command with the bare message, without the "invalid parameters
    // for" prefix that the error carries as a whole. Other errors go to the caller unchanged.
    if (const auto* bad = std::get_if<CommandError::InvalidParams>(&r.error().v))
      return finish_refused(session, bad->message);
    return std::unexpected(r.error());
  }
  return Step::Done;
}

std::expected<CommandPtr, CommandError> new_dash_xref_command(Session&) {
  return CommandPtr(std::make_unique<XrefCommand>("-XREF", XrefCommand::ChooseOption{}));
}

std::expected<CommandPtr, CommandError> new_xattach_command(Session&) {
  // Starting at the file prompt skips the option question, so a typed XATTACH makes an attachment;
  // an overlay is reached through the Overlay option of -XREF.
  return CommandPtr(std::make_unique<XrefCommand>("XATTACH", XrefCommand::EnterFile{false}));
}

std::expected<CommandPtr, CommandError> new_xbind_command(Session&) { return CommandPtr(std::make_unique<XbindCommand>()); }

std::expected<CommandPtr, CommandError> new_xopen_command(Session&) {
  return CommandPtr(std::make_unique<ObjectSelectionCommand>("xopen", "XOPEN", "Select xref"));
}

}  // namespace quodra::engine
