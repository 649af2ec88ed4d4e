/*
 * Declares a handle table of polled commands over a property transceiver. The transceiver is held
 * by reference, so it must outlive this object.
 */
#pragma once
// The pages' polled exchanges over the program's property transceiver.
#include <map>
#include <memory>

#include "library/ParamExchange.h"

class TParamTransceiver;

class TTransceiverExchange : public IParamExchange {
public:
  explicit TTransceiverExchange(TParamTransceiver& transceiver) : FTransceiver(transceiver) {}
  ~TTransceiverExchange() override;

  int StartPropertyRead(const std::string& ip, int devAddr, int propertyID, int noOfElem, int startIndex) override;
  int StartPropertyWrite(const std::string& ip, int devAddr, int propertyID, int startIndex,
                         const std::string& value) override;
  TCmdReturnStatus CheckPropertyRead(int handle, std::string& propData) override;
  TCmdReturnStatus CheckPropertyWrite(int handle) override;
  void Release(int handle) override;

private:
  int Keep(std::unique_ptr<TUDPCmd> cmd);
  TParamTransceiver& FTransceiver;
  // Each entry owns the command of one started exchange until Release.
  std::map<int, std::unique_ptr<TUDPCmd>> FCmds;
  // The last handle given out, or 0 before the first start.
  int FNext = 0;
};
