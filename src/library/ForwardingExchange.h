#pragma once
// Passes every call on to another exchange (not owned): the base of wrappers
// that lend an exchange owned elsewhere or watch what goes through it.
#include "library/ParamExchange.h"

class TForwardingExchange : public IParamExchange {
public:
  explicit TForwardingExchange(IParamExchange& inner) : FInner(inner) {}
  int StartPropertyRead(const std::string& ip, int a, int p, int n, int s) override {
    return FInner.StartPropertyRead(ip, a, p, n, s);
  }
  int StartPropertyWrite(const std::string& ip, int a, int p, int s, const std::string& v) override {
    return FInner.StartPropertyWrite(ip, a, p, s, v);
  }
  TCmdReturnStatus CheckPropertyRead(int h, std::string& d) override { return FInner.CheckPropertyRead(h, d); }
  TCmdReturnStatus CheckPropertyWrite(int h) override { return FInner.CheckPropertyWrite(h); }
  void Release(int h) override { FInner.Release(h); }

protected:
  IParamExchange& FInner;
};
