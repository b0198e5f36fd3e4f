/*
 * Checks that the renderer text is matched at its start: a hardware renderer that mentions LLVM
 * further in must not count as software, nor must an empty text.
 */
#include "ui/shell/gl_context.h"

#include <gtest/gtest.h>

namespace quodra::ui {
namespace {

TEST(GlContext, SoftwareRenderersAreToldByTheirName) {
  EXPECT_TRUE(software_gl_renderer("llvmpipe (LLVM 15.0.6, 256 bits)"));
  EXPECT_TRUE(software_gl_renderer("softpipe"));
  EXPECT_FALSE(software_gl_renderer("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"));
  EXPECT_FALSE(software_gl_renderer("AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)"));
  EXPECT_FALSE(software_gl_renderer(""));
}

}  // namespace
}  // namespace quodra::ui
