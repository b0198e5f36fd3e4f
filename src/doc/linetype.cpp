// Plain-dash linetypes and the built-in linetype list.
#include "doc/linetype.h"

#include "doc/drawing.h"
#include "doc/header_vars.h"

namespace quodra::doc {

// Builds linetype records from lists of dash lengths and supplies the built-in list in inches or
// millimetres. standard_linetypes passes each table row through simple_linetype and then adds a
// text to one element of the fence line. standard_linetypes_for chooses by the drawing's header
// whether that list also goes through metric_linetypes. Each call builds a new list, so a caller
// may change what it gets.
Linetype simple_linetype(std::string name, std::string description, const std::vector<double>& dashes) {
  Linetype lt{std::move(name), std::move(description), {}};
  lt.elements.reserve(dashes.size());
  for (double d : dashes) {
    LinetypeElement e;
    e.length = d;
    lt.elements.push_back(e);
  }
  return lt;
}

std::vector<Linetype> standard_linetypes() {
  struct Row {
    const char* name;
    const char* description;
    std::vector<double> dashes;
  };
  // The order of rows is the order of the result, and the fence line is found below by its index,
  // 17 counting from 0. A row added or removed above it would put the post on another linetype.
  const Row rows[] = {
      {"BORDER", "Border __ __ . __ __ . __ __ .", {0.5, -0.25, 0.5, -0.25, 0, -0.25}},
      {"CENTER", "Center ____ _ ____ _ ____", {1.25, -0.25, 0.25, -0.25}},
      {"CENTER2", "Center (.5x) ___ _ ___ _", {0.75, -0.125, 0.125, -0.125}},
      {"CENTERX2", "Center (2x) ________  __  ________", {2.5, -0.5, 0.5, -0.5}},
      {"DASHDOT", "Dash dot __ . __ . __ .", {0.5, -0.25, 0, -0.25}},
      {"DASHDOT2", "Dash dot (.5x) _._._._.", {0.25, -0.125, 0, -0.125}},
      {"DASHED", "Dashed __ __ __ __", {0.5, -0.25}},
      {"DASHED2", "Dashed (.5x) _ _ _ _ _", {0.25, -0.125}},
      {"DASHEDX2", "Dashed (2x) ____  ____  ____", {1.0, -0.5}},
      {"DIVIDE", "Divide ____ . . ____ . .", {0.5, -0.25, 0, -0.25, 0, -0.25}},
      {"DOT", "Dot . . . . . . . .", {0, -0.25}},
      {"DOT2", "Dot (.5x) ........", {0, -0.125}},
      {"HIDDEN", "Hidden __ __ __ __", {0.25, -0.125}},
      {"HIDDEN2", "Hidden (.5x) _ _ _ _ _", {0.125, -0.0625}},
      {"HIDDENX2", "Hidden (2x) ____ ____ ____", {0.5, -0.25}},
      {"PHANTOM", "Phantom ______  __  __  ______", {1.25, -0.25, 0.25, -0.25, 0.25, -0.25}},
      {"PHANTOM2", "Phantom (.5x) ___ _ _ ___", {0.625, -0.125, 0.125, -0.125, 0.125, -0.125}},
      {"FENCELINE1", "Fenceline circle ----0-----0----", {0.25, -0.1, -0.1, 0.5}},
      {"ZIGZAG", "Zig zag /\\/\\/\\/\\/", {0.0001, -0.2, 0.0001, -0.2}},
  };
  std::vector<Linetype> out;
  out.reserve(std::size(rows));
  for (const Row& r : rows) out.push_back(simple_linetype(r.name, r.description, r.dashes));
  // The fence's posts: a small circle drawn as the letter o in the first gap.
  LinetypeElement& post = out[17].elements[1];
  // Text and style are set together, since one without the other breaks the rule of
  // LinetypeElement.
  post.text = "o";
  post.style = "Standard";
  post.scale = 0.1;
  post.x_offset = -0.035;
  post.y_offset = -0.035;
  return out;
}

std::vector<Linetype> metric_linetypes(std::vector<Linetype> linetypes) {
  // Expects inches and keeps no mark of the conversion, so a second call would multiply again. A
  // dash of 0.5 becomes 12.7, and the fence post's scale of 0.1 becomes 2.54.
  for (Linetype& lt : linetypes)
    for (LinetypeElement& e : lt.elements) {
      e.length *= 25.4;
      e.x_offset *= 25.4;
      e.y_offset *= 25.4;
      // A plain dash keeps its scale of 1, so it still equals one built directly from millimetre
      // lengths.
      if (e.text || e.shape) e.scale *= 25.4;
    }
  return linetypes;
}

std::vector<Linetype> standard_linetypes_for(const Drawing& drawing) {
  std::vector<Linetype> list = standard_linetypes();
  if (header_int_or(drawing.header, "MEASUREMENT", 0) == 1) return metric_linetypes(std::move(list));
  return list;
}

}  // namespace quodra::doc
