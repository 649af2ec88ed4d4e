#include "ui/device/DeviceExchange.h"

#include "library/ParamTransceiverExchange.h"
#include "net/ParamTransceiver.h"

namespace {

IParamExchange* gOverride = nullptr;

// Forwards to an exchange owned elsewhere.
class TBorrowedExchange : public IParamExchange {
public:
  explicit TBorrowedExchange(IParamExchange& e) : E(e) {}
  int StartPropertyRead(const std::string& ip, int a, int p, int n, int s) override {
    return E.StartPropertyRead(ip, a, p, n, s);
  }
  int StartPropertyWrite(const std::string& ip, int a, int p, int s, const std::string& v) override {
    return E.StartPropertyWrite(ip, a, p, s, v);
  }
  TCmdReturnStatus CheckPropertyRead(int h, std::string& d) override { return E.CheckPropertyRead(h, d); }
  TCmdReturnStatus CheckPropertyWrite(int h) override { return E.CheckPropertyWrite(h); }
  void Release(int h) override { E.Release(h); }
  IParamExchange& E;
};

}  // namespace

std::unique_ptr<IParamExchange> MakeDeviceExchange() {
  if (gOverride) return std::make_unique<TBorrowedExchange>(*gOverride);
  try {
    return std::make_unique<TParamTransceiverExchange>(ParameterTransceiver());
  } catch (const std::logic_error&) {
    return nullptr;  // no network runtime: the check fails at once
  }
}

void SetDeviceExchangeOverride(IParamExchange* exchange) { gOverride = exchange; }
