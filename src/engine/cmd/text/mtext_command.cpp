// The interactive MTEXT command.
#include "engine/cmd/text/mtext_command.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/curve_kinds.h"
#include "engine/annotation/annotation_scales.h"
#include "engine/annotation/text_fit_height.h"
#include "engine/cmd/text/mtext_options.h"
#include "engine/detail/numbers.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/current_properties.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Runs MTEXT as a sequence of states held in the command's fields: a first corner, then a box
// given by a second corner or a width, then the text. An option step can interrupt between the
// first corner and the text, and the prompt, the input and the editor queries test the same fields
// to agree on the current state. Starting the command loads the settings that the later steps
// change. The text arrives either line by line or whole from the editor, and both ways build the
// entity with the same function before adding it to the current space.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\\P" : "") + lines[i];
  return out;
}

}  // namespace

// Callers divide by this, so a factor that is unset or fails `positive_finite` reads as 1.
double MTextCommand::factor() const {
  return annotation_factor_ && positive_finite(*annotation_factor_) ? *annotation_factor_ : 1.0;
}

// The setting is read on each call, so changing MTEXTFIT while the command runs takes effect at
// once.
bool MTextCommand::measures_width(const Session& session) const {
  return opposite_ && small_box_ && session.settings.mtextfit;
}

// Dereferences the first corner, so it may only run once that has been given.
doc::MText MTextCommand::build(std::string contents) const {
  doc::MText m = build_mtext_geometry(settings_, *first_, opposite_, std::move(contents));
  // Only a dragged width is divided: 200 at a factor of 50 is stored as 4. A width from the
  // options is kept as it is.
  if (opposite_) m.width /= factor();
  return m;
}

StepResult MTextCommand::start(Session& session) {
  settings_ = current_mtext_settings(session);
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::TextStyle* style = doc::text_style_by_name(*slot->drawing, settings_.style);
  session_echo_string(session, fmt::format("Current text style:  \"{}\"  Text height:  {:.4f}  Annotative:  {}",
                                           settings_.style, settings_.height, style && style->annotative ? "Yes" : "No"));
  return Step::Continue;
}

Prompt MTextCommand::prompt(Session&) {
  // Tested first because a columns step can set the width, and so complete the box, while further
  // steps still have to be asked.
  if (option_step_ && first_) return mtext_option_prompt(*option_step_, settings_, *first_);
  if (first_ && !has_box()) {
    Prompt p = prompt_with_keywords(new_prompt("Specify opposite corner", true, false, false, false, true),
                                    {"Height", "Justify", "Line spacing", "Rotation", "Style", "Width", "Columns"});
    p.base_point = first_;
    p.rectangle = true;
    return p;
  }
  if (first_) {
    Prompt p = new_prompt(lines_.empty() ? "Enter text (use \\P for new paragraphs)"
                                         : "Enter next line of text (empty line to finish)",
                          false, false, true, false, true);
    p.literal_text = true;
    return p;
  }
  return new_prompt("Specify first corner", true, false, false, false, true);
}

StepResult MTextCommand::input(Session& session, const CommandInput& in) {
  const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
  const auto* point = std::get_if<CommandInput::Point>(&in.v);
  if (option_step_ && first_) {
    const std::uint8_t step = *option_step_;
    auto next = mtext_option_input(step, session, in, settings_, *first_);
    // On an error the step stays as it was, so the same question is asked again.
    if (!next) return std::unexpected(next.error());
    // The Height (0), Width (6) and Columns (7 to 11) steps size the text themselves.
    if (*next != step && (step == 0 || (step >= 6 && step <= 11))) explicit_size_ = true;
    // A step number from `kMTextCornerStep` up ends the options. The next prompt is then for the
    // opposite corner, or for the text if the options gave a width.
    option_step_ = *next < kMTextCornerStep ? std::optional<std::uint8_t>(*next) : std::nullopt;
    return Step::Continue;
  }
  if (!first_) {
    if (enter) return Step::Done;
    if (point) first_ = geom::Vec2{point->x, point->y};
    return Step::Continue;
  }
  if (!has_box()) {
    if (enter) return Step::Done;
    if (point) {
      opposite_ = geom::Vec2{point->x, point->y};
      const DocumentSlot* slot = session.current_document();
      // Uses the undivided geometry, since `build` would need the factor that is being looked up
      // here.
      if (const std::optional<double> f =
              new_entity_annotation_factor(session, build_mtext_geometry(settings_, *first_, opposite_, {})))
        annotation_factor_ = f;
      const double dx = point->x - first_->x, dy = point->y - first_->y, r = settings_.rotation;
      // The drag is projected on the text's own axes, as in `build_mtext_geometry`. With a
      // rotation of 90 degrees, a drag of 10,-4 is 4 along and 10 across.
      const double along = std::fabs(dx * std::cos(r) + dy * std::sin(r));
      const double across = std::fabs(dy * std::cos(r) - dx * std::sin(r));
      // Has to follow the factor lookup above: 100 across at a factor of 50 gives 2.
      defined_height_ = across / factor();
      // Drawing units per pixel: a view 10 high on a 500 pixel canvas gives 0.02, so a side under
      // 0.2 makes the box small. The lower bound of 1 keeps a canvas height of 0 out of the
      // division.
      const double pixel =
          (slot ? current_view(*slot).height : 10.0) / std::max(session.canvas_height, 1.0);
      // Compares the undivided sizes, because the pixel size is also in drawing units as shown.
      // One short side is enough.
      small_box_ = !positive_finite(pixel) || along < 10 * pixel || across < 10 * pixel;
    } else if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) {
      option_step_ = mtext_option_keyword(k->text);
      if (!option_step_) return std::unexpected(CommandError::message("Invalid option keyword."));
    }
    return Step::Continue;
  }
  const auto* text = std::get_if<CommandInput::Text>(&in.v);
  if (text && !text->text.empty()) {
    lines_.push_back(text->text);
    return Step::Continue;
  }
  // An empty text line counts as Enter; other kinds of input leave the prompt standing.
  if (!enter && !text) return Step::Continue;
  if (lines_.empty()) return Step::Done;
  auto h = add_entity_to_current_space(session, build(joined(lines_)));
  if (!h) {
    // The command stays at the text prompt after a failure, so the last line is taken back and can
    // be typed again without appearing twice.
    lines_.pop_back();
    return std::unexpected(h.error());
  }
  return Step::Done;
}

