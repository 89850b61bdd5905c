#include "tests/render/gl_fixture.h"

#include "tests/common/testkit.h"

// Mesa's software driver keeps allocations of its own to the end of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:swrast_dri.so\nleak:libgallium\n"; }

namespace rendertest {

std::string joined_log() {
  std::string all;
  for (const std::string& line : testkit::log_lines()) all += line + "\n";
  return all;
}

}  // namespace rendertest
