/*
 * Holds the ribbon's content as a table of tabs, panels, columns and items, and decides how far
 * each panel must shrink to fit a given width. The table is built on first use and then only read,
 * so callers may keep pointers to its tabs. A tab can carry an ordered list of narrowing steps
 * that name panels; panel_steps turns the names into panel indices, and fit_ribbon_panels applies
 * those steps to measured widths. The fitting works on plain numbers and needs neither the table
 * nor the toolkit.
 */
#include "ui/ribbon/ribbon_content.h"

#include <algorithm>
#include <utility>

namespace quodra::ui {

// Short builders for the table below: E an entry, L a large column, S a stack of small
// items, C a small command item, I a row of icon buttons, K a property control, P a
// panel, T a tab. The numbers are command icon ids.
namespace ribbon_table {

using Entries = std::vector<RibbonEntry>;
using Items = std::vector<RibbonItem>;

// One choice in a list or icon row: the command id it stands for, its caption and its icon.
RibbonEntry E(std::string_view id, std::string_view label, std::uint16_t icon) { return {id, label, icon}; }
// The leading false marks a column that is a single large button, so its item list stays empty.
// With no entries given it is a plain button, as Line is; Circle passes six entries, one for each
// way of drawing it.
RibbonColumn L(std::string_view id, std::string_view label, std::uint16_t icon, Entries entries = {}) {
  return RibbonColumn{false, id, label, icon, std::move(entries), {}};
}
// The leading true marks a stack: the column's own id, label and entries stay empty, and what it
// offers comes from its items.
RibbonColumn S(Items items) { return RibbonColumn{true, {}, {}, 0, {}, std::move(items)}; }
// Like L but for a small item inside a stack or a panel's extra list. The trailing 0 fills the
// control field, which has meaning only for items of kind Control; here the kind is Command, so
// that 0 does not select CLAYER.
RibbonItem C(std::string_view id, std::string_view label, std::uint16_t icon, Entries entries = {}) {
  return RibbonItem{RibbonItem::Kind::Command, id, label, icon, std::move(entries), 0};
}
// The row has no id or label of its own; each entry brings its own command. The four layer tools
// from layoff to laylck, for example, take one line of their stack this way.
RibbonItem I(Entries entries) { return RibbonItem{RibbonItem::Kind::IconRow, {}, {}, 0, std::move(entries), 0}; }
// The number is an index into the variable list of ribbon_control_variable: K(0) edits CLAYER and
// K(5) DIMSTYLE. Reordering that list would silently change what these items control.
RibbonItem K(std::uint8_t control) { return RibbonItem{RibbonItem::Kind::Control, {}, {}, 0, {}, control}; }
// Keeps the extra items in a list apart from the columns. Panel names must be unique within a tab,
// because narrowing steps find a panel by name and the strip builds the panel's widget id from it.
// Different tabs may repeat a name, as Home and Insert do with Block, since one tab is drawn at a
// time.
RibbonPanel P(std::string_view name, std::vector<RibbonColumn> columns, Items more) {
  return RibbonPanel{name, std::move(columns), std::move(more)};
}
// The order of the steps is the order in which panels give way, earliest first. An empty list
// means that panels stay full until they are hidden.
RibbonTab T(std::string_view name, std::vector<RibbonPanel> panels, std::vector<RibbonStep> steps) {
  return RibbonTab{name, std::move(panels), std::move(steps)};
}

// Tabs appear in the row in the order they are pushed here. Their names are also lookup keys, not
// just captions: the strip compares against "Home" and "Layout" literally, so renaming either of
// them here needs the same change there. The shown text is translated separately.
std::vector<RibbonTab> build() {
  std::vector<RibbonTab> tabs;
  // Home is the one tab with narrowing steps, listed after its panels. Level 1 is compact and 2
  // collapsed. Clipboard, Utilities, Groups and Block give way first, each going through both
  // levels before the next; Draw and Modify go to compact midway and collapse last, so the main
  // drawing tools keep their room longest. A step must use the exact panel name, since a name that
  // matches no panel is dropped without notice.
  tabs.push_back(
      T("Home",
        {P("Draw",
           {L("line", "Line", 22), L("pline", "Polyline", 23),
            L("circle", "Circle", 24,
              {E("circle", "Center, Radius", 24), E("circle.cd", "Center, Diameter", 142),
               E("circle.2p", "2 Points", 143), E("circle.3p", "3 Points", 144),
               E("circle.ttr", "Tan, Tan, Radius", 145), E("circle.ttt", "Tan, Tan, Tan", 146)}),
            L("arc", "Arc", 25,
              {E("arc", "3 Points", 25), E("arc.sce", "Start, Center, End", 273),
               E("arc.sca", "Start, Center, Angle", 274), E("arc.scl", "Start, Center, Length", 275),
               E("arc.sea", "Start, End, Angle", 276), E("arc.sed", "Start, End, Direction", 277),
               E("arc.ser", "Start, End, Radius", 278), E("arc.cse", "Center, Start, End", 279),
               E("arc.csa", "Center, Start, Angle", 280), E("arc.csl", "Center, Start, Length", 281),
               E("arc.continue", "Continue", 282)}),
            S({C("rectang", "Rectangle", 26, {E("rectang", "Rectangle", 26), E("polygon", "Polygon", 27)}),
               C("ellipse", "Ellipse", 28,
                 {E("ellipse", "Center", 283), E("ellipse.axis", "Axis, End", 284),
                  E("ellipse.arc", "Elliptical Arc", 147)}),
               C("hatch", "Hatch", 35,
                 {E("hatch", "Hatch", 35), E("gradient", "Gradient", 36), E("boundary", "Boundary", 37)})})},
           {C("spline", "Spline", 29, {E("spline", "Fit Points", 29), E("spline.cv", "Control Vertices", 173)}),
            C("xline", "Construction Line", 31), C("ray", "Ray", 32),
            C("point.multiple", "Multiple Point", 30,
              {E("point.multiple", "Multiple Point", 30), E("divide", "Divide", 174), E("measure", "Measure", 174)}),
            C("region", "Region", 38), C("wipeout", "Wipeout", 39),
            C("revcloud", "Revision Cloud", 34,
              {E("revcloud", "Rectangular", 34), E("revcloud.polygonal", "Polygonal", 34),
               E("revcloud.freehand", "Freehand", 34)}),
            C("donut", "Donut", 33)}),
         P("Modify",
           {S({C("move", "Move", 43), C("copy", "Copy", 44), C("stretch", "Stretch", 55)}),
            S({C("rotate", "Rotate", 45), C("mirror", "Mirror", 47), C("scale", "Scale", 46)}),
            S({C("trim", "Trim", 49, {E("trim", "Trim", 49), E("extend", "Extend", 50)}),
               C("fillet", "Fillet", 51,
                 {E("fillet", "Fillet", 51), E("chamfer", "Chamfer", 52), E("blend", "Blend Curves", 148)}),
               C("arrayrect", "Array", 56,
                 {E("arrayrect", "Rectangular Array", 56), E("arraypath", "Path Array", 149),
                  E("arraypolar", "Polar Array", 57)})}),
            S({I({E("erase", "Erase", 54)}), I({E("explode", "Explode", 53)}), I({E("offset", "Offset", 48)})})},
           {C("break", "Break", 58), C("join", "Join", 59), C("lengthen", "Lengthen", 60),
            C("pedit", "Edit Polyline", 176), C("splinedit", "Edit Spline", 177), C("hatchedit", "Edit Hatch", 259),
            C("arrayedit", "Edit Array", 260), C("align", "Align", 178), C("reverse", "Reverse", 179),
            C("overkill", "Delete Duplicate Objects", 180), C("chspace", "Change Space", 261),
            C("draworder.front", "Draw Order", 161,
              {E("draworder.front", "Bring to Front", 161), E("draworder.back", "Send to Back", 161),
               E("draworder.above", "Bring Above Objects", 161), E("draworder.under", "Send Under Objects", 161),
               E("texttofront.text", "Bring Text to Front", 161),
               E("texttofront.dimensions", "Bring Dimensions to Front", 161),
               E("texttofront.leaders", "Bring Leaders to Front", 161),
               E("texttofront.all", "Bring All Annotations to Front", 161),
               E("hatchtoback", "Send Hatches to Back", 161)})}),
         P("Annotation",
           {L("mtext", "Text", 42, {E("mtext", "Multiline Text", 42), E("text", "Single Line Text", 41)}),
            L("dim", "Dimension", 62,
              {E("dimlinear", "Linear", 62), E("dimaligned", "Aligned", 63), E("dimangular", "Angular", 66),
               E("dimarc", "Arc Length", 67), E("dimradius", "Radius", 64), E("dimdiameter", "Diameter", 65),
               E("dimjogged", "Jogged", 150), E("dimordinate", "Ordinate", 68)}),
            S({C("mleader", "Leader", 72), C("table", "Table", 40)})},
           {K(4), K(5), K(6), K(7)}),
         P("Layers",
           {L("ui.dialog.layers", "Layer Properties", 20),
            S({I({E("layoff", "Turn Off Layer", 265), E("layiso", "Isolate", 266), E("layfrz", "Freeze Layer", 267),
                  E("laylck", "Lock Layer", 268)}),
               K(0),
               I({E("laymcur", "Make Current", 269), E("layerp", "Previous Layer", 270),
                  E("layuniso", "Unisolate Layer", 271), E("layulk", "Unlock Layer", 272)})})},
           {C("layon", "Turn All Layers On", 183), C("laythw", "Thaw All Layers", 184),
            C("laycur", "Change to Current Layer", 185), C("laymrg", "Layer Merge", 186),
            C("laydel", "Layer Delete", 187), C("ui.panel.layers", "Layers Palette", 20)}),
         P("Block",
           {L("insert", "Insert", 77, {E("insert", "Insert", 77), E("ui.dialog.blocks", "Blocks Palette", 19)}),
            S({C("block", "Create", 76), C("bedit", "Edit", 78),
               C("attedit", "Edit Attributes", 155, {E("attedit", "Single", 155), E("-attedit", "Multiple", 155)})})},
           {}),
         P("Properties", {L("matchprop", "Match Properties", 61), S({K(1), K(3), K(2)})},
           {C("list", "List", 135), C("ui.panel.properties", "Properties", 18)}),
         P("Groups",
           {L("group", "Group", 188), S({C("ungroup", "Ungroup", 189), C("groupedit", "Group Edit", 190),
                                         C("pickstyle", "Group Selection On/Off", 191)})},
           {}),
         P("Utilities",
           {L("dist", "Measure", 132,
              {E("dist", "Distance", 133), E("area", "Area", 134), E("massprop", "Region/Mass Properties", 38)}),
            S({C("qselect", "Quick Select", 138), C("selectall", "Select All", 192), C("id", "ID Point", 193)})},
           {C("count", "Count", 194), C("ddptype", "Point Style...", 195), C("ui.panel.razivoduz", "RazivOduz", 196)}),
         P("Clipboard",
           {L("pasteclip", "Paste", 151,
              {E("pasteclip", "Paste", 151), E("pasteblock", "Paste as Block", 152),
               E("pasteorig", "Paste to Original Coordinates", 151)}),
            S({C("cutclip", "Cut", 154),
               C("copyclip", "Copy Clip", 153,
                 {E("copyclip", "Copy Clip", 153), E("copybase", "Copy with Base Point", 153)})})},
           {})},
        {{"Clipboard", 1},
         {"Clipboard", 2},
         {"Utilities", 1},
         {"Utilities", 2},
         {"Groups", 1},
         {"Groups", 2},
         {"Block", 1},
         {"Block", 2},
         {"Annotation", 1},
         {"Modify", 1},
         {"Draw", 1},
         {"Annotation", 2},
         {"Properties", 1},
         {"Properties", 2},
         {"Layers", 1},
         {"Layers", 2},
         {"Modify", 2},
         {"Draw", 2}}));
  // Has no narrowing steps, so when the strip is too narrow its panels go straight from full to
  // hidden, starting with Data at the right end. The order of the panels is therefore also their
  // priority.
  tabs.push_back(T(
      "Insert",
      {P("Block",
         {L("insert", "Insert", 77, {E("insert", "Insert", 77), E("ui.dialog.blocks", "Blocks Palette", 19)}),
          S({C("attedit", "Edit Attribute", 155, {E("attedit", "Single", 155), E("-attedit", "Multiple", 155)}),
             C("attsync", "Synchronize Attributes", 156), C("attdisp", "Attribute Display", 157)})},
         {}),
       P("Block Definition",
         {L("block", "Create Block", 76), S({C("attdef", "Define Attributes", 79),
                                             C("battman", "Manage Attributes", 158), C("bedit", "Block Editor", 78)})},
         {}),
       P("Reference",
         {L("xattach", "Attach", 197),
          S({C("refedit", "Edit Reference", 198), C("xbind", "Bind", 199), C("xopen", "Open Reference", 200)})},
         {C("xref", "External References", 201), C("refclose.save", "Save Reference Edits", 202),
          C("refclose.discard", "Discard Reference Edits", 203), C("refset.add", "Add to Working Set", 204),
          C("refset.remove", "Remove from Working Set", 205)}),
       P("Import", {L("import", "Import", 10)}, {}),
       P("Data", {L("dataextraction", "Extract Data", 208), S({C("datalinkupdate", "Update Data Links", 207)})}, {})},
      {}));
  // Here the large Dimension button has no list; the kinds of dimension hang on the small Linear
  // item instead. The controls K(4) to K(7) for the text, dimension, leader and table styles sit
  // in the panels they belong to, while Home gathers the same four in the extra list of
  // Annotation.
  tabs.push_back(
      T("Annotate",
        {P("Text",
           {L("mtext", "Multiline Text", 42, {E("mtext", "Multiline Text", 42), E("text", "Single Line Text", 41)}),
            S({K(4), C("textedit", "Edit Text", 209)})},
           {C("texttofront.text", "Bring Text to Front", 161)}),
         P("Dimensions",
           {L("dim", "Dimension", 62),
            S({C("dimlinear", "Linear", 62,
                 {E("dimlinear", "Linear", 62), E("dimaligned", "Aligned", 63), E("dimangular", "Angular", 66),
                  E("dimarc", "Arc Length", 67), E("dimradius", "Radius", 64), E("dimdiameter", "Diameter", 65),
                  E("dimjogged", "Jogged", 150), E("dimordinate", "Ordinate", 68)}),
               C("qdim", "Quick", 71),
               C("dimcontinue", "Continue", 70, {E("dimcontinue", "Continue", 70), E("dimbaseline", "Baseline", 69)})}),
            S({K(5), C("dimspace", "Adjust Space", 211), C("dimbreak", "Break", 212)})},
           {C("dimreassociate", "Reassociate", 213), C("dimjogline", "Jogged Linear", 214),
            C("dimedit.oblique", "Oblique", 215), C("dimtedit.angle", "Text Angle", 216),
            C("dimoverride", "Override", 217), C("dimstyle.update", "Update", 218), C("tolerance", "Tolerance...", 221),
            C("diminspect", "Inspection", 219)}),
         P("Centerlines", {L("centermark", "Center Mark", 222), L("centerline", "Centerline", 223)}, {}),
         P("Leaders",
           {L("mleader", "Multileader", 72),
            S({C("mleaderedit.add", "Add Leader", 73), C("mleaderedit.remove", "Remove Leader", 74),
               C("mleaderalign", "Align", 75)}),
            S({K(6), C("mleadercollect", "Collect", 224)})},
           {}),
         P("Tables",
           {L("table", "Table", 40),
            S({K(7), C("dataextraction", "Extract Data", 208), C("datalinkupdate", "Update Data Links", 207)})},
           {}),
         P("Markup",
           {L("revcloud", "Revision Cloud", 34,
              {E("revcloud", "Rectangular", 34), E("revcloud.polygonal", "Polygonal", 34),
               E("revcloud.freehand", "Freehand", 34)}),
            L("wipeout", "Wipeout", 39)},
           {}),
         P("Annotation Scaling",
           {L("scalelistedit", "Scale List", 227),
            S({C("objectscale", "Add/Delete Scales", 228), C("aiobjectscaleadd", "Add Current Scale", 229),
               C("aiobjectscaleremove", "Delete Current Scale", 230)})},
           {C("annoreset", "Sync Scale Positions", 231), C("annoupdate", "Annotative Update", 232)})},
        {}));
  // The geometric constraints form three icon rows of four in a single stack, which keeps twelve
  // commands in one column. The two panels with display commands use separate ids, constraintbar
  // and dcdisplay, although their captions are the same.
  tabs.push_back(
      T("Parametric",
        {P("Geometric",
           {L("autoconstrain", "Auto Constrain", 117),
            S({I({E("gccoincident", "Coincident", 118), E("gccollinear", "Collinear", 127),
                  E("gcconcentric", "Concentric", 124), E("gcfix", "Fix", 126)}),
               I({E("gcparallel", "Parallel", 119), E("gcperpendicular", "Perpendicular", 120),
                  E("gchorizontal", "Horizontal", 121), E("gcvertical", "Vertical", 122)}),
               I({E("gctangent", "Tangent", 123), E("gcsmooth", "Smooth", 128), E("gcsymmetric", "Symmetric", 129),
                  E("gcequal", "Equal", 125)})}),
            S({C("constraintbar", "Show/Hide", 233), C("constraintbar.showall", "Show All", 233),
               C("constraintbar.hideall", "Hide All", 234)})},
           {}),
         P("Dimensional",
           {L("dclinear", "Linear", 166,
              {E("dclinear", "Linear", 166), E("dchorizontal", "Horizontal", 171), E("dcvertical", "Vertical", 172)}),
            L("dcaligned", "Aligned", 167),
            S({C("dcradius", "Radius", 168), C("dcdiameter", "Diameter", 169), C("dcangular", "Angular", 170)}),
            S({C("dcdisplay", "Show/Hide", 233), C("dcdisplay.showall", "Show All", 233),
               C("dcdisplay.hideall", "Hide All", 234)})},
           {}),
         P("Manage", {L("delconstraint", "Delete Constraints", 235), L("parameters", "Parameters Manager", 131)}, {})},
        {}));
  // Ids that begin with "ui." name parts of the interface such as panels, dialogs and toggles, and
  // they share the table with drawing commands. A command may appear more than once: zoom.previous
  // is both in the list under Extents and an item of its own.
  tabs.push_back(
      T("View",
        {P("Viewport Tools", {L("ui.toggle.ucsicon", "UCS Icon", 236)}, {}),
         P("Model Viewports",
           {L("vports", "Viewport Configuration", 163,
              {E("vports.1", "1 Viewport", 285), E("vports.2", "2 Viewports", 286), E("vports.3", "3 Viewports", 287),
               E("vports.4", "4 Viewports", 288), E("vports", "New Viewports...", 163)})},
           {C("mview", "Rectangular Viewport", 163), C("mview.polygonal", "Polygonal Viewport", 163),
            C("vpclip", "Clip Viewport", 163)}),
         P("Named Views", {L("view", "View Manager", 238)}, {}),
         P("Navigate",
           {L("pan", "Pan", 15),
            L("zoom.extents", "Extents", 17,
              {E("zoom.extents", "Extents", 17), E("zoom.window", "Window", 14), E("zoom.previous", "Previous", 162),
               E("zoom.realtime", "Realtime", 289), E("zoom.dynamic", "Dynamic", 290), E("zoom.all", "All", 291),
               E("zoom.object", "Object", 294), E("zoom.in", "In", 292), E("zoom.out", "Out", 293)}),
            S({C("zoom.previous", "Zoom Previous", 162), C("regen", "Regen", 239), C("regenall", "Regen All", 239)})},
           {}),
         P("Palettes",
           {L("ui.panel.properties", "Properties", 18), L("ui.toggle.toolsets", "Tool Sets", 165),
            S({C("ui.panel.layers", "Layers", 20), C("xref", "External References", 201),
               C("ui.panel.razivoduz", "RazivOduz", 196)}),
            S({C("ui.panel.assistant", "Scrivel", 141), C("ui.dialog.blocks", "Blocks Palette", 19),
               C("ui.toggle.history", "Command History", 240)})},
           {}),
         P("Interface",
           {L("", "Workspace", 107,
              {E("ui.workspace.ribbon", "Ribbon", 164), E("ui.workspace.toolsets", "Tool Sets", 165)}),
            S({C("ui.toggle.filetabs", "File Tabs", 242), C("ui.toggle.statusbar", "Status Bar", 243),
               C("ui.toggle.cmdline", "Command Line", 240)}),
            S({C("menubar", "Menu Bar", 244)})},
           {})},
        {}));
  // The same command can carry another caption elsewhere: overkill is Overkill here and Delete
  // Duplicate Objects on Home. The id is what ties the two together.
  tabs.push_back(T("Manage",
                   {P("Applications", {L("script", "Run Script", 241), L("appload", "Load Application", 245)}, {}),
                    P("Cleanup",
                      {L("purge", "Purge", 246),
                       S({C("audit", "Audit", 247), C("recover", "Recover", 248), C("overkill", "Overkill", 180)})},
                      {C("drawingrecovery", "Drawing Recovery Manager...", 248)}),
                    P("Drawing Settings",
                      {L("units", "Units", 249), S({C("dsettings", "Drafting Settings", 105),
                                                    C("rename", "Rename", 250), C("options", "Options", 251)})},
                      {})},
                   {}));
  // Two panels without steps; Export, being the last, is the first to move behind the overflow
  // button.
  tabs.push_back(T("Output",
                   {P("Plot",
                      {L("plot", "Plot", 6), L("publish", "Batch Publish", 7),
                       S({C("pagesetup", "Page Setup Manager", 8), C("plottermanager", "Plotter Manager", 252),
                          C("preview", "Preview", 9)})},
                      {C("stylesmanager", "Plot Style Manager...", 253)}),
                    P("Export",
                      {L("export", "Export", 11), L("exportpdf", "Export to PDF", 254),
                       S({C("pdfbook", "Sheet Books to PDF", 255)})},
                      {})},
                   {}));
  // The Surface panel places a stack between two large buttons, since columns are kept in the
  // order they are given and the two kinds may be mixed freely.
  tabs.push_back(
      T("Survey",
        {P("Points",
           {L("surveyimport", "Import Survey Points", 295), L("levelpoints", "Levels from Text", 298),
            S({C("surveyexport", "Export Survey Points", 296), C("surveysymbols", "Symbols by Code", 297)})},
           {}),
         P("Surface",
           {L("tincreate", "Create Ground Surface", 299),
            S({C("levelat", "Level at Point", 300), C("levelinterp", "Interpolate Levels", 301),
               C("surfacearea", "Surface Area", 304)}),
            L("surveyvolume", "Volume to Level", 305)},
           {}),
         P("Sections", {L("longsection", "Long Section", 302), L("crosssection", "Cross Sections", 303)}, {}),
         P("Areas",
           {L("lotarea", "Label Lot Areas", 306),
            S({C("areatable", "Lot Area Table", 307), C("scalebar", "Scale Bar", 308)})},
           {})},
        {}));
  // Stays last in the table, so that leaving it out or showing it does not move the other tabs.
  // shown_ribbon_tabs drops it by this exact name while no layout is current.
  tabs.push_back(T("Layout",
                   {P("Layout", {L("layout.new", "New Layout", 0), L("pagesetup", "Page Setup Manager...", 8)}, {}),
                    P("Layout Viewports",
                      {L("mview", "Rectangular Viewport", 163),
                       S({C("mview.polygonal", "Polygonal Viewport", 163),
                          C("mview.object", "Viewport from Object", 163), C("vpclip", "Clip Viewport", 163)}),
                       S({C("viewport.lock", "Display Locked", 90)})},
                      {})},
                   {}));
  return tabs;
}

}  // namespace ribbon_table

// Building in a local static delays the work to the first call and does it once, even with several
// threads. The vector is const and lives until the program ends, so pointers to its tabs and
// panels remain valid.
const std::vector<RibbonTab>& ribbon_tabs() {
  static const std::vector<RibbonTab> tabs = ribbon_table::build();
  return tabs;
}

// Matches the whole name, case included, and returns null when no tab has it. It searches the full
// table, so it finds Layout even while that tab is not offered; callers have to check that
// themselves.
const RibbonTab* find_ribbon_tab(std::string_view name) {
  for (const RibbonTab& t : ribbon_tabs())
    if (t.name == name) return &t;
  return nullptr;
}

// Maps a control number to the drawing variable it edits. A number past the end, such as 8, gives
// an empty view rather than reading outside the array. The views point at literals and never
// expire.
std::string_view ribbon_control_variable(std::uint8_t control) {
  static constexpr std::array<std::string_view, 8> kVariables = {
      "CLAYER", "CECOLOR", "CELTYPE", "CELWEIGHT", "TEXTSTYLE", "DIMSTYLE", "CMLEADERSTYLE", "CTABLESTYLE"};
  return control < kVariables.size() ? kVariables[control] : std::string_view{};
}

// Replaces each panel name with its position in the tab, keeping the order of the steps and their
// repeats. On Home, {"Clipboard", 1} becomes {8, 1} and {"Draw", 2} becomes {0, 2}. The search
// stops at the first panel of that name.
std::vector<PanelStep> panel_steps(const RibbonTab& tab) {
  std::vector<PanelStep> out;
  for (const RibbonStep& s : tab.steps)
    for (std::size_t i = 0; i < tab.panels.size(); ++i)
      if (tab.panels[i].name == s.panel) {
        out.push_back({i, s.level});
        break;
      }
  return out;
}

// Works in three stages: narrow along the steps until the panels fit, hide panels from the right
// if that was not enough, then hand leftover room back. Take A with widths 200, 120, 50 and B with
// 150, 90, 50, room for 230, and steps B to 1, B to 2, A to 1. The sums go 350, 290, 250, 170, and
// 170 fits. Widening A again would need 250, but B back to compact needs 210, so both end compact.
std::vector<std::uint8_t> fit_ribbon_panels(std::span<const std::array<float, 3>> widths, float available,
                                            std::span<const PanelStep> steps) {
  const std::size_t n = widths.size();
  std::vector<std::uint8_t> level(n, kPanelFull);
  // Adds up the widths at the current levels afresh on each call, so it sees every change made to
  // level. The level doubles as the column of the width array, which must therefore keep the order
  // full, compact, collapsed. Hidden panels add no width, but one or more of them cost the room of
  // a single overflow button. An exact fit counts as fitting.
  auto fits = [&] {
    float sum = 0;
    bool hidden = false;
    for (std::size_t i = 0; i < n; ++i) {
      if (level[i] == kPanelOverflow)
        hidden = true;
      else
        sum += widths[i][level[i]];
    }
    return available >= sum + (hidden ? kOverflowButtonRoom : 0);
  };
  for (const PanelStep& s : steps) {
    if (fits()) break;
    // A step only ever narrows: one that asks for a level already reached or passed is ignored, as
    // is a panel index out of range. The cap at collapsed keeps steps from hiding a panel, which
    // is left to the loop below.
    if (s.panel < n && level[s.panel] < s.level) level[s.panel] = std::min<std::uint8_t>(s.level, kPanelCollapsed);
  }
  // Hides from the last panel backwards and stops as soon as the rest fits together with the
  // overflow button. If not even that button fits, all panels end up hidden.
  for (std::size_t i = n; i-- > 0 && !fits();) level[i] = kPanelOverflow;
  // Widen again what the steps narrowed, the panels narrowed last first.
  std::vector<std::size_t> named;
  // Reading the steps backwards and keeping the first sight of each panel gives the order for
  // widening. For Home it is Draw, Modify, Layers, Properties, Annotation, Block, Groups,
  // Utilities, Clipboard. Panels that no step names are absent, so once hidden they stay hidden.
  for (std::size_t k = steps.size(); k-- > 0;)
    if (steps[k].panel < n && std::find(named.begin(), named.end(), steps[k].panel) == named.end())
      named.push_back(steps[k].panel);
  // Each pass offers every named panel one level, so spare room is spread over the panels instead
  // of going to the first one. A panel can rise at most three levels, from hidden to full, which
  // allows 3 * n changes and one last pass without any; the bound guarantees an end.
  for (std::size_t pass = 0; pass < 3 * n + 1; ++pass) {
    bool changed = false;
    for (std::size_t i : named) {
      if (level[i] == kPanelFull) continue;
      // Tries the wider level in place, since fits reads level directly, and puts it back if the
      // sum no longer fits. A hidden panel returns as collapsed, and when it was the only hidden
      // one the room of the overflow button is freed as well.
      --level[i];
      if (fits())
        changed = true;
      else
        ++level[i];
    }
    if (!changed) break;
  }
  return level;
}

}  // namespace quodra::ui
