// Importing survey point files, and the survey point data of POINTs.
#include "engine/cmd/survey/survey_import.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/args/call_args.h"
#include "engine/cmd/survey/survey_inputs.h"
#include "engine/cmd/survey/survey_output.h"
#include "engine/session/current_properties.h"
#include "engine/files/file_access.h"
#include "engine/names/layer_names.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

constexpr std::string_view kSurveyImportCmd = "surveyimport";
constexpr std::string_view kForbiddenLayerChars = "<>/\\\":;?*|,=`";

// Covers the C0 controls, DEL and the C1 range up to U+009F. The C1 characters take two bytes in
// UTF-8, which matters to the length count in survey_xdata_text.
bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// A view of the argument's text: `data` may hold a whole 64 MiB file, which is read in
// place rather than copied.
std::expected<std::optional<std::string_view>, CommandError> survey_text_argument(const Json& args,
                                                                                  std::string_view key,
                                                                                  std::string_view what) {
  // An absent key and a null both give an empty optional, while an empty string counts as given.
  // The view points into `args`, which must outlive it.
  auto it = args.find(std::string(key));
  if (it == args.end() || it->is_null()) return std::nullopt;
  if (!it->is_string())
    return std::unexpected(invalid_params(kSurveyImportCmd, fmt::format("`{}` must be {}, as text", key, what)));
  return std::string_view(it->get_ref<const std::string&>());
}

// Every ill-formed sequence becomes one "?", so a file in a single-byte code page still
// reads, with its accented letters lost.
std::string repair_utf8(std::string bytes) {
  if (base::is_valid_utf8(bytes)) return bytes;
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t start = i;
    const char32_t c = base::next_code_point(bytes, i);
    const std::string_view sequence(bytes.data() + start, i - start);
    // A decoded U+FFFD marks an ill-formed sequence unless the bytes are the encoding of U+FFFD
    // itself, in which case the file really holds that character and it is kept.
    if (c == 0xFFFD && sequence != "\xEF\xBF\xBD") {
      out += '?';
    } else {
      out += sequence;
    }
  }
  return out;
}

}  // namespace

// The limit is checked before a character is added, so none is cut in half. With 254 letters
// followed by a two-byte é the total would be 256, so the text ends after the letters.
std::string survey_xdata_text(std::string_view text) {
  text = base::trim_unicode(text);
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    const char32_t c = base::next_code_point(text, i);
    // A control character counts as one byte whatever its encoded length, because a single space
    // replaces it.
    const std::size_t length = is_control(c) ? 1 : i - start;
    if (out.size() + length > 255) break;
    if (is_control(c)) {
      out += ' ';
    } else {
      out.append(text.substr(start, i - start));
    }
  }
  // The second trim is needed because the cut, or a control turned into a space, can leave blanks
  // at the end.
  return std::string(base::trim_unicode(out));
}

// Finds the application's section by its 1001 tag, ignoring case and surrounding blanks, and takes
// its first two 1000 strings by position. An empty optional means that there is no such section; a
// section without strings gives two empty fields.
std::optional<SurveyPointData> survey_point_data(const doc::Common& common) {
  const auto& x = common.xdata();
  std::size_t i = 0;
  while (i < x.size() && !(x[i].code == 1001 && base::ascii_iequal(base::trim_unicode(x[i].value), kSurveyApp))) ++i;
  if (i == x.size()) return std::nullopt;
  SurveyPointData data;
  // `next` moves from number to description and then to null, which ends the loop. A following
  // 1001 tag ends it earlier, so strings of another application are not picked up.
  std::string* next = &data.number;
  for (++i; i < x.size() && x[i].code != 1001 && next; ++i) {
    if (x[i].code != 1000) continue;
    *next = x[i].value;
    next = next == &data.number ? &data.description : nullptr;
  }
  return data;
}

doc::EntityKind survey_label_text(std::string_view text_style, doc::Vec3 position, std::string_view number,
                                  std::string_view description) {
  std::string contents;
  const std::string level = survey::format_survey_number(position.z);
  for (std::string_view part : {number, std::string_view(level), description}) {
    // Empty parts are left out together with their separator, so a point without number and
    // description is labelled with its level alone, such as "-0.500".
    if (part.empty()) continue;
    if (!contents.empty()) contents += "  ";
    contents += part;
  }
  doc::Text t;
  // The label sits a quarter unit right of and below the point, at the same level: a point at 100,
  // 200 has its label at 100.25, 199.75.
  t.insert = {position.x + 0.25, position.y - 0.25, position.z};
  t.height = 0.5;
  t.value = std::move(contents);
  t.style = std::string(text_style);
  return t;
}

