// The linetype call. One call loads (from the library, or from .lin text when `file`
// or `text` is given), then sets the current linetype, then lists; a step that fails
// keeps what the steps before it did.
#include "engine/cmd/styles/linetype_load.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "doc/lin_file.h"
#include "engine/args/call_args.h"
#include "engine/args/result_listings.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/names/wildcard.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Serves one JSON request in up to three steps. A request that names a source goes from
// linetype_api to load_linetype_file, which parses and filters the text, merges each definition
// through apply_linetype, and then calls linetype_api once more without the source keys, so
// setting the current linetype and building the list have a single implementation. A
// LinetypeLoadReport travels along the load and gathers names and warnings. The drawing is opened
// for writing through doc::drawing_make_mut only when there is something to change.
constexpr std::string_view kLinetypeName = "linetype";

bool is_reserved(std::string_view name) {
  const std::string lower = base::ascii_to_lower(name);
  return lower == "continuous" || lower == "bylayer" || lower == "byblock";
}

Json linetype_list_json(const doc::Drawing* drawing) {
  Json loaded = drawing ? linetypes_json(drawing->linetypes) : Json::array();
  Json library = Json::array();
  for (const doc::Linetype& l : doc::standard_linetypes()) library.push_back(l.name);
  return Json{{"library", std::move(library)}, {"loaded", std::move(loaded)}};
}

// A null key counts as absent, but a value of the wrong type counts as present. So {"file": 3}
// goes down the file path and is refused there rather than being passed over.
bool has_source(const Json& args) {
  if (!args.is_object()) return false;
  for (const char* key : {"file", "text"})
    if (auto it = args.find(key); it != args.end() && !it->is_null()) return true;
  return false;
}

HandlerResult load_linetype_file(Session& session, const Json& args) {
  std::expected<std::optional<TextSource>, CommandError> source = text_arg_or_file(kLinetypeName, args, "text", "file");
  if (!source) return std::unexpected(source.error());
  // The outer result carries a read failure; the empty optional inside it means that neither key
  // was given.
  if (!*source) return std::unexpected(invalid_params(kLinetypeName, "`file` or `text` is required"));
  const std::optional<std::string_view> load = arg_str(args, "load");
  const std::string pattern(load ? *load : std::string_view("*"));

  LinetypeLoadReport report;
  const std::vector<doc::Linetype> chosen = select_file_linetypes((*source)->text, pattern, report);
  // Reserved names are already gone here, so a text that defines only CONTINUOUS is refused just
  // like a pattern that matches nothing.
  if (chosen.empty())
    return std::unexpected(
        invalid_params(kLinetypeName, fmt::format("no linetype matching `{}` in {}", pattern, (*source)->label)));
  const bool reload = arg_bool(args, "reload", false);

  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
  for (const doc::Linetype& l : chosen) apply_linetype(d, l, reload, report);

  // All four keys must go. With a source left in, linetype_api would come straight back here
  // without end; with `load` left in, "B, a" would be looked up as one library name and refused,
  // and "*" would load the whole library.
  Json rest = args;
  for (const char* key : {"file", "text", "load", "reload"}) rest.erase(key);
  HandlerResult result = linetype_api(session, rest);
  if (!result) return result;
  (*result)["added"] = report.added;
  (*result)["reloaded"] = report.reloaded;
  (*result)["alreadyLoaded"] = report.already_loaded;
  (*result)["warnings"] = report.warnings;
  return result;
}

}  // namespace

// The first match wins. An index stays good after a push_back, which may move the records.
std::optional<std::size_t> find_linetype(const doc::Drawing& drawing, std::string_view name) {
  for (std::size_t i = 0; i < drawing.linetypes.size(); ++i)
    if (base::ascii_iequal(drawing.linetypes[i].name, name)) return i;
  return std::nullopt;
}

