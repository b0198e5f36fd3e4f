// Fresh memory faulted in on all cores before one thread fills it. The read makes lists
// of tens of megabytes at a time (the decoded records, the document's objects, the
// pairs), and the kernel clearing their pages for the one thread that first writes them
// took that thread longer than the writing.
#pragma once

#include <cstddef>
#include <vector>

namespace quodra::dwg {

/// Faults in the pages of `bytes` at `data` side by side. Only a hint: a kernel without
/// it leaves the pages to the first write, and a span of a few megabytes is left alone.
void populate_side_by_side(void* data, std::size_t bytes);

/// `list` made `n` long (new elements made as by resize), its new memory faulted in first.
template <class T>
void resize_populated(std::vector<T>& list, std::size_t n) {
  if (n <= list.size()) return list.resize(n);
  list.reserve(n);
  populate_side_by_side(list.data() + list.size(), (n - list.size()) * sizeof(T));
  list.resize(n);
}

}  // namespace quodra::dwg
