/*
 * Runs two one-question commands through a single prompt class whose wording, header variable,
 * reader and handler come from a constant entry. Typed text is parsed by the entry's reader,
 * checked against the header variable's rule, and only then passed to the handler as a JSON object
 * with one key. Enter and Cancel finish without calling the handler. Each prompt object keeps a
 * reference to its entry, so an entry must outlive the prompts made from it.
 */
#include "engine/cmd/props/value_prompts.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/utf8.h"
#include "doc/header_vars.h"
#include "engine/cmd/props/current_props.h"
#include "engine/session/operations.h"
#include "engine/session/script_watch.h"
#include "engine/session/session.h"
#include "engine/sysvars/header_real_rules.h"
#include "engine/units/unit_parse.h"

namespace quodra::engine {

namespace {

double header_value_or(const Session& session, std::string_view name, double fallback) {
  const DocumentSlot* slot = session.current_document();
  return slot && slot->drawing ? doc::header_real_or(slot->drawing->header, name, fallback) : fallback;
}

std::optional<double> decimal(std::string_view text) {
  const std::string_view t = base::trim_unicode(text);
  double v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // The whole trimmed text must be used up: "2.5" reads as 2.5, while "2.5x" and a number too
  // large for a double are refused. A leading plus sign is refused as well, since from_chars does
  // not take one.
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return v;
}

// What the two commands differ in.
struct ValueQuestion {
  std::string_view name, text, variable, key;
  double fallback;
  // A plain function pointer, so a lambda given here cannot capture anything.
  std::optional<double> (*read)(std::string_view);
  std::string_view unread;  // a value out of the variable's range is told by its rule
  HandlerResult (*handler)(Session&, const Json&);
  bool says_result;  // LTSCALE says the call's message; THICKNESS says nothing
};

class ValuePrompt final : public InteractiveCommand {
 public:
  explicit ValuePrompt(const ValueQuestion& q) : q_(q) {}
  std::string_view name() const override { return q_.name; }

  Prompt prompt(Session& session) override {
    Prompt p = new_prompt(q_.text, false, true, true, false, true);
    // This is display text only: an Enter input finishes the command, so the value rounded to four
    // decimals is not written back.
    p.default_keyword = fmt::format("{:.4f}", header_value_or(session, q_.variable, q_.fallback));
    return p;
  }

  StepResult input(Session& session, const CommandInput& input) override {
    if (std::holds_alternative<CommandInput::Enter>(input.v) || std::holds_alternative<CommandInput::Cancel>(input.v))
      return Step::Done;
    const auto* typed = std::get_if<CommandInput::Text>(&input.v);
    if (!typed) return Step::Continue;
    const std::optional<double> v = q_.read(typed->text);
    // A value that is not taken is told and asked for again; a script ends there, or
    // its next line would be taken for the answer.
    if (!v || !header_real_accepted(q_.variable, *v)) {
      echo_refused_input(session, std::string(v ? header_real_rule(q_.variable).refusal : q_.unread));
      return Step::Continue;
    }
    HandlerResult r = q_.handler(session, Json{{std::string(q_.key), *v}});
    if (!r) {
      // The flag also decides what a failed handler leads to: LTSCALE shows its own message and
      // asks again, while THICKNESS returns the handler's error to the caller.
      if (q_.says_result) {
        echo_refused_input(session, std::string(q_.unread));
        return Step::Continue;
      }
      return std::unexpected(r.error());
    }
    if (q_.says_result && r->is_object())
      if (auto it = r->find("message"); it != r->end() && it->is_string()) session_echo(session, it->get<std::string>());
    return Step::Done;
  }

 private:
  const ValueQuestion& q_;
};

const ValueQuestion kLtscale{"LTSCALE", "Enter new linetype scale factor", "LTSCALE", "scale", 1.0, decimal,
                             "Requires a positive number.", ltscale_api, true};
const ValueQuestion kThickness{"THICKNESS", "Enter new value for THICKNESS", "THICKNESS", "thickness", 0.0,
                               [](std::string_view t) { return parse_distance(t); }, "Requires a number.",
                               thickness_api, false};

}  // namespace

std::expected<CommandPtr, CommandError> new_ltscale_prompt(Session&) { return std::make_unique<ValuePrompt>(kLtscale); }
std::expected<CommandPtr, CommandError> new_thickness_prompt(Session&) {
  return std::make_unique<ValuePrompt>(kThickness);
}

}  // namespace quodra::engine
