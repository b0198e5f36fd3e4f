// The `sample` subcommand and the floor-plan sample it can write.
#include <cmath>

#include "doc/header_vars.h"
#include "drawing_files.h"
#include "engine/files/file_access.h"
#include "engine/sample/bracket_sample.h"
#include "floorplan_sample.h"
#include "handlers.h"

namespace quodra::cli {

// Units are inches: layers and header variables are set up first, then the local lambdas place the
// plan in model space. The outer wall of 360 by 240 is 30 by 20 feet.
doc::Drawing build_floorplan_sample() {
  doc::Drawing d = doc::new_drawing();
  d.header = doc::imperial_header_vars();
  for (doc::Linetype& lt : doc::standard_linetypes()) d.linetypes.push_back(std::move(lt));
  d.layers.push_back(engine::sample_layer("A-WALL", 7, "Continuous", 50));
  d.layers.push_back(engine::sample_layer("A-DOOR", 3, "Continuous", 25));
  d.layers.push_back(engine::sample_layer("A-GLAZ", 4, "Continuous", 18));
  d.layers.push_back(engine::sample_layer("A-ANNO", 2, "Continuous", 18));
  d.layers.push_back(engine::sample_layer("A-FURN", 8, "Continuous", 13));
  doc::set_header_var(d.header, "LUNITS", std::int64_t{4});
  doc::set_header_var(d.header, "LUPREC", std::int64_t{4});
  // Dimensions sized for a plan plotted at 1/4" = 1'-0": every size 48 times its plotted
  // size, lengths in feet and inches to 1/16" with zero inches shown, the text above
  // the line.
  doc::set_header_var(d.header, "DIMSCALE", 48.0);
  // `front()` on an empty list is undefined, so the style is touched only when one exists; the
  // header's DIMSCALE is set either way.
  if (!d.dim_styles.empty()) {
    doc::DimStyle& s = d.dim_styles.front();
    s.scale = 48;
    s.linear_unit = 4;
    s.decimals = 4;
    s.zero_suppression = 1;
    s.text_above = 1;
  }

  auto add = [&](std::string_view layer, doc::EntityKind kind) {
    (void)doc::add_entity(d, doc::Space::model(), engine::common_on_layer(layer), std::move(kind));
  };
  // The corners run counterclockwise from (x0, y0). `closed` supplies the fourth edge, so the
  // first corner is not repeated at the end.
  auto rect = [](double x0, double y0, double x1, double y1) {
    doc::LwPolyline p;
    for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}) p.vertices.push_back(geom::PolyVertex{{x, y}});
    p.closed = true;
    return p;
  };
  auto line = [](double x0, double y0, double x1, double y1) { return doc::Line{{x0, y0, 0}, {x1, y1, 0}}; };
  auto text = [](std::string value, double x, double y) {
    doc::Text t;
    t.value = std::move(value);
    t.insert = {x, y, 0};
    // At the plan's factor of 48 this plots 9 / 48 = 3/16 inch high.
    t.height = 9;
    t.style = "Standard";
    return t;
  };
  add("A-WALL", rect(0, 0, 360, 240));
  // Inset by 6 on each side, which makes the outer walls 6 inches thick. The partition that
  // follows is 172 - 168 = 4 inches thick and ends on these inner faces.
  add("A-WALL", rect(6, 6, 354, 234));
  add("A-WALL", rect(168, 6, 172, 234));
  add("A-DOOR", line(172, 72, 208, 72));
  // Angles are in radians. The centre is the hinge and the radius is the leaf's length, 208 - 172
  // = 36, so the swing starts at the leaf's tip (208, 72) and ends on the partition at (172, 108).
  add("A-DOOR", doc::Arc{{172, 72, 0}, 36, 0, M_PI / 2});
  // Each window is 48 wide and lies in the lower wall: lines on both wall faces, y = 0 and y = 6,
  // and one midway between them.
  for (double x0 : {60.0, 240.0})
    for (double y : {0.0, 6.0, 3.0}) add("A-GLAZ", line(x0, y, x0 + 48, y));
  add("A-ANNO", text("LIVING ROOM", 60, 120));
  add("A-ANNO", text("BEDROOM", 228, 120));
  doc::Dimension dim;
  dim.kind = doc::DimKind{doc::DimKind::Linear{0}};
  dim.p13 = {0, 0, 0};
  dim.p14 = {360, 0, 0};
  dim.defpt = {180, -36, 0};
  dim.style = "Standard";
  add("A-ANNO", dim);
  add("A-FURN", rect(240, 168, 300, 228));
  add("A-FURN", doc::Circle{{84, 168, 0}, 24});
  return d;
}

CliResult cli_sample(const SampleArgs& args, OutputContext& ctx) {
  doc::Drawing d = args.name == SampleName::Floorplan ? build_floorplan_sample() : engine::build_bracket_sample();
  // A DWT holds the same bytes as a DWG; the encoder treats both kinds alike.
  auto bytes = encode_drawing_for_path(d, args.output, std::nullopt);
  // Encoding finishes before the output is opened for writing, so a drawing that can't be encoded
  // leaves an existing file as it was.
  if (!bytes) return std::unexpected(CliError::output(bytes.error().message_text()));
  if (auto ok = write_output_file(args.output, *bytes); !ok) return ok;
  print_note(ctx, "wrote " + args.output + " (" + std::to_string(bytes->size()) + " bytes)");
  return {};
}

}  // namespace quodra::cli
