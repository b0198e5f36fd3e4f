// OVERKILL's structured handler (JSON options) and its interactive command (select,
// then an option menu, then the run).
#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>

#include "base/ascii.h"
#include "engine/args/call_args.h"
#include "engine/cmd/file/overkill.h"
#include "engine/selection/object_selection.h"
#include "engine/session/operations.h"
#include "engine/units/unit_parse.h"

namespace quodra::engine {

namespace {

// Offers two ways into run_overkill that fill the same OverkillOptions. The handler reads
// everything from one JSON object, checks it and runs at once. The interactive command moves
// through numbered stages: selection, a menu, and one stage per option that leads back to the
// menu, until Done starts the run. Both apply the same tolerance range and report through
// overkill_message.
constexpr std::array<std::string_view, kOverkillPropertyCount> kPropertyNames = {
    "color", "layer", "linetype", "ltscale", "lineweight", "thickness", "transparency", "plotStyle"};
// Both tables are indexed by OverkillProperty and must keep its order, since a position found here
// goes straight into the ignore array.
constexpr std::array<std::string_view, kOverkillPropertyCount> kPropertyKeywords = {
    "Color", "LAyer", "LType", "LTScale", "LWeight", "THickness", "TRansparency", "PLotstyle"};
constexpr std::string_view kToleranceRange = "tolerance must be a number from 0 to 1000000";

CommandError overkill_error(std::string message) {
  return CommandError::invalid_params("overkill", std::move(message));
}

}  // namespace

// An absent or null key keeps its default, and arguments that are not an object mean all defaults.
// Every check comes before the run, so a rejected call changes nothing in the drawing.
HandlerResult overkill_handler(Session& session, const Json& args) {
  OverkillOptions options;
  std::optional<std::vector<doc::Handle>> handles;
  if (args.is_object()) {
    if (auto it = args.find("tolerance"); it != args.end() && !it->is_null()) {
      if (!it->is_number()) return std::unexpected(overkill_error("`tolerance` must be a number"));
      const double t = it->get<double>();
      if (!std::isfinite(t) || t < 0 || t > 1000000)
        return std::unexpected(overkill_error(std::string(kToleranceRange)));
      options.tolerance = t;
    }
    if (auto it = args.find("ignore"); it != args.end() && !it->is_null()) {
      if (!it->is_array())
        return std::unexpected(overkill_error("`ignore` must be a list of property names, got " + it->dump()));
      for (const Json& item : *it) {
        // Names match without regard to case. A single unknown entry or one that is not a string
        // rejects the whole call, rather than comparing more properties than the caller expects.
        std::optional<std::size_t> found;
        if (item.is_string())
          for (std::size_t p = 0; p < kPropertyNames.size() && !found; ++p)
            if (base::ascii_iequal(item.get_ref<const std::string&>(), kPropertyNames[p])) found = p;
        if (!found) return std::unexpected(overkill_error("`ignore`: unknown property " + item.dump()));
        options.ignore[*found] = true;
      }
    }
    // Pairs each JSON key with the option it sets, so a new boolean option needs only a new row
    // here.
    struct Flag {
      const char* key;
      bool* field;
    } flags[] = {{"plines", &options.plines},
                 {"partialOverlap", &options.partial_overlap},
                 {"endToEnd", &options.end_to_end},
                 {"associativity", &options.associativity}};
    for (const Flag& f : flags) {
      auto it = args.find(f.key);
      if (it == args.end() || it->is_null()) continue;
      if (!it->is_boolean())
        return std::unexpected(overkill_error("`" + std::string(f.key) + "` must be true or false"));
      *f.field = it->get<bool>();
    }
    // Without this key handles stays empty as an optional, which run_overkill takes as the whole
    // current space.
    if (auto it = args.find("handles"); it != args.end() && !it->is_null()) {
      auto read = args_handles(session, args);
      if (!read) return std::unexpected(read.error());
      handles = std::move(*read);
    }
  }
  auto counts = run_overkill(session, handles, options);
  if (!counts) return std::unexpected(counts.error());
  Json result = Json::object();
  // Polyline segments are left out of this sum because they are vertices removed from objects that
  // stay. With 2 duplicates, 3 overlaps and 4 segments, deleted is 5.
  result["deleted"] = counts->duplicates + counts->overlapping;
  result["duplicates"] = counts->duplicates;
  result["message"] = overkill_message(*counts);
  result["overlapping"] = counts->overlapping;
  result["segments"] = counts->segments;
  return result;
}

namespace {

// The shortest plain decimal that reads back to the value, never in exponent form.
std::string plain_decimal(double v) {
  // Adds decimals until the text reads back to exactly v. For 1e-6, zero to five decimals read
  // back as 0, and six give 0.000001.
  for (int digits = 0; digits <= 30; ++digits) {
    char buf[128];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, digits);
    if (ec != std::errc()) break;
    double back = 0;
    std::from_chars(buf, end, back);
    if (back == v) return std::string(buf, end);
  }
  // Reached when 30 decimals do not suffice, or when the text did not fit the buffer, in which
  // case the result may be 0.
  char buf[128];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// Changes ASCII letters only, which covers the keyword tables it is compared with.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// prompt and input both switch on stage_, so their cases must stay in step: 0 selects objects, 1
// is the menu, 2 the ignore list, 3 the tolerance, and 4 to 7 the yes/no options in menu order.
class OverkillCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return "OVERKILL"; }

