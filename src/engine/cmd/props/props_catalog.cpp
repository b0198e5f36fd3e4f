// Catalog list of the property family.
#include <nlohmann/json.hpp>

#include "engine/cmd/props/change_call.h"
#include "engine/cmd/props/change_prompt.h"
#include "engine/cmd/props/chprop_prompt.h"
#include "engine/cmd/props/current_props.h"
#include "engine/cmd/props/props_family.h"
#include "engine/cmd/props/props_query.h"
#include "engine/cmd/props/property_set.h"
#include "engine/cmd/props/value_prompts.h"
#include "engine/dimensions/dimension_overrides.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

QUODRA_CATALOG_LIST std::vector<CommandSpec> property_command_specs() {
  auto entry = [](std::string_view id, std::string_view title, std::vector<std::string_view> menu,
                  std::vector<std::string_view> aliases, std::string_view text, StructuredHandler handler,
                  bool edits = true, CommandFactory factory = nullptr, bool transparent = false) {
    CommandSpec spec = command_entry(id, title, std::move(menu), std::move(aliases), text, factory, handler, edits);
    spec.transparent = transparent;
    return spec;
  };
  return {
      entry("properties", "Properties", {"Modify", "Properties"}, {"pr", "props", "ch"},
            "{handles?} → properties of the selection", properties_query, false),
      entry("properties.set", "Set Properties", {}, {},
            "{handles?, layer?, color?, linetype?, lineweight?, ltscale?, thickness?, transparency?: \"ByLayer\" | "
            "\"ByBlock\" | 0..90, plotStyle?: \"ByLayer\" | \"ByBlock\" | style name (named plot style drawings; a "
            "style of the drawing's named tables takes its spelling), visible?, annotative?, <geometry fields: "
            "radius, center, start, end, text, height, rotation, position ([x, y] or [x, y, z]: a point's or a "
            "text's place and height)…>, attribute definitions: tag?, prompt?, value? (or default, text), style?, "
            "justify?: L|C|R|M|TL..BR, height?, rotation?, widthFactor?, oblique?, invisible?, constant?, verify?, "
            "preset?, lockPosition?, multipleLines?, text: style?, justify?, oblique?, positionX/Y/Z?, "
            "alignmentX/Y?, mtext: style?, justify?, lineSpacing?, lineSpacingDistance?, lineSpacingStyle?: atLeast "
            "| exactly, positionX/Y/Z?, dimension: dimStyle?, textOverride?, textRotation?, textPositionX/Y?, "
            "prefix?, suffix?, altPrefix?, altSuffix?, dimScale?, precision?, <dimension style variables (field or "
            "DIM* name, e.g. textHeight / DIMTXT) set as overrides of each dimension>, clearOverrides?, clear?: "
            "[variable]} → {changed, locked, message?, ignored: keys whose values no selected object could use} "
            "(the keys are those of `properties.describe` rows); a key none of the objects takes is an error that "
            "lists what they take; objects on locked layers (and, during REFEDIT, outside the working set) are "
            "left out, and `message` says how many",
            set_properties),
      entry("chprop", "Change Properties", {}, {},
            "as properties.set, which leaves out objects on locked layers → {changed, locked} (the command line "
            "asks Color, LAyer, LType, ltScale, LWeight, Thickness and TRansparency in turn)",
            set_properties, true, &new_chprop_command),
      entry("change", "Change", {}, {"-ch"},
            "{handles?, point?: [x, y], elevation?} → {changed, ignored, differingZ, detachedHatches, locked}: the "
            "point moves the nearer end of each line to it (level or plumb with the other end under ORTHOMODE) and, "
            "when it is the one object, passes a circle through it or places a text, attribute definition or block "
            "reference at it (`ignored` otherwise); `elevation` sets the z of objects whose points share one "
            "(`differingZ` otherwise); objects on locked layers are left out (the command line asks Specify change "
            "point or [Properties], then about each circle, text, attribute definition and block reference in turn)",
            change_handler, true, &new_change_command),
      entry("properties.describe", "Describe Properties", {}, {},
            "{handles?, type?: one of the `types` names, to describe only those objects} → {types: [{type, "
            "count}], filter?, count, groups: [{name, rows: [{key, label, kind, value, varies, display, editable, "
            "note?, overridden?, options?: [{value, label}], quick?}]}]} (each row's `key` is the `properties.set` "
            "key that changes it; text, mtext and dimensions have their own groups)",
            properties_describe, false),
      entry("color", "Color...", {"Format", "Color..."}, {"col", "colour"},
            "{color: \"ByLayer\" | \"red\" | 1..255 | \"r,g,b\"}", color_api),
      entry("lweight", "Lineweight...", {"Format", "Lineweight..."}, {"lw", "lineweight"},
            "{lineweight: mm | ByLayer}", lweight_api),
      entry("ltscale", "Linetype Scale", {}, {"lts"}, "{scale}", ltscale_api, true, &new_ltscale_prompt),
      entry("thickness", "Thickness", {}, {},
            "{thickness} (THICKNESS: the 3D thickness given to new lines, arcs, circles, points and polylines; may "
            "be negative) → {thickness}",
            thickness_api, true, &new_thickness_prompt, true),
      entry("limits", "Drawing Limits", {"Format", "Drawing Limits"}, {}, "{min: [x,y], max: [x,y]}", limits_api),
      entry("dimstyle.override", "Dimension Style Override", {}, {},
            "{handles?, <style fields or DIM* variables: values>, clear?: bool} (per-dimension overrides)",
            dimoverride_apply),
      entry("ddptype", "Point Style...", {"Format", "Point Style..."}, {"ptype"}, "{pdmode, pdsize}", ddptype_api),
  };
}

}  // namespace quodra::engine
