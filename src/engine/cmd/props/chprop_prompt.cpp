/*
 * Runs a property dialogue that keeps returning to its property prompt until Enter ends it. A
 * keyword picks the property, the typed value is checked, and apply hands it with the object
 * handles to set_properties, so most changes take effect as they are entered. Elevation is the
 * exception: it is held back and applied by the closing Enter. The dialogue either selects its own
 * objects or starts from handles passed in, in which case it also offers elevation. Two selection
 * helpers keep objects on locked layers out of the chosen set.
 */
#include "engine/cmd/props/chprop_prompt.h"

#include <array>
#include <charconv>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/color_names.h"
#include "doc/drawing_lookup.h"
#include "engine/args/arg_helpers.h"
#include "engine/cmd/props/change_call.h"
#include "engine/cmd/props/property_set.h"
#include "engine/cmd/props/props_internal.h"
#include "engine/session/operations.h"
#include "engine/session/script_watch.h"
#include "engine/session/session.h"
#include "engine/units/unit_parse.h"

namespace quodra::engine {

namespace {

using props_detail::kStandardLineweights;

// Says nothing for a count of zero, so callers can pass their count without a test.
void echo_locked(Session& session, std::size_t n) {
  if (n == 0) return;
  session_echo(session, n == 1 ? std::string("1 was on a locked layer.") : fmt::format("{} were on a locked layer.", n));
}

// SelectObjects and ChooseProperty drive the dialogue, and the others each wait for one value.
// EnterTrueColor is not reached from the property prompt but from the Truecolor keyword at the
// color prompt.
enum class ChpropStep : std::uint8_t {
  SelectObjects, ChooseProperty, EnterColor, EnterTrueColor, EnterLayer, EnterLinetype, EnterLtScale,
  EnterLineweight, EnterThickness, EnterTransparency, EnterElevation,
};

// Gives the color in the form sent to set_properties: an index as a number, a true color as text
// such as "255,128,0", and the rest by display name.
Json color_json_value(const doc::Color& c) {
  if (const auto* i = std::get_if<doc::Color::Index>(&c.v)) return i->value;
  if (const auto* t = std::get_if<doc::Color::True>(&c.v))
    return fmt::format("{},{},{}", t->value.r, t->value.g, t->value.b);
  return doc::color_display_name(c);
}

std::string four_decimals(double v) { return fmt::format("{:.4f}", v); }

class ChpropCommand final : public InteractiveCommand {
 public:
  ChpropCommand() = default;
  // Starting with handles skips the selection step, and this is also the only way in which Elev is
  // offered. The handles are taken as given, with no check for locked layers here.
  ChpropCommand(std::vector<doc::Handle> handles) : handles_(std::move(handles)), offer_elevation_(true) {
    step_ = ChpropStep::ChooseProperty;
  }

  std::string_view name() const override { return "CHPROP"; }

  StepResult start(Session& session) override {
    // A dialogue built from handles is already past selection, and must not have them replaced by
    // the session's selection.
    if (step_ != ChpropStep::SelectObjects) return Step::Continue;
    selection_ = start_unlocked_selection(session);
    if (selection_.done && !selection_.selected.empty()) {
      handles_ = selection_.selected;
      step_ = ChpropStep::ChooseProperty;
    }
    return Step::Continue;
  }

