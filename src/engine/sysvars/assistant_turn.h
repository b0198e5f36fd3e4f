// The bracket of an assistant turn: `assistant.begin` opens an undo group on the current
// drawing and keeps what the turn starts from, `assistant.end` closes it into one
// labelled undo step and answers what the turn changed, and `assistant.undo` takes the
// whole turn back while nothing has happened to the drawing since.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/session/catalog.h"

namespace quodra::engine {

/// assistant.begin, assistant.end and assistant.undo, in that order.
std::vector<CommandSpec> assistant_command_specs();

/// Ends the assistant's LISP work: its run (and the *ERROR* that may take over from it)
/// and what it queued.
void cancel_lisp(Session& session);

/// The undo label of a turn: white space folded to single spaces, at most 60
/// characters, "Scrivel" when nothing is left.
std::string assistant_turn_label(std::string_view given);

/// Whether an assistant turn may set the variable: not a drafting setting, and one of
/// the rule, header or dimension-style variables.
bool variable_open_to_assistant(std::string_view name);

}  // namespace quodra::engine
