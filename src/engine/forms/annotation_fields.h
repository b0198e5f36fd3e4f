// The fields of the annotation and sheet kinds' forms: texts, attributes, block
// references, dimensions, leaders, multileaders, tolerance frames, viewports, images,
// tables and unknown entities, written to any sink of emitter.h.
#pragma once

#include "doc/entity/entity.h"
#include "doc/record_equality.h"
#include "engine/forms/form_parts.h"

namespace quodra::engine::forms {

// Writes annotation and sheet entities as keyed fields into a templated sink, so one description
// of a form serves text and value output. A fields overload writes keys into an object its caller
// has already opened; record opens and closes such an object for a nested entity. Keys come out in
// call order, and each key must be followed by exactly one value. An absent part is either left
// out or written as null, depending on the key, so the choice is part of the form.
inline std::string_view halign_name(doc::TextHAlign a) {
  static constexpr std::string_view names[] = {"left", "center", "right", "aligned", "middle", "fit"};
  auto i = static_cast<std::size_t>(a);
  // A value outside the table falls back to "left"; a negative one becomes a huge index in the
  // cast and takes the same path.
  return i < 6 ? names[i] : names[0];
}
// The enumerator's number is the index into the table, so the order of the names has to follow the
// enum: 0 gives "baseline", 3 gives "top", and 4 or more falls back to "baseline".
inline std::string_view valign_name(doc::TextVAlign a) {
  static constexpr std::string_view names[] = {"baseline", "bottom", "middle", "top"};
  auto i = static_cast<std::size_t>(a);
  return i < 4 ? names[i] : names[0];
}

template <class E>
void fields(E& e, const doc::Text& v) {
  kpoint3(e, "insert", v.insert);
  kopt_point3(e, "alignPt", v.align_pt);
  kreal(e, "height", v.height);
  kstr(e, "value", v.value);
  kreal(e, "rotation", v.rotation);
  kreal(e, "widthFactor", v.width_factor);
  kreal(e, "oblique", v.oblique);
  kstr(e, "style", v.style);
  // Alignments go out as names, not numbers, so the form does not depend on the enum's numeric
  // values.
  kstr(e, "halign", halign_name(v.halign));
  kstr(e, "valign", valign_name(v.valign));
}

template <class E>
void fields(E& e, const doc::MText& v) {
  kpoint3(e, "insert", v.insert);
  kreal(e, "height", v.height);
  kreal(e, "width", v.width);
  ku64(e, "attach", v.attach);
  kreal(e, "rotation", v.rotation);
  kstr(e, "style", v.style);
  kstr(e, "contents", v.contents);
  kreal(e, "lineSpacing", v.line_spacing);
  kbool(e, "lineSpacingExact", v.line_spacing_exact);
  // Without columns the key is missing altogether, not null; the same holds for the background
  // below.
  if (v.columns) {
    const auto& c = *v.columns;
    e.key("columns");
    e.begin_object();
    // Whatever is not Dynamic is written as "static", so a further column kind would need its own
    // name here.
    kstr(e, "type", c.kind == doc::MTextColumnKind::Dynamic ? "dynamic" : "static");
    ku64(e, "count", c.count);
    kreal(e, "gutter", c.gutter);
    kreal(e, "height", c.height);
    kbool(e, "autoHeight", c.auto_height);
    // The list of single heights appears only when it has entries, while the common height above
    // is written in either case.
    if (!c.heights.empty()) kreals(e, "heights", c.heights);
    kbool(e, "flowReversed", c.flow_reversed);
    e.end_object();
  }
  if (v.background) {
    const auto& b = *v.background;
    e.key("background");
    e.begin_object();
    ku64(e, "mask", b.mask);
    // A background can exist without a colour of its own; mask and scale are still written then.
    if (b.color) kcolor(e, "color", *b.color);
    kreal(e, "scale", b.scale);
    e.end_object();
  }
}

/// A record nested in another form: its fields in an object of their own, no tag.
template <class E, class T>
void record(E& e, const T& v) {
  e.begin_object();
  // This call is resolved when the template is instantiated. Overloads declared further down, such
  // as the one for Attrib, are found through the namespace of the sink type, so a sink has to be a
  // type of this namespace for nested records to compile.
  fields(e, v);
  e.end_object();
}

template <class E>
void fields(E& e, const doc::Attrib& v) {
  kstr(e, "tag", v.tag);
  // The text is a complete nested Text form, so its insert, height and style sit under "text" and
  // not beside "tag".
  e.key("text");
  record(e, v.text);
  kbool(e, "invisible", v.invisible);
  kbool(e, "constant", v.constant);
  kstr(e, "prompt", v.prompt);
  // Compared with a default object first, so that an attribute without overrides gets no empty
  // "props". Inside, a member that is not set is left out.
  if (v.props != doc::AttribProps{}) {
    e.key("props");
    e.begin_object();
    if (v.props.layer) kstr(e, "layer", *v.props.layer);
    if (v.props.color) kcolor(e, "color", *v.props.color);
    if (v.props.linetype) kstr(e, "linetype", *v.props.linetype);
    if (v.props.lineweight) {
      e.key("lineweight");
      lineweight(e, *v.props.lineweight);
    }
    e.end_object();
  }
  if (v.multiline) {
    e.key("multiline");
    e.begin_object();
    e.key("mtext");
    // The nested MText goes through the same overload as a free-standing one, columns and
    // background included.
    record(e, v.multiline->mtext);
    kstr(e, "readAs", v.multiline->read_as);
    e.end_object();
  }
  // One set flag brings out all three: with verify alone the result is
  // {"verify":true,"preset":false,"lockPosition":false}. With none set the key is missing.
  if (v.modes.verify || v.modes.preset || v.modes.lock_position) {
    e.key("modes");
    e.begin_object();
    kbool(e, "verify", v.modes.verify);
    kbool(e, "preset", v.modes.preset);
    kbool(e, "lockPosition", v.modes.lock_position);
    e.end_object();
  }
}
template <class E>
void fields(E& e, const doc::AttDef& v) {
  // The cast selects the Attrib overload. Passing v itself would pick this function again and
  // recurse without end.
  fields(e, static_cast<const doc::Attrib&>(v));
}

template <class E>
void fields(E& e, const doc::Insert& v) {
  kstr(e, "block", v.block);
  kpoint3(e, "insert", v.insert);
  kpoint3(e, "scale", v.scale);
  kreal(e, "rotation", v.rotation);
  // Written even when there are no attributes, as an empty array.
  e.key("attribs");
  e.begin_array();
  for (const auto& a : v.attribs) record(e, a);
  e.end_array();
  ku64(e, "cols", v.cols);
  ku64(e, "rows", v.rows);
  kreal(e, "colSpacing", v.col_spacing);
  kreal(e, "rowSpacing", v.row_spacing);
}

// Writes one value, so the caller must have emitted a key just before. Kinds that carry data
// become an object with a single key, as in {"linear":{"rotation":0.5}}; the others are a bare
// string such as "aligned".
template <class E>
void dim_kind(E& e, const doc::DimKind& k) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, doc::DimKind::Linear>) {
          e.begin_object();
          e.key("linear");
          e.begin_object();
          kreal(e, "rotation", v.rotation);
          e.end_object();
          e.end_object();
        } else if constexpr (std::is_same_v<T, doc::DimKind::Ordinate>) {
          e.begin_object();
          e.key("ordinate");
          e.begin_object();
          kbool(e, "x_type", v.x_type);
          e.end_object();
          e.end_object();
        } else if constexpr (std::is_same_v<T, doc::DimKind::Aligned>) {
          e.str("aligned");
        } else if constexpr (std::is_same_v<T, doc::DimKind::Angular>) {
          e.str("angular");
        } else if constexpr (std::is_same_v<T, doc::DimKind::Angular3P>) {
          e.str("angular3P");
        } else if constexpr (std::is_same_v<T, doc::DimKind::Diameter>) {
          e.str("diameter");
        } else if constexpr (std::is_same_v<T, doc::DimKind::Radius>) {
          e.str("radius");
        } else {
          // The last branch takes whatever the tests above did not name, so a new kind without its
          // own branch would compile and be written as "arcLength".
          e.str("arcLength");
        }
      },
      k.v);
}

