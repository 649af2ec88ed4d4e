#include <gtest/gtest.h>

#include <sstream>

#include "Cli.h"

TEST(CliFrontEnd, UsageErrorsExitTwo) {
  struct Case { std::vector<std::string> argv; };
  const Case cases[] = {
      {{"kvdazoviz-cli"}},
      {{"kvdazoviz-cli", "no-such-command"}},
      {{"kvdazoviz-cli", "--bind"}},
  };
  for (const auto& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(CliMain(c.argv, out, err), kExitUsage) << c.argv.back();
    EXPECT_TRUE(out.str().empty());
    EXPECT_FALSE(err.str().empty());
  }
}

TEST(CliFrontEnd, ArgsParsing) {
  TCliArgs a({"x.pf", "--gu", "3", "--unicode", "y"}, {"--gu", "--cs"}, {"--unicode"});
  EXPECT_EQ(a.PosCount(), 2u);
  EXPECT_EQ(a.Pos(1), "y");
  EXPECT_EQ(a.IntOpt("--gu", 0, 0, 32), 3);
  EXPECT_EQ(a.IntOpt("--cs", 7, 0, 32), 7);
  EXPECT_TRUE(a.Flag("--unicode"));
  TCliArgs bad({"--gu", "3x"}, {"--gu"});
  EXPECT_THROW(bad.IntOpt("--gu", 0, 0, 32), TCliUsageError);
  TCliArgs big({"--gu", "33"}, {"--gu"});
  EXPECT_THROW(big.IntOpt("--gu", 0, 0, 32), TCliUsageError);
}
