// The classic -LAYER command: an option menu whose answers run the layer family's
// structured calls (layer.new, layer.current, layer.set), one option after another
// until Enter.
#include "engine/cmd/layer/layer_options_command.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/color_names.h"
#include "engine/cmd/layer/layer_rules.h"
#include "engine/names/wildcard.h"
#include "engine/plotting/plot_style_names.h"
#include "engine/session/operations.h"
#include "engine/session/script_watch.h"
#include "engine/sysvars/drawing_helpers.h"

namespace quodra::engine {

namespace {

// Upper bound on the names split_pieces returns for one answer; text after the thousandth name is
// not read.
constexpr std::size_t kMaxPieces = 1000;
// Hundredths of a millimetre in ascending order, so 211 is 2.11 mm, the largest value the
// Lineweight step accepts. The ascending order also decides which value wins a tie there.
constexpr std::uint16_t kStandardLineweights[] = {0,  5,  9,  13, 15, 18, 20,  25,  30,  35,  40,  50,
                                                  53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

// What the next answer will be read as. Idle is the option menu; the others are the question that
// follows an option.
enum class State {
  Idle, List, Make, Set, New, RenameOld, RenameNew, Color, TrueColor, Linetype, Lineweight, Transparency, Plot,
  PlotStyle, Description, NameList, ConfirmOff
};

// The layer property waiting for a list of names. The first six carry their value in the option
// itself, the others take it from value_.
enum class Pending { On, Off, Freeze, Thaw, Lock, Unlock, Color, Linetype, Lineweight, Transparency, Plot, PlotStyle,
                     Description };

// The pointer is borrowed from the open document and is null when there is no document or it has
// no drawing.
const doc::Drawing* drawing_of(const Session& session) {
  const DocumentSlot* doc = session.current_document();
  return doc && doc->drawing ? doc->drawing.get() : nullptr;
}

std::string current_layer_name(const Session& session) {
  const doc::Drawing* d = drawing_of(session);
  // Without a drawing the name falls back to "0", so prompts can still be built; the steps that
  // need a drawing check for one themselves.
  return d ? current_layer_of(*d) : std::string("0");
}

// The styles a layer can take where the user works: those of the current layout's named
// plot style table (model space: none given).
std::optional<std::vector<std::string>> current_plot_style_names(const Session& session) {
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::nullopt;
  const std::optional<std::string_view> layout =
      doc->current_layout ? std::optional<std::string_view>(*doc->current_layout) : std::nullopt;
  return available_plot_style_names(*doc->drawing, layout);
}

// Splits at commas, trims each piece and drops the empty ones: "A, ,B" gives "A" and "B". Without
// a comma, substr takes the whole rest and the loop ends after it.
std::vector<std::string> split_pieces(std::string_view text) {
  std::vector<std::string> out;
  while (out.size() < kMaxPieces) {
    const std::size_t comma = text.find(',');
    const std::string_view piece = base::trim_unicode(text.substr(0, comma));
    if (!piece.empty()) out.emplace_back(piece);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return out;
}

std::optional<double> number_text(std::string_view t) {
  t = base::trim_unicode(t);
  double v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // The whole text must be consumed, so "0.5x" fails because parsing stops before the x.
  // from_chars also reads "inf" and "nan", which isfinite turns away.
  if (t.empty() || ec != std::errc() || p != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string rgb_text(doc::Rgb c) { return fmt::format("{},{},{}", c.r, c.g, c.b); }

// Digits with at most one leading '+': "-0", "1e1" and "40.0" are not transparency values.
std::optional<unsigned> whole_number_text(std::string_view t) {
  // from_chars takes no plus sign, so one is removed by hand: "+40" gives 40, while "++40" still
  // fails on the second sign.
  if (t.starts_with('+')) t.remove_prefix(1);
  unsigned v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
  return v;
}

// "PStyle" joins the option list at the position (right after "Plot") when the drawing
// has plot styles to offer.
void insert_pstyle_option(std::vector<std::string>& keywords, std::size_t position) {
  // The position is capped at the list's size because inserting past the end is undefined. The
  // menu calls this while "Plot" is still the last word, so the size is the place right after it.
  keywords.insert(keywords.begin() + static_cast<std::ptrdiff_t>(std::min(position, keywords.size())), "PStyle");
}

// A state machine in which state_ selects both the prompt and the reading of the next answer. The
// menu picks an option, option_step checks its value and stores it with to_name_list, name_list
// turns the typed patterns into layer names, and apply sends one layer.set call per layer. Control
// then returns to the menu, where Enter ends the command.
class LayerOptionsCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return "-LAYER"; }

  StepResult start(Session& session) override {
    session_echo_string(session, fmt::format("Current layer:  \"{}\"", current_layer_name(session)));
    return Step::Continue;
  }

  Prompt prompt(Session& session) override {
    // A blank ends a name, a name list or a value here, as at any other prompt, so that
    // "-LAYER N WIRES C 1 WIRES" reads as a script line reads. Only a description, which
    // is a sentence, takes the whole line.
    auto text = [](std::string_view t) { return new_prompt(t, false, false, true, false, true); };
    // The defaults shown in these prompts are filled in again by option_step and name_list when
    // the answer is empty ("*", "Continuous", "0", "Plot", "Normal", the current layer), so a
    // default has to be changed in both places.
    switch (state_) {
      case State::Idle: {
        std::vector<std::string> kw{"?",     "Make", "Set",   "New",  "Rename",       "ON",     "OFF",
                                    "Color", "Ltype", "LWeight", "TRansparency", "MATerial", "Plot"};
        if (current_plot_style_names(session)) insert_pstyle_option(kw, kw.size());
        for (const char* k : {"Freeze", "Thaw", "LOck", "Unlock", "stAte", "Description", "rEconcile"}) kw.push_back(k);
        return prompt_with_keywords(new_prompt("Enter an option", false, false, false, false, true), kw);
      }
      case State::List: return prompt_with_default(text("Enter layer name(s) to list"), "*");
      case State::Make:
        return prompt_with_default(text("Enter name for new layer (becomes the current layer)"),
                                   current_layer_name(session));
      case State::Set: return text("Enter layer name to make current");
      case State::New: return text("Enter name list for new layer(s)");
      case State::RenameOld: return text("Enter old layer name");
      case State::RenameNew: return text("Enter new layer name");
      case State::Color:
        return prompt_with_keywords(text("Enter color name or number (1-255)"), {"Truecolor", "COlorbook"});
      case State::TrueColor: return text("Red, Green, Blue");
      case State::Linetype:
        return prompt_with_default(prompt_with_keywords(text("Enter a loaded linetype name"), {"?"}), "Continuous");
      case State::Lineweight: return text("Enter lineweight (0.0mm - 2.11mm)");
      case State::Transparency: return prompt_with_default(text("Enter transparency value (0-90)"), "0");
      case State::Plot:
        return prompt_with_default(
            prompt_with_keywords(new_prompt("Enter a plotting preference", false, false, false, false, true),
                                 {"Plot", "No"}),
            "Plot");
      case State::PlotStyle: return prompt_with_default(prompt_with_keywords(text("Enter plot style"), {"?"}), "Normal");
      case State::Description: {
        Prompt p = text("Enter layer description");
        p.literal_text = true;
        return p;
      }
      case State::NameList: {
        auto [t, current_default] = layer_name_list_prompt();
        Prompt p = text(t);
        return current_default ? prompt_with_default(p, current_layer_name(session)) : p;
      }
      case State::ConfirmOff:
        return prompt_with_default(
            prompt_with_keywords(
                new_prompt(fmt::format("Really want layer \"{}\" (the CURRENT layer) off?", current_layer_name(session)),
                           false, false, false, false, true),
                {"Yes", "No"}),
            "N");
    }
    return text("");
  }

  StepResult input(Session& session, const CommandInput& in) override {
    if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
    const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
    const auto* kw = std::get_if<CommandInput::Keyword>(&in.v);
    const auto* tx = std::get_if<CommandInput::Text>(&in.v);
    // At the menu a keyword and typed text take different paths. An input that is neither, and not
    // Enter, arrives as a null word and is refused as an invalid option.
    if (state_ == State::Idle) return menu(session, enter, kw ? &kw->text : tx ? &tx->text : nullptr, kw != nullptr);
    // The state goes back to Idle before the answer is handled, so a step that assigns nothing
    // returns to the menu, even when it fails. A step that wants another answer must set state_
    // itself: a bad lineweight asks again, an unknown linetype goes back to the menu.
    const State taken = std::exchange(state_, State::Idle);
    std::optional<std::string> text;
    if (kw) text = kw->text;
    else if (tx) text = tx->text;
    return option_step(session, taken, text, enter);
  }

 private:
  StepResult menu(Session& session, bool enter, const std::string* word, bool is_keyword) {
    if (enter) return Step::Done;
    std::optional<std::string> k;
    // Typed text is matched against the very prompt the user sees, so the words offered and
    // accepted stay the same, PStyle included. This runs only in the Idle state, so prompt()
    // builds the menu here.
    if (word) k = is_keyword ? *word : match_prompt_keyword(prompt(session), *word);
    if (!k) return std::unexpected(CommandError::message("Invalid option keyword."));
    // Options that ask a question of their own first. The words must equal those in the Idle
    // prompt apart from ASCII case, or the option falls through to the message at the end.
    static const std::pair<const char*, State> kStates[] = {
        {"?", State::List},           {"Make", State::Make},   {"Set", State::Set},
        {"New", State::New},          {"Rename", State::RenameOld}, {"Color", State::Color},
        {"Ltype", State::Linetype},   {"LWeight", State::Lineweight}, {"TRansparency", State::Transparency},
        {"Plot", State::Plot},        {"Description", State::Description}};
    for (const auto& [word_, next] : kStates)
      if (base::ascii_iequal(*k, word_)) {
        state_ = next;
        return Step::Continue;
      }
    // On/off options need no value and go straight to the layer names.
    static const std::pair<const char*, Pending> kFlags[] = {{"ON", Pending::On},         {"OFF", Pending::Off},
                                                             {"Freeze", Pending::Freeze}, {"Thaw", Pending::Thaw},
                                                             {"LOck", Pending::Lock},     {"Unlock", Pending::Unlock}};
    for (const auto& [word_, option] : kFlags)
      if (base::ascii_iequal(*k, word_)) {
        pending_ = option;
        // Clears the value left by an earlier option; apply writes a fixed true or false for these
        // six.
        value_ = Json();
        state_ = State::NameList;
        return Step::Continue;
      }
    // Checked again here because a ready-made keyword is taken as it comes, without being matched
    // against the prompt.
    if (base::ascii_iequal(*k, "PStyle") && current_plot_style_names(session)) {
      state_ = State::PlotStyle;
      return Step::Continue;
    }
    // Reached by menu words that neither table holds, such as MATerial; state_ is still Idle, so
    // the menu is asked again.
    return std::unexpected(CommandError::message(fmt::format("-LAYER {} is not available yet.", *k)));
  }

  // The prompt text, and whether Enter stands for the current layer: true for options that carry a
  // value, false for the on/off ones. name_list relies on the same flag. The get calls throw on a
  // wrong JSON type, so to_name_list must have stored a string for linetype and plot style and a
  // number for lineweight and transparency.
  std::pair<std::string, bool> layer_name_list_prompt() const {
    switch (pending_) {
      case Pending::On: return {"Enter name list of layer(s) to turn on", false};
      case Pending::Off: return {"Enter name list of layer(s) to turn off", false};
      case Pending::Freeze: return {"Enter name list of layer(s) to freeze", false};
      case Pending::Thaw: return {"Enter name list of layer(s) to thaw", false};
      case Pending::Lock: return {"Enter name list of layer(s) to lock", false};
      case Pending::Unlock: return {"Enter name list of layer(s) to unlock", false};
      case Pending::Color: return {fmt::format("Enter name list of layer(s) for color {}", color_text_), true};
      case Pending::Linetype:
        return {fmt::format("Enter name list of layer(s) for linetype \"{}\"", value_.get<std::string>()), true};
      case Pending::Lineweight:
        return {fmt::format("Enter name list of layer(s) for lineweight {:.2f}mm", value_.get<double>()), true};
      case Pending::Transparency:
        return {fmt::format("Enter name list of layer(s) for transparency {}%", value_.get<int>()), true};
      case Pending::Plot: return {"Enter layer name(s) for this plot preference", true};
      case Pending::PlotStyle:
        return {fmt::format("Enter name list of layer(s) for plot style \"{}\"", value_.get<std::string>()), true};
      case Pending::Description: return {"Enter name list of layer(s) to apply description", true};
    }
    return {"", false};
  }

  // Sets the property, its value and the state together, since the next prompt reads all three. It
  // works only after input() has reset the state, which would otherwise overwrite NameList.
  void to_name_list(Pending p, Json value) {
    pending_ = p;
    value_ = std::move(value);
    state_ = State::NameList;
  }

  // Echoes a structured call's failure as refused input; the option menu goes on either way.
  static void run(Session& session, std::string_view id, const Json& args) {
    // A failure is not passed back to the caller, so in a run over several layers one refusal does
    // not stop the rest.
    auto r = run_catalog_handler(session, id, args);
    if (!r) echo_refused_input(session, step_error_text(r.error()));
    else echo_result_message(session, *r);
  }

  // Handles the answer to the question that was open. Most steps use the trimmed text; New and
  // Description read the raw one. An absent answer and a blank one both become empty text, and
  // only name_list looks at enter to tell them apart.
  StepResult option_step(Session& session, State taken, const std::optional<std::string>& raw, bool enter) {
    const std::string text = raw ? std::string(base::trim_unicode(*raw)) : std::string();
    const doc::Drawing* d = drawing_of(session);
    auto need_drawing = [&]() -> StepResult { return std::unexpected(CommandError::no_active_document()); };
    switch (taken) {
      case State::Idle: return Step::Continue;
      case State::List: return list(session, text.empty() ? "*" : text);
      case State::Make: {
        if (!d) return need_drawing();
        const std::string name = text.empty() ? current_layer_name(session) : text;
        // A name that already exists is made current instead of being created again. An empty
        // answer stands for the current layer, so it normally ends up here.
        if (find_layer(*d, name)) run(session, "layer.current", Json{{"name", name}});
        else run(session, "layer.new", Json{{"name", name}, {"current", true}});
        return Step::Continue;
      }
      case State::Set:
        if (text.empty()) return Step::Continue;
        if (!d) return need_drawing();
        if (!find_layer(*d, text)) return std::unexpected(CommandError::message(fmt::format("Cannot find layer \"{}\".", text)));
        run(session, "layer.current", Json{{"name", text}});
        return Step::Continue;
      case State::New:
        if (!d) return need_drawing();
        // Each name is a separate call, so "A,,B" creates two layers and a refused A does not keep
        // B from being tried.
        for (const std::string& n : split_pieces(raw.value_or(""))) run(session, "layer.new", Json{{"name", n}});
        return Step::Continue;
      case State::RenameOld: {
        if (text.empty()) return Step::Continue;
        if (!d) return need_drawing();
        const doc::Layer* l = find_layer(*d, text);
        if (!l) return std::unexpected(CommandError::message(fmt::format("Cannot find layer \"{}\".", text)));
        // Keeps a copy of the name as the layer record spells it, because the new name only comes
        // with the next input.
        rename_from_ = l->name;
        state_ = State::RenameNew;
        return Step::Continue;
      }
      case State::RenameNew:
        if (text.empty()) return Step::Continue;
        run(session, "layer.set", Json{{"name", rename_from_}, {"newName", text}});
        return Step::Continue;
      case State::Color: {
        // Outside the menu, input() does not match typed text against the keywords, so the short
        // forms are compared by hand here, as they are for Plot, No and Yes.
        if (base::ascii_iequal(text, "Truecolor") || base::ascii_iequal(text, "t")) {
          state_ = State::TrueColor;
          return Step::Continue;
        }
        if (base::ascii_iequal(text, "COlorbook") || base::ascii_iequal(text, "co")) {
          return std::unexpected(CommandError::message("Color books are not available yet."));
        }
        // An index or a true colour typed straight away (10,20,30) both go on.
        const std::optional<doc::Color> c = doc::parse_color(text);
        const auto* index = c ? std::get_if<doc::Color::Index>(&c->v) : nullptr;
        const auto* rgb = c ? std::get_if<doc::Color::True>(&c->v) : nullptr;
        // Index 0 and results that are neither an index nor a true colour are refused, and the
        // same question is asked again.
        if ((!index || index->value == 0) && !rgb) {
          state_ = State::Color;
          return std::unexpected(CommandError::message("Enter a color name or a number from 1 to 255."));
        }
        color_text_ = index ? std::to_string(index->value) : rgb_text(rgb->value);
        // The value goes on as text, "5" or "10,20,30", and color_text_ keeps the same string for
        // the next prompt.
        to_name_list(Pending::Color, color_text_);
        return Step::Continue;
      }
      case State::TrueColor: {
        // Three values or a hexadecimal colour; an index is not a true colour.
        const std::optional<doc::Color> c = doc::parse_color(text);
        const auto* rgb = c ? std::get_if<doc::Color::True>(&c->v) : nullptr;
        if (!rgb) {
          state_ = State::TrueColor;
          return std::unexpected(CommandError::message("Enter three values from 0 to 255, separated by commas."));
        }
        color_text_ = rgb_text(rgb->value);
        to_name_list(Pending::Color, color_text_);
        return Step::Continue;
      }
      case State::Linetype: {
        if (!d) return need_drawing();
        if (text == "?") {
          std::vector<std::string> names;
          for (const doc::Linetype& lt : d->linetypes) names.push_back(lt.name);
          session_echo(session, "Loaded linetypes: " + joined_names(names));
          // Listing is not an answer, so the same question is put again.
          state_ = State::Linetype;
          return Step::Continue;
        }
        const std::string name = text.empty() ? "Continuous" : text;
        // ByLayer and ByBlock are records of the table but no linetype a layer can have.
        const auto it = std::find_if(d->linetypes.begin(), d->linetypes.end(),
                                     [&](const doc::Linetype& lt) { return layer_name_equal(lt.name, name); });
        if (it == d->linetypes.end() || base::ascii_iequal(it->name, "ByLayer") || base::ascii_iequal(it->name, "ByBlock"))
          return std::unexpected(CommandError::message(
              fmt::format("Linetype \"{}\" is not loaded. Load it with the LINETYPE command.", name)));
        // Passes on the table's spelling of the name, not the typed one.
        to_name_list(Pending::Linetype, it->name);
        return Step::Continue;
      }
      case State::Lineweight: {
        std::string_view t = text;
        // The unit is optional and must be in lower case. number_text trims what is left, so "0.30
        // mm" reads as 0.3.
        if (t.ends_with("mm")) t.remove_suffix(2);
        const auto mm = number_text(t);
        if (!mm || *mm < 0 || *mm > 2.11) {
          state_ = State::Lineweight;
          return std::unexpected(CommandError::message("Enter a lineweight from 0.0mm to 2.11mm."));
        }
        std::uint16_t best = 0;
        // Snaps to the nearest standard value. 0.27 mm is 27, which is 2 from 25 and 3 from 30, so
        // it becomes 0.25. On a tie the strict comparison keeps the smaller value: 0.45 mm lies 5
        // from both 40 and 50 and becomes 0.40.
        for (std::uint16_t w : kStandardLineweights)
          if (std::abs(w - *mm * 100) < std::abs(best - *mm * 100)) best = w;
        to_name_list(Pending::Lineweight, best / 100.0);
        return Step::Continue;
      }
      case State::Transparency: {
        // Enter gives 0. Signs and fractions fail in whole_number_text, so only the upper limit is
        // left to check.
        const auto v = text.empty() ? std::optional<unsigned>(0) : whole_number_text(text);
        if (!v || *v > 90) {
          state_ = State::Transparency;
          return std::unexpected(CommandError::message("Enter a transparency value from 0 to 90."));
        }
        to_name_list(Pending::Transparency, static_cast<int>(*v));
        return Step::Continue;
      }
      case State::Plot: {
        if (text.empty() || base::ascii_iequal(text, "Plot") || base::ascii_iequal(text, "p")) {
          to_name_list(Pending::Plot, true);
        } else if (base::ascii_iequal(text, "No") || base::ascii_iequal(text, "n")) {
          to_name_list(Pending::Plot, false);
        } else {
          state_ = State::Plot;
          return std::unexpected(CommandError::message("Enter Plot or No."));
        }
        return Step::Continue;
      }
      case State::PlotStyle: {
        // The menu opens this step only when there are names to offer; the fallback covers a
        // drawing that is no longer there when the answer arrives.
        const auto names = current_plot_style_names(session).value_or(std::vector<std::string>{"Normal"});
        if (text == "?") {
          session_echo(session, "Plot styles: " + joined_names(names));
          state_ = State::PlotStyle;
          return Step::Continue;
        }
        const std::string style = text.empty() ? "Normal" : text;
        const auto found = base::find_named_ci(names, style);
        if (!found) {
          state_ = State::PlotStyle;
          return std::unexpected(CommandError::message(
              fmt::format("Plot style \"{}\" is not in the plot style table. Enter ? to list the styles.", style)));
        }
        to_name_list(Pending::PlotStyle, names[*found]);
        return Step::Continue;
      }
      case State::Description:
        // The untrimmed text is kept, so spaces at either end stay in the description. An empty
        // answer goes on as an empty string.
        to_name_list(Pending::Description, raw.value_or(""));
        return Step::Continue;
      case State::NameList: return name_list(session, text, enter);
      case State::ConfirmOff: {
        const bool yes = base::ascii_iequal(text, "Yes") || base::ascii_iequal(text, "y");
        // Takes the parked list out, so nothing of it is left for a later Off.
        std::vector<std::string> names = std::exchange(off_names_, {});
        // Anything but yes spares just the current layer; the others named are still turned off.
        // With 0 current and the list 0, WALLS, DOORS, answering No turns off WALLS and DOORS.
        if (!yes) {
          const std::string current = current_layer_name(session);
          std::erase_if(names, [&](const std::string& n) { return layer_name_equal(n, current); });
        }
        apply(session, names);
        return Step::Continue;
      }
    }
    return Step::Continue;
  }

  // Turns a comma list of names and wildcards into layer names without duplicates, ordered by
  // piece and then by the drawing's table. With layers 0, WALLS and WIRES, "WI*,W*" gives WIRES,
  // WALLS. The names are copies, so the list does not depend on the layer records while apply
  // changes them.
  std::vector<std::string> resolve_patterns(Session& session, std::string_view text) {
    std::vector<std::string> out;
    const doc::Drawing* d = drawing_of(session);
    if (!d) return out;
    std::vector<std::string> missing;
    for (const std::string& piece : split_pieces(text)) {
      bool any = false;
      for (const doc::Layer& l : d->layers) {
        if (!wildcard_match(piece, l.name)) continue;
        // Set before the duplicate test, so a piece whose layers were all collected by an earlier
        // piece is not reported as missing.
        any = true;
        if (std::none_of(out.begin(), out.end(), [&](const std::string& n) { return layer_name_equal(n, l.name); }))
          out.push_back(l.name);
      }
      if (!any) missing.push_back(piece);
    }
    for (const std::string& m : missing) echo_refused_input(session, fmt::format("Cannot find layer \"{}\".", m));
    return out;
  }

  StepResult name_list(Session& session, const std::string& text, bool enter) {
    if (!drawing_of(session)) return std::unexpected(CommandError::no_active_document());
    const bool current_default = layer_name_list_prompt().second;
    std::string typed = text;
    if (typed.empty()) {
      // Only a real Enter on an option that carries a value takes the current layer. Any other
      // empty answer returns to the menu and changes nothing.
      if (!current_default || !enter) return Step::Continue;
      typed = current_layer_name(session);
    }
    std::vector<std::string> names = resolve_patterns(session, typed);
    const std::string current = current_layer_name(session);
    const bool has_current =
        std::any_of(names.begin(), names.end(), [&](const std::string& n) { return layer_name_equal(n, current); });
    // Turning off the current layer needs a confirmation, so the whole list waits in off_names_
    // and no layer is changed yet. pending_ stays Off until the answer comes.
    if (pending_ == Pending::Off && has_current) {
      off_names_ = std::move(names);
      state_ = State::ConfirmOff;
      return Step::Continue;
    }
    // Freezing has no such question: the current layer is dropped from the list with a message and
    // the rest are frozen.
    if (pending_ == Pending::Freeze && has_current) {
      session_echo_string(session, fmt::format("Cannot freeze layer \"{}\". It is the CURRENT layer.", current));
      std::erase_if(names, [&](const std::string& n) { return layer_name_equal(n, current); });
    }
    apply(session, names);
    return Step::Continue;
  }

  // Each call carries the name and one property, so the layer's other settings are not mentioned
  // in it. pending_ and value_ are only read here and stay the same for every name.
  void apply(Session& session, const std::vector<std::string>& names) {
    for (const std::string& n : names) {
      Json args{{"name", n}};
      switch (pending_) {
        case Pending::On: args["on"] = true; break;
        case Pending::Off: args["on"] = false; break;
        case Pending::Freeze: args["frozen"] = true; break;
        case Pending::Thaw: args["frozen"] = false; break;
        case Pending::Lock: args["locked"] = true; break;
        case Pending::Unlock: args["locked"] = false; break;
        case Pending::Color: args["color"] = value_; break;
        case Pending::Linetype: args["linetype"] = value_; break;
        case Pending::Lineweight: args["lineweight"] = value_; break;
        case Pending::Transparency: args["transparency"] = value_; break;
        case Pending::Plot: args["plot"] = value_; break;
        case Pending::PlotStyle: args["plotStyle"] = value_; break;
        case Pending::Description: args["description"] = value_; break;
      }
      run(session, "layer.set", args);
    }
  }

  StepResult list(Session& session, std::string_view patterns) {
    const doc::Drawing* d = drawing_of(session);
    if (!d) return std::unexpected(CommandError::no_active_document());
    const bool styles = current_plot_style_names(session).has_value();
    // With named plot styles the sixth column starts at character 92 of every line.
    auto row = [&](std::string_view name, std::string_view state, std::string_view color, std::string_view linetype,
                   std::string_view lineweight, std::string_view style) {
      // The widths 24, 26, 10 and 14 plus four spaces make 78, so the lineweight starts at
      // character 79. Padding to 90 and one more space puts the style at 92.
      std::string line = fmt::format("{:<24} {:<26} {:<10} {:<14} {}", name, state, color, linetype, lineweight);
      if (styles) line = fmt::format("{:<90} {}", line, style);
      return line;
    };
    std::string out = row("Layer name", "State", "Color", "Linetype", "Lineweight", "Plot style");
    for (const std::string& n : resolve_patterns(session, patterns)) {
      const doc::Layer* l = find_layer(*d, n);
      // resolve_patterns returns names, not records, so each is looked up again and skipped if
      // nothing is found.
      if (!l) continue;
      std::string state = fmt::format("{} {} {}{}", l->on ? "On" : "Off", l->frozen ? "Frozen" : "Thawed",
                                      l->locked ? "Locked" : "Unlocked", l->plot ? "" : " No plot");
      out += "\n" + row(l->name, state, doc::color_display_name(l->color), l->linetype,
                        doc::lineweight_display_name(l->lineweight), l->plot_style);
    }
    out += fmt::format("\nCurrent layer:  \"{}\"", current_layer_of(*d));
    // The table goes out as one message, so its rows stay together.
    echo_result_message(session, Json{{"message", out}});
    return Step::Continue;
  }

  State state_ = State::Idle;
  // Meaningful from the moment a list of names is asked for until apply has run, including the
  // wait in ConfirmOff.
  Pending pending_ = Pending::On;
  // The value for pending_, in the JSON type layer.set is given; null for the on/off options.
  Json value_;
  std::string color_text_;
  // Set by RenameOld and read by RenameNew, the step that directly follows it.
  std::string rename_from_;
  // Filled only while ConfirmOff waits for its answer.
  std::vector<std::string> off_names_;
};

}  // namespace

// Every start of the command gets a new object, so no state or half-entered value carries over
// from an earlier run.
std::expected<CommandPtr, CommandError> layer_options_command_factory(Session&) {
  return CommandPtr(std::make_unique<LayerOptionsCommand>());
}

}  // namespace quodra::engine