// Same scheme as dim_kind: a snap without data is a bare string, one with data a single-key
// object, for example {"onCircle":{"angle":1.5}}.
template <class E>
void dim_snap(E& e, const doc::DimSnap& s) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, doc::DimSnap::Start>) {
          e.str("start");
        } else if constexpr (std::is_same_v<T, doc::DimSnap::End>) {
          e.str("end");
        } else if constexpr (std::is_same_v<T, doc::DimSnap::Mid>) {
          e.str("mid");
        } else if constexpr (std::is_same_v<T, doc::DimSnap::Center>) {
          e.str("center");
        } else {
          // Opens the outer object for the three snaps with data. Each branch below opens the
          // inner one and leaves it open; the two end_object calls after the branches close both.
          e.begin_object();
          if constexpr (std::is_same_v<T, doc::DimSnap::OnCircle>) {
            e.key("onCircle");
            e.begin_object();
            kreal(e, "angle", v.angle);
          } else if constexpr (std::is_same_v<T, doc::DimSnap::Intersection>) {
            e.key("intersection");
            e.begin_object();
            // The other entity is referred to by its handle number, not by a nested form.
            ku64(e, "other", v.other.value);
          } else {
            e.key("vertex");
            e.begin_object();
            ku64(e, "index", v.index);
          }
          e.end_object();
          e.end_object();
        }
      },
      s.v);
}

