// The built-in linetype list: the usual dash patterns in drawing units of an inch
// drawing, with half and double-size variants of the common ones.
#include "engine/sample/bracket_sample.h"

namespace quodra::engine {

// Holds a table of eight dash patterns, each in a plain, a "2" and an "X2" size, and turns every
// row into a doc::Linetype through simple_linetype, in table order. Positive numbers are drawn
// dashes, negative ones are gaps and zero is a dot. A further pattern needs just another row.
std::vector<doc::Linetype> standard_linetypes() {
  // The description sketches the pattern by hand, so it has to be kept in step with the dashes
  // when either changes.
  struct Row {
    const char* name;
    const char* description;
    std::vector<double> dashes;
  };
  // CENTER reads as dash 1.25, gap 0.25, dash 0.25, gap 0.25, so it repeats every 2 units. The
  // other sizes are written out and not computed: CENTER2 starts with 0.75, not 0.625, so scaling
  // the plain row would not reproduce it.
  const std::vector<Row> rows = {
      {"BORDER", "Border __ __ . __ __ . __ __ . __ __ . __ __ .", {0.5, -0.25, 0.5, -0.25, 0.0, -0.25}},
      {"BORDER2", "Border (.5x) __.__.__.__.__.__.__.__.__.__.__.", {0.25, -0.125, 0.25, -0.125, 0.0, -0.125}},
      {"BORDERX2", "Border (2x) ____  ____  .  ____  ____  .  ___", {1.0, -0.5, 1.0, -0.5, 0.0, -0.5}},
      {"CENTER", "Center ____ _ ____ _ ____ _ ____ _ ____ _ ____", {1.25, -0.25, 0.25, -0.25}},
      {"CENTER2", "Center (.5x) ___ _ ___ _ ___ _ ___ _ ___ _ ___", {0.75, -0.125, 0.125, -0.125}},
      {"CENTERX2", "Center (2x) ________  __  ________  __  _____", {2.5, -0.5, 0.5, -0.5}},
      {"DASHDOT", "Dash dot __ . __ . __ . __ . __ . __ . __ . __", {0.5, -0.25, 0.0, -0.25}},
      {"DASHDOT2", "Dash dot (.5x) _._._._._._._._._._._._._._._.", {0.25, -0.125, 0.0, -0.125}},
      {"DASHDOTX2", "Dash dot (2x) ____  .  ____  .  ____  .  ___", {1.0, -0.5, 0.0, -0.5}},
      {"DASHED", "Dashed __ __ __ __ __ __ __ __ __ __ __ __ __ _", {0.5, -0.25}},
      {"DASHED2", "Dashed (.5x) _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _", {0.25, -0.125}},
      {"DASHEDX2", "Dashed (2x) ____  ____  ____  ____  ____  ___", {1.0, -0.5}},
      {"DIVIDE", "Divide ____ . . ____ . . ____ . . ____ . . ____", {0.5, -0.25, 0.0, -0.25, 0.0, -0.25}},
      {"DIVIDE2", "Divide (.5x) __..__..__..__..__..__..__..__.._", {0.25, -0.125, 0.0, -0.125, 0.0, -0.125}},
      {"DIVIDEX2", "Divide (2x) ________  .  .  ________  .  .  _", {1.0, -0.5, 0.0, -0.5, 0.0, -0.5}},
      {"DOT", "Dot . . . . . . . . . . . . . . . . . . . . . . . .", {0.0, -0.25}},
      {"DOT2", "Dot (.5x) ........................................", {0.0, -0.125}},
      {"DOTX2", "Dot (2x) .  .  .  .  .  .  .  .  .  .  .  .  .  .", {0.0, -0.5}},
      {"HIDDEN", "Hidden __ __ __ __ __ __ __ __ __ __ __ __ __ __", {0.25, -0.125}},
      {"HIDDEN2", "Hidden (.5x) _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _", {0.125, -0.0625}},
      {"HIDDENX2", "Hidden (2x) ____ ____ ____ ____ ____ ____ ____", {0.5, -0.25}},
      {"PHANTOM", "Phantom ______  __  __  ______  __  __  ______", {1.25, -0.25, 0.25, -0.25, 0.25, -0.25}},
      {"PHANTOM2", "Phantom (.5x) ___ _ _ ___ _ _ ___ _ _ ___ _ _ ___", {0.625, -0.125, 0.125, -0.125, 0.125, -0.125}},
      {"PHANTOMX2", "Phantom (2x)____________    ____    ____    _", {2.5, -0.5, 0.5, -0.5, 0.5, -0.5}},
  };
  std::vector<doc::Linetype> out;
  // One linetype comes out of each row, so the vector never has to regrow.
  out.reserve(rows.size());
  for (const Row& r : rows) out.push_back(doc::simple_linetype(r.name, r.description, r.dashes));
  return out;
}

}  // namespace quodra::engine
