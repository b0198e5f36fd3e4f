// Overloads: builds one visitor from several lambdas, for std::visit over variants.
#pragma once

namespace quodra::base {

template <class... Ts>
struct Overloads : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloads(Ts...) -> Overloads<Ts...>;

}  // namespace quodra::base