  Prompt prompt(Session& session) override {
    // The number flag chooses between a numeric and a typed answer, never both. When no value is
    // passed the prompt shows no default.
    auto value = [&](std::string_view text, bool number, std::optional<std::string> shown) {
      Prompt p = new_prompt(text, false, number, !number, false, true);
      if (shown) p.default_keyword = std::move(*shown);
      return p;
    };
    switch (step_) {
      case ChpropStep::SelectObjects: return object_selection_prompt(selection_);
      case ChpropStep::ChooseProperty: {
        Prompt p = new_prompt("Enter property to change", false, false, true, false, true);
        p.keywords = keywords();
        // An abbreviation longer than the short form is answered here, not taken as the keyword.
        p.whole_keywords = true;
        return p;
      }
      case ChpropStep::EnterColor: {
        Prompt p = value("New color", false, shared(session, [](const doc::Entity& e) {
                           return base::ascii_to_upper(doc::color_display_name(e.common.color));
                         }));
        p.keywords = {"Truecolor"};
        return p;
      }
      case ChpropStep::EnterTrueColor: return value("Red,Green,Blue", false, std::nullopt);
      case ChpropStep::EnterLayer:
        return value("Enter new layer name", false, shared(session, [](const doc::Entity& e) { return e.common.layer; }));
      case ChpropStep::EnterLinetype:
        return value("Enter new linetype name", false,
                     shared(session, [](const doc::Entity& e) { return e.common.linetype; }));
      case ChpropStep::EnterLtScale:
        return value("Specify new linetype scale", true,
                     shared(session, [](const doc::Entity& e) { return four_decimals(e.common.ltscale()); }));
      case ChpropStep::EnterLineweight:
        return value("Enter new lineweight", false, shared(session, [](const doc::Entity& e) {
                       return doc::lineweight_display_name(e.common.lineweight);
                     }));
      case ChpropStep::EnterThickness:
        return value("Specify new thickness", true,
                     shared(session, [](const doc::Entity& e) { return four_decimals(e.common.thickness()); }));
      case ChpropStep::EnterTransparency: {
        Prompt p = new_prompt("Enter transparency value", false, false, false, false, false);
        if (auto shown = shared(session, [](const doc::Entity& e) {
              return doc::transparency_display_name(e.common.transparency);
            }))
          p.default_keyword = *shown;
        return p;
      }
      // Uses its own default instead of shared, because an object can lack a common z.
      case ChpropStep::EnterElevation: return value("Specify new elevation", true, elevation_default(session));
    }
    return new_prompt("", false, false, false, false, true);
  }

  StepResult input(Session& session, const CommandInput& input) override {
    if (step_ == ChpropStep::SelectObjects) {
      SelectionStep step = unlocked_selection_step(selection_, session, input);
      if (auto* done = std::get_if<SelectionStep::Done>(&step.v)) {
        handles_ = done->handles;
        step_ = ChpropStep::ChooseProperty;
      } else if (std::holds_alternative<SelectionStep::Nothing>(step.v)) {
        set_selection(session, {});
        return Step::Done;
      }
      return Step::Continue;
    }
    const bool enter = std::holds_alternative<CommandInput::Enter>(input.v);
    if (step_ == ChpropStep::ChooseProperty) return choose(session, input, enter);
    // Value prompts take typed answers only; a picked point is passed over and the same prompt
    // stays.
    if (std::holds_alternative<CommandInput::Point>(input.v)) return Step::Continue;
    // Enter at a value prompt leaves the property as it is and goes back to the property prompt.
    // The dialogue itself ends only with Enter at that prompt.
    if (enter) {
      step_ = ChpropStep::ChooseProperty;
      return Step::Continue;
    }
    std::string text;
    if (const auto* k = std::get_if<CommandInput::Keyword>(&input.v)) {
      // Truecolor is a keyword at the color prompt alone. Other keywords fall through and are used
      // as the typed value.
      if (step_ == ChpropStep::EnterColor && k->text == "Truecolor") {
        step_ = ChpropStep::EnterTrueColor;
        return Step::Continue;
      }
      text = k->text;
    } else if (const auto* t = std::get_if<CommandInput::Text>(&input.v)) {
      text = t->text;
    } else {
      return Step::Continue;
    }
    // Blanks at both ends and one leading underscore are removed before the value is read, so
    // "_bylayer" is taken as "bylayer".
    std::string_view typed = base::trim_unicode(text);
    if (typed.starts_with('_')) typed.remove_prefix(1);
    return value(session, std::string(typed));
  }

 private:
  std::vector<std::string> keywords() const {
    if (offer_elevation_) return {"Color", "Elev", "LAyer", "LType", "ltScale", "LWeight", "Thickness", "TRansparency"};
    return {"Color", "LAyer", "LType", "ltScale", "LWeight", "Thickness", "TRansparency"};
  }

  // Gives the value that the objects have in common as text, "varies" as soon as two differ, and
  // none when no object is found. The formatted texts are compared, so linetype scales of 1.00001
  // and 1.00002 both read 1.0000 and count as equal.
  template <class Text>
  std::optional<std::string> shared(Session& session, Text&& text) const {
    const DocumentSlot* slot = session.current_document();
    if (!slot || !slot->drawing) return std::nullopt;
    std::optional<std::string> first;
    for (doc::Handle h : handles_) {
      const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, h);
      if (!e) continue;
      std::string t = text(**e);
      if (!first) first = std::move(t);
      else if (*first != t) return std::string("varies");
    }
    return first;
  }

