// Shared argument readers and result shapers of the structured handlers.
#include "engine/args/arg_helpers.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/extents/extents.h"
#include "engine/args/call_args.h"
#include "engine/session/session.h"

namespace quodra::engine {

using nlohmann::json;

// The key is matched exactly, letter case included.
double json_arg_f64_or(const json& args, std::string_view key, double fallback) {
  if (!args.is_object()) return fallback;
  auto it = args.find(key);
  if (it == args.end() || !it->is_number()) return fallback;
  // The unsigned test has to come first, because is_number_integer is also true for unsigned
  // values; read as signed, 18446744073709551615 would turn into -1. Integers beyond 2^53 may be
  // rounded in the double.
  double v = it->is_number_unsigned()  ? static_cast<double>(it->get<std::uint64_t>())
             : it->is_number_integer() ? static_cast<double>(it->get<std::int64_t>())
                                       : it->get<double>();
  return std::isfinite(v) ? v : fallback;
}

std::expected<doc::Handle, CommandError> handle_arg_value(std::string_view key, const json& value) {
  // The same reading as the handle lists of args_handles, so one handle and a list of
  // them accept the same values.
  if (auto h = json_value_as_handle(value)) return *h;
  return std::unexpected(CommandError::message("`" + std::string(key) + "`: " + display_json_value_ref(value) +
                                               " is not an object handle (a hex string such as \"1A2\")"));
}

// The layer is checked first, so an object on a locked layer stays locked even when it belongs to
// the working set of an open reference edit.
bool entity_is_locked(const Session& session, doc::Handle handle) {
  // `current` may lie past the end of the documents, which means that none is open.
  const DocumentSlot* doc = session.current < session.documents.size() ? &session.documents[session.current] : nullptr;
  if (!doc || !doc->drawing) return false;
  const doc::Drawing& d = *doc->drawing;
  if (const doc::SharedEntity* e = doc::entity_by_handle(d, handle)) {
    // An object whose layer is not in the drawing counts as being on an unlocked one.
    if (const doc::Layer* layer = doc::layer_by_name(d, (*e)->common.layer); layer && layer->locked) return true;
  }
  if (!d.reference_edit) return false;
  // With a reference edit open, whatever is outside its working set is refused, including a handle
  // that no entity has.
  for (doc::Handle h : d.reference_edit->working_set)
    if (h == handle) return false;
  return true;
}

std::uint64_t edit_locked_count(const Session& session, std::span<const doc::Handle> handles) {
  const DocumentSlot* doc = session.current < session.documents.size() ? &session.documents[session.current] : nullptr;
  if (!doc || !doc->drawing) return 0;
  const doc::Drawing& d = *doc->drawing;
  // With no locked layer and no reference edit nothing can be refused, so the lookup for each
  // handle is skipped.
  if (!d.reference_edit && std::none_of(d.layers.begin(), d.layers.end(), [](const doc::Layer& l) { return l.locked; }))
    return 0;
  return std::uint64_t(std::count_if(handles.begin(), handles.end(),
                                     [&](doc::Handle h) { return entity_is_locked(session, h); }));
}

void echo_locked_objects(Session& session, std::uint64_t count) {
  if (count == 1) session_echo(session, "1 object was on a locked layer.");
  if (count > 1) session_echo_string(session, fmt::format("{} objects were on a locked layer.", count));
}

// Locked objects are counted, not treated as an error. With 2B locked, the list 2A, 2B, 2A gives
// 2A, 2A and a count of 1. A handle that cannot be read fails the whole call.
std::expected<UnlockedHandles, CommandError> selection_handles_unlocked(const Session& session, const json& args) {
  auto read = args_handles(session, args);
  if (!read) return std::unexpected(read.error());
  UnlockedHandles out;
  for (doc::Handle h : *read) {
    if (entity_is_locked(session, h))
      ++out.locked;
    else
      out.handles.push_back(h);
  }
  return out;
}

// A count of 0 adds no key and leaves an existing "locked" alone; any other count overwrites it.
json json_set_locked_count(json result, std::uint64_t count) {
  if (count != 0 && result.is_object()) result["locked"] = count;
  return result;
}

// A "mode" sent by the caller is overwritten, so the catalog entry's own mode wins.
json json_with_mode(const json& args, std::string_view mode) {
  json out = args.is_object() ? args : json::object();
  out["mode"] = std::string(mode);
  return out;
}

std::expected<double, CommandError> positive_number(double x) {
  // The bound itself is refused. NaN and the infinities fail isfinite.
  if (std::isfinite(x) && x > 1e-12) return x;
  return std::unexpected(CommandError::message("Requires a positive number."));
}

namespace {

// The midpoint that cannot overflow.
double middle(double lo, double hi) { return (lo < 0) != (hi < 0) ? lo / 2 + hi / 2 : lo + (hi - lo) / 2; }

}  // namespace

// A given base is returned as it is, without a finiteness check. Otherwise only the first handle
// counts, and the others do not move the centre.
std::optional<geom::Vec2> polar_array_base_point(std::optional<geom::Vec2> base, const Session& session,
                                                 const std::vector<doc::Handle>& handles) {
  if (base) return base;
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing || handles.empty()) return std::nullopt;
  const doc::SharedEntity* e = doc::entity_by_handle(*doc->drawing, handles.front());
  if (!e) return std::nullopt;
  const geom::Extents b = doc::entity_extents(*doc->drawing, **e);
  // Negated as a whole so that NaN bounds are refused along with inverted ones: a comparison with
  // NaN is false.
  if (!(b.min.x <= b.max.x && b.min.y <= b.max.y)) return std::nullopt;
  // From -1e308 to 1e308 the difference would overflow, so bounds of unlike sign are halved first
  // and give 0.
  const geom::Vec2 c{middle(b.min.x, b.max.x), middle(b.min.y, b.max.y)};
  // Infinite bounds pass the order test above and are caught here.
  if (!geom::is_finite(c)) return std::nullopt;
  return c;
}

bool json_object_eq(const json& a, const json& b) {
  // This check also lets the cases below read `b` as the type of `a`.
  if (a.type() != b.type()) return false;  // unsigned, signed and float are distinct types
  switch (a.type()) {
    case json::value_t::number_float:
      return a.get<double>() == b.get<double>();
    case json::value_t::array:
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i)
        if (!json_object_eq(a[i], b[i])) return false;
      return true;
    case json::value_t::object: {
      // With equal sizes and unique keys, finding each key of `a` in `b` proves that the key sets
      // match; no second pass is needed. The order of the keys plays no part.
      if (a.size() != b.size()) return false;
      for (auto it = a.begin(); it != a.end(); ++it) {
        auto other = b.find(it.key());
        if (other == b.end() || !json_object_eq(*it, *other)) return false;
      }
      return true;
    }
    default:
      // Both sides have the same type here, so the library's comparison cannot equate an integer
      // with a float.
      return a == b;
  }
}

}  // namespace quodra::engine
