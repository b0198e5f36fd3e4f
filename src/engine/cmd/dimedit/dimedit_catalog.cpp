// Catalog list of the dimension-edit family: every command that changes existing
// dimensions, and the dimension tools beside them, typed and by structured call.
#include <nlohmann/json.hpp>

#include "engine/cmd/dimedit/dimedit_calls.h"
#include "engine/cmd/dimedit/dimedit_commands.h"
#include "engine/cmd/dimedit/dimedit_family.h"
#include "engine/cmd/dimedit/dimension_mark_calls.h"
#include "engine/cmd/dimedit/dimension_mark_commands.h"
#include "engine/cmd/dimedit/dimension_tool_calls.h"
#include "engine/cmd/dimedit/dimension_tool_commands.h"
#include "engine/selection/object_selection_command.h"
#include "engine/session/catalog.h"
#include "engine/session/command_factory.h"

namespace quodra::engine {

namespace {

// Leaves the mode empty, so start() only continues and the type question comes first: Home, New,
// Rotate or Oblique.
std::expected<CommandPtr, CommandError> new_dimedit(Session&) { return CommandPtr(std::make_unique<DimEditCommand>()); }
// Presets the mode, which changes the order of questions: start() opens the object selection at
// once and the angle is asked afterwards. The type question is skipped, because prompt() and
// input() put it only while the mode is empty.
std::expected<CommandPtr, CommandError> new_dimedit_oblique(Session&) {
  return CommandPtr(std::make_unique<DimEditCommand>(DimEditCommand::Mode::Oblique));
}

// Taking the id and name as template arguments gives each command its own plain function with the
// same signature as the other factories here, so no per-command state has to be carried along with
// the pointer.
template <const char* Id, const char* Name>
std::expected<CommandPtr, CommandError> new_select_then_run(Session&) {
  return CommandPtr(std::make_unique<ObjectSelectionCommand>(Id, Name));
}

// These have to be named arrays with static storage, since a string literal cannot be a template
// argument for a const char* parameter. The text must equal the id of the catalog entry that uses
// it, here "dimreassociate".
constexpr char kReassociate[] = "dimreassociate";
constexpr char kReassociateName[] = "DIMREASSOCIATE";
// Same rule for this pair: the id repeats the "dimdisassociate" entry below, and a rename has to
// change both.
constexpr char kDisassociate[] = "dimdisassociate";
constexpr char kDisassociateName[] = "DIMDISASSOCIATE";

}  // namespace

// Each entry gives, in order, the id, the label, the menu path, the typed aliases, a description
// of the structured arguments, the factory for the typed form and the handler for the structured
// call. An empty path or alias list means the entry has none. The description is plain text, so a
// default stated there, such as 0.125 × DIMSCALE for the dimbreak size (0.25 at a scale of 2), has
// to be kept in step with the handler by hand.
QUODRA_CATALOG_LIST std::vector<CommandSpec> dimension_edit_command_specs() {
  // The first two entries share one command class but name different handlers. When typed, both
  // end in dimedit_handler, because DimEditCommand::run_edit calls it with mode "oblique" instead
  // of going through dimedit_oblique_handler. A change to the oblique edit therefore has to be
  // checked on both routes.
  return {
      command_entry("dimedit", "Dimension Edit", {}, {"ded", "dimed"},
                    "{handles?, mode?: home|new|rotate|oblique (default home), text? (new: \"\" or \"<>\" = the "
                    "measurement), angle?: degrees (rotate: text angle; oblique: extension line angle, absent = none)}",
                    &new_dimedit, dimedit_handler),
      command_entry("dimedit.oblique", "Oblique", {"Dimension", "Oblique"}, {}, "{handles?, angle?: degrees}",
                    &new_dimedit_oblique, dimedit_oblique_handler),
      command_entry("dimjogline", "Jogged Linear", {"Dimension", "Jogged Linear"}, {"djl"},
                    "{handle (linear or aligned dimension), at?: [x,y] (jog location; default between the text and the "
                    "first extension line), remove?: bool}",
                    &new_command<JogLineCommand>, dimjogline_handler),
      command_entry("dimbreak", "Dimension Break", {"Dimension", "Dimension Break"}, {},
                    "{handles?, mode?: auto|manual|remove (default auto), objects?: [hex] (auto: the objects that "
                    "break; default all crossing objects), first?/second?: [x,y] (manual), size?: number (default "
                    "0.125 × DIMSCALE)}",
                    &new_command<DimBreakCommand>, dimbreak_handler),
      command_entry("diminspect", "Inspection", {"Dimension", "Inspection"}, {},
                    "{handles?, shape?: round|angular|none (default round), label?: string, rate?: string (default "
                    "\"100%\"), remove?: bool}",
                    &new_command<DimInspectCommand>, diminspect_handler),
      command_entry("tolerance", "Tolerance...", {"Dimension", "Tolerance..."}, {"tol"},
                    "{at: [x,y], symbol?: position|concentricity|symmetry|parallelism|perpendicularity|angularity|"
                    "cylindricity|flatness|circularity|straightness|surfaceprofile|lineprofile|circularrunout|"
                    "totalrunout, tol1?: \"%%c0.1(M)\" | {value, diameter?, material?: M|L|S}, tol2?, datums?: "
                    "[\"A(M)\", \"B\", {letter, material?}] (up to 3), line2?: {symbol?, tol1?, tol2?, datums?}, "
                    "height? (projected zone), projected?, datumId?, rotation? (degrees), style? (dimension style; "
                    "default DIMSTYLE), text? (the frame string as in DXF, instead of the fields)}",
                    &new_tolerance_command, tolerance_api),
  };
}

// Entries are laid out as in the list above. Home, Left, Center and Right pass a null factory, so
// they bring no interactive command and rest on their handler alone; the justification is already
// fixed by the id. Angle still needs a value, so it does have a factory.
QUODRA_CATALOG_LIST std::vector<CommandSpec> dimension_group_edit_specs() {
  // The two DimTextEditCommand entries differ in the flag given to the constructor: true makes the
  // command ask for an angle once it has a dimension, false makes it ask for a text location or
  // one of the keywords.
  return {
      command_entry("dimoverride", "Override", {"Dimension", "Override"}, {"dov", "dimover"},
                    "{handles?, <DimStyle fields or DIM* variables: values>, clear?: bool, text?: override text}",
                    &new_command<DimOverrideCommand>, dimoverride_api),
      command_entry("dimreassociate", "Reassociate Dimensions", {"Dimension", "Reassociate Dimensions"}, {"dre"},
                    "{handles?} (dimensions; attaches their definition points to the objects under them)",
                    &new_select_then_run<kReassociate, kReassociateName>, dimreassociate_api),
      command_entry("dimdisassociate", "Disassociate Dimensions", {}, {"dda"}, "{handles?}",
                    &new_select_then_run<kDisassociate, kDisassociateName>, dimdisassociate_api),
      command_entry("dimtedit.home", "Home", {"Dimension", "Align Text", "Home"}, {}, "{handles?}", nullptr,
                    dimtedit_home_handler),
      command_entry("dimtedit.angle", "Angle", {"Dimension", "Align Text", "Angle"}, {}, "{handles?, angle: degrees}",
                    &new_command_with<DimTextEditCommand, true>, dimtedit_angle_handler),
      command_entry("dimtedit.left", "Left", {"Dimension", "Align Text", "Left"}, {}, "{handles?}", nullptr,
                    dimtedit_left_handler),
      command_entry("dimtedit.center", "Center", {"Dimension", "Align Text", "Center"}, {}, "{handles?}", nullptr,
                    dimtedit_center_handler),
      command_entry("dimtedit.right", "Right", {"Dimension", "Align Text", "Right"}, {}, "{handles?}", nullptr,
                    dimtedit_right_handler),
      command_entry("dimtedit", "Dimension Text Edit", {}, {"dimted"},
                    "{handles?, at?: [x,y], mode?: home|angle|left|center|right, angle?}",
                    &new_command_with<DimTextEditCommand, false>, dimtedit_apply),
      command_entry("dimspace", "Dimension Space", {"Dimension", "Dimension Space"}, {},
                    "{base: hex, handles: [hex], spacing?: number (default DIMDLI)}", &new_command<DimSpaceCommand>,
                    dimspace_api),
  };
}

namespace {

// The break-line symbol's interactive command, fresh for each start.
std::expected<CommandPtr, CommandError> breakline_factory(Session& session) {
  // Nothing the user sets may be expected to survive in the command object. A size typed in one
  // run is still offered in the next run of the same session, so that value is kept elsewhere.
  return new_command<BreaklineCommand>(session);
}

}  // namespace

// Returns a single entry, not a list as the two functions above do, so whoever gathers the catalog
// has to add it on its own.
QUODRA_CATALOG_LIST CommandSpec breakline_command_spec() {
  // Size is a factor on DIMSCALE: size 2 at a scale of 1 gives a symbol 2 units long, and the
  // typed form then refuses end points closer together than that.
  return command_entry("breakline", "Break-line Symbol", {"Tools", "Express Tools", "Break-line Symbol"}, {},
                       "{p1, p2, at?: [x,y] (symbol location; default the midpoint), size? (default 1, times "
                       "DIMSCALE), extension? (past both points; default 0), block? (a block with two points on "
                       "Defpoints; default the built-in symbol)} → {handle}",
                       &breakline_factory, breakline_api);
}

}  // namespace quodra::engine