std::vector<doc::EntityKind> MTextCommand::preview(Session&, geom::Vec2 p) {
  if (!first_ || has_box() || option_step_) return {};
  const double r = settings_.rotation, c = std::cos(r), s = std::sin(r);
  const geom::Vec2 d{p.x - first_->x, p.y - first_->y};
  // Splits the cursor offset into parts along and across the text. Unrotated from 0,0 to 10,-4,
  // the outline runs 0,0, 10,0, 10,-4, 0,-4.
  const double m = d.x * c + d.y * s, o = -d.x * s + d.y * c;
  const geom::Vec2 a = *first_, b{a.x + m * c, a.y + m * s}, e{b.x - o * s, b.y + o * c}, f{a.x - o * s, a.y + o * c};
  doc::LwPolyline box;
  box.closed = true;
  for (geom::Vec2 v : {a, b, e, f}) box.vertices.push_back(geom::PolyVertex{v, 0.0, 0.0, 0.0});
  return {box};
}

std::optional<TextFrame> MTextCommand::text_frame(Session&) {
  if (!taking_text()) return std::nullopt;
  const doc::MText m = build({});
  // The height is 0 when the box came from a Width option, as only a dragged corner defines one.
  return TextFrame{{m.insert.x, m.insert.y}, m.width, defined_height_.value_or(0.0)};
}

std::optional<TextEditorState> MTextCommand::text_editor(Session& session) {
  if (!taking_text()) return std::nullopt;
  TextEditorState state;
  // Lines already typed at the prompt are included, so the editor opens with them.
  doc::MText m = build(joined(lines_));
  // A box dragged for the text, without sizes of its own and not turned, fixes the width
  // the editor wraps the text at (MTEXTFIT); the height stays the current one.
  if (opposite_ && defined_height_ && !explicit_size_ && !small_box_ && settings_.rotation == 0.0 &&
      session.settings.mtextfit && positive_finite(m.width) && positive_finite(*defined_height_))
    state.fit_box = FitBox{m.width, *defined_height_};
  state.measured_width = measures_width(session);
  // Moves the geometry out, so the width for the fit box has to be read before this.
  state.geometry = std::move(m);
  state.multiline = true;
  return state;
}

StepResult MTextCommand::text_input(Session& session, std::string_view text, std::optional<double> height) {
  if (!taking_text()) return text_input_default();
  if (text.empty()) return Step::Done;
  // The given text replaces the typed lines rather than following them, as the editor was handed
  // those already.
  doc::MText m = build(std::string(text));
  // Set before the width is measured, because the measurement works on this entity with its final
  // height.
  if (height && std::isfinite(*height) && *height > 0.0) m.height = *height;
  // The width the editor showed the text at, measured the same way.
  if (measures_width(session))
    if (const DocumentSlot* slot = session.current_document(); slot && slot->drawing)
      m.width = mtext_fit_width(*slot->drawing, m).value_or(0.0);
  auto h = add_entity_to_current_space(session, std::move(m));
  if (!h) return std::unexpected(h.error());
  return Step::Done;
}

}  // namespace quodra::engine