  StepResult start(Session& session) override {
    selection_ = new_object_selection(session);
    // A selection that is already complete skips stage 0 and opens the menu directly.
    if (selection_.done && !selection_.selected.empty()) {
      handles_ = selection_.selected;
      stage_ = 1;
    }
    return Step::Continue;
  }

  Prompt prompt(Session&) override {
    auto yes_no = [&](std::string_view text, bool value) {
      Prompt p = new_prompt(text, false, false, true, false, true);
      p.keywords = {"Yes", "No"};
      p.default_keyword = value ? "Yes" : "No";
      return p;
    };
    switch (stage_) {
      case 0:
        return object_selection_prompt(selection_);
      case 1: {
        Prompt p = new_prompt("Enter an option to change", false, false, true, false, true);
        p.keywords = {"Done", "Ignore", "tOlerance", "Plines", "parTial overlap", "Endtoend", "Associativity"};
        p.default_keyword = "Done";
        return p;
      }
      case 2: {
        std::string ignored;
        // Lists the properties now ignored, so the user can see the effect of each toggle when the
        // prompt returns.
        for (std::size_t i = 0; i < kOverkillPropertyCount; ++i)
          if (options_.ignore[i]) ignored += (ignored.empty() ? "" : ", ") + std::string(kPropertyKeywords[i]);
        Prompt p = new_prompt("Property to ignore or compare again (ignored: " + (ignored.empty() ? "None" : ignored) + ")",
                              false, false, true, false, true);
        p.keywords = {"None", "All"};
        for (auto k : kPropertyKeywords) p.keywords.emplace_back(k);
        // Done is offered only as the default here; input accepts the word as well as Enter to go
        // back to the menu.
        p.default_keyword = "Done";
        return p;
      }
      case 3: {
        Prompt p = new_prompt("Specify tolerance", false, true, true, false, true);
        p.default_keyword = plain_decimal(options_.tolerance);
        return p;
      }
      case 4:
        return yes_no("Optimize segments within polylines", options_.plines);
      case 5:
        return yes_no("Combine collinear objects that partially overlap", options_.partial_overlap);
      case 6:
        return yes_no("Combine collinear objects that meet end to end", options_.end_to_end);
      default:
        return yes_no("Keep associative objects", options_.associativity);
    }
  }

