// Catalog list of the survey family.
#include <nlohmann/json.hpp>

#include "engine/cmd/survey/cross_sections.h"
#include "engine/cmd/survey/ground_surface_command.h"
#include "engine/cmd/survey/level_tools.h"
#include "engine/cmd/survey/levels_from_text.h"
#include "engine/cmd/survey/long_section.h"
#include "engine/cmd/survey/section_commands.h"
#include "engine/cmd/survey/lot_area_commands.h"
#include "engine/cmd/survey/lot_commands.h"
#include "engine/cmd/survey/surface_commands.h"
#include "engine/cmd/survey/survey_commands.h"
#include "engine/cmd/survey/survey_export.h"
#include "engine/cmd/survey/survey_export_command.h"
#include "engine/cmd/survey/survey_family.h"
#include "engine/cmd/survey/survey_import.h"
#include "engine/cmd/survey/survey_symbols.h"
#include "engine/session/command_factory.h"
#include "engine/selection/object_selection_command.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

namespace {
// Levels from Text runs through the shared selection command, which has to be told its names when
// it is built. The other entries can use new_command with their own class, while this one needs a
// small factory to pass the two arguments.
std::expected<CommandPtr, CommandError> make_levelpoints_command(Session&) {
  return std::make_unique<ObjectSelectionCommand>("levelpoints", "LEVELPOINTS");
}
}  // namespace