  // One object without a common z is enough for "varies", be it a sloping line or a kind with no
  // elevation. Otherwise the z values are compared exactly and shown with four decimals; with no
  // objects found the result is 0.0000.
  std::optional<std::string> elevation_default(Session& session) const {
    const DocumentSlot* slot = session.current_document();
    std::optional<double> z;
    bool any = false;
    if (slot && slot->drawing)
      for (doc::Handle h : handles_) {
        const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, h);
        if (!e) continue;
        const CommonZ at = common_elevation((*e)->kind);
        // The any flag guards the read of z, which is empty until the first object has been seen.
        if (!at.z || (any && *z != *at.z)) return std::string("varies");
        z = at.z;
        any = true;
      }
    return four_decimals(z.value_or(0.0));
  }

  // Handles the property prompt. Enter finishes the dialogue, a keyword selects the next step, and
  // other text is refused with a message that depends on how many keywords it could mean.
  StepResult choose(Session& session, const CommandInput& input, bool enter) {
    if (enter) {
      // An elevation entered earlier is written only now. If it was entered more than once, the
      // last value counts, and if the change fails the error is returned before the selection is
      // cleared.
      if (pending_elevation_)
        if (std::expected<void, CommandError> r = change_elevation_reported(session, handles_, *pending_elevation_); !r)
          return std::unexpected(r.error());
      set_selection(session, {});
      return Step::Done;
    }
    if (const auto* k = std::get_if<CommandInput::Keyword>(&input.v)) {
      static constexpr std::pair<std::string_view, ChpropStep> kSteps[] = {
          {"Color", ChpropStep::EnterColor},         {"Elev", ChpropStep::EnterElevation},
          {"LAyer", ChpropStep::EnterLayer},         {"LType", ChpropStep::EnterLinetype},
          {"ltScale", ChpropStep::EnterLtScale},     {"LWeight", ChpropStep::EnterLineweight},
          {"Thickness", ChpropStep::EnterThickness}};
      // Transparency is the starting choice, and the table overrides it. TRansparency is not in
      // the table, so a new keyword needs an entry there or it would lead to the transparency
      // prompt.
      step_ = ChpropStep::EnterTransparency;
      for (const auto& [word, step] : kSteps)
        if (k->text == word) step_ = step;
      return Step::Continue;
    }
    if (const auto* t = std::get_if<CommandInput::Text>(&input.v)) {
      std::string_view typed = base::trim_unicode(t->text);
      while (typed.starts_with('_')) typed.remove_prefix(1);
      const std::string folded = base::ascii_to_lower(typed);
      int starts = 0;
      // Counts the offered keywords that begin with the text, ignoring case. "l" fits LAyer,
      // LType, ltScale and LWeight and is called ambiguous; "x" fits none and is called invalid.
      // Text that fits exactly one also gets the second message, since real keywords arrive as
      // keyword input above.
      for (const std::string& k : keywords())
        if (base::ascii_to_lower(k).starts_with(folded)) ++starts;
      return refuse(session, starts >= 2 ? "Ambiguous response, please clarify..." : "Invalid option keyword.");
    }
    return Step::Continue;
  }

  // A typed answer the prompt cannot take is told and asked again; a script ends there.
  static StepResult refuse(Session& session, std::string message) {
    echo_refused_input(session, std::move(message));
    return Step::Continue;
  }

  // Adds the handles to the one property in values and sends both to set_properties. The step goes
  // back to the property prompt only on success; after an error the same value prompt is still
  // current.
  StepResult apply(Session& session, Json values) {
    Json args = std::move(values);
    Json hexed = Json::array();
    for (doc::Handle h : handles_) hexed.push_back(doc::handle_hex(h));
    args["handles"] = std::move(hexed);
    HandlerResult r = set_properties(session, args);
    if (!r) return std::unexpected(r.error());
    step_ = ChpropStep::ChooseProperty;
    return Step::Continue;
  }

