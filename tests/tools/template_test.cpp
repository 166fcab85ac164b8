// The parameter template names every parameter, each with the comment that
// explains it, so that a user can start from it alone.

#include <gtest/gtest.h>

#include <string>

#include "config/parameter_table.h"
#include "tests/support/command_run.h"

namespace {

TEST(ParamTemplate, NamesEveryParameterUnderItsComment) {
  evopic::testsupport::ScratchDir dir("param_template");
  evopic::testsupport::CommandResult r =
      evopic::testsupport::runIn(dir, EVOPIC_PARAM_TOOL, "template");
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

namespace {

// The template proposes the paint preset's values; only the target differs.
TEST(ParamTemplate, ProposesThePaintPreset) {
  evopic::testsupport::ScratchDir dir("param_template_paint");
  evopic::testsupport::CommandResult t =
      evopic::testsupport::runIn(dir, EVOPIC_PARAM_TOOL, "template");
  ASSERT_EQ(t.status, 0) << t.err;
  dir.write("template.toml", t.out);
  const std::string preset = std::string(EVOPIC_SOURCE_DIR) + "/examples/paint.toml";
  // Both are shown from run.par, as show names the file it reads.
  auto shownWithoutTarget = [&](const std::string& toml) {
    EXPECT_EQ(
        evopic::testsupport::runIn(dir, EVOPIC_PARAM_TOOL, "build '" + toml + "' run.par").status,
        0);
    std::string text = evopic::testsupport::runIn(dir, EVOPIC_PARAM_TOOL, "show run.par").out;
    size_t at = text.find("targetPictureFile = ");
    if (at != std::string::npos) text.erase(at, text.find('\n', at) - at);
    return text;
  };
  EXPECT_EQ(shownWithoutTarget("template.toml"), shownWithoutTarget(preset));
}

}  // namespace
