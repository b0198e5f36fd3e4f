#include "engine/cmd/text/text_edit_start.h"

#include <memory>

#include "engine/cmd/text/textedit_command.h"

namespace quodra::engine {

Outcome start_text_edit_at(Session& session, doc::Handle handle, geom::Vec2 point) {
  auto command = TexteditCommand::on_entity(session, handle, point);
  if (!command) return std::unexpected(command.error());
  return start_prepared_command(session, "textedit", std::make_unique<TexteditCommand>(std::move(*command)),
                                "TEXTEDIT");
}

}  // namespace quodra::engine
