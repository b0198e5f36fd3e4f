// Names the assistant's threads for the system (ps, debuggers, crash reports).
#pragma once

#include <pthread.h>

#include <string>
#include <string_view>

namespace quodra::assistant {

/// Names the calling thread; the system keeps at most 15 bytes of a name.
inline void name_this_thread(std::string_view name) {
  ::pthread_setname_np(::pthread_self(), std::string(name.substr(0, 15)).c_str());
}

}  // namespace quodra::assistant