template <class E>
void fields(E& e, const doc::Dimension& v) {
  e.key("kind");
  dim_kind(e, v.kind);
  kpoint3(e, "defpt", v.defpt);
  kpoint3(e, "textMid", v.text_mid);
  kpoint3(e, "p13", v.p13);
  kpoint3(e, "p14", v.p14);
  kpoint3(e, "p15", v.p15);
  kpoint3(e, "p16", v.p16);
  kstr(e, "text", v.text);
  kstr(e, "style", v.style);
  kreal(e, "measurement", v.measurement);
  kreal(e, "textRotation", v.text_rotation);
  kbool(e, "userTextPos", v.user_text_pos);
  // Present in either case, null when the dimension has no block, unlike the overrides,
  // associations and marks below, which are left out.
  e.key("block");
  if (v.block)
    e.str(*v.block);
  else
    e.null();
  // Unset and empty overrides give the same output: no key.
  if (v.overrides && !v.overrides->empty()) {
    e.key("overrides");
    e.begin_object();
    for (const auto& [k, val] : *v.overrides) {
      e.key(k);
      // The key comes from the data and the value goes through json, so no fixed list of override
      // names is needed here.
      e.json(val);
    }
    e.end_object();
  }
  if (!v.assoc.empty()) {
    e.key("assoc");
    e.begin_array();
    for (const auto& a : v.assoc) {
      e.begin_object();
      kstr(e, "point", a.point);
      ku64(e, "handle", a.handle.value);
      e.key("snap");
      dim_snap(e, a.snap);
      e.end_object();
    }
    e.end_array();
  }
  const auto& m = v.marks;
  // Guards against an empty "marks" object; within it, each mark is again written only when
  // present.
  if (!doc::dim_marks_is_default(m)) {
    e.key("marks");
    e.begin_object();
    if (m.oblique) kreal(e, "oblique", *m.oblique);
    if (m.jog_line) kpoint3(e, "jogLine", *m.jog_line);
    if (m.jogged) {
      e.key("jogged");
      e.begin_object();
      kpoint3(e, "center", m.jogged->center);
      kpoint3(e, "jog", m.jogged->jog);
      e.end_object();
    }
    if (!m.breaks.empty()) {
      e.key("breaks");
      e.begin_array();
      for (const auto& b : m.breaks) {
        e.begin_object();
        kpoint3(e, "at", b.at);
        kreal(e, "size", b.size);
        // The key is "auto", a reserved word in C++, hence the different member name.
        kbool(e, "auto", b.automatic);
        e.end_object();
      }
      e.end_array();
    }
    if (m.inspect) {
      e.key("inspect");
      e.begin_object();
      kstr(e, "shape", doc::inspection_shape_name(m.inspect->shape));
      kstr(e, "label", m.inspect->label);
      kstr(e, "rate", m.inspect->rate);
      e.end_object();
    }
    e.end_object();
  }
}

