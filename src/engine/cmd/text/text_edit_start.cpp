/*
 * Starts TEXTEDIT on one object, either as the session stands or after making room for it. The
 * command is built before the session is looked at, so an object that is refused comes back as an
 * error without disturbing what is running. When the start is declined, edit_text_object winds the
 * session down in a fixed order and tries once more.
 */
#include "engine/cmd/text/text_edit_start.h"

#include <memory>

#include "engine/cmd/text/textedit_command.h"
#include "engine/session/session.h"

namespace quodra::engine {

std::variant<Outcome, TextEditDeclined> start_text_edit_in_place(Session& session, doc::Handle handle,
                                                                 geom::Vec2 point) {
  auto command = TexteditCommand::on_entity(session, handle, point);
  if (!command) return Outcome(std::unexpected(command.error()));
  CommandPtr prepared = std::make_unique<TexteditCommand>(std::move(*command));
  if (session.running || session.lisp_running) return TextEditDeclined{std::move(prepared)};
  return start_prepared_command(session, "textedit", std::move(prepared), "TEXTEDIT");
}

Outcome edit_text_object(Session& session, doc::Handle handle, geom::Vec2 point) {
  {
    // The block drops the first prepared command before the session changes; a new one is built
    // from the drawing as it is after the commit and the cancel.
    auto first = start_text_edit_in_place(session, handle, point);
    if (Outcome* done = std::get_if<Outcome>(&first)) return std::move(*done);
  }
  if (session.running) end_realtime_pan(session);
  if (session.pending_edit_text && !session.lisp_running) {
    // This must come before the cancel below, so that pending text is committed while its command
    // still runs.
    end_transparent_over_editor(session);
    const std::expected<bool, CommandError> committed = commit_edited_text(session);
    if (!committed) return std::unexpected(committed.error());
  }
  if (session.running) cancel_command(session);
  auto again = start_text_edit_in_place(session, handle, point);
  if (Outcome* done = std::get_if<Outcome>(&again)) return std::move(*done);
  return start_prepared_command(session, "textedit", std::move(std::get<TextEditDeclined>(again).prepared), "TEXTEDIT");
}

}  // namespace quodra::engine