// Builds the survey entries, each tying one id to two ways of running it: factory makes the
// interactive command, and handler answers a call with JSON arguments. Each entry requires an open
// document. The edits_drawing flag is set on entries that can change the drawing and left out for
// surveyexport, surfacearea and surveyvolume, which only read it; a new entry that draws has to
// set it.
QUODRA_CATALOG_LIST std::vector<CommandSpec> survey_command_specs() {
  // The argument texts are plain literals that state defaults and limits by hand, so they do not
  // follow the code. If MAX_BOUNDARY_POINTS changed, for example, the "at most 2000 boundary
  // points" in the surfacearea and surveyvolume entries would have to be edited as well. The named
  // initialisers must stay in the order in which CommandSpec declares its members, or the list
  // does not compile, and a member left out takes its default. Each id has to match the name its
  // handler puts in error messages, as surveyvolume does.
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
          .factory = &new_command<SurveyImportCommand>,
          .precondition = require_document,
          .handler = surveyimport_handler,
          .edits_drawing = true},
      CommandSpec{
          .id = "levelpoints",
          .title = "Levels from Text",
          .menu_path = {"Survey", "Levels from Text"},
          .argument_text =
              "{handles? (spot-level text such as 25.340, +25.34 or RL 25.340; default: the selection), radius? (m; "
              "default twice the text height), integers?: bool (default false: a level needs a decimal point)} → "
              "{count, texts_at_mark, texts_at_text, ignored, warning?}: a POINT at each level on layer "
              "SURVEY-LEVELS, at the nearest point, block or circle centre within the radius of the text, else at "
              "the text's insertion point (1 drawing unit = 1 m)",
          .factory = make_levelpoints_command,
          .precondition = require_document,
          .handler = levelpoints_api,
          .edits_drawing = true},
      CommandSpec{
          .id = "surveyexport",
          .title = "Export Survey Points",
          .menu_path = {"Survey", "Export Survey Points"},
          .argument_text =
              "{handles? (levelled POINTs and blocks, and level text; default: the selection), path? (the text file to "
              "write; without it nothing is written), order?: PENZD|PNEZD|ENZ|NEZ|PENZ|PNEZ|ENZD|NEZD (default "
              "PENZD), radius? (m; how far level text looks for its point, default twice the text height), integers?: "
              "bool (default false: a level needs a decimal point)} → {count (lines), dropped?, ignored, zero_levels? "
              "(points at level 0 with no level text, written as 0.000, with a warning), preview (the first 8 lines), "
              "text (null with truncated: true past 4 MiB) | path, warning?}: one line per levelled point, E, N and Z "
              "to 3 decimals, as SURVEYIMPORT reads it (never the survey tools' own text); an imported point keeps its "
              "number and description, the others are numbered 1, 2, … in turn (skipping numbers in use); level text "
              "is placed as Levels from Text places it, and left out where it labels a selected point that has a level "
              "of its own; at most 100000 points; objects of the current space only; the drawing is not changed (1 "
              "drawing unit = 1 m)",
          .factory = &new_command<SurveyExportCommand>,
          .precondition = require_document,
          .handler = surveyexport_api},
      CommandSpec{
          .id = "tincreate",
          .title = "Create Ground Surface",
          .menu_path = {"Survey", "Create Ground Surface"},
          .argument_text =
              "{handles? (POINTs and block references at their levels, and level text such as 25.340 or RL 25.340, "
              "which takes the position of the point, block or circle beside it; default: the selection), max_edge? "
              "(m: triangles with a longer side are left out), layer? (default SURVEY-TIN; not 0 or DEFPOINTS)} → "
              "{triangles, points, from_text (of the points, those from level text), duplicates, conflicting, "
              "skipped, dropped_long, replaced, zero_levels? (points at level 0 used as ground levels), message, "
              "warning?}: the points triangulated in plan (Delaunay) and drawn as 3D faces on the layer, replacing "
              "the 3D faces already on it; points within 1 mm of an earlier one are dropped (conflicting: at a level "
              "more than 1 mm different); the survey tools' own text (sections, lot labels and tables, scale bars) "
              "is never a level (1 drawing unit = 1 m)",
          .factory = &new_command<TincreateCommand>,
          .precondition = require_document,
          .handler = tincreate_api,
          .edits_drawing = true},
      CommandSpec{
          .id = "levelat",
          .title = "Level at Point",
          .menu_path = {"Survey", "Level at Point"},
          .argument_text =
              "{at: [x,y], label?: bool (default true: a POINT at the level with the level written beside it, 0.5 m "
              "high, on layer SURVEY-LEVELS), layer? (the ground surface's layer; default SURVEY-TIN)} → {level, "
              "handles?, warning?}: the ground level at the point, read off the surface's 3D faces; a point outside "
              "the surface is an error (1 drawing unit = 1 m)",
          .factory = &new_command<LevelAtCommand>,
          .precondition = require_document,
          .handler = levelat_api,
          .edits_drawing = true},
      CommandSpec{
          .id = "levelinterp",
          .title = "Interpolate Levels",
          .menu_path = {"Survey", "Interpolate Levels"},
          .argument_text =
              "{from: [x,y,z], to: [x,y,z] (two levelled points), spacing? (m: a level every spacing from `from`, "
              "strictly between the two) | at?: [[x,y], …] (each moved square onto the line between them; one beyond "
              "either end is an error), label?: bool (default true: each level written beside its point, 0.5 m high)} "
              "→ {count, length, handles_count, points: [[x,y,z], …] (the first 100), warning?}: a POINT at each level "
              "on layer SURVEY-LEVELS, the level changing evenly with plan distance from `from` to `to`; at most 10000 "
              "levels (1 drawing unit = 1 m)",
          .factory = &new_command<LevelInterpCommand>,
          .precondition = require_document,
          .handler = levelinterp_api,
          .edits_drawing = true},
      CommandSpec{
          .id = "surfacearea",
          .title = "Surface Area",
          .menu_path = {"Survey", "Surface Area"},
          .argument_text =
              "{boundary: handle (a closed polyline or circle whose sides don't cross; arcs followed in chords of 2° or "
              "less), layer? (the ground surface's layer; default SURVEY-TIN)} → {plan, covered, sloped, uncovered, "
              "warning?}: in sq m, the boundary's plan area, the part of it over the ground surface, that part "
              "measured along the ground's slope, and the part with no levels; at most 2000 boundary points; the "
              "drawing is not changed (1 drawing unit = 1 m)",
          .factory = &new_command<SurfaceAreaCommand>,
          .precondition = require_document,
          .handler = surfacearea_api},
      CommandSpec{
          .id = "surveyvolume",
          .title = "Volume to Level",
          .menu_path = {"Survey", "Volume to Level"},
          .argument_text =
              "{boundary: handle (a closed polyline or circle whose sides don't cross; arcs followed in chords of 2° or "
              "less), level: number (the formation level, m, within ±1e9), layer? (the ground surface's layer; "
              "default SURVEY-TIN)} → {plan, covered (sq m: the boundary's area and the part of it over the surface), "
              "cut, fill, net (cu m: the ground above the level, the space below it down to the level, cut − fill), "
              "level, csv (the figures as CSV text: a header and one row), warning?}: over the part of the boundary on "
              "the surface only; at most 2000 boundary points; the drawing is not changed (1 drawing unit = 1 m)",
          .factory = &new_command<SurveyVolumeCommand>,
          .precondition = require_document,
          .handler = surveyvolume_api},
      CommandSpec{
          .id = "longsection",
          .title = "Long Section",
          .menu_path = {"Survey", "Long Section"},
          .argument_text =
              "{alignment: handle (a line, or an open or closed polyline or 3D polyline, read in plan; arcs followed in "
              "chords of 2° or less, so chainages along an arc are chord lengths, at most about 5 cm per km short), at: "
              "[x,y] (the section's bottom-left corner), hscale?: n of 1:n (default 1000), vscale?: n of 1:n (default "
              "100: levels drawn hscale/vscale times larger), interval?: m (default 20: a station at every multiple of "
              "it along the chainage, except within 1.2 text heights of either end; both ends are stations, and so is "
              "each vertex at least 2 text heights from every other station, unless the alignment has more than 2000 "
              "vertices), start?: the chainage at the alignment's start (default 0), datum?: level (default the lowest "
              "ground level rounded down to a metre, less 1 m), layer? (the ground surface's layer; default "
              "SURVEY-TIN)} → {handles_count, stations, length, datum, width, height, partly_off: bool (some or all of "
              "it off the ground surface), off_surface: bool (all of it), message, warning?}: the ground line over a "
              "datum line, a DATUM / CHAINAGE / EXISTING LEVEL table, ordinates and the title LONG SECTION with both "
              "scales, on layers SECTION-GROUND, SECTION-GRID and SECTION-TEXT, text 2.5 mm high at 1:hscale; \"-\" "
              "where the alignment is off the ground surface; scales 1:1 to 1:100000, at most 2000 stations (1 drawing "
              "unit = 1 m)",
          .factory = &new_command<LongSectionCommand>,
          .precondition = require_document,
          .handler = longsection_handler,
          .edits_drawing = true},
      CommandSpec{
          .id = "crosssection",
          .title = "Cross Sections",
          .menu_path = {"Survey", "Cross Sections"},
          .argument_text =
              "{alignment: handle (as LONGSECTION's; chainages along an arc are chord lengths, at most about 5 cm per "
              "km short), at: [x,y] (the top-left corner of the first section), interval?: m (default 20: a section "
              "at every multiple of it along the chainage, and at both ends), left?, right?: m (default 15 each: the "
              "width either side of the alignment, left as seen travelling along it), step?: m (default 5: an offset "
              "figure at every multiple of it, the centre line included, except within 1.2 text heights of an edge, "
              "and at both edges), hscale?: n of 1:n (default 200), vscale?: n (default 100), columns?: 1-100 "
              "(default 4: sections to a row, left to right and then down, 4 text heights apart), start?: the "
              "chainage at the alignment's start (default 0), layer? (default SURVEY-TIN)} → {count, handles_count, "
              "length, chainages, partly_off: [chainage, …], skipped: [chainage, …], message, warning?}: each section "
              "cut square to the alignment (at a bend, square to the leg arriving there) and drawn as LONGSECTION "
              "draws, with an OFFSET row (negative left) and the title CROSS SECTION CH 0+020.000; a section with no "
              "ground at all is left out and listed in `skipped`; at most 500 sections of at most 2000 offsets (1 "
              "drawing unit = 1 m)",
          .factory = &new_command<CrossSectionCommand>,
          .precondition = require_document,
          .handler = crosssection_handler,
          .edits_drawing = true},
      CommandSpec{
          .id = "lotarea",
          .title = "Label Lot Areas",
          .menu_path = {"Survey", "Label Lot Areas"},
          .argument_text =
              "{handles? (closed polylines or circles; default: the selection), scale?: n of 1:n (default 500), "
              "height? (default 2.5 mm on paper: 2.5 × scale / 1000)} → {handles, lots: [{handle, area (sq m), "
              "hectares, acres}], total, warning?}: each lot's area in sq m, ha and ac, centred in it on layer "
              "SURVEY-AREA (1 drawing unit = 1 m)",
          .factory = &new_command<LotAreaCommand>,
          .precondition = require_document,
          .handler = lotarea_handler,
          .edits_drawing = true},
      CommandSpec{
          .id = "areatable",
          .title = "Lot Area Table",
          .menu_path = {"Survey", "Lot Area Table"},
          .argument_text =
              "{handles? (closed polylines or circles; default: the selection), at: [x,y] (the table's top-left "
              "corner), scale?: n of 1:n (default 500; text 2.5 mm on paper), tags?: bool (default true: \"(n)\" at "
              "each lot)} → {handles, lots: [{number, handle, area (sq m), hectares, acres}], total, warning?}: lots "
              "numbered top to bottom, then left to right, with a TOTAL row, on layer SURVEY-AREA (1 drawing unit = "
              "1 m)",
          .factory = &new_command<AreaTableCommand>,
          .precondition = require_document,
          .handler = areatable_handler,
          .edits_drawing = true},
      CommandSpec{
          .id = "surveysymbols",
          .title = "Symbols by Code",
          .menu_path = {"Survey", "Symbols by Code"},
          .argument_text =
              "{handles? (imported survey points; default: the selection), map: {CODE: block name | null (no "
              "block)} (at most 1000 codes, each one word, matched in any case against the first word of each "
              "point's description), scale?: number (default 1; above 0, at most 1000000), layer? (default "
              "SURVEY-SYMBOLS), preview?: bool (default false; true counts and inserts nothing)} → {inserted, "
              "by_code: {CODE: n}, unmatched: {CODE: n} (codes with no block, the first 1000), more_unmatched?, "
              "no_code (points with no code), ignored (other objects), message}: a reference to the code's block at "
              "each point's X, Y and Z, at the scale, rotation 0, on the layer; a block the drawing lacks is an "
              "error before anything is inserted, as is nothing to insert; at most 100000 blocks",
          .factory = &new_command<SurveySymbolsCommand>,
          .precondition = require_document,
          .handler = surveysymbols_api,
          .edits_drawing = true},
  };
}

}  // namespace quodra::engine