template <class E>
void fields(E& e, const doc::Leader& v) {
  kpoints3(e, "vertices", v.vertices);
  kbool(e, "arrow", v.arrow);
  kbool(e, "spline", v.spline);
  kstr(e, "style", v.style);
}

template <class E>
void fields(E& e, const doc::MLeader& v) {
  e.key("leaders");
  e.begin_array();
  // An array of arrays: two leader lines with two and three points give an outer array of two,
  // holding two and three point objects. A line without points stays as an empty array, so
  // positions are kept.
  for (const auto& line : v.leaders) {
    e.begin_array();
    for (const auto& p : line) point3(e, p);
    e.end_array();
  }
  e.end_array();
  kpoint3(e, "landing", v.landing);
  kreal(e, "dogleg", v.dogleg);
  // Both "text" and "block" are written whatever the content is, with null for the missing one.
  e.key("text");
  if (v.text)
    record(e, *v.text);
  else
    e.null();
  kstr(e, "style", v.style);
  kreal(e, "arrowSize", v.arrow_size);
  kbool(e, "spline", v.spline);
  e.key("block");
  if (v.block)
    record(e, *v.block);
  else
    e.null();
}

template <class E>
void fields(E& e, const doc::Tolerance& v) {
  kpoint3(e, "insert", v.insert);
  kpoint3(e, "dir", v.dir);
  kstr(e, "style", v.style);
  kstr(e, "text", v.text);
}

template <class E>
void fields(E& e, const doc::Viewport& v) {
  kpoint3(e, "center", v.center);
  kreal(e, "width", v.width);
  kreal(e, "height", v.height);
  kpoint2(e, "viewCenter", v.view_center);
  kreal(e, "viewHeight", v.view_height);
  ku64(e, "id", v.id);
  kbool(e, "locked", v.locked);
  // The frozen list is written even when empty; the two lists of per-layer settings below only
  // with entries.
  e.key("frozenLayers");
  e.begin_array();
  for (const auto& s : v.frozen_layers) e.str(s);
  e.end_array();
  if (!v.layer_colors.empty()) {
    e.key("layerColors");
    e.begin_array();
    // Each override is a pair in an array, such as ["Walls",{"kind":"index","value":1}], so the
    // layer name is a value and not a key.
    for (const auto& [name, c] : v.layer_colors) {
      e.begin_array();
      e.str(name);
      color(e, c);
      e.end_array();
    }
    e.end_array();
  }
  if (!v.layer_plot_styles.empty()) {
    e.key("layerPlotStyles");
    e.begin_array();
    for (const auto& [name, s] : v.layer_plot_styles) {
      e.begin_array();
      e.str(name);
      e.str(s);
      e.end_array();
    }
    e.end_array();
  }
  // The clip is the handle of another entity; without one the key is missing.
  if (v.clip) ku64(e, "clip", v.clip->value);
  kbool(e, "on", v.on);
}

