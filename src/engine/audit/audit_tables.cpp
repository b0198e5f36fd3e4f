// Audit passes 1 to 5: standard records, linetypes of layers, text styles of styles,
// current-record variables and the handle seed.
#include <algorithm>
#include <limits>
#include <unordered_set>

#include <fmt/format.h>

#include "base/ascii.h"
#include "doc/all_entities.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "doc/text_style.h"
#include "engine/audit/audit_passes.h"

namespace quodra::engine::audit_detail {

namespace {

// Each pass looks through one part of the drawing, repairs it in place and appends one issue per
// repair to `out`. standard_records puts in the records that later passes fall back on:
// layer_linetypes writes "Continuous" and style_text_styles writes "Standard" without checking
// that such a record exists. It therefore has to run before them, and before current_records, for
// their repairs to point at something. The passes share nothing but the drawing and the issue
// list.
template <class T>
bool has_named(const std::vector<T>& records, std::string_view name) {
  // ASCII case is ignored, so a linetype stored as "BYLAYER" counts as ByLayer and no second
  // record is added.
  return std::any_of(records.begin(), records.end(), [&](const T& r) { return base::ascii_iequal(r.name, name); });
}

void missing_record(std::vector<AuditIssue>& out, std::string_view table, std::string_view name) {
  out.push_back(new_issue("missingTableEntry", "tables", std::nullopt, fmt::format("the {} \"{}\" is missing", table, name),
                          "recreated with default properties"));
}

}  // namespace

// With all six tables empty this gives eight issues: one layer, three linetypes and four styles. A
// second run finds every name and adds nothing.
void standard_records(doc::Drawing& d, std::vector<AuditIssue>& out) {
  if (!has_named(d.layers, "0")) {
    missing_record(out, "layer", "0");
    // Inserting at the front moves the other layers up by one, so no index or reference into
    // d.layers may be kept across this pass.
    d.layers.insert(d.layers.begin(), doc::default_layer_zero());
  }
  // The order of this list is the order of the issues and of the appended records. Unlike the
  // other tables, missing linetypes go to the end.
  for (auto [name, description] : {std::pair<std::string_view, std::string_view>{"ByBlock", ""},
                                   {"ByLayer", ""},
                                   {"Continuous", "Solid line"}})
    if (!has_named(d.linetypes, name)) {
      missing_record(out, "linetype", name);
      d.linetypes.push_back(doc::Linetype{std::string(name), std::string(description), {}});
    }
  if (!has_named(d.text_styles, "Standard")) {
    missing_record(out, "text style", "Standard");
    d.text_styles.insert(d.text_styles.begin(), doc::standard_text_style());
  }
  if (!has_named(d.dim_styles, "Standard")) {
    missing_record(out, "dimension style", "Standard");
    d.dim_styles.insert(d.dim_styles.begin(), doc::standard_dim_style());
  }
  if (!has_named(d.mleader_styles, "Standard")) {
    missing_record(out, "multileader style", "Standard");
    doc::MLeaderStyle s;
    s.name = "Standard";
    // This names the text style ensured above, so the new record passes style_text_styles.
    s.text_style = "Standard";
    s.arrow_size = 0.18, s.text_height = 0.18, s.landing_gap = 0.09, s.dogleg = 0.36, s.annotative = false;
    d.mleader_styles.insert(d.mleader_styles.begin(), std::move(s));
  }
  if (!has_named(d.table_styles, "Standard")) {
    missing_record(out, "table style", "Standard");
    d.table_styles.insert(d.table_styles.begin(), doc::TableStyle{"Standard", 0.18, 0.06, true, true, {}});
  }
}

void layer_linetypes(doc::Drawing& d, std::vector<AuditIssue>& out) {
  // Built once, because the loop changes layers and not linetypes. The lookup lowercases its key:
  // a layer with "continuous" passes and keeps its spelling, while "DASHED" without a record is
  // replaced.
  const auto names = folded_names(d.linetypes);
  for (doc::Layer& l : d.layers)
    if (!names.contains(base::ascii_to_lower(l.linetype))) {
      // The message quotes the old linetype, so it has to be formatted before the assignment below
      // overwrites it.
      out.push_back(new_issue("missingLinetype", "tables", std::nullopt,
                              fmt::format("layer \"{}\" uses linetype \"{}\", which doesn't exist", l.name, l.linetype),
                              "set to Continuous"));
      l.linetype = "Continuous";
    }
}

void style_text_styles(doc::Drawing& d, std::vector<AuditIssue>& out) {
  // One set serves both loops, since neither of them touches d.text_styles.
  const auto names = folded_names(d.text_styles);
  for (doc::DimStyle& s : d.dim_styles)
    if (!names.contains(base::ascii_to_lower(s.text_style))) {
      out.push_back(new_issue("missingTextStyle", "tables", std::nullopt,
                              fmt::format("dimension style \"{}\" uses text style \"{}\", which doesn't exist", s.name, s.text_style),
                              "set to Standard"));
      s.text_style = "Standard";
    }
  for (doc::MLeaderStyle& s : d.mleader_styles)
    if (!names.contains(base::ascii_to_lower(s.text_style))) {
      out.push_back(new_issue("missingTextStyle", "tables", std::nullopt,
                              fmt::format("multileader style \"{}\" uses text style \"{}\", which doesn't exist", s.name,
                                          s.text_style),
                              "set to Standard"));
      s.text_style = "Standard";
    }
}

void current_records(doc::Drawing& d, std::vector<AuditIssue>& out) {
  // `label` only goes into the message; `fallback` is written to the header as it stands. The
  // lambdas capture nothing, which lets them convert to plain function pointers in a static table.
  struct Row {
    std::string_view variable, label, fallback;
    bool (*exists)(const doc::Drawing&, std::string_view);
  };
  // Each fallback is a record that standard_records ensures; a new row needs a fallback of which
  // that is true as well.
  static const Row rows[] = {
      {"CLAYER", "layer", "0", [](const doc::Drawing& d, std::string_view n) { return doc::layer_by_name(d, n) != nullptr; }},
      {"CELTYPE", "linetype", "ByLayer",
       [](const doc::Drawing& d, std::string_view n) { return doc::linetype_by_name(d, n) != nullptr; }},
      {"TEXTSTYLE", "text style", "Standard",
       [](const doc::Drawing& d, std::string_view n) { return doc::text_style_by_name(d, n) != nullptr; }},
      {"DIMSTYLE", "dimension style", "Standard",
       [](const doc::Drawing& d, std::string_view n) { return doc::dim_style_by_name(d, n) != nullptr; }},
      {"CMLEADERSTYLE", "multileader style", "Standard",
       [](const doc::Drawing& d, std::string_view n) { return doc::mleader_style_by_name(d, n) != nullptr; }},
      {"CTABLESTYLE", "table style", "Standard",
       [](const doc::Drawing& d, std::string_view n) { return doc::table_style_by_name(d, n) != nullptr; }},
  };
  for (const Row& r : rows) {
    const doc::HeaderValue* v = doc::header_var(d.header, r.variable);
    // A variable that the header doesn't hold is no issue and is not created.
    if (!v) continue;
    // A value of another type leaves `text` null and falls through to the repair: CLAYER holding
    // the integer 5 is reported as "a value that is not a name" and set to "0".
    const std::string* text = std::get_if<std::string>(v);
    if (text && r.exists(d, *text)) continue;
    // The old text is copied into the message here, before set_header_text replaces the value.
    std::string shown = text ? fmt::format("\"{}\"", *text) : std::string("a value that is not a name");
    out.push_back(new_issue("missingCurrent", "header", std::nullopt,
                            fmt::format("the current {} ({}) is {}, which doesn't exist", r.label, r.variable, shown),
                            fmt::format("set to {}", r.fallback)));
    doc::set_header_text(d.header, r.variable, r.fallback);
  }
}

void handle_seed(doc::Drawing& d, std::vector<AuditIssue>& out) {
  // Tells a drawing without entities from one whose largest handle is 0; without entities the seed
  // is left as it is.
  bool any = false;
  std::uint64_t largest = 0;
  for (const doc::SharedEntity& e : doc::all_entities_iter(d)) {
    any = true;
    largest = std::max(largest, e->handle.value);
  }
  // The seed must be strictly above the largest handle, so an equal one is repaired too. With 2A
  // in use and a seed of 20, both hexadecimal, the seed becomes 2B.
  if (!any || d.handle_seed > largest) return;
  out.push_back(new_issue("handseed", "header", std::nullopt,
                          fmt::format("the next handle ({}) is not above the largest one in use ({})",
                                      doc::handle_hex(doc::Handle{d.handle_seed}), doc::handle_hex(doc::Handle{largest})),
                          "moved past it"));
  // Adding 1 to the largest 64-bit value would wrap to 0, so in that case the seed stays at the
  // maximum.
  d.handle_seed = largest == std::numeric_limits<std::uint64_t>::max() ? largest : largest + 1;
}

}  // namespace quodra::engine::audit_detail
