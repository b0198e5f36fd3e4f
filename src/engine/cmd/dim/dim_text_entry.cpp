// The text and angle options of the typed dimension commands.
#include "engine/cmd/dim/dim_text_entry.h"

#include <utility>

#include "doc/drawing.h"
#include "engine/session/command.h"
#include "engine/session/prompt.h"
#include "engine/session/script_watch.h"
#include "engine/session/session.h"
#include "engine/units/typed_angle.h"
#include "engine/state/command_messages.h"

namespace quodra::engine {

// Runs a small state machine for a dimension's typed text and rotation: a keyword starts a wait,
// the next input fills or drops it, and the finished entry is copied onto the geometry. The owning
// command should offer inputs here first and handle them itself when false comes back.
bool dim_text_entry_keyword(DimTextEntry& entry, std::string_view keyword) {
  if (keyword == "Text" || keyword == "Mtext") entry.mode = DimTextEntry::Mode::TextEntry;
  else if (keyword == "Angle") entry.mode = DimTextEntry::Mode::AngleEntry;
  else return false;
  return true;
}

bool dim_text_entry_input(DimTextEntry& entry, Session& session, const CommandInput& input) {
  using Mode = DimTextEntry::Mode;
  if (entry.mode == Mode::Idle) return false;
  const auto* typed = std::get_if<CommandInput::Text>(&input.v);
  // A point or other non-text input ends the wait but keeps any text and angle entered earlier.
  if (!typed) {
    entry.mode = Mode::Idle;
    return true;
  }
  if (entry.mode == Mode::TextEntry) {
    // Stored without parsing, so an empty line clears an earlier override.
    entry.text = typed->text;
    entry.mode = Mode::Idle;
    return true;
  }
  const AngleSettings settings = current_angle_settings(session);
  if (std::optional<double> a = parse_angle_text(settings, typed->text)) {
    entry.angle = *a;
    entry.mode = Mode::Idle;
  } else {
    // The mode is left alone, so the angle prompt stays active, and the input still counts as
    // taken.
    echo_refused_input(session, valid_angle_required());
  }
  return true;
}

// Any mode other than AngleEntry gets the text prompt, Idle included, so check the mode first.
Prompt dim_text_entry_prompt(const DimTextEntry& entry) {
  if (entry.mode == DimTextEntry::Mode::AngleEntry)
    return new_prompt("Specify angle of dimension text", false, true, true, false, true);
  Prompt p = new_prompt("Enter dimension text (<> = measurement)", false, false, true, false, true);
  p.literal_text = true;
  return p;
}

doc::EntityKind apply_dim_text_entry(const DimTextEntry& entry, doc::EntityKind geometry) {
  if (auto* dim = geometry.get_if<doc::Dimension>()) {
    dim->text = entry.text;
    dim->text_rotation = entry.angle;
  }
  return geometry;
}

}  // namespace quodra::engine
