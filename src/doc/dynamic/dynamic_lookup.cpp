// Lookup tables of dynamic blocks: a chosen value sets its row, and changed parameters
// select the row that agrees with them.
#include <cmath>

#include "base/ascii.h"
#include "base/number_syntax.h"
#include "base/utf8.h"
#include "doc/dynamic/dynamic_values.h"
#include "fmt/format.h"

namespace quodra::doc {

namespace {

using V = ParameterValue;

// A value already in `changed` wins over the stored one, so the later steps of one edit see what
// the earlier steps set.
std::optional<V> value_now(const ParameterValues& changed, const DynamicBlockModel& model, const ParameterValues& stored,
                           std::int32_t node) {
  if (auto it = changed.find(node); it != changed.end()) return it->second;
  return current_parameter_value(model.parameters, stored, node);
}

// A number that parses may still be infinite or NaN, so the caller tests it before use.
std::optional<double> parsed_real(std::string_view text) {
  auto v = base::parse_real(base::trim_unicode(text));
  if (!v) return std::nullopt;
  return *v;
}

// Ignores outer blanks and ASCII case, so " large " agrees with "Large"; letters outside ASCII
// must match exactly.
bool same_trimmed(std::string_view a, std::string_view b) {
  a = base::trim_unicode(a);
  b = base::trim_unicode(b);
  return a.size() == b.size() && base::ascii_iequal(a, b);
}

// Expects a property name already in lower case.
bool is_distance(std::string_view p) { return p == "distance" || p == "updateddistance"; }

}  // namespace

// Finds the row holding `value` in each lookup table that has a lookup column for `node`, and
// writes that row's cells to the parameters of its columns. The result is true when at least one
// table had such a row and false when none did. After an error, the entries written before it are
// still in `changed`.
std::expected<bool, std::string> apply_lookup_value(ParameterValues& changed, const DynamicBlockModel& model,
                                                    const ParameterValues& stored, std::int32_t node,
                                                    std::string_view value, bool skip, std::size_t skip_action) {
  bool applied = false;
  for (std::size_t i = 0; i < model.actions.size(); ++i) {
    const auto* table = std::get_if<LookupAction>(&model.actions[i].kind);
    // `skip_action` is a position in `model.actions`, where other kinds of action count too, not a
    // position among the tables.
    if (!table || (skip && i == skip_action)) continue;
    std::optional<std::size_t> j;
    for (std::size_t c = 0; c < table->columns.size() && !j; ++c)
      if (table->columns[c].lookup && table->columns[c].node == node) j = c;
    if (!j) continue;
    const std::vector<std::string>* row = nullptr;
    // The first matching row wins. The length test is needed because a row can be shorter than the
    // column list.
    for (const auto& r : table->rows)
      if (*j < r.size() && same_trimmed(r[*j], value)) {
        row = &r;
        break;
      }
    if (!row) continue;
    // The lookup column is written along with the others, so the parameter takes the table's
    // spelling: " small " chosen against the cell "Small" stores "Small".
    for (std::size_t k = 0; k < std::min(row->size(), table->columns.size()); ++k) {
      const LookupColumn& col = table->columns[k];
      const std::string& cell = (*row)[k];
      const DynamicParameter* p = find_parameter(model.parameters, col.node);
      if (!p) return std::unexpected(std::string("A lookup table refers to a missing parameter."));
      const std::string prop = base::ascii_to_lower(col.property);
      if (prop == "lookupstring") {
        changed.insert_or_assign(p->node, V{V::Text{cell}});
      } else if (std::holds_alternative<VisibilityParam>(p->kind) && prop == "visibilitystate") {
        changed.insert_or_assign(p->node, V{V::Text{cell}});
      } else if (const auto* lin = std::get_if<LinearParam>(&p->kind); lin && is_distance(prop)) {
        auto d = parsed_real(cell);
        if (!d || !std::isfinite(*d)) return std::unexpected(fmt::format("A lookup table gives \"{}\" for a distance.", cell));
        // Read again for each cell, because an earlier cell or table may already have moved the
        // points. A parameter without a two-point value is passed over without an error.
        if (auto now = value_now(changed, model, stored, p->node))
          if (const auto* tp = std::get_if<V::TwoPoints>(&now->v)) {
            auto [b, e] = place_linear_distance(tp->base, tp->end, *d, lin->from_midpoint);
            changed.insert_or_assign(p->node, V{V::TwoPoints{b, e}});
          }
      } else {
        return std::unexpected(fmt::format("A lookup table sets {}, which Quodra can't change yet.", prop));
      }
    }
    applied = true;
  }
  return applied;
}

// Run after parameter `node` changed: each table that takes it as input is searched for the row
// agreeing with the current values, and that row's lookup text is set. `label` is a property name
// of the column, not the label shown for the parameter.
std::expected<void, std::string> update_lookups_from_parameter(ParameterValues& changed, const DynamicBlockModel& model,
                                                               const ParameterValues& stored, std::int32_t node,
                                                               std::string_view label) {
  for (std::size_t j = 0; j < model.actions.size(); ++j) {
    const auto* table = std::get_if<LookupAction>(&model.actions[j].kind);
    if (!table) continue;
    bool depends = false;
    for (const LookupColumn& c : table->columns)
      depends = depends || (!c.lookup && c.node == node && c.property.size() == 15 && base::ascii_iequal(c.property, label));
    if (!depends) continue;
    std::optional<std::size_t> k;
    for (std::size_t c = 0; c < table->columns.size() && !k; ++c)
      if (table->columns[c].lookup) k = c;
    if (!k || table->rows.empty()) continue;
    const std::vector<std::string>* winner = nullptr;
    // Input columns must all agree and the first such row wins; lookup columns are results and
    // take no part. Inputs that did not change are compared by their current values.
    for (const auto& row : table->rows) {
      bool matches = true;
      for (std::size_t c = 0; c < table->columns.size() && matches; ++c) {
        const LookupColumn& col = table->columns[c];
        if (col.lookup) continue;
        if (c >= row.size()) {
          matches = false;
          break;
        }
        const std::string prop = base::ascii_to_lower(col.property);
        // Stays empty when the value does not fit the column's property, and the row then fails.
        std::optional<std::string> compared;
        if (auto now = value_now(changed, model, stored, col.node)) {
          // A distance is compared as the length between the points: from (0,0,0) to (3,4,0) it is
          // 5.
          if (const auto* tp = std::get_if<V::TwoPoints>(&now->v); tp && is_distance(prop))
            compared = plain_real_text(std::hypot(std::hypot(tp->end.x - tp->base.x, tp->end.y - tp->base.y), tp->end.z - tp->base.z));
          else if (const auto* t = std::get_if<V::Text>(&now->v); t && (prop == "lookupstring" || prop == "visibilitystate"))
            compared = t->text;
        }
        matches = compared && lookup_texts_agree(row[c], *compared);
      }
      if (matches) {
        winner = &row;
        break;
      }
    }
    // Without an agreeing row the lookup parameter keeps the value it had.
    if (!winner || *k >= winner->size()) continue;
    const LookupColumn& out = table->columns[*k];
    const std::string cell = (*winner)[*k];
    changed.insert_or_assign(out.node, V{V::Text{cell}});
    // Carries the new text to other tables with the same lookup parameter. Table `j` is left out
    // because its row was just chosen from the current inputs. The called function does not come
    // back here, so tables feeding each other cannot loop.
    if (auto r = apply_lookup_value(changed, model, stored, out.node, cell, true, j); !r) return std::unexpected(r.error());
  }
  return {};
}

}  // namespace quodra::doc