std::expected<survey::SurveyPointOrder, CommandError> survey_order_argument(std::string_view command,
                                                                            const Json& args) {
  auto it = args.find("order");
  if (it == args.end() || it->is_null()) return survey::SurveyPointOrder::PENZD;
  // A value that isn't a string and a name that isn't known both fall through to the same error,
  // which lists the accepted orders.
  if (it->is_string())
    if (auto o = survey::survey_point_order_from_name(it->get_ref<const std::string&>())) return *o;
  return std::unexpected(
      invalid_params(command, fmt::format("`order` must be one of {}", survey::survey_point_order_names())));
}

std::expected<std::string, CommandError> layer_from_args(std::string_view command, const Json& args,
                                                         std::string_view fallback) {
  auto it = args.find("layer");
  // The fallback is returned as it is, without the checks below, so the caller must pass a usable
  // name.
  if (it == args.end() || it->is_null()) return std::string(fallback);
  auto bad = [&] {
    std::string chars;
    for (char c : kForbiddenLayerChars) {
      if (!chars.empty()) chars += ' ';
      chars += c;
    }
    return std::unexpected(invalid_params(
        command, "`layer` must be a layer name: not empty, at most 255 characters, none of " + chars));
  };
  if (!it->is_string()) return bad();
  // Trimming comes before the checks, so a name of blanks is refused as empty and " pts " becomes
  // "pts".
  const std::string_view name = base::trim_unicode(it->get_ref<const std::string&>());
  // The limit counts characters, not bytes: a name in another script has as many.
  if (!layer_name_characters_valid(name) || base::utf8_to_u32(name).size() > 255) return bad();
  return std::string(name);
}

std::expected<std::string, CommandError> read_survey_file(const Session& session, std::string_view path) {
  // The size limit is handed to the reader, which also decides on access. A failure names the path
  // as it was given, even when that is empty.
  auto bytes = read_file_unless_assistant(absolute_path(session, std::filesystem::path(std::string(path))),
                                          survey::MAX_SURVEY_FILE_BYTES);
  if (!bytes)
    return std::unexpected(CommandError::message(fmt::format("Can't read the survey file {}: {}", path, bytes.error().message)));
  return repair_utf8(std::move(*bytes));
}

// Parses the text and builds all entities before the drawing is touched, so a text without usable
// points leaves it unchanged. The entities are then added in one call, and the units follow only
// if that succeeded.
HandlerResult import_survey_points(Session& session, std::string_view text, const SurveyImportOptions& options) {
  auto file = survey::parse_survey_points(text, options.order);
  if (!file) return std::unexpected(CommandError::message("Nothing imported: " + file.error().text()));
  const std::string style = current_textstyle_name(session);

  std::vector<SurveyEntity> items;
  items.reserve(file->points.size() * (options.label ? 2 : 1));
  for (const survey::SurveyPoint& p : file->points) {
    const std::string number = survey_xdata_text(p.number.value_or(""));
    const std::string description = survey_xdata_text(p.description.value_or(""));
    const doc::Vec3 at{p.easting, p.northing, p.level};
    // The label goes in ahead of its point and carries no extended data, so the number and
    // description are stored once, on the POINT.
    if (options.label) items.emplace_back(survey_label_text(style, at, number, description), base::ThinVec<doc::RawTag>{});
    base::ThinVec<doc::RawTag> x;
    x.push_back({1001, std::string(kSurveyApp)});
    // Both strings are written even when empty. survey_point_data reads them by position, and a
    // missing number would make the description be taken for it.
    x.push_back({1000, number});
    x.push_back({1000, description});
    items.emplace_back(doc::Point{at}, std::move(x));
  }

  DocumentSlot* slot = session.current_document();
  // Checked here because the header is read below, before add_survey_entities gets to run.
  if (options.metres && !slot) return std::unexpected(CommandError::no_active_document());
  bool set_units = false;
  if (options.metres) {
    const doc::HeaderValue* v = doc::header_var(slot->drawing->header, "INSUNITS");
    // A missing INSUNITS, or one that can't be read as an integer, also counts as not being metres
    // (6). If it is 6 already, nothing is written and `units_set` stays false.
    set_units = !v || doc::header_value_as_int(*v) != std::optional<std::int64_t>(6);
  }
  auto handles = add_survey_entities(session, options.layer, doc::Color::index(7), std::move(items));
  if (!handles) return std::unexpected(handles.error());
  // The slot is looked up again after the entities are added, so that the header is written to the
  // document as it is now. A failed add has returned by this point with INSUNITS untouched.
  slot = session.current_document();
  if (set_units) doc::set_header_var(doc::drawing_make_mut(slot->drawing).header, "INSUNITS", doc::HeaderValue{std::int64_t{6}});

  const std::size_t count = file->points.size();
  std::string message = fmt::format("Imported {} survey point{} on layer {}", count, plural(count), options.layer);
  // The number of skipped lines comes from `bad_row_count`; just the first rejected line is
  // quoted, and the result carries the listed rows in `first_skipped`.
  if (!file->bad_rows.empty())
    message += fmt::format("; {} line{} skipped (line {}: {})", file->bad_row_count, plural(file->bad_row_count),
                           file->bad_rows[0].line, file->bad_rows[0].message);
  if (set_units) message += "; the drawing's units are now metres";
  Json result{{"count", count},
              {"skipped", file->bad_row_count},
              {"first_skipped", rejected_line_rows(file->bad_rows)},
              {"handles_count", handles->size()},
              {"units_set", set_units},
              {"message", std::move(message)}};
  // Must come after the units are set: an import that has just switched the drawing to metres then
  // gets no warning about other units.
  return add_units_note(session, std::move(result));
}

