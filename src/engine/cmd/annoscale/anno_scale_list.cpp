// The annotation scale list.
#include "engine/cmd/annoscale/anno_scale_list.h"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/anno_scales.h"
#include "doc/header_vars.h"
#include "engine/annotation/annotation_scales.h"
#include "engine/args/call_args.h"
#include "engine/session/session.h"
#include "engine/units/unit_parse.h"

namespace quodra::engine {

namespace {

// Keeps a drawing's list of annotation scales: reading ratios, adding, deleting, resetting and
// reporting. scalelistedit_api reads all its arguments first, then runs reset, deletes and add in
// that order on the slot's drawing, and puts the earlier drawing back if a step refuses. The add
// and delete helpers finish their checks before they touch the list, and names compare with ASCII
// case ignored. anno_scales_in_use ties the list to the objects: it decides what a delete refuses
// and what a reset carries over.
constexpr std::string_view kId = "scalelistedit";

// The finite test is there for infinity; NaN already fails `v > 0`.
bool positive_finite(double v) { return std::isfinite(v) && v > 0; }

bool has_scale_named(const std::vector<doc::AnnoScale>& list, std::string_view name) {
  for (const doc::AnnoScale& s : list)
    if (base::ascii_iequal(s.name, name)) return true;
  return false;
}

// JSON has no form for NaN or infinity, so such a unit is reported as null.
Json number_or_null(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

}  // namespace

std::optional<std::pair<double, double>> parse_scale_ratio(std::string_view text) {
  std::size_t at = text.find(':');
  if (at == std::string_view::npos) at = text.find('=');
  if (at == std::string_view::npos) return std::nullopt;
  // Both sides go through the distance parser, so feet and inches work: `1/4"=1'` gives 0.25 and
  // 12. Only the first separator splits the text; a second one stays in the right side.
  const std::optional<double> paper = parse_distance(base::trim_unicode(text.substr(0, at)));
  const std::optional<double> drawing = parse_distance(base::trim_unicode(text.substr(at + 1)));
  if (!paper || !drawing || !positive_finite(*paper) || !positive_finite(*drawing)) return std::nullopt;
  return std::pair{*paper, *drawing};
}

std::expected<void, CommandError> add_anno_scale(doc::Drawing& d, std::string_view name, double paper, double drawing) {
  const std::string_view trimmed = base::trim_unicode(name);
  // The length is counted in code points after trimming, not in bytes: 255 two-byte letters take
  // 510 bytes and still pass.
  const std::size_t chars = base::utf8_to_u32(trimmed).size();
  if (chars < 1 || chars > 255) return std::unexpected(invalid_params_str(kId, "a scale name has 1 to 255 characters"));
  if (!positive_finite(paper) || !positive_finite(drawing))
    return std::unexpected(invalid_params_str(kId, "paper and drawing units must be positive"));
  if (has_scale_named(d.scales, trimmed))
    return std::unexpected(invalid_params(kId, fmt::format("a scale named `{}` already exists", trimmed)));
  if (d.scales.size() >= kScaleLimit) return std::unexpected(invalid_params_str(kId, "the scale list is full"));
  d.scales.push_back({std::string(trimmed), paper, drawing});
  return {};
}

std::vector<doc::AnnoScale> anno_scales_in_use(const doc::Drawing& d) {
  // The current scale goes in first, so the result is never empty and the size limit cannot push
  // that scale out.
  std::vector<doc::AnnoScale> out{doc::current_anno_scale(d)};
  auto walk = [&](const doc::EntityStore& store) {
    store.for_each([&](const doc::Entity& e) {
      if (!doc::takes_anno_scales(e.kind)) return;
      // The first scale of a name wins; a later one with the same name but other units is dropped.
      // At the limit the walk goes on but adds nothing.
      for (const doc::AnnoScale& s : e.common.anno_scales())
        if (out.size() < kScaleLimit && !has_scale_named(out, s.name)) out.push_back(s);
    });
  };
  walk(d.model);
  for (const doc::DrawingLayout& l : d.layouts) walk(l.entities);
  return out;
}

std::expected<void, CommandError> delete_anno_scale(doc::Drawing& d, std::string_view name) {
  const std::string_view trimmed = base::trim_unicode(name);
  const doc::AnnoScale* hit = nullptr;
  for (const doc::AnnoScale& s : d.scales)
    if (base::ascii_iequal(s.name, trimmed)) {
      hit = &s;
      break;
    }
  if (!hit) return std::unexpected(invalid_params(kId, fmt::format("`{}` is not in the scale list", name)));
  // A copy, because `hit` points into d.scales and the erase below moves that vector's elements
  // while it compares names. It also gives the messages the list's own spelling.
  const std::string stored = hit->name;
  // Tested before the scales in use, whose first entry is the current scale: the other way round,
  // the refusal would blame annotative objects.
  if (base::ascii_iequal(stored, doc::current_anno_scale(d).name))
    return std::unexpected(invalid_params(kId, fmt::format("`{}` is the current annotation scale", stored)));
  if (has_scale_named(anno_scales_in_use(d), stored))
    return std::unexpected(invalid_params(kId, fmt::format("`{}` is used by annotative objects", stored)));
  // Erases by name and not by position, so entries that share the name in another case go
  // together.
  std::erase_if(d.scales, [&](const doc::AnnoScale& s) { return base::ascii_iequal(s.name, stored); });
  return {};
}

void reset_anno_scales(doc::Drawing& d, bool metric) {
  std::vector<doc::AnnoScale> fresh = metric ? doc::default_anno_scales() : doc::default_and_imperial_anno_scales();
  // The fresh list is built aside, so the scales in use are worked out while the old list is still
  // in place. Where a standard scale has the same name, its units replace those of the one in use.
  for (const doc::AnnoScale& s : anno_scales_in_use(d))
    if (!has_scale_named(fresh, s.name)) fresh.push_back(s);
  d.scales = std::move(fresh);
}

Json scale_list_result(const doc::Drawing& d) {
  Json scales = Json::array();
  for (const doc::AnnoScale& s : d.scales)
    scales.push_back({{"name", s.name}, {"paperUnits", number_or_null(s.paper_units)},
                      {"drawingUnits", number_or_null(s.drawing_units)}});
  return Json{{"scales", std::move(scales)}, {"current", doc::current_anno_scale(d).name}};
}

void echo_anno_scale_list(Session& session) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return;
  for (const std::string& line : scale_list_lines(slot->drawing->scales)) session_echo(session, line);
}

HandlerResult scalelistedit_api(Session& session, const Json& args) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  // Matters only for `reset: true`: MEASUREMENT 1 picks the metric list, a missing variable or
  // another value the full one.
  const doc::HeaderValue* m = doc::header_var(slot->drawing->header, "MEASUREMENT");
  const bool metric_default = m && doc::header_value_as_int(*m) == std::optional<std::int64_t>(1);

