#include <gtest/gtest.h>

#include "net/DataParse.h"
#include "net/FileParse.h"
#include "net/UDPCmd.h"

// A return is read as the class of the command that was sent, and only as that.
namespace {

std::unique_ptr<TUDPCmd> Received(uint16_t code, const std::string& body, const TParseManager& registry) {
  auto r = std::make_unique<TUDPCmd>(static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code & 0xFF));
  r->CmdData = body;
  r->BuildReturnParse(registry);
  return r;
}

}  // namespace

TEST(TypedReturn, ReadsTheReturnOfTheCommandSentAndNothingElse) {
  TParseManager m;
  RegisterAllParse(m);
  TParse_WriteProperty_R w;
  w.DeviceAddr = 1;
  w.PropertyID = 7;
  w.ReturnCode = 3;
  w.DoPacking();

  TUDPCmd cmd;
  TParse_WriteProperty_S sent;
  cmd.Pack(sent, 42);
  EXPECT_EQ(cmd.ReturnOf<TParse_WriteProperty_S>(), nullptr);  // nothing came yet
  cmd.ReturnCmd = Received(TParse_WriteProperty_R::Code, w.CmdData, m);
  ASSERT_NE(cmd.ReturnOf<TParse_WriteProperty_S>(), nullptr);
  EXPECT_EQ(cmd.ReturnOf<TParse_WriteProperty_S>()->ReturnCode, 3);
  EXPECT_EQ(cmd.ReturnOf<TParse_ReadProperty_S>(), nullptr);  // another command's return

  // A registry that holds another class under the code never passes for the expected one.
  TParseManager odd;
  odd.AddParseClass<TParse_ReadProperty_R>("R", TParse_WriteProperty_R::Code);
  cmd.ReturnCmd = Received(TParse_WriteProperty_R::Code, w.CmdData, odd);
  EXPECT_EQ(cmd.ReturnOf<TParse_WriteProperty_S>(), nullptr);
  EXPECT_EQ(cmd.ReturnAs<TParse_ReadProperty_R>(), nullptr);
}

TEST(TypedReturn, EveryCommandIsRegisteredWithItsReturnAndItsOwnCode) {
  TParseManager m;
  RegisterAllParse(m);
  for (const auto& e : m.Entries()) {
    SCOPED_TRACE(e.Key);
    auto body = e.Create();
    EXPECT_EQ(MakeCode(body->CmdCode, body->SubCode), e.Code);
    if (e.Key[0] == 'S') {
      EXPECT_NE(m.GetParseClass("R", e.Code | 0x80), nullptr);
    }
  }
}
