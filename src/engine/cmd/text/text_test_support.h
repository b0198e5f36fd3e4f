// What the text command tests share: a session on a new drawing after typed lines.
#pragma once

#include <string>
#include <vector>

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

}  // namespace quodra::engine::text_test