  std::optional<bool> reset;  // the metric list when true
  const bool object = args.is_object();
  if (object)
    if (auto it = args.find("reset"); it != args.end() && !it->is_null()) {
      if (it->is_boolean()) {
        // `reset: false` is accepted and leaves the optional empty, which means no reset; a stored
        // false would mean the full list.
        if (it->get<bool>()) reset = metric_default;
      } else if (it->is_string() && base::ascii_iequal(it->get_ref<const std::string&>(), "metric")) {
        reset = true;
      } else if (it->is_string() && base::ascii_iequal(it->get_ref<const std::string&>(), "imperial")) {
        reset = false;
      } else {
        return std::unexpected(invalid_params_str(kId, "`reset` is true, \"metric\" or \"imperial\""));
      }
    }
  const Json* del = nullptr;
  if (object)
    if (auto it = args.find("delete"); it != args.end()) del = &*it;
  auto deletes = scale_name_list_arg(kId, del);
  if (!deletes) return std::unexpected(deletes.error());

  struct Add {
    std::string name;
    double paper = 0, drawing = 0;
  };
  std::optional<Add> add;
  if (object)
    if (auto it = args.find("add"); it != args.end() && !it->is_null()) {
      // `contains` has to come before the subscript: on a const JSON object, operator[] with a
      // missing key is undefined.
      if (!it->is_object() || !it->contains("name") || !(*it)["name"].is_string())
        return std::unexpected(invalid_params_str(kId, "`add.name` is required"));
      Add a{(*it)["name"].get<std::string>()};
      // A string ratio takes precedence over the two unit numbers; a ratio of another type is
      // passed over and the numbers are required.
      if (auto r = it->find("ratio"); r != it->end() && r->is_string()) {
        auto ratio = parse_scale_ratio(r->get_ref<const std::string&>());
        if (!ratio)
          return std::unexpected(
              invalid_params(kId, fmt::format("`{}` is not a ratio such as 1:50", r->get_ref<const std::string&>())));
        a.paper = ratio->first;
        a.drawing = ratio->second;
      } else {
        auto paper = require_number_arg(*it, "paperUnits", kId);
        if (!paper) return std::unexpected(paper.error());
        auto drawing = require_number_arg(*it, "drawingUnits", kId);
        if (!drawing) return std::unexpected(drawing.error());
        a.paper = *paper;
        a.drawing = *drawing;
      }
      add = std::move(a);
    }

  // One call changes the list wholly or not at all.
  const doc::SharedDrawing before = slot->drawing;
  // Undoing is just putting the old reference back, so it relies on drawing_make_mut leaving the
  // drawing held by `before` unchanged.
  auto fail = [&](CommandError e) -> HandlerResult {
    slot->drawing = before;
    return std::unexpected(std::move(e));
  };
  // A call that only lists never asks for a mutable drawing.
  if (reset || !deletes->empty() || add) {
    doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
    // The order shows in the result: deletes and add work on the list after the reset, and a scale
    // can be deleted and added again under its name with other units in one call.
    if (reset) reset_anno_scales(d, *reset);
    for (const std::string& n : *deletes)
      if (auto r = delete_anno_scale(d, n); !r) return fail(r.error());
    if (add)
      if (auto r = add_anno_scale(d, add->name, add->paper, add->drawing); !r) return fail(r.error());
  }
  return scale_list_result(*slot->drawing);
}

}  // namespace quodra::engine
