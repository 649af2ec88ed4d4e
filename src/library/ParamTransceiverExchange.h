#pragma once
// The property pages' exchange interface over a property transceiver: each
// handle stands for one polled command, kept here until it is released.
#include <map>
#include <memory>
#include <mutex>

#include "library/ParamExchange.h"

class TParamTransceiver;
class TUDPCmd;

class TParamTransceiverExchange : public IParamExchange {
public:
  explicit TParamTransceiverExchange(TParamTransceiver& transceiver);
  ~TParamTransceiverExchange() override;

  int StartPropertyRead(const std::string& ip, int devAddr, int propertyID, int noOfElem, int startIndex) override;
  int StartPropertyWrite(const std::string& ip, int devAddr, int propertyID, int startIndex,
                         const std::string& value) override;
  TCmdReturnStatus CheckPropertyRead(int handle, std::string& propData) override;
  TCmdReturnStatus CheckPropertyWrite(int handle) override;
  void Release(int handle) override;

private:
  struct TPending {
    std::unique_ptr<TUDPCmd> Cmd;
    int PropertyID, NoOfElem, StartIndex;
  };
  int Keep(std::unique_ptr<TUDPCmd> cmd, int propertyID, int noOfElem, int startIndex);

  TParamTransceiver& FTransceiver;
  std::mutex FLock;
  std::map<int, TPending> FPending;
  int FNextHandle = 1;
};
