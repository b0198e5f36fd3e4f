/*
 * Hands the text style names held by an entity to a callback, either to read them or to change
 * them in place. Both public overloads run the same template, which chooses a branch by the
 * entity's kind and makes no call for a kind it does not list.
 */
#include "doc/text_style_names.h"

#include <optional>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "doc/dim_style.h"
#include "doc/drawing.h"

namespace quodra::doc {

namespace {

template <class Kind, class F>
void walk(Kind& kind, F&& f) {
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
        // The callback works on a copy of the JSON string, so the copy has to be written back for
        // a rename to take effect.
        std::string name = value.get().template get<std::string>();
        f(name);
        value.get() = name;
      }
    }
  }
}

}  // namespace

bool is_text_style_key(std::string_view key) {
  // A key without a field name yields an empty optional, which never equals a filled one.
  return dim_style_field_name(key) == std::optional<std::string_view>("textStyle");
}

void visit_text_style_names(const EntityKind& kind, const std::function<void(const std::string&)>& f) { walk(kind, f); }

void visit_text_style_names(EntityKind& kind, const std::function<void(std::string&)>& f) { walk(kind, f); }

}  // namespace quodra::doc
