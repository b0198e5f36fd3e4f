// The OBJECTS section: the root dictionary and its named dictionaries, groups,
// multileader, multiline and table styles, plot-style placeholders, scales, layouts,
// page setups and image definitions.
#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_set>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/header_vars.h"
#include "doc/drawing_lookup.h"
#include "doc/layout.h"
#include "io/dxf_write/entity_writer.h"
#include "io/dxf_write/section_writers.h"
#include "io/payloads/cell_styles_payload.h"

namespace quodra::io {

namespace {

// Starts an object: type, own handle, optional reactor group, then owner. The caller follows with
// the class marker and its data, so a later 330 in the same object is a reference and not the
// owner.
void object_head(DxfPairWriter& w, std::string_view type, std::string_view handle, std::string_view owner,
                 bool reactor = true) {
  w.text(0, type);
  w.text(5, handle);
  if (reactor) w.push_brace_group("ACAD_REACTORS", 330, {std::string(owner)});
  w.text(330, owner);
}

using Entries = std::vector<std::pair<std::string, std::string>>;

// A dictionary; `reactor` names its owner in a reactor group as well.
void dictionary(DxfPairWriter& w, std::string_view handle, std::string_view owner, const Entries& entries,
                bool hard_owner = true, bool reactor = true) {
  // The root has owner "0", which names no object, so it gets no reactor group even when one is
  // asked for.
  object_head(w, "DICTIONARY", handle, owner, reactor && owner != "0");
  w.text(100, "AcDbDictionary");
  if (hard_owner) w.push_int_pair(281, 1);
  // A key must come directly before its handle, since a reader pairs them by position. Entries
  // keep the order the caller gave them.
  for (const auto& [name, h] : entries) {
    w.text(3, name);
    w.text(350, h);
  }
}

// `model_setup` marks a named page setup that only the Model tab takes, so that reading
// the file back keeps it a model space setup.
void write_plot_settings_body(DxfPairWriter& w, const doc::Drawing& d, const doc::PlotSettings& ps,
                              std::string_view page_setup_name, bool model_setup = false) {
  // Zero, negative and non-finite scales become 1.0. The result feeds groups 142 and 147 and the
  // flags below, so they agree with one another.
  double scale = std::isfinite(ps.scale) && ps.scale > 0 ? ps.scale : 1.0;
  w.text(100, "AcDbPlotSettings");
  w.text(1, page_setup_name);
  std::string device(base::trim_ascii(doc::canonical_plot_device_name(ps.device)));
  // A blank device and "none" in any letter case share one spelling in the output.
  if (device.empty() || base::ascii_iequal(device, "none")) device = "none_device";
  w.text(2, device);
  std::string paper = ps.paper;
  // Media names carry underscores instead of spaces: "ISO A4" goes out as "ISO_A4".
  std::replace(paper.begin(), paper.end(), ' ', '_');
  w.text(4, paper);
  w.text(6, "");
  for (int i = 0; i < 4; ++i) w.real(40 + i, ps.margins_mm[i]);
  w.real(44, ps.width_mm);
  w.real(45, ps.height_mm);
  w.real(46, ps.plot_offset_mm[0]);
  w.real(47, ps.plot_offset_mm[1]);
  // The four window values are split over two code ranges: the first corner in 48 and 49, the
  // second in 140 and 141.
  w.real(48, ps.plot_window[0]);
  w.real(49, ps.plot_window[1]);
  w.real(140, ps.plot_window[2]);
  w.real(141, ps.plot_window[3]);
  // The custom scale is the ratio of 142 to 143; with 143 fixed at 1.0, 142 carries all of it.
  w.real(142, scale);
  w.real(143, 1.0);
  // Bit 512 is set for every setup and the rest are added to it. A centred plot at scale 1.0 with
  // plot styles and lineweights applied gives 512 + 4 + 16 + 32 + 128 = 692.
  std::int64_t flags = 512;
  if (ps.show_plot_styles) flags |= 2;
  if (ps.center) flags |= 4;
  // Bit 16 says that a standard scale from group 75 applies. It is set for fit and for exactly
  // 1.0, including a scale replaced by 1.0 above; any other ratio leaves it off.
  if (ps.scale_to_fit || scale == 1.0) flags |= 16;
  if (ps.plot_with_plot_styles) flags |= 32;
  if (ps.scale_lineweights) flags |= 64;
  if (ps.lineweights) flags |= 128;
  if (ps.plot_transparency) flags |= 2048;
  if (model_setup) flags |= 1024;
  w.push_int_pair(70, flags);
  // Either source is enough: the setup's own millimetre setting or a metric drawing.
  bool mm = ps.paper_mm || doc::header_int_or(d.header, "MEASUREMENT", 0) == 1;
  w.push_int_pair(72, mm ? 1 : 0);
  w.push_int_pair(73, ps.landscape ? 1 : 0);
  // Type 5, the layout itself, is what an area name not matched below gets, an empty one included.
  int type = 5;
  if (ps.plot_area == "display") type = 0;
  else if (ps.plot_area == "extents") type = 1;
  else if (ps.plot_area == "limits") type = 2;
  else if (ps.plot_area == "window") type = 4;
  w.push_int_pair(74, type);
  w.text(7, ps.plot_style_table);
  // In group 75, 0 is scale to fit and 16 is 1:1. For another ratio 16 is still written, but bit
  // 16 of the flags is then off.
  w.push_int_pair(75, ps.scale_to_fit ? 0 : 16);
  w.real(147, scale);
  w.real(148, 0.0);
  w.real(149, 0.0);
}

// One LAYOUT object: its page setup (named by the named page setup applied to it), the
// layout, its block record and its stored paper-space view.
struct LayoutObjectEntry {
  std::optional<doc::PaperView> view;
  // The entry owns none of its strings, nor the page setup it points to. They must outlive the
  // write_layout_pairs call that takes the entry.
  std::string_view handle;
  std::string_view name;
  std::string_view block_record;
  // Must be set before the entry is written: write_layout_pairs dereferences it without a test.
  const doc::PlotSettings* page_setup = nullptr;
  std::string_view page_setup_name;
  std::int64_t tab_order = 0;
  std::int64_t flags = 0;
};

void write_layout_pairs(DxfPairWriter& w, const doc::Drawing& d, std::string_view owner, const LayoutObjectEntry& e) {
  object_head(w, "LAYOUT", e.handle, owner, false);
  write_plot_settings_body(w, d, *e.page_setup, e.page_setup_name);
  w.text(100, "AcDbLayout");
  w.text(1, e.name);
  w.push_int_pair(70, e.flags);
  w.push_int_pair(71, e.tab_order);
  // Limits, extents, insertion base and the UCS are fixed values here, not taken from the layout.
  w.push_point2_pairs(10, 0.0, 0.0);
  w.push_point2_pairs(11, 12.0, 9.0);
  w.push_point_pairs(12, 0.0, 0.0, 0.0);
  w.push_point_pairs(14, 0.0, 0.0, 0.0);
  w.push_point_pairs(15, 0.0, 0.0, 0.0);
  w.real(146, 0.0);
  w.push_point_pairs(13, 0.0, 0.0, 0.0);
  w.push_point_pairs(16, 1.0, 0.0, 0.0);
  w.push_point_pairs(17, 0.0, 1.0, 0.0);
  w.push_int_pair(76, 0);
  // Comes after the AcDbLayout marker, which is what sets this 330 apart from the owner's 330 in
  // the head.
  w.text(330, e.block_record);
  if (const auto& view = e.view;
      view && std::isfinite(view->center_x) && std::isfinite(view->center_y) && std::isfinite(view->height)) {
    // The view is kept as extended data under the program's own application, at the end of the
    // object as extended data must be. One value that is not finite leaves out the whole block, so
    // a partial view is not written.
    w.text(1001, "VANTEL");
    w.text(1000, "PSVIEW");
    w.text(1002, "{");
    w.push_point_pairs(1010, view->center_x, view->center_y, 0.0);
    w.real(1040, view->height);
    w.text(1002, "}");
  }
}

void write_mline_style(DxfPairWriter& w, const doc::MLineStyle& s, std::string_view h, std::string_view owner) {
  object_head(w, "MLINESTYLE", h, owner);
  w.text(100, "AcDbMlineStyle");
  // Trimmed in the same way as the key in the multiline style dictionary, so the two spellings
  // match.
  w.text(2, base::trim_unicode(s.name));
  // The end caps use the start caps' bits times 16. A filled style with a line cap at both ends
  // gives 1 + 16 + 256 = 273.
  std::int64_t flags = 0;
  if (s.fill) flags |= 1;
  if (s.joints) flags |= 2;
  if (s.start_caps.line) flags |= 16;
  if (s.start_caps.inner_arcs) flags |= 32;
  if (s.start_caps.outer_arc) flags |= 64;
  if (s.end_caps.line) flags |= 256;
  if (s.end_caps.inner_arcs) flags |= 512;
  if (s.end_caps.outer_arc) flags |= 1024;
  w.push_int_pair(70, flags);
  w.text(3, s.description);
  // Colours are ACI numbers only: a true colour is written as its nearest index.
  w.push_int_pair(62, s.fill ? color_number(*s.fill) : 256);
  w.angle_deg(51, s.start_caps.angle);
  w.angle_deg(52, s.end_caps.angle);
  // The count has to equal the number of elements written below, each as offset, colour and
  // linetype in that order.
  w.push_int_pair(71, std::int64_t(s.elements.size()));
  for (const doc::MLineElement& e : s.elements) {
    w.real(49, e.offset);
    w.push_int_pair(62, color_number(e.color));
    // A blank name would be a linetype no record defines; it means the multiline's own.
    // The two logical names are written as other readers spell them; only the exact
    // seven letters are, so a name with a blank around it stays the name it is.
    std::string lt = e.linetype;
    if (base::trim_unicode(lt).empty()) lt = "BYLAYER";
    else if (base::ascii_iequal(lt, "BYLAYER") || base::ascii_iequal(lt, "BYBLOCK")) lt = base::ascii_to_upper(lt);
    w.text(6, lt);
  }
}

void write_mleader_style(DxfPairWriter& w, const DxfWriteContext& ctx, const doc::MLeaderStyle& s,
                         std::string_view h, std::string_view owner) {
  // Only the landing gap, dogleg, arrow size, text style, text height and annotative flag come
  // from the style. The other values are constants, the same for all multileader styles.
  object_head(w, "MLEADERSTYLE", h, owner);
  w.text(100, "AcDbMLeaderStyle");
  w.push_int_pair(179, 2);
  w.push_int_pair(170, 2);
  w.push_int_pair(171, 1);
  w.push_int_pair(172, 0);
  w.push_int_pair(90, 2);
  w.real(40, 0.0);
  w.real(41, 0.0);
  w.push_int_pair(173, 1);
  w.push_int_pair(91, -1056964608);
  // The leader line's linetype: ByBlock, as the colour and weight around it.
  if (auto lt = ctx.linetype_handles.find("BYBLOCK"); lt != ctx.linetype_handles.end()) w.text(340, lt->second);
  w.push_int_pair(92, -2);
  w.push_int_pair(290, 1);
  w.real(42, s.landing_gap);
  w.push_int_pair(291, 1);
  w.real(43, s.dogleg);
  w.text(3, "");
  w.real(44, s.arrow_size);
  w.text(300, "");
  // No text style record of that name: readers then take Standard.
  if (std::string th = writer_handle_by_name(ctx, s.text_style); th != "0") w.text(342, th);
  w.push_int_pair(174, 1);
  w.push_int_pair(178, 1);
  w.push_int_pair(175, 1);
  w.push_int_pair(176, 0);
  w.push_int_pair(93, -1056964608);
  w.real(45, s.text_height);
  w.push_int_pair(292, 0);
  w.push_int_pair(297, 0);
  w.real(46, 4.0);
  w.push_int_pair(94, -1056964608);
  w.real(47, 1.0);
  w.real(49, 1.0);
  w.real(140, 1.0);
  w.push_int_pair(293, 1);
  w.real(141, 0.0);
  w.push_int_pair(294, 1);
  w.push_int_pair(177, 0);
  w.real(142, 1.0);
  w.push_int_pair(295, 0);
  w.push_int_pair(296, s.annotative ? 1 : 0);
  w.real(143, 0.125);
  w.push_int_pair(271, 0);
  w.push_int_pair(272, 9);
  w.push_int_pair(273, 9);
}

// Whether a scale is one to one by its units, whatever its name; units that cannot
// give a ratio count as one to one.
bool is_unit_scale(const doc::AnnoScale& s) {
  // A quotient of two usable numbers can itself be unusable: 1e300 over 1e-300 overflows to
  // infinity. That is why the ratio is tested as well as its parts.
  auto usable = [](double v) { return std::isfinite(v) && v > 0; };
  double r = 1.0;
  if (usable(s.paper_units) && usable(s.drawing_units) && usable(s.drawing_units / s.paper_units))
    r = s.drawing_units / s.paper_units;
  // The tolerance is relative above 1. Units 1 and 1.0000000005 pass, as 5e-10 is under 1e-9;
  // units 1 and 2 give a difference of 1 against 2e-9 and fail.
  return std::max(r, 1.0) * 1e-9 >= std::fabs(r - 1.0);
}

// A cell border keeps its own width, only capped at the widest one; it is not rounded
// to a standard width as an entity's line weight is, and reads back as written.
std::int64_t cell_border_width(const doc::Lineweight& lw) {
  // In hundredths of a millimetre: 27 stays 27 and 300 becomes 211. Widths that are not a number
  // of millimetres, such as a logical one, go through lineweight_number.
  if (const auto* mm = std::get_if<doc::Lineweight::Mm100>(&lw.v)) return std::min<std::int64_t>(mm->value, 211);
  return lineweight_number(lw);
}

void write_table_style(DxfPairWriter& w, const FileRecords& records, const doc::TableStyle& s, std::string_view h,
                       std::string_view owner) {
  object_head(w, "TABLESTYLE", h, owner);
  w.text(100, "AcDbTableStyle");
  w.text(3, "");
  w.push_int_pair(70, 0);
  w.push_int_pair(71, 0);
  w.real(40, s.margin);
  w.real(41, s.margin);
  // Groups 280 and 281 say that the title and header are suppressed, hence the inverted values.
  w.push_int_pair(280, s.title ? 0 : 1);
  w.push_int_pair(281, s.header ? 0 : 1);
  // The pairs of a cell style carry no name, so the order data, header, title is what tells a
  // reader which is which.
  for (const char* n : {"Data", "Header", "Title"}) {
    // A local value that has to live through the loop below, because text_style may view its
    // string.
    doc::CellStyle c = doc::table_cell_style(s, n);
    // Both branches views: with "Standard" a char array, the conditional would make a
    // string that dies at the end of the line, before the pairs copy it.
    const std::string_view text_style =
        records.text_style(c.text_style) ? std::string_view(c.text_style) : std::string_view("Standard");
    for (dxf::DxfPair& p : cell_style_to_dxf_pairs(c, text_style)) w.pair(std::move(p));
  }
  // Whatever table_style_xdata_strings returns follows as extended data. With nothing to add, the
  // application marker is left out too.
  std::vector<std::string> own = table_style_xdata_strings(s);
  if (own.empty()) return;
  w.text(1001, "VANTEL");
  for (const std::string& t : own) w.text(1000, t);
}

}  // namespace

std::vector<dxf::DxfPair> cell_style_to_dxf_pairs(const doc::CellStyle& c, std::string_view text_style) {
  std::vector<dxf::DxfPair> out;
  // Six pairs for text and fill, then six each for border widths, visibility and colours: 24.
  out.reserve(24);
  out.push_back(dxf::DxfPair::text(7, text_style));
  out.push_back(dxf::DxfPair::real(140, std::isfinite(c.text_height) ? c.text_height : 0.0));
  out.push_back(dxf::DxfPair::integer(170, std::clamp<std::int64_t>(c.align, 1, 9)));  // the nine cell alignments
  out.push_back(dxf::DxfPair::integer(62, color_number(c.text_color)));
  // Without a fill the 7 is only a filler; the 0 in group 283 is what says there is none.
  out.push_back(dxf::DxfPair::integer(63, c.fill ? color_number(*c.fill) : 7));
  out.push_back(dxf::DxfPair::integer(283, c.fill ? 1 : 0));
  // The order fixes the codes, as the index is added to 274, 284 and 64. Top gets 274, 284 and 64,
  // and right gets 279, 289 and 69; moving a pointer would give one border the settings of
  // another.
  const doc::CellBorder* b[6] = {&c.borders.top,  &c.borders.inside_h, &c.borders.bottom,
                                 &c.borders.left, &c.borders.inside_v, &c.borders.right};
  for (int i = 0; i < 6; ++i) out.push_back(dxf::DxfPair::integer(274 + i, cell_border_width(b[i]->lineweight)));
  for (int i = 0; i < 6; ++i) out.push_back(dxf::DxfPair::integer(284 + i, b[i]->visible ? 1 : 0));
  border_color_pairs(b, 0, out);
  return out;
}

// `first` leaves out leading borders without shifting the codes of the rest: from 2 the output
// starts with the bottom border at 66. From 6 on, nothing is added.
void border_color_pairs(const doc::CellBorder* const (&borders)[6], std::size_t first,
                        std::vector<dxf::DxfPair>& out) {
  for (std::size_t i = first; i < 6; ++i)
    out.push_back(dxf::DxfPair::integer(64 + std::int32_t(i), color_number(borders[i]->color)));
}

std::vector<dxf::DxfPair> write_image_definition_objects(const ImageDefinitions& images, std::string_view owner) {
  // Agrees with write_objects_section, which adds the two image entries to the root only when
  // there are definitions.
  if (images.definitions.empty()) return {};
  // A writer of its own that only collects pairs. It takes no new handles: all of them come from
  // `images`.
  DxfPairWriter w(0);
  const std::string& dict = images.dictionary_handle;
  Entries entries;
  for (const ImageDef& def : images.definitions) entries.emplace_back(def.name, def.handle);
  dictionary(w, dict, owner, entries, true, false);
  for (const ImageDef& def : images.definitions) {
    w.text(0, "IMAGEDEF");
    w.text(5, def.handle);
    // The dictionary comes first, then the reactor object of each image that uses the definition.
    // Those objects follow their definition directly and name the image as their owner.
    std::vector<std::string> reactors = {dict};
    for (const auto& r : def.reactors) reactors.push_back(r.first);
    w.push_brace_group("ACAD_REACTORS", 330, reactors);
    w.text(330, dict);
    w.text(100, "AcDbRasterImageDef");
    w.push_int_pair(90, 0);
    w.text(1, def.path);
    w.push_point2_pairs(10, def.size.x, def.size.y);
    w.push_point2_pairs(11, def.pixel_size.x, def.pixel_size.y);
    w.push_int_pair(280, 1);
    w.push_int_pair(281, def.resolution_units);
    for (const auto& [reactor, image] : def.reactors) {
      object_head(w, "IMAGEDEF_REACTOR", reactor, image, false);
      w.text(100, "AcDbRasterImageDefReactor");
      w.push_int_pair(90, 2);
      w.text(330, image);
    }
  }
  object_head(w, "RASTERVARIABLES", images.variables_handle, owner);
  w.text(100, "AcDbRasterVariables");
  w.push_int_pair(90, 0);
  w.push_int_pair(70, 1);  // image frames shown, as Quodra draws them
  w.push_int_pair(71, 1);
  w.push_int_pair(72, 0);
  // A member is not moved implicitly on return, so without std::move the whole pair list would be
  // copied.
  return std::move(w.pairs);
}

void write_objects_section(DxfPairWriter& w, const doc::Drawing& d, const DxfWriteContext& ctx) {
  // Most handles in here were planned beforehand, so dictionaries can name objects that are
  // written later. Lists and their handle lists are matched by position throughout this function.
  const ObjectsSectionInput& o = ctx.objects;
  // The groups and the multileader-style dictionary take the numbers that follow every
  // table, record and block: one per named group, in the drawing's order, then the
  // dictionary. A group without a name has no dictionary key and is not written.
  std::vector<std::pair<const doc::DrawingGroup*, std::string>> named_groups;
  for (const doc::DrawingGroup& g : d.groups)
    if (!g.name.empty()) named_groups.emplace_back(&g, w.new_handle());
  const std::string mleader_dict = w.new_handle();
  w.text(0, "SECTION");
  w.text(2, "OBJECTS");
  // The usual entries by name, the program's records, then the scale list last.
  Entries root = {{"ACAD_GROUP", o.groups}};
  if (const ImageDefinitions& images = ctx.image_definitions; !images.definitions.empty()) {
    root.emplace_back("ACAD_IMAGE_DICT", images.dictionary_handle);
    root.emplace_back("ACAD_IMAGE_VARS", images.variables_handle);
  }
  // A dictionary with an empty handle gets no root entry. That is how a drawing without named page
  // setups leaves out ACAD_PLOTSETTINGS, whose dictionary is skipped by the same test further
  // down.
  for (const auto& e : Entries{{"ACAD_LAYOUT", o.layouts},
                               {"ACAD_MLEADERSTYLE", mleader_dict},
                               {"ACAD_MLINESTYLE", o.mline_styles},
                               {"ACAD_PLOTSETTINGS", o.plot_settings},
                               {"ACAD_PLOTSTYLENAME", o.plot_style_names},
                               {"ACAD_TABLESTYLE", o.table_styles}})
    if (!e.second.empty()) root.push_back(e);
  for (const PayloadRecord& p : o.payloads) root.emplace_back(p.name, p.handle);
  root.emplace_back("ACAD_SCALELIST", o.scale_list);
  // Entries the writer makes itself win over kept ones of the same name, compared trimmed and
  // without regard to case. As added entries are tested too, the first of two equal kept names
  // stays.
  for (const auto& [name, h] : ctx.kept_root_entries)
    if (std::none_of(root.begin(), root.end(), [&](const auto& e) { return base::ascii_iequal(base::trim_ascii(e.first), base::trim_ascii(name)); }))
      root.emplace_back(name, h);
  // The root dictionary has to be the first object of the section; readers find the others through
  // it.
  dictionary(w, o.root, "0", root);

  // Groups: a name that begins with '*' marks an unnamed group. A member is written when
  // its entity is: in a space, or in a block whose entities the file holds.
  std::optional<std::unordered_set<std::uint64_t>> block_members;
  auto written_member = [&](doc::Handle m) {
    if (ctx.references.holds_space_entity(d, m)) return true;
    // Built at the first member not found in a space, then reused for all groups. The optional
    // tells a set not yet built from one that is empty, so a drawing without block entities is not
    // walked again for each member.
    if (!block_members) {
      block_members.emplace();
      for (const WrittenBlock& b : ctx.blocks)
        ctx.references.entities(*b.def).for_each([&](const doc::Entity& e) { block_members->insert(e.handle.value); });
    }
    return block_members->contains(m.value);
  };
  Entries groups;
  for (const auto& [g, h] : named_groups) groups.emplace_back(g->name, h);
  dictionary(w, o.groups, o.root, groups, true, false);
  for (const auto& [g, h] : named_groups) {
    object_head(w, "GROUP", h, o.groups);
    w.text(100, "AcDbGroup");
    w.text(300, g->description);
    // front() has a character to read because groups with an empty name were left out of
    // named_groups.
    w.push_int_pair(70, g->name.front() == '*' ? 1 : 0);
    w.push_int_pair(71, g->selectable ? 1 : 0);
    // A member that is gone would be a reference to nothing in the file. A multileader
    // written as its parts has no record of its own: its parts are the members.
    for (doc::Handle m : g->members) {
      // write_mleader_parts puts the handles it took into this map, so the entities must be
      // written before this section.
      if (const auto parts = ctx.mleader_part_handles.find(m.value); parts != ctx.mleader_part_handles.end()) {
        // Numbers from kMLeaderPartStandIn upwards are not listed as members.
        for (std::uint64_t h : parts->second)
          if (h < DxfWriteContext::kMLeaderPartStandIn) w.handle(340, h);
        continue;
      }
      if (written_member(m)) w.handle(340, m.value);
    }
  }

  Entries mleaders;
  for (const auto& [n, h] : o.mleader_style_handles) mleaders.emplace_back(n, h);
  dictionary(w, mleader_dict, o.root, mleaders, true, false);
  // Filtered to the styles that are written, so that index i here meets index i of
  // mleader_style_handles. The two must keep the same selection and order, or styles would go out
  // under each other's handles.
  const std::vector<const doc::MLeaderStyle*> mleader_styles =
      written_records(ctx.records.mleader_styles(), ctx.references, ReferenceContent::Symbol::MLeaderStyle);
  for (std::size_t i = 0; i < mleader_styles.size() && i < o.mleader_style_handles.size(); ++i)
    write_mleader_style(w, ctx, *mleader_styles[i], o.mleader_style_handles[i].second, mleader_dict);

  Entries mlines;
  for (const auto& [n, h] : o.mline_style_handles) mlines.emplace_back(std::string(base::trim_unicode(n)), h);
  dictionary(w, o.mline_styles, o.root, mlines, true, false);
  // Taken whole, without the written_records filter that the multileader and table styles pass
  // through; its handle list must therefore cover the full list in the same order.
  const std::vector<const doc::MLineStyle*>& mline_styles = ctx.records.mline_styles();
  for (std::size_t i = 0; i < mline_styles.size() && i < o.mline_style_handles.size(); ++i)
    write_mline_style(w, *mline_styles[i], o.mline_style_handles[i].second, o.mline_styles);

  Entries tables;
  for (const auto& [n, h] : o.table_style_handles) tables.emplace_back(n, h);
  dictionary(w, o.table_styles, o.root, tables, true, false);
  const std::vector<const doc::TableStyle*> table_styles =
      written_records(ctx.records.table_styles(), ctx.references, ReferenceContent::Symbol::TableStyle);
  for (std::size_t i = 0; i < table_styles.size() && i < o.table_style_handles.size(); ++i)
    write_table_style(w, ctx.records, *table_styles[i], o.table_style_handles[i].second, o.table_styles);

  Entries styles = {{"Normal", o.normal_placeholder}};
  for (const auto& [n, h] : o.plot_styles) styles.emplace_back(n, h);
  // Written by hand instead of through dictionary(), because the type differs and a second class
  // part with the default follows the entries.
  object_head(w, "ACDBDICTIONARYWDFLT", o.plot_style_names, o.root);
  w.text(100, "AcDbDictionary");
  w.push_int_pair(281, 1);
  for (const auto& [n, h] : styles) {
    w.text(3, n);
    w.text(350, h);
  }
  w.text(100, "AcDbDictionaryWithDefault");
  // The default is the object a reader takes for a plot style name the dictionary lacks. It is
  // also the "Normal" entry, so the loop below writes its placeholder with the rest.
  w.text(340, o.normal_placeholder);
  for (const auto& [n, h] : styles) object_head(w, "ACDBPLACEHOLDER", h, o.plot_style_names);

  for (const PayloadRecord& p : o.payloads) {
    // The owner is the root, which lists these records under p.name.
    object_head(w, "XRECORD", p.handle, o.root);
    w.text(100, "AcDbXrecord");
    w.push_int_pair(280, 1);
    for (const std::string& chunk : p.chunks) w.text(1, chunk);
  }

  Entries scales;
  // Keys are made from the position (S0, S1 and so on), so two scales of the same name still get
  // separate entries. The real name is in group 300 of the scale.
  for (std::size_t i = 0; i < o.scales.size(); ++i) scales.emplace_back("S" + std::to_string(i), o.scales[i].second);
  dictionary(w, o.scale_list, o.root, scales);
  // o.scales supplies the handle and d.scales the data of the same position.
  for (std::size_t i = 0; i < o.scales.size() && i < d.scales.size(); ++i) {
    const doc::AnnoScale& s = d.scales[i];
    object_head(w, "SCALE", o.scales[i].second, o.scale_list);
    w.text(100, "AcDbScale");
    w.push_int_pair(70, 0);
    w.text(300, truncate_to_255_bytes(s.name));
    w.real(140, s.paper_units);
    w.real(141, s.drawing_units);
    w.push_int_pair(290, is_unit_scale(s) ? 1 : 0);
  }

  std::vector<std::uint64_t> assoc_dims;
  // Sorted by dimension handle, so the output order does not depend on how dim_assoc is iterated.
  for (const auto& [dim, handles] : ctx.dim_assoc) assoc_dims.push_back(dim);
  std::sort(assoc_dims.begin(), assoc_dims.end());
  for (std::uint64_t dim : assoc_dims) {
    const auto& [xdict, assoc] = ctx.dim_assoc.at(dim);
    std::string dh = handle_text(dim);
    // Ownership runs in a chain: the dimension owns this extension dictionary, and the dictionary
    // owns the association through its 360 entry. The association then points back to the
    // dimension with a 330.
    object_head(w, "DICTIONARY", xdict, dh);
    w.text(100, "AcDbDictionary");
    w.push_int_pair(280, 1);
    w.push_int_pair(281, 1);
    w.text(3, "ACAD_DIMASSOC");
    w.text(360, assoc);
    object_head(w, "DIMASSOC", assoc, xdict);
    w.text(100, "AcDbDimAssoc");
    w.text(330, dh);
    auto refs = ctx.dim_assoc_refs.find(dim);
    w.push_int_pair(90, refs == ctx.dim_assoc_refs.end() ? 0 : refs->second.flags);
    w.push_int_pair(70, 0);
    w.push_int_pair(71, 0);
    // A dimension without stored references still gets its association object, with flags 0 and no
    // points.
    if (refs == ctx.dim_assoc_refs.end()) continue;
    for (const OsnapPointRef& r : refs->second.refs) {
      w.text(1, "AcDbOsnapPointRef");
      w.push_int_pair(72, r.snap);
      w.handle(331, r.handle);
      // Segment 3 gives 73 = 2 and 91 = 3; segment 0 gives 0 in both.
      w.push_int_pair(73, r.segment > 0 ? 2 : 0);
      w.push_int_pair(91, r.segment);
      w.text(301, "");
      w.real(40, r.parameter);
      w.push_point_pairs(10, r.point.x, r.point.y, r.point.z);
      // An intersection lies on two objects, so the second one is named as well; other snaps have
      // only the 331 above.
      if (r.intersection) {
        w.handle(332, r.other);
        w.push_int_pair(74, 0);
        w.push_int_pair(92, 0);
        w.text(302, "");
      }
      w.push_int_pair(75, 0);
    }
  }

  Entries layouts = {{"Model", o.model_layout}};
  for (const LayoutBlock& l : ctx.layouts) layouts.emplace_back(l.layout->name, l.layout_handle);
  dictionary(w, o.layouts, o.root, layouts, true, false);
  // A local copy, because the layout entry below holds a pointer to it. A drawing without a page
  // setup for the Model tab gets the default for its measurement system.
  doc::PlotSettings model_ps = d.model_page_setup.value_or(doc::default_model_plot_settings(
      doc::header_int_or(d.header, "MEASUREMENT", 0) == 1));
  write_layout_pairs(w, d, o.layouts,
                     {std::nullopt, o.model_layout, "Model", ctx.model_record, &model_ps, d.model_page_setup_name, 0, 1});
  for (const LayoutBlock& l : ctx.layouts)
    // Tab 0 is the Model tab's: a paper layout there would sort before it in other programs.
    write_layout_pairs(w, d, o.layouts,
                       {l.layout->paper_view, l.layout_handle, l.layout->name, l.record_handle, &l.layout->plot_settings,
                        l.layout->page_setup_name, l.layout->tab_order == 0 ? 1 : l.layout->tab_order, 1});

  if (!o.plot_settings.empty()) {
    Entries setups;
    // The key is the same name that goes into group 1 of the setup's own record below.
    for (const auto& [p, h] : o.page_setups) setups.emplace_back(p->name, h);
    dictionary(w, o.plot_settings, o.root, setups, true, false);
    for (const auto& [p, h] : o.page_setups) {
      object_head(w, "PLOTSETTINGS", h, o.plot_settings, false);
      write_plot_settings_body(w, d, p->settings, p->name, p->model);
    }
  }

  for (const SortentsPlan& p : ctx.sortents) {
    // An empty xdict means the block record keeps the extension dictionary it was read with, and
    // the table is owned by that one. The record must then be in kept_block_xdicts, or at()
    // throws.
    const std::string& owner = p.xdict.empty() ? ctx.kept_block_xdicts.at(p.record) : p.xdict;
    if (!p.xdict.empty()) {
      object_head(w, "DICTIONARY", p.xdict, p.record);
      w.text(100, "AcDbDictionary");
      w.push_int_pair(280, 1);
      w.push_int_pair(281, 1);
      w.text(3, "ACAD_SORTENTS");
      w.text(360, p.table);
    }
    object_head(w, "SORTENTSTABLE", p.table, owner);
    w.text(100, "AcDbSortentsTable");
    w.text(330, p.record);
    // Listed again now that the parts of multileaders have their handles.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> entries = p.entries;
    // The planned entries were made before the parts had numbers, so the list is computed anew
    // when there are such parts. If sortents_entries gives none, the table goes out empty.
    if (p.store && !ctx.mleader_part_handles.empty()) entries = sortents_entries(*p.store, ctx).value_or(decltype(entries){});
    for (const auto& [entity, sort] : entries) {
      // The 331 names the entity and the 5 right after it its sort handle. A reader matches them
      // by position, and this 5 is not the handle of an object.
      w.handle(331, entity);
      w.handle(5, sort);
    }
  }

  // These pairs come last among the objects made here, but the root already names their handles,
  // so their place in the section does not matter.
  for (dxf::DxfPair& p : write_image_definition_objects(ctx.image_definitions, o.root)) w.pair(std::move(p));
  write_kept_objects(w, d, ctx);
  w.text(0, "ENDSEC");
}

}  // namespace quodra::io
