// What the text command tests share: a session on a new drawing after typed lines.
#pragma once

#include <string>
#include <vector>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace quodra::engine::text_test {

/// A new drawing's session after the lines were typed one after another.
inline Session typed(const std::vector<std::string>& lines) {
  Session s = new_session();
  new_drawing_document(s, false);
  for (const std::string& line : lines) (void)submit_typed_line(s, line);
  return s;
}

/// Makes an annotative text style "Notes" the current one under the annotation scale 1:50.
inline void annotative_notes_at_1_to_50(doc::Drawing& drawing) {
  doc::TextStyle notes;
  notes.name = "Notes";
  notes.annotative = true;
  drawing.text_styles.push_back(notes);
  doc::set_header_text(drawing.header, "TEXTSTYLE", "Notes");
  doc::set_header_text(drawing.header, "CANNOSCALE", "1:50");
}

}  // namespace quodra::engine::text_test
