// Survey output: the survey layers, the item geometry and the all-or-nothing adders.
#include "engine/cmd/survey/survey_output.h"

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/entities/entities_on_layer.h"
#include "engine/session/current_properties.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

CommandError too_many_objects(std::size_t count) {
  return CommandError::message(
      fmt::format("that would add {} objects; a survey command adds at most {}", count, kMaxSurveyObjects));
}

// A layout name means paper space on that layout; no name means model space.
doc::Space current_doc_space(const Session& session) {
  const std::optional<std::string> layout = current_space(session);
  return layout ? doc::Space::paper(*layout) : doc::Space::model();
}

}  // namespace

// Both adders call this before they touch the document slot. Its failure when no drawing is open
// is what lets them dereference the slot afterwards without a check of their own.
std::expected<doc::Common, CommandError> survey_entity_properties(const Session& session) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  doc::Common c = current_properties(session);
  if (const doc::HeaderValue* v = doc::header_var(slot->drawing->header, "CECOLOR_RGB")) {
    const std::optional<std::int64_t> rgb = doc::header_value_as_int(*v);
    // The low three bytes are red, green and blue, and the top byte is ignored: 0x01FF0000 gives
    // the same red as 0x00FF0000. A value that is no integer or falls outside 32 unsigned bits
    // leaves the colour from the current properties.
    if (rgb && *rgb >= 0 && *rgb <= 0xFFFFFFFFll)
      c.color = doc::Color::rgb(std::uint8_t((*rgb >> 16) & 0xFF), std::uint8_t((*rgb >> 8) & 0xFF),
                                std::uint8_t(*rgb & 0xFF));
  }
  return c;
}

doc::EntityKind survey_item_geometry(const SurveyItem& item, std::string_view text_style) {
  auto flat = [](geom::Vec2 p) { return doc::Vec3{p.x, p.y, 0}; };
  // One overload for each kind of geometry an item can hold; `std::visit` will not compile if a
  // kind is left without one. Plan points are all placed at level 0.
  struct Visitor {
    const SurveyItem& item;
    std::string_view style;
    decltype(flat) at;
    doc::EntityKind operator()(const SurveyLine& l) const { return doc::Line{at(l.from), at(l.to)}; }
    doc::EntityKind operator()(const SurveyPolyline& p) const {
      doc::LwPolyline pl;
      for (geom::Vec2 v : p.points) pl.vertices.push_back(geom::PolyVertex{v});
      return pl;
    }
    doc::EntityKind operator()(const SurveySolid& s) const {
      return doc::Solid{{at(s.corners[0]), at(s.corners[1]), at(s.corners[2]), at(s.corners[3])}};
    }
    doc::EntityKind operator()(const SurveyText& t) const {
      doc::Text text;
      text.insert = at(t.position);
      // Only justified text gets an alignment point, equal to its insertion point. Left-aligned
      // text, justification 0, is placed by the insertion point alone.
      if (item.justification != 0) text.align_pt = at(t.position);
      text.height = t.height;
      text.rotation = t.rotation;
      text.value = t.contents;
      text.style = std::string(style);
      // The number is cast unchanged, so an item's justification has to follow the numbering of
      // `TextHAlign`.
      text.halign = static_cast<doc::TextHAlign>(item.justification);
      return text;
    }
  };
  return std::visit(Visitor{item, text_style, flat}, item.geometry);
}

// The application name under code 1001 must come first, because it opens the group in which
// `is_survey_output` looks for the string.
base::ThinVec<doc::RawTag> survey_output_xdata() {
  base::ThinVec<doc::RawTag> x;
  x.push_back(doc::RawTag{1001, std::string(kSurveyApp)});
  x.push_back(doc::RawTag{1000, "output"});
  return x;
}

