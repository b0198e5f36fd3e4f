// The text-style names an entity holds, walked in one place so that the in-use test and
// the rename always agree about what counts as a reference.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "doc/dim_style.h"
#include "doc/drawing.h"

namespace quodra::doc {

inline bool is_text_style_key(std::string_view key) {
  return dim_style_field_name(key) == std::optional<std::string_view>("textStyle");
}

// Calls f on each text-style name the entity holds; with a mutable kind f may change it.
template <class Kind, class F>
void visit_text_style_names(Kind& kind, F&& f) {
  auto attrib = [&](auto& a) {
    f(a.text.style);
    if (a.multiline) f(a.multiline->mtext.style);
  };
  if (auto* t = kind.template get_if<Text>()) f(t->style);
  else if (auto* m = kind.template get_if<MText>()) f(m->style);
  else if (auto* ad = kind.template get_if<AttDef>()) attrib(*ad);
  else if (auto* in = kind.template get_if<Insert>()) {
    for (auto& a : in->attribs) attrib(a);
  } else if (auto* ml = kind.template get_if<MLeader>()) {
    if (ml->text) f(ml->text->style);
  } else if (auto* dim = kind.template get_if<Dimension>()) {
    if (!dim->overrides) return;
    for (auto& [key, value] : *dim->overrides) {
      if (!is_text_style_key(key) || !value.get().is_string()) continue;
      if constexpr (std::is_const_v<Kind>) {
        f(value.get().template get_ref<const std::string&>());
      } else {
        std::string name = value.get().template get<std::string>();
        f(name);
        value.get() = name;
      }
    }
  }
}

}  // namespace quodra::doc
