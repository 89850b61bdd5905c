// A real GLES2 context for the render tests (Mesa on an EGL pbuffer, desktop GL host).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "hostkit/glhost.h"

namespace rendertest {

// The whole captured log as one text, a line per record.
std::string joined_log();

// One surface per test process (ctest runs each test alone). The context stays to the
// end of the process, so the driver stays loaded and the leak checker can tell its own
// allocations from the engine's.
class GlTest : public ::testing::Test {
 protected:
  virtual int surfaceWidth() const { return 64; }
  virtual int surfaceHeight() const { return 64; }
  void SetUp() override { ASSERT_TRUE(glhost::create(surfaceWidth(), surfaceHeight())) << glhost::last_error(); }
};

}  // namespace rendertest
