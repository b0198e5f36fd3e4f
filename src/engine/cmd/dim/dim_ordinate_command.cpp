// The DIMORDINATE command.
#include "engine/cmd/dim/dim_ordinate_command.h"

#include "engine/cmd/dim/dim_create.h"
#include "engine/cmd/dim/dim_linear_calls.h"
#include "engine/session/session.h"

namespace quodra::engine {

// Tests the states in the order that `input` does, so the question asked is the one the next input
// answers.
Prompt OrdinateDimensionCommand::prompt(Session&) {
  if (text_.mode != DimTextEntry::Mode::Idle) return dim_text_entry_prompt(text_);
  if (!feature_) return new_prompt("Specify feature location", true, false, false, false, true);
  std::vector<std::string> keywords{"Mtext", "Text", "Angle"};
  // The axis can be chosen once. After Xdatum or Ydatum both words are no longer offered, while
  // the text options remain.
  if (axis_ == Axis::Automatic) keywords.insert(keywords.begin(), {"Xdatum", "Ydatum"});
  Prompt p = prompt_with_keywords(new_prompt("Specify leader endpoint", true, false, false, false, true), keywords);
  p.base_point = feature_;
  return p;
}

// Builds the dimension without adding it, for both `input` and `preview`. With feature (4, 7) and
// leader (4, 9), Automatic gives X type and measures 4; an axis fixed to Y measures 7 whatever the
// leader.
doc::Dimension new_ordinate_dimension(const Session& session, OrdinateAxis axis, const DimTextEntry& text,
                                      geom::Vec2 feature, geom::Vec2 leader) {
  const bool x_type = axis == OrdinateAxis::Automatic ? ordinate_x_type_from_leader(feature, leader) : axis == OrdinateAxis::X;
  doc::Dimension dim = new_dimension_command_state(session, doc::DimKind{doc::DimKind::Ordinate{x_type}}, {}, feature, leader);
  dim.text = text.text;
  dim.text_rotation = text.angle;
  return dim;
}

StepResult OrdinateDimensionCommand::input(Session& session, const CommandInput& in) {
  // A waiting text or angle takes the input first, so Enter cancels the command only when no such
  // option is open.
  if (dim_text_entry_input(text_, session, in)) return Step::Continue;
  if (std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Cancel;
  const auto* point = std::get_if<CommandInput::Point>(&in.v);
  // Until the feature is known, input other than a point is ignored and the same question stays.
  if (!feature_) {
    if (point) feature_ = geom::Vec2{point->x, point->y};
    return Step::Continue;
  }
  if (point) {
    const geom::Vec2 leader{point->x, point->y};
    // The feature is known to be set here. If adding fails, the feature, axis and text are kept
    // and the command does not finish.
    std::expected<doc::Handle, CommandError> h = add_dimension(session, new_ordinate_dimension(session, axis_, text_, *feature_, leader));
    if (!h) return std::unexpected(h.error());
    return Step::Done;
  }
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) {
    if (k->text == "Xdatum") axis_ = Axis::X;
    else if (k->text == "Ydatum") axis_ = Axis::Y;
    else dim_text_entry_keyword(text_, k->text);
  }
  return Step::Continue;
}

// While the axis is Automatic, the type is worked out anew from the cursor, so it can change
// between X and Y as the cursor moves.
std::vector<doc::EntityKind> OrdinateDimensionCommand::preview(Session& session, geom::Vec2 cursor) {
  if (!feature_) return {};
  return {new_ordinate_dimension(session, axis_, text_, *feature_, cursor)};
}

}  // namespace quodra::engine
