// The fixed class tables of command ids, each sorted in ascending byte order (the
// binary search in command_class relies on it; a test checks it).
#include "engine/session/command_class_tables.h"

namespace quodra::engine::detail {

// Assigns 490 command ids to four classes, one constant array for each class; command_class
// answers with the class whose array holds the id, and with none when no array does, as for helix
// and 3dpoly. The elements are views of string literals, set up before any start-up code runs. The
// header's extern declarations give these const arrays external linkage, so its include must stay.
// Moving an id into or out of this first array changes what may run on the assistant's behalf. The
// array is not limited to editing commands: zoom and list stand beside erase.
const std::array<std::string_view, 402> kOrdinaryIds = {
    "-array", "-attedit", "-block", "-dimstyle", "-group", "-linetype", "-units", "-vports", "ai_deselect",
    "aiobjectscaleadd", "aiobjectscaleremove", "align", "angle.measure", "annoreset", "annoupdate",
    "annovisible.all", "annovisible.current", "annovisible.toggle", "arc", "arc.continue", "arc.csa",
    "arc.cse", "arc.csl", "arc.sca", "arc.sce", "arc.scl", "arc.sea", "arc.sed", "arc.ser", "area",
    "areatable", "array", "arrayclose", "arrayedit", "arraypath", "arraypolar", "arrayrect", "attdef",
    "attdisp", "attdisp.normal", "attdisp.off", "attdisp.on", "attedit", "attsync", "audit", "autoconstrain",
    "base", "battman", "battorder", "blend", "block", "blockreplace", "blocks.description", "blocks.dynamic",
    "blocks.list", "blocks.properties", "blocks.properties.set", "blocks.reference", "blocks.reference.grip",
    "blocks.reference.grips", "blocks.reference.set", "boundary", "break", "breakatpoint", "breakline",
    "bsave", "bsaveas", "burst", "cal", "centerline", "centermark", "chamfer", "change", "chprop", "chspace",
    "circle", "circle.2p", "circle.3p", "circle.cd", "circle.ttr", "circle.ttt", "color", "compare.next",
    "compare.previous", "constraintbar", "constraintbar.hideall", "constraintbar.showall", "constraintinfer",
    "constraints.dof", "constraints.inspect", "constraintsettings", "convertpstyles", "copy", "count",
    "countlist", "counttable", "crosssection", "dcaligned", "dcangular", "dcdiameter", "dcdisplay",
    "dcdisplay.hideall", "dcdisplay.showall", "dchorizontal", "dclinear", "dcradius", "dcvertical", "ddptype",
    "delconstraint", "dim", "dimaligned", "dimangular", "dimarc", "dimbaseline", "dimbreak", "dimconstraint",
    "dimcontinue", "dimdiameter", "dimdisassociate", "dimedit", "dimedit.oblique", "diminspect", "dimjogged",
    "dimjogline", "dimlinear", "dimordinate", "dimoverride", "dimoverride.clear", "dimradius",
    "dimreassociate", "dimspace", "dimstyle", "dimstyle.current", "dimstyle.delete", "dimstyle.dimension",
    "dimstyle.list", "dimstyle.override", "dimstyle.overrides", "dimstyle.rename", "dimstyle.saveas",
    "dimstyle.update", "dimtedit", "dimtedit.angle", "dimtedit.center", "dimtedit.home", "dimtedit.left",
    "dimtedit.right", "dist", "divide", "donut", "drawing.inspect", "draworder", "draworder.above",
    "draworder.back", "draworder.front", "draworder.under", "ellipse", "ellipse.arc", "ellipse.axis",
    "entities", "erase", "erase.selection", "explode", "extend", "fillet", "find", "flatten", "gccoincident",
    "gccollinear", "gcconcentric", "gcequal", "gcfix", "gchorizontal", "gcparallel", "gcperpendicular",
    "gcsmooth", "gcsymmetric", "gctangent", "gcvertical", "geomconstraint", "getvar", "gradient", "grip",
    "grip.mirror", "grip.move", "grip.option", "grip.rotate", "grip.scale", "grip.stretch", "group",
    "groupedit", "groups.list", "hatch", "hatchedit", "hatchtoback", "hideobjects", "id", "insert",
    "intersect", "isolateobjects", "join", "laycur", "laydel", "layer", "layer.current", "layer.delete",
    "layer.new", "layer.set", "layerp", "layerstate.delete", "layerstate.list", "layerstate.rename",
    "layerstate.restore", "layerstate.save", "layfrz", "layiso", "laylck", "laymch", "laymcur", "laymrg",
    "layoff", "layon", "layout", "layout.copy", "layout.delete", "layout.list", "layout.new", "layout.rename",
    "layout.set", "laythw", "layulk", "layuniso", "leader", "lengthen", "levelat", "levelinterp",
    "levelpoints", "limits", "line", "linetype", "lisp", "list", "longsection", "loops", "lotarea", "ltscale",
    "lweight", "massprop", "matchprop", "measure", "measuregeom", "mirror", "mleader", "mleaderalign",
    "mleadercollect", "mleaderedit", "mleaderedit.add", "mleaderedit.remove", "mleaderstyle", "mledit",
    "mline", "mlstyle", "mocoro", "move", "mspace", "mtext", "mview", "mview.polygonal", "ncopy",
    "objectscale", "offset", "overkill", "pagesetup", "pagesetup.delete", "pagesetup.list", "pagesetup.new",
    "pagesetup.rename", "pan", "pan.down", "pan.left", "pan.right", "pan.up", "parameters", "pedit", "pline",
    "plotstyle", "point", "point.multiple", "polygon", "preview", "properties", "properties.describe",
    "properties.set", "pspace", "purge", "qdim", "qselect", "qselect.info", "radius.measure", "ray",
    "razivoduz.pick", "rectang", "redraw", "refset", "refset.add", "refset.remove", "regen", "regenall",
    "region", "rename", "revcloud", "revcloud.freehand", "revcloud.polygonal", "reverse", "rotate", "routine",
    "routine.list", "scale", "scalebar", "scalelistedit", "select", "selectall", "selectsimilar", "setvar",
    "shapes", "solid", "spline", "spline.cv", "splinedit", "status", "stretch", "style", "style.current",
    "style.delete", "style.list", "style.rename", "subtract", "surfacearea", "surveysymbols", "surveyvolume",
    "sysvars", "table", "table.break", "table.cellstyle", "table.deletecol", "table.deleterow",
    "table.formula", "table.insertcol", "table.insertrow", "table.merge", "table.recalc", "table.set",
    "table.unmerge", "tabledit", "tablestyle", "tablestyle.cellstyle", "text", "textedit", "texts",
    "texttofront", "texttofront.all", "texttofront.dimensions", "texttofront.leaders", "texttofront.text",
    "thickness", "time", "tincreate", "tolerance", "trim", "txt2mtxt", "ungroup", "union", "unisolateobjects",
    "units", "usage", "view", "view.get", "view.set", "viewport.set", "volume.measure", "vpclip", "vplayer",
    "vports", "vports.1", "vports.2", "vports.3", "vports.4", "vports.activate", "vports.named", "wipeout",
    "xbind", "xline", "zoom", "zoom.all", "zoom.dynamic", "zoom.extents", "zoom.in", "zoom.object",
    "zoom.out", "zoom.previous", "zoom.realtime", "zoom.window",
};

// A class belongs to the whole id, never to the part before the dot, so a variant has to be listed
// itself and may differ from its base command. Here layout.saveas needs file access while layout
// and layout.copy are ordinary, and routine.delete, routine.keep and routine.rename stand here
// while routine.list is ordinary and routine.run is session control. A new variant missing from
// all four arrays has no class, even when its base command has one, and so does not count as
// ordinary.
const std::array<std::string_view, 41> kFileAccessIds = {
    "-plottermanager", "-xref", "aliasedit", "appload", "attach", "compare", "convertctb", "dataextraction",
    "datalink", "datalinkupdate", "document.bytes", "drawingrecovery", "eattext", "export", "exportpdf",
    "hatch.patterns", "import", "layout.saveas", "open", "pdfbook", "plot", "plottermanager", "psetupin",
    "publish", "qsave", "recover", "reinit", "routine.delete", "routine.keep", "routine.rename", "saveas",
    "script", "share", "stylesmanager", "surveyexport", "surveyimport", "tableexport", "wblock", "xattach",
    "xopen", "xref",
};

const std::array<std::string_view, 43> kSessionControlIds = {
    "assistant.begin", "assistant.end", "assistant.undo", "bclose", "bedit", "close", "closeall",
    "compareclose", "compareexport", "copybase", "copyclip", "cutbase", "cutclip", "document.switch",
    "dsettings", "dynmode", "grid", "hatchpick", "isodraft", "isoplane", "lwdisplay", "mview.object", "new",
    "options", "ortho", "osnap", "otrack", "pasteblock", "pasteclip", "pasteorig", "pickstyle", "plotwindow",
    "polar", "qpmode", "refclose", "refclose.discard", "refclose.save", "refedit", "routine.run",
    "selectioncycling", "snap", "transparencydisplay", "viewport.lock",
};

// The length in the type is written by hand and must change together with the list, here and in
// the header. One id too many does not compile; one too few compiles and leaves an empty view at
// the end, which breaks the ascending order. The table test also expects 402 + 41 + 43 + 4 = 490
// distinct ids, so its total changes with each id added or removed, while moving an id between
// arrays keeps it. An id must leave its old array when it moves, since the test rejects one found
// twice.
const std::array<std::string_view, 4> kUndoRedoIds = {
    "mredo", "redo", "u", "undo",
};

}  // namespace quodra::engine::detail