std::vector<doc::Linetype> select_file_linetypes(std::string_view text, std::string_view patterns,
                                                 LinetypeLoadReport& report) {
  doc::ResourceParseReport<doc::Linetype> parsed = doc::parse_lin_file(text);
  for (std::string& w : parsed.warnings) report.warnings.push_back(std::move(w));
  std::vector<std::string_view> pieces;
  // Splits at the commas and trims each piece: "B, a" gives "B" and "a". Empty pieces are dropped,
  // so "," leaves no pattern and nothing is chosen.
  for (std::size_t start = 0;;) {
    const std::size_t comma = patterns.find(',', start);
    const std::string_view piece =
        base::trim_unicode(patterns.substr(start, comma == std::string_view::npos ? patterns.npos : comma - start));
    if (!piece.empty()) pieces.push_back(piece);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  std::vector<doc::Linetype> chosen;
  // The outer loop runs over the definitions, not the patterns. That keeps file order and takes a
  // definition once even when two patterns match it.
  for (doc::Linetype& l : parsed.definitions) {
    bool match = false;
    for (std::string_view p : pieces) match = match || wildcard_match(p, l.name);
    if (!match) continue;
    // Tested after the match, so a reserved name that no pattern asked for gives no warning.
    if (is_reserved(l.name)) {
      report.warnings.push_back(fmt::format("{} is a reserved name; not loaded", l.name));
      continue;
    }
    chosen.push_back(std::move(l));
  }
  return chosen;
}

void apply_linetype(doc::Drawing& drawing, const doc::Linetype& linetype, bool reload, LinetypeLoadReport& report) {
  // The styles are checked before the lookup below, so the warning is given even when the linetype
  // turns out to be loaded already.
  for (const doc::LinetypeElement& e : linetype.elements) {
    if (!e.style) continue;
    const bool known = std::any_of(drawing.text_styles.begin(), drawing.text_styles.end(),
                                   [&](const doc::TextStyle& s) { return base::ascii_iequal(s.name, *e.style); });
    if (!known) {
      report.warnings.push_back(fmt::format("{}: text style {} is not in this drawing; its text uses the default style",
                                            linetype.name, *e.style));
      break;
    }
  }
  if (const std::optional<std::size_t> i = find_linetype(drawing, linetype.name)) {
    doc::Linetype& stored = drawing.linetypes[*i];
    if (!reload) {
      report.already_loaded.push_back(stored.name);
      return;
    }
    report.reloaded.push_back(stored.name);
    // Assigned field by field, because copying the whole record would also overwrite the name: a
    // stored "a" must stay "a" when the text spells it "A".
    stored.description = linetype.description;
    stored.elements = linetype.elements;
    return;
  }
  report.added.push_back(linetype.name);
  drawing.linetypes.push_back(linetype);
}

HandlerResult linetype_api(Session& session, const Json& args) {
  if (has_source(args)) return load_linetype_file(session, args);
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const Json none = Json::object();
  const Json& a = args.is_object() ? args : none;

  // Loading comes before `current`, so {"load": "DASHED", "current": "dashed"} works in one call.
  if (const std::optional<std::string_view> load = arg_str(a, "load")) {
    const bool all = *load == "*";
    std::vector<doc::Linetype> missing;
    // The records come ready for this drawing: with MEASUREMENT at 1 their lengths are 25.4 times
    // larger. Missing ones are gathered first, so a load that adds nothing never opens the drawing
    // for writing.
    for (doc::Linetype& l : doc::standard_linetypes_for(*slot->drawing))
      if ((all || base::ascii_iequal(l.name, *load)) && !find_linetype(*slot->drawing, l.name))
        missing.push_back(std::move(l));
    if (!missing.empty()) {
      doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
      for (doc::Linetype& l : missing) d.linetypes.push_back(std::move(l));
    } else if (!all && !find_linetype(*slot->drawing, *load)) {
      // Nothing missing can mean loaded already or unknown. Only a single name found neither in
      // the library nor in the drawing is an error, so a name that came from a .lin text passes.
      return std::unexpected(
          invalid_params(kLinetypeName, fmt::format("linetype `{}` not found in the library", *load)));
    }
  }

  if (const std::optional<std::string_view> current = arg_str(a, "current")) {
    const std::string lower = base::ascii_to_lower(*current);
    // ByLayer and ByBlock need no record in the drawing; Continuous is looked up like other names.
    if (lower != "bylayer" && lower != "byblock" && !find_linetype(*slot->drawing, *current))
      return std::unexpected(invalid_params(kLinetypeName, fmt::format("linetype `{}` is not loaded", *current)));
    doc::set_header_text(doc::drawing_make_mut(slot->drawing).header, "CELTYPE", *current);
  }
  return linetype_list_json(slot->drawing.get());
}

void list_loaded_linetypes(Session& session) {
  session_echo(session, "Loaded linetypes:");
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return;
  // Names are padded to 20 characters, whatever width a character takes on screen.
  for (const doc::Linetype& l : slot->drawing->linetypes) {
    const std::size_t chars = base::utf8_to_u32(l.name).size();
    // The test keeps the unsigned subtraction from wrapping. A name of 20 or more characters is
    // followed by just the one blank.
    session_echo(session, l.name + std::string(chars < 20 ? 20 - chars : 0, ' ') + " " + l.description);
  }
}

}  // namespace quodra::engine