// Reads only the first group under the survey application's name and wants exactly one string in
// it, "output", ignoring ASCII case and outer blanks. A group holding "output" and a second string
// therefore does not count as the marker.
bool is_survey_output(const doc::Common& common) {
  bool in_group = false;
  int texts = 0;
  bool marked = false;
  for (const doc::RawTag& t : common.xdata()) {
    if (t.code == 1001) {
      // Another application name ends the survey group, so strings after it belong to someone else
      // and are not counted.
      if (in_group) break;
      in_group = base::ascii_iequal(base::trim_unicode(t.value), kSurveyApp);
      continue;
    }
    if (in_group && t.code == 1000) {
      ++texts;
      marked = base::ascii_iequal(base::trim_unicode(t.value), "output");
    }
  }
  return texts == 1 && marked;
}

// Checks come first and changes after. The size limit and the properties can fail while the
// drawing is still untouched; from then on a failure puts back the earlier drawing. Handles are
// returned in the order of the items, and an empty list adds no layer.
std::expected<std::vector<doc::Handle>, CommandError> add_survey_drawing(Session& session,
                                                                         const std::vector<SurveyItem>& items) {
  if (items.size() > kMaxSurveyObjects) return std::unexpected(too_many_objects(items.size()));
  std::expected<doc::Common, CommandError> props = survey_entity_properties(session);
  if (!props) return std::unexpected(props.error());
  const std::string style = current_textstyle_name(session);
  DocumentSlot* slot = session.current_document();
  const doc::Space space = current_doc_space(session);
  // Has to be taken before the drawing is opened for change, since it is the state a failure
  // returns to.
  const DrawingPtr before = slot->drawing;
  doc::Drawing& d = doc::drawing_make_mut(slot->drawing);

  // A layer already there under another spelling is reused as it stands, but the items still carry the survey
  // layer's own name, so the output reads the same whatever spelling the drawing happens to use.
  bool ready[std::size(survey::ALL_SURVEY_LAYERS)] = {};
  // Prepares each layer in use once, before any object refers to it. `ready` is indexed by the
  // layer's enum value, so those values must stay below the size of `ALL_SURVEY_LAYERS`.
  for (const SurveyItem& item : items) {
    bool& done = ready[static_cast<std::size_t>(item.layer)];
    if (!done)
      named_layer_or_new(d, survey_layer_name(item.layer), doc::Color::index(survey_layer_color(item.layer)));
    done = true;
  }
  std::vector<doc::Handle> handles;
  handles.reserve(items.size());
  for (const SurveyItem& item : items) {
    // A fresh copy for each item, so the marker set on a text does not carry over to a line that
    // follows it.
    doc::Common common = *props;
    common.layer = std::string(survey_layer_name(item.layer));
    if (std::holds_alternative<SurveyText>(item.geometry)) common.set_xdata(survey_output_xdata());
    auto h = doc::add_entity(d, space, std::move(common), survey_item_geometry(item, style));
    if (!h) {
      // Drops the objects added so far together with any layer created above.
      slot->drawing = before;
      return std::unexpected(command_error_from_display(h.error()));
    }
    handles.push_back(*h);
  }
  return handles;
}

// Follows the same order as `add_survey_drawing`, but leaves the layer and the objects to
// `add_entities_on_layer`. No output marker is added here: entities bring their own extended data.
std::expected<std::vector<doc::Handle>, CommandError> add_survey_entities(Session& session, std::string_view layer,
                                                                          doc::Color layer_color,
                                                                          std::vector<SurveyEntity> items) {
  if (items.size() > kMaxSurveyObjects) return std::unexpected(too_many_objects(items.size()));
  std::expected<doc::Common, CommandError> props = survey_entity_properties(session);
  if (!props) return std::unexpected(props.error());
  DocumentSlot* slot = session.current_document();
  const doc::Space space = current_doc_space(session);
  const DrawingPtr before = slot->drawing;
  auto handles = add_entities_on_layer(doc::drawing_make_mut(slot->drawing), space, *props, layer, layer_color,
                                       std::move(items));
  // That call may fail partway through, so the whole drawing is put back rather than single
  // objects removed.
  if (!handles) slot->drawing = before;
  return handles;
}

}  // namespace quodra::engine
