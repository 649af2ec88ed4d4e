#pragma once
// What a device frame of the project tree talks to: the identity of the
// device behind a tree node (IP, device address, device class), and the
// asynchronous device type check that picks the view for its pages.
#include <string>

#include "library/ParamExchange.h"
#include "shell/ProjectTree.h"

struct TDeviceIdentity {
  bool Valid = false;  // false: no device to ask (not a device node, or a bad address)
  std::string DevIP;
  int DevAddr = 0;
  std::string DevClass;  // "IPG", "GL", "CS", "DS", "IM"
};

// IP nodes: their IP, address 65535, class "IPG" ("GL" for a guard unit).
// Door and common stations: the owning unit's IP, address + 319. Monitors:
// the owning unit's IP, their address. `owner` is the station's IP node.
TDeviceIdentity GetDeviceIdentity(TTreeItemType kind, const TIPNode* owner, const TBaseDeviceNode* station);
// The identity of a device node of the tree (IP node or station); invalid otherwise.
TDeviceIdentity GetDeviceIdentity(const TTreeNode* node);

// The device type as the device reports it: trimmed at both ends of spaces
// and control characters (zero bytes included).
std::string TrimDeviceType(const std::string& raw);

// Reads property 2 (18 elements from 0) and reports the device type. Start
// once, then Tick on a timer until Done(). A request that cannot be sent, an
// error and a time-out all end as failure with an empty type.
class TDeviceTypeCheck {
public:
  static constexpr int kDeviceTypeProperty = 2;
  static constexpr int kDeviceTypeLength = 18;

  explicit TDeviceTypeCheck(IParamExchange* exchange) : FExchange(exchange) {}
  ~TDeviceTypeCheck();
  TDeviceTypeCheck(const TDeviceTypeCheck&) = delete;
  TDeviceTypeCheck& operator=(const TDeviceTypeCheck&) = delete;

  void Start(const TDeviceIdentity& device);
  // True when the check has ended (now or before).
  bool Tick();
  bool Done() const { return FDone; }
  bool Succeeded() const { return FSucceeded; }
  const std::string& DevType() const { return FDevType; }

private:
  void Finish(bool ok, std::string type);
  IParamExchange* FExchange;
  int FHandle = 0;
  bool FDone = false;
  bool FSucceeded = false;
  std::string FDevType;
};
