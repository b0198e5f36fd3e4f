// The drawing-units note and the result warning it goes into.
#include "engine/annotation/units_note.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/session/session.h"
#include "engine/units/unit_format.h"

namespace quodra::engine {

std::optional<std::string> units_note(const Session& session) {
  const DocumentSlot* slot = session.current_document();
  // Without a current document or a drawing there are no units to speak of, so no note.
  if (!slot || !slot->drawing) return std::nullopt;
  const doc::HeaderValue* v = doc::header_var(slot->drawing->header, "INSUNITS");
  if (!v) return std::nullopt;
  const std::optional<std::int64_t> code = doc::header_value_as_int(*v);
  // 0 is unitless and 6 is metres, the two settings that call for no note.
  if (!code || *code == 0 || *code == 6) return std::nullopt;
  // Codes 1 to 24 are given by name; any other, such as 30, is shown as "units setting INSUNITS =
  // 30".
  const std::string what = *code >= 1 && *code <= 24 ? fmt::format("units are {}", insunits_name(*code))
                                                     : fmt::format("units setting INSUNITS = {}", *code);
  return fmt::format(
      "This drawing's {}; the survey tools assume 1 unit = 1 m. Set the drawing units to Meters (UNITS command) if "
      "this survey is in metres.",
      what);
}

// The echo does not depend on the result's shape: a result that is not an object comes back
// unchanged, but the user still sees the note.
Json add_units_note(Session& session, Json result) {
  if (auto note = units_note(session)) {
    session_echo(session, *note);
    add_result_warning(result, *note);
  }
  return result;
}

void add_result_warning(Json& result, std::string_view text) {
  if (!result.is_object()) return;
  auto it = result.find("warning");
  // Only a text warning is extended, so "a" followed by "b" becomes "a\nb"; a warning of another
  // type is replaced below.
  if (it != result.end() && it->is_string()) {
    *it = it->get<std::string>() + "\n" + std::string(text);
  } else {
    result["warning"] = std::string(text);
  }
}

}  // namespace quodra::engine
