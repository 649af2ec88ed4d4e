#pragma once
// A scripted stand-in for the property transceiver: it records every request,
// answers from per-property scripts (then from its own device memory), and can
// keep an exchange pending for a number of polls.
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "library/ParamExchange.h"

class TFakeExchange : public IParamExchange {
public:
  struct TRequest {
    bool Write;
    int PropertyID;
    int Len;           // reads: elements asked for
    std::string Data;  // writes: the bytes
    std::string IP;
    int DevAddr;
  };
  struct TAnswer {
    TCmdReturnStatus Status;
    std::string Data;
  };

  std::vector<TRequest> Requests;
  std::map<int, std::deque<TAnswer>> Script;  // by property ID, used before the memory
  std::map<int, std::string> Memory;          // what the device holds
  int PendingPolls = 0;                       // crsNone answers before each final status
  bool RefuseStart = false;

  int StartPropertyRead(const std::string& ip, int devAddr, int propertyID, int noOfElem, int) override {
    return Start({false, propertyID, noOfElem, "", ip, devAddr});
  }
  int StartPropertyWrite(const std::string& ip, int devAddr, int propertyID, int,
                         const std::string& value) override {
    return Start({true, propertyID, static_cast<int>(value.size()), value, ip, devAddr});
  }
  TCmdReturnStatus CheckPropertyRead(int handle, std::string& data) override { return Check(handle, &data); }
  TCmdReturnStatus CheckPropertyWrite(int handle) override { return Check(handle, nullptr); }
  void Release(int handle) override { Open.erase(handle); }

  std::set<int> Open;  // handles not yet released

  std::vector<int> WrittenIDs() const {
    std::vector<int> r;
    for (const auto& q : Requests)
      if (q.Write) r.push_back(q.PropertyID);
    return r;
  }
  std::vector<int> ReadIDs() const {
    std::vector<int> r;
    for (const auto& q : Requests)
      if (!q.Write) r.push_back(q.PropertyID);
    return r;
  }

private:
  struct TExchange {
    TRequest Req;
    int Polls = 0;
  };
  int Start(const TRequest& r) {
    Requests.push_back(r);
    if (RefuseStart) return 0;
    const int h = ++FNext;
    FLive[h] = {r, 0};
    Open.insert(h);
    return h;
  }
  TCmdReturnStatus Check(int handle, std::string* data) {
    auto it = FLive.find(handle);
    if (it == FLive.end()) return crsNone;
    TExchange& x = it->second;
    if (x.Polls++ < PendingPolls) return crsNone;
    TAnswer a{crsExecSucc, Memory[x.Req.PropertyID]};
    auto& q = Script[x.Req.PropertyID];
    if (!q.empty()) {
      a = q.front();
      q.pop_front();
    }
    if (a.Status == crsExecSucc) {
      if (x.Req.Write) Memory[x.Req.PropertyID] = x.Req.Data;
      else if (data) *data = a.Data;
    }
    FLive.erase(it);
    return a.Status;
  }
  int FNext = 0;
  std::map<int, TExchange> FLive;
};
