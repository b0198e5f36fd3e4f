// Catalog list of the survey family.
#include <nlohmann/json.hpp>

#include "engine/cmd/survey/survey_family.h"
#include "engine/cmd/survey/survey_import.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

std::vector<CommandSpec> survey_command_specs() {
  return {
      CommandSpec{
          .id = "surveyimport",
          .title = "Import Survey Points",
          .menu_path = {"Survey", "Import Survey Points"},
          .argument_text =
              "{path (a total-station text file) | data (the file's text), order?: "
              "PENZD|PNEZD|ENZ|NEZ|PENZ|PNEZ|ENZD|NEZD (P point number, E easting, N northing, Z level, D "
              "description; default PENZD), label?: bool (default true: \"number  level  description\" right of "
              "each point, 0.5 m high), layer? (default SURVEY-POINTS), metres?: bool (default false; true sets the "
              "drawing's units to metres, INSUNITS 6, in the same undo step when they are anything else)} → {count, "
              "skipped, first_skipped: [{line, reason}], handles_count, units_set (the units were set to metres), "
              "warning?}: a POINT at (E, N, Z) for each line read, keeping its number and description as "
              "QUODRA_SURVEY xdata; columns split at commas, tabs, semicolons or spaces; a header line, blank lines "
              "and # comments are passed over and lines that can't be read are skipped and counted (1 drawing unit "
              "= 1 m)",
          .precondition = require_document,
          .handler = surveyimport_api,
          .edits_drawing = true},
  };
}

}  // namespace quodra::engine