Json rejected_line_rows(std::span<const survey::BadRow> rows) {
  Json out = Json::array();
  for (const survey::BadRow& b : rows) out.push_back(Json{{"line", b.line}, {"reason", b.message}});
  return out;
}

HandlerResult surveyimport_handler(Session& session, const Json& raw) {
  // Arguments that are not an object are treated as an empty one, which ends in the message that
  // `path` or `data` is required. The object is static so that the reference to it stays valid.
  static const Json kNoArguments = Json::object();
  const Json& args = raw.is_object() ? raw : kNoArguments;
  SurveyImportOptions options;
  // Arguments are read in a fixed order and the first fault is returned, so a bad `order` is named
  // even when there is also nothing to import. The drawing isn't changed until all of them have
  // passed.
  auto order = survey_order_argument(kSurveyImportCmd, args);
  if (!order) return std::unexpected(order.error());
  options.order = *order;
  auto label = arg_optional_bool(kSurveyImportCmd, args, "label", true);
  if (!label) return std::unexpected(label.error());
  options.label = *label;
  auto metres = arg_optional_bool(kSurveyImportCmd, args, "metres", false);
  if (!metres) return std::unexpected(metres.error());
  options.metres = *metres;
  auto layer = layer_from_args(kSurveyImportCmd, args, kSurveyPointsLayer);
  if (!layer) return std::unexpected(layer.error());
  options.layer = std::move(*layer);
  auto path = survey_text_argument(args, "path", "the survey file's name");
  if (!path) return std::unexpected(path.error());
  auto data = survey_text_argument(args, "data", "the survey file's text");
  if (!data) return std::unexpected(data.error());
  // This tests whether the arguments were given, not whether they hold text: an empty `path`
  // beside `data` is still refused as both.
  if (*path && *data) return std::unexpected(invalid_params(kSurveyImportCmd, "give `path` or `data`, not both"));
  if (!*path && !*data)
    return std::unexpected(invalid_params(kSurveyImportCmd, "`path` (a survey file) or `data` (its text) is required"));
  // Gives `data` the same limit as a file has in read_survey_file. A text of exactly that size is
  // accepted.
  if (*data && (*data)->size() > survey::MAX_SURVEY_FILE_BYTES)
    return std::unexpected(invalid_params(
        kSurveyImportCmd,
        fmt::format("`data` is longer than the {} bytes a survey file may have", survey::MAX_SURVEY_FILE_BYTES)));
  if (*data) return import_survey_points(session, **data, options);
  auto read = read_survey_file(session, **path);
  if (!read) return std::unexpected(read.error());
  return import_survey_points(session, *read, options);
}

}  // namespace quodra::engine