  // Reads the text by the rules of the current step. Input that cannot be used mostly goes through
  // refuse, which leaves step_ alone so that the same prompt comes back, while a good value ends
  // in apply.
  StepResult value(Session& session, const std::string& text) {
    const DocumentSlot* slot = session.current_document();
    switch (step_) {
      case ChpropStep::EnterColor: {
        std::optional<doc::Color> color;
        const bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (digits) {
          // Sixteen bits are enough to tell bad numbers apart: 300 is parsed and then fails the
          // range test, while 70000 overflows and is reported through ec. Either way color stays
          // empty and the answer is refused, as it is for 0.
          std::uint16_t n = 0;
          auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
          if (ec == std::errc() && end == text.data() + text.size() && n >= 1 && n <= 255)
            color = doc::Color::index(static_cast<std::uint8_t>(n));
        } else if (std::optional<doc::Color> c = doc::parse_color(text);
                   c && !std::holds_alternative<doc::Color::True>(c->v)) {
          color = c;
        }
        if (!color) return refuse(session, "Invalid color number.");
        return apply(session, Json{{"color", color_json_value(*color)}});
      }
      case ChpropStep::EnterTrueColor: {
        std::optional<doc::Color> c = doc::parse_color(text);
        // The reverse of the color prompt: names and index colors that parse_color accepts are
        // refused here.
        if (!c || !std::holds_alternative<doc::Color::True>(c->v))
          return refuse(session, "Requires three integers from 0 to 255, separated by commas.");
        return apply(session, Json{{"color", color_json_value(*c)}});
      }
      case ChpropStep::EnterLayer: {
        if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
        // The layer must already exist, as none is created here. The name sent on is the spelling
        // in the drawing and not the typed one.
        const doc::Layer* l = doc::layer_by_name(*slot->drawing, text);
        if (!l) return refuse(session, fmt::format("Cannot find layer \"{}\".", text));
        return apply(session, Json{{"layer", l->name}});
      }
      case ChpropStep::EnterLinetype: {
        if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
        // ByLayer and ByBlock are settled before the table lookup, so they never cause a load from
        // the library.
        if (base::ascii_iequal(text, "bylayer")) return apply(session, Json{{"linetype", "ByLayer"}});
        if (base::ascii_iequal(text, "byblock")) return apply(session, Json{{"linetype", "ByBlock"}});
        const doc::Linetype* lt = doc::linetype_by_name(*slot->drawing, text);
        // A linetype the drawing lacks is loaded from the library when it is there;
        // "*" would load the whole library and still name none.
        if (!lt && text != "*") {
          // The result of the load is dropped on purpose of the lookup that follows: whether the
          // linetype is now in the drawing is what decides.
          if (const CommandSpec* load = find_command(*session.catalog, "linetype"); load && load->handler)
            (void)load->handler(session, Json{{"load", text}});
          // Loading may have replaced the drawing, so the slot is fetched again before the second
          // lookup.
          slot = session.current_document();
          if (slot && slot->drawing) lt = doc::linetype_by_name(*slot->drawing, text);
        }
        if (!lt) return refuse(session, fmt::format("Cannot find linetype \"{}\".", text));
        return apply(session, Json{{"linetype", lt->name}});
      }
      case ChpropStep::EnterLtScale: {
        std::optional<double> v = parse_distance(text);
        // Zero is refused along with negative and non-finite scales.
        if (!v || !std::isfinite(*v) || *v <= 0) return refuse(session, "Requires a positive number.");
        return apply(session, Json{{"ltscale", *v}});
      }
      case ChpropStep::EnterLineweight: {
        // The three words are matched without regard to case and passed on in this spelling; other
        // input must be a number.
        for (std::string_view word : {"ByLayer", "ByBlock", "Default"})
          if (base::ascii_iequal(text, word)) return apply(session, Json{{"lineweight", word}});
        std::optional<double> mm = parse_distance(text);
        if (!mm || !std::isfinite(*mm) || *mm < 0) return refuse(session, "Invalid lineweight.");
        // The standard widths are whole hundredths of a millimetre, so an answer of 0.25 is
        // compared as 25.
        const double hundredths = *mm * 100.0;
        int best = kStandardLineweights.front();
        for (int w : kStandardLineweights)
          if (std::fabs(w - hundredths) < std::fabs(best - hundredths)) best = w;  // ties keep the smaller
        // The small allowance keeps floating-point noise from counting as rounding: 0.29 * 100
        // gives 28.999999999999996 and not 29, and should not cause a message.
        if (std::fabs(best - hundredths) > 1e-9)
          session_echo_string(session, fmt::format("Lineweight rounded to nearest valid value of {:.2f} mm", best / 100.0));
        return apply(session, Json{{"lineweight", best / 100.0}});
      }
      case ChpropStep::EnterThickness: {
        std::optional<double> v = parse_distance(text);
        // Unlike the linetype scale, thickness may be zero or negative; only text that is no
        // number or not finite is refused.
        if (!v || !std::isfinite(*v)) return refuse(session, "Requires a number.");
        return apply(session, Json{{"thickness", *v}});
      }
      case ChpropStep::EnterTransparency: {
        // The text is passed on unparsed and set_properties judges it. Whatever error comes back
        // is replaced by the message below, which names the accepted values.
        StepResult r = apply(session, Json{{"transparency", text}});
        if (!r) return std::unexpected(CommandError::message("Requires ByLayer, ByBlock or an integer from 0 to 90."));
        return r;
      }
      case ChpropStep::EnterElevation: {
        std::optional<double> v = parse_distance(text);
        if (!v || !std::isfinite(*v)) return refuse(session, "Requires a number.");
        // Only remembered here; choose writes it when Enter closes the dialogue. Ending the
        // dialogue in another way leaves the elevations as they were.
        pending_elevation_ = *v;
        step_ = ChpropStep::ChooseProperty;
        return Step::Continue;
      }
      default: return Step::Continue;
    }
  }