  StepResult input(Session& session, const CommandInput& input) override {
    // Selection needs the raw input, such as picks, so it is served before anything is reduced to
    // text.
    if (stage_ == 0) return select(session, input);
    const bool enter = std::holds_alternative<CommandInput::Enter>(input.v);
    // Typed text and chosen keywords are treated alike, in lower case. For other kinds of input
    // text stays empty and equals no word below.
    std::optional<std::string> text;
    if (const auto* t = std::get_if<CommandInput::Text>(&input.v)) text = lower(t->text);
    if (const auto* k = std::get_if<CommandInput::Keyword>(&input.v)) text = lower(k->text);
    auto invalid = [&](std::string message = "Invalid option keyword.") -> StepResult {
      return std::unexpected(CommandError::message(message));
    };
    switch (stage_) {
      case 1: {
        if (enter || text == "done") return run(session);
        if (!text) return Step::Continue;
        // The position plus 2 is the stage to open, so this order must follow the stages: partial
        // overlap at position 3 opens stage 5. Entries are the full menu keywords in lower case.
        static constexpr std::string_view options[] = {"ignore", "tolerance", "plines", "partial overlap", "endtoend",
                                                       "associativity"};
        for (std::size_t i = 0; i < std::size(options); ++i)
          if (*text == options[i]) {
            stage_ = static_cast<int>(i) + 2;
            return Step::Continue;
          }
        return invalid();
      }
      case 2: {
        if (enter || text == "done") {
          stage_ = 1;
          return Step::Continue;
        }
        if (!text) return Step::Continue;
        if (*text == "all") options_.ignore.fill(true);
        else if (*text == "none") options_.ignore.fill(false);
        else {
          // Accepts the menu keyword or the JSON name, so both ltype and linetype work. Naming a
          // property again turns it back on for comparison, and the stage stays open for further
          // changes.
          for (std::size_t i = 0; i < kOverkillPropertyCount; ++i)
            if (*text == lower(kPropertyKeywords[i]) || *text == lower(kPropertyNames[i])) {
              options_.ignore[i] = !options_.ignore[i];
              return Step::Continue;
            }
          return invalid();
        }
        return Step::Continue;
      }
      case 3: {
        if (enter) {
          stage_ = 1;
          return Step::Continue;
        }
        if (!text) return Step::Continue;
        auto value = parse_distance(*text);
        // An error leaves stage_ unchanged, so the tolerance can be entered again and the old
        // value remains.
        if (!value) return invalid("Requires a number.");
        if (!std::isfinite(*value) || *value < 0 || *value > 1000000) return invalid(std::string(kToleranceRange));
        options_.tolerance = *value;
        stage_ = 1;
        return Step::Continue;
      }
      default: {
        // Stages 4 to 7 share this code and differ only in the option they write. Enter keeps the
        // current value.
        bool* field = stage_ == 4 ? &options_.plines
                      : stage_ == 5 ? &options_.partial_overlap
                      : stage_ == 6 ? &options_.end_to_end
                                    : &options_.associativity;
        if (enter) {
          stage_ = 1;
          return Step::Continue;
        }
        if (text == "y" || text == "yes") *field = true;
        else if (text == "n" || text == "no") *field = false;
        else return invalid();
        stage_ = 1;
        return Step::Continue;
      }
    }
  }

 private:
  // A finished selection moves on to the menu, and a selection that yields nothing ends the
  // command without a run. Other results leave the stage at 0 for more input.
  StepResult select(Session& session, const CommandInput& input) {
    SelectionStep step = select_objects_step(selection_, session, input);
    if (auto* done = std::get_if<SelectionStep::Done>(&step.v)) {
      handles_ = done->handles;
      stage_ = 1;
      return Step::Continue;
    }
    if (std::holds_alternative<SelectionStep::Nothing>(step.v)) return Step::Done;
    return Step::Continue;
  }

  StepResult run(Session& session) {
    // The handles are always passed as a list, so unlike the handler this command never widens to
    // the whole space.
    auto counts = run_overkill(session, handles_, options_);
    if (!counts) return std::unexpected(counts.error());
    const std::string message = overkill_message(*counts);
    std::size_t start = 0;
    // Echoes the message one line at a time. After the last line start becomes size + 1, which
    // ends the loop.
    while (start <= message.size()) {
      std::size_t end = message.find('\n', start);
      if (end == std::string::npos) end = message.size();
      session_echo(session, std::string_view(message).substr(start, end - start));
      start = end + 1;
    }
    // The selection is cleared because it may name objects that the run has just deleted.
    set_selection(session, {});
    return Step::Done;
  }

  ObjectSelection selection_;
  std::vector<doc::Handle> handles_;
  OverkillOptions options_;
  int stage_ = 0;
};

}  // namespace

std::expected<CommandPtr, CommandError> new_overkill_command(Session&) { return std::make_unique<OverkillCommand>(); }

}  // namespace quodra::engine
