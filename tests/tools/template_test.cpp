// The parameter template names every parameter, each with the comment that
// explains it, so that a user can start from it alone.

#include <gtest/gtest.h>

#include <string>

#include "config/parameter_table.h"
#include "tests/support/command_run.h"

namespace {

TEST(ParamTemplate, NamesEveryParameterUnderItsComment) {
  testsupport::ScratchDir dir("param_template");
  testsupport::CommandResult r = testsupport::runIn(dir, EVOPIC_PARAM_TOOL, "template");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const ParameterEntry& entry : parameterEntries()) {
    SCOPED_TRACE(entry.name);
    size_t at = r.out.find("\n" + std::string(entry.name) + " = ");
    ASSERT_NE(at, std::string::npos);
    size_t lineStart = r.out.rfind('\n', at - 1);
    ASSERT_NE(lineStart, std::string::npos);
    EXPECT_EQ(r.out[lineStart + 1], '#') << "no comment right above the key";
  }
}

}  // namespace
