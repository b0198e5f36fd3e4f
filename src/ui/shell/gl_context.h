// The graphics context as the window shell made it current, for the code that draws
// with it directly and must not name the window library.
#pragma once

#include <string_view>

namespace quodra::ui {

/// Whether a GL context is current on this thread (none in headless runs).
bool gl_context_current();
/// The address of a GL function of the current context, null when it has none.
void* gl_proc_address(const char* name);
/// Whether a GL_RENDERER text names one of Mesa's software rasterisers (llvmpipe,
/// softpipe), which pay for every sample of every pixel on the processor.
bool software_gl_renderer(std::string_view renderer);

}  // namespace quodra::ui
