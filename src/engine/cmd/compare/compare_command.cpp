// The COMPARE command.
#include "engine/cmd/compare/compare_command.h"

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "engine/compare/drawing_compare.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Asks for one line of text, turns it into the JSON arguments of `compare_handler` and echoes the
// message that comes back. Any answer other than text, or one that is empty once blanks and quotes
// are stripped, ends the command without comparing.
class CompareCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "COMPARE"; }
  Prompt prompt(Session&) override {
    // A whole typed line, blanks included, is the answer: file names hold spaces.
    Prompt p = new_prompt("Enter the drawing to compare with (an open drawing's name or a file path)", false, false,
                          true, false, true);
    p.literal_text = true;
    return p;
  }
  StepResult input(Session& session, const CommandInput& in) override {
    const auto* typed = std::get_if<CommandInput::Text>(&in.v);
    if (!typed) return Step::Done;
    std::string_view text = base::trim_unicode(typed->text);
    while (!text.empty() && text.front() == '"') text.remove_prefix(1);
    while (!text.empty() && text.back() == '"') text.remove_suffix(1);
    if (text.empty()) return Step::Done;
    // A path is the default reading. The title of another open drawing, compared without regard to
    // ASCII case, takes its place: with plan.dwg open, typing PLAN.DWG compares with that
    // document. The current drawing is skipped, so its own title is still taken as a path.
    Json args = {{"path", std::string(text)}};
    for (std::size_t k = 0; k < session.documents.size(); ++k)
      if (k != session.current && base::ascii_iequal(session.documents[k].title, text)) {
        args = {{"document", std::string(text)}};
        break;
      }
    auto r = compare_handler(session, args);
    if (!r) return std::unexpected(r.error());
    if (r->contains("message") && (*r)["message"].is_string()) session_echo(session, (*r)["message"].get<std::string>());
    return Step::Done;
  }
};

}  // namespace

CommandPtr new_compare_command() { return std::make_unique<CompareCommand>(); }

}  // namespace quodra::engine