template <class E>
void fields(E& e, const doc::Image& v) {
  kpoint3(e, "insert", v.insert);
  kpoint3(e, "u", v.u);
  kpoint3(e, "v", v.v);
  kpoint2(e, "size", v.size);
  kstr(e, "path", v.path);
  if (!v.name.empty()) kstr(e, "name", v.name);
  // The outline and the "clipping" flag are independent: the flag is written even when there is no
  // outline.
  if (!v.clip.empty()) kpoints2(e, "clip", v.clip);
  kbool(e, "clipping", v.clipping);
  ku64(e, "display", v.display);
  ku64(e, "brightness", v.brightness);
  ku64(e, "contrast", v.contrast);
  ku64(e, "fade", v.fade);
  kpoint2(e, "pixelSize", v.pixel_size);
  ku64(e, "resolutionUnits", v.resolution_units);
}

// With no default label, compilers can warn when an enumerator is not handled; the return after
// the switch covers values that match no enumerator.
inline std::string_view table_break_direction_name(doc::BreakDirection d) {
  switch (d) {
    case doc::BreakDirection::Right: return "right";
    case doc::BreakDirection::Left: return "left";
    case doc::BreakDirection::Down: return "down";
  }
  return "right";
}

template <class E>
void fields(E& e, const doc::Table& v) {
  kpoint3(e, "insert", v.insert);
  kreals(e, "colWidths", v.col_widths);
  kreals(e, "rowHeights", v.row_heights);
  e.key("cells");
  e.begin_array();
  // Rows are written as they are stored, each with its own cell count; nothing here compares them
  // with the column widths or row heights.
  for (const auto& row : v.cells) {
    e.begin_array();
    for (const auto& c : row) {
      e.begin_object();
      kstr(e, "text", c.text);
      // Present in each cell: a pair of numbers such as [2,3] for a merged cell, otherwise null.
      e.key("merged");
      if (c.merged) {
        e.begin_array();
        e.u64(c.merged->first);
        e.u64(c.merged->second);
        e.end_array();
      } else {
        e.null();
      }
      // Settings of the single cell, left out when not set; the table's own style and text height
      // follow after the cells.
      if (!c.style.empty()) kstr(e, "style", c.style);
      if (c.formula) kstr(e, "formula", *c.formula);
      if (c.text_height) kreal(e, "textHeight", *c.text_height);
      e.end_object();
    }
    e.end_array();
  }
  e.end_array();
  kstr(e, "style", v.style);
  kreal(e, "textHeight", v.text_height);
  kbool(e, "title", v.title);
  kbool(e, "header", v.header);
  if (!v.row_styles.empty()) {
    e.key("rowStyles");
    e.begin_array();
    for (const auto& s : v.row_styles) e.str(s);
    e.end_array();
  }
  // Once the table has break settings, all their fields are written, even if "enabled" is false.
  if (v.breaks) {
    const auto& b = *v.breaks;
    e.key("breaks");
    e.begin_object();
    kbool(e, "enabled", b.enabled);
    kstr(e, "direction", table_break_direction_name(b.direction));
    kbool(e, "repeatTop", b.repeat_top);
    kbool(e, "repeatBottom", b.repeat_bottom);
    kreal(e, "height", b.height);
    kreals(e, "heights", b.heights);
    kreal(e, "spacing", b.spacing);
    kpoints2(e, "offsets", b.offsets);
    e.end_object();
  }
  if (v.data_link) {
    e.key("dataLink");
    e.begin_object();
    kstr(e, "path", v.data_link->path);
    ku64(e, "startRow", v.data_link->start_row);
    e.end_object();
  }
}

template <class E>
void fields(E& e, const doc::Unknown& v) {
  // This key and "x_type" of ordinate dimensions are spelled with an underscore, unlike the
  // camelCase keys elsewhere in these forms.
  kstr(e, "dxf_type", v.dxf_type);
  kraw_tags(e, "tags", v.tags);
}

}  // namespace quodra::engine::forms