  ObjectSelection selection_;
  std::vector<doc::Handle> handles_;
  // Empty means that no elevation was entered, which differs from an entered 0.
  std::optional<double> pending_elevation_;
  bool offer_elevation_ = false;
  ChpropStep step_ = ChpropStep::SelectObjects;
};

}  // namespace

// Drops locked objects from the selection the session already holds. The session's selection is
// rewritten only if something was dropped, so that it agrees with what the command will work on.
// When everything was locked the result is empty, and the callers then prompt for objects.
ObjectSelection start_unlocked_selection(Session& session) {
  ObjectSelection sel = new_object_selection(session);
  std::vector<doc::Handle> kept;
  std::size_t locked = 0;
  for (doc::Handle h : sel.selected) {
    if (entity_is_locked(session, h)) ++locked;
    else kept.push_back(h);
  }
  if (locked) {
    // The list is copied here because it is moved away two lines further on; the other order would
    // leave the selection with a moved-from list.
    sel.selected = kept;
    echo_locked(session, locked);
    set_selection(session, std::move(kept));
  }
  return sel;
}

// Passes one input to the selection step, with locked objects taken out of picks that add. In
// other modes, and for other kinds of input, it goes through unchanged.
SelectionStep unlocked_selection_step(ObjectSelection& selection, Session& session, const CommandInput& input) {
  std::size_t dropped = 0;
  const CommandInput* fed = &input;
  // A placeholder that is replaced when there is something to filter. It is declared at this level
  // because fed may point to it and must stay valid through the call below.
  CommandInput filtered = CommandInput::enter();
  if (const auto* picked = std::get_if<CommandInput::Handles>(&input.v); picked && selection.mode == SelectionMode::Add) {
    std::vector<doc::Handle> kept;
    for (doc::Handle h : picked->handles) {
      if (entity_is_locked(session, h)) ++dropped;
      else kept.push_back(h);
    }
    filtered = CommandInput::handles(std::move(kept));
    fed = &filtered;
  }
  SelectionStep step = select_objects_step(selection, session, *fed);
  // The count is reported after the step has run, so this message follows whatever the step itself
  // echoes.
  echo_locked(session, dropped);
  return step;
}

std::expected<CommandPtr, CommandError> new_chprop_command(Session&) { return std::make_unique<ChpropCommand>(); }

CommandPtr new_change_properties_dialogue(std::vector<doc::Handle> handles) {
  return std::make_unique<ChpropCommand>(std::move(handles));
}

}  // namespace quodra::engine
