/*
 * Decides whether a tool call's arguments are fit to send, and narrows a command list by a text
 * filter. check_tool_arguments looks for the required keys first and then hands each property that
 * is present to value_matches_schema, which calls itself for array items; the first failure ends
 * the check with its message. On the filter side, filter_command_list lower-cases the needle once
 * and passes it down through command_entry_matches, so the comparison lower-cases only the text.
 * No state is kept between calls.
 */
#include "mcp/tool_arguments.h"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"

namespace quodra::mcp {

namespace {

// A limit that is not a whole, non-negative number is ignored: 2.0 gives 2, while -1 and 2.5 give
// none.
std::optional<std::uint64_t> item_count(const Json& schema, const char* key) {
  auto it = schema.find(key);
  if (it == schema.end() || !it->is_number()) return std::nullopt;
  double d = it->get<double>();
  if (!std::isfinite(d) || d < 0 || d != std::floor(d)) return std::nullopt;
  return static_cast<std::uint64_t>(d);
}

}  // namespace

bool value_matches_schema(const Json& value, const Json& schema) {
  if (!schema.is_object()) return true;
  if (auto t = schema.find("type"); t != schema.end() && t->is_string()) {
    const std::string& type = t->get_ref<const std::string&>();
    // Stays true for a type name not listed here, so such a type restricts nothing. An integer may
    // be written as a float: 16.0 and 1e3 pass, 2.5 does not.
    bool ok = true;
    if (type == "array") ok = value.is_array();
    else if (type == "boolean") ok = value.is_boolean();
    else if (type == "string") ok = value.is_string();
    else if (type == "number") ok = value.is_number();
    else if (type == "object") ok = value.is_object();
    else if (type == "integer") ok = value.is_number() && std::floor(value.get<double>()) == value.get<double>();
    if (!ok) return false;
  }
  if (auto m = schema.find("minimum"); m != schema.end() && m->is_number() && value.is_number())
    if (value.get<double>() < m->get<double>()) return false;
  if (value.is_array()) {
    if (auto n = item_count(schema, "minItems"); n && value.size() < *n) return false;
    if (auto n = item_count(schema, "maxItems"); n && value.size() > *n) return false;
    if (auto items = schema.find("items"); items != schema.end() && !items->is_null())
      for (const Json& e : value)
        if (!value_matches_schema(e, *items)) return false;
  }
  return true;
}

std::expected<Json, std::string> check_tool_arguments(std::string_view tool, const Json* schema,
                                                      const Json& arguments) {
  if (!schema) return std::unexpected(fmt::format("unknown tool `{}`", tool));
  if (!arguments.is_null() && !arguments.is_object())
    return std::unexpected(fmt::format("`arguments` of `{}` must be an object", tool));
  // Works on a copy that is also the result; keys the schema does not name stay in it.
  Json args = arguments.is_null() ? Json::object() : arguments;
  if (!schema->is_object()) return args;
  if (auto req = schema->find("required"); req != schema->end() && req->is_array())
    for (const Json& key : *req) {
      if (!key.is_string()) continue;
      auto a = args.find(key.get<std::string>());
      // Null counts as missing, so it is refused here for a required key and skipped below for an
      // optional one.
      if (a == args.end() || a->is_null())
        return std::unexpected(fmt::format("`{}` needs `{}`", tool, key.get<std::string>()));
    }
  // Properties come in key order, so when width and height are both bad, height is the one
  // reported.
  if (auto props = schema->find("properties"); props != schema->end() && props->is_object())
    for (auto it = props->begin(); it != props->end(); ++it) {
      auto a = args.find(it.key());
      if (a == args.end() || a->is_null()) continue;
      if (!value_matches_schema(*a, it.value()))
        return std::unexpected(fmt::format("`{}` of `{}` must match {}", it.key(), tool,
                                           it.value().dump(-1, ' ', false, Json::error_handler_t::replace)));
    }
  return args;
}

// A needle with A to Z in it cannot match, because the text is lower-cased and the needle is not.
// An empty needle matches any text.
bool contains_ignoring_ascii_case(std::string_view text, std::string_view needle) {
  return base::ascii_to_lower(text).find(needle) != std::string::npos;
}

bool command_entry_matches(const Json& entry, std::string_view needle) {
  if (!entry.is_object()) return false;
  // Values that are not strings, such as a number among the aliases, are passed over.
  auto text_contains = [&](const Json& v) {
    return v.is_string() && contains_ignoring_ascii_case(v.get_ref<const std::string&>(), needle);
  };
  for (const char* key : {"id", "label"})
    if (auto it = entry.find(key); it != entry.end() && text_contains(*it)) return true;
  if (auto aliases = entry.find("aliases"); aliases != entry.end() && aliases->is_array())
    for (const Json& alias : *aliases)
      if (text_contains(alias)) return true;
  return false;
}

Json filter_command_list(const Json& arguments, const Json& commands) {
  if (!arguments.is_object() || !commands.is_array()) return commands;
  auto filter = arguments.find("filter");
  if (filter == arguments.end() || !filter->is_string()) return commands;
  std::string needle = base::ascii_to_lower(filter->get_ref<const std::string&>());
  Json kept = Json::array();
  for (const Json& entry : commands)
    if (command_entry_matches(entry, needle)) kept.push_back(entry);
  return kept;
}

}  // namespace quodra::mcp
