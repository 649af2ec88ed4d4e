/*
 * Fakes the file transceiver and the device-type reader so engine tests need no sockets. Every
 * overridden download, query, upgrade and check call appends a short text entry under a mutex,
 * then returns whatever the matching std::function member yields. Tests replace those members
 * before a run to script answers per address, resource or packet, then read Calls, Count, Data and
 * LastMD5 to see what the engine sent. The defaults answer code 0, reboot true and result 0, and
 * give no reply to a version check.
 */
#pragma once
// A scripted file transceiver and device-type source for driving the engines
// step by step without a network: each operation records a call and answers
// from the test's script.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engines/DevTypeReader.h"
#include "net/FileTransceiver.h"

class TScriptedTransceiver : public TFileTransceiver {
public:
  // Each default returns 0, which the engine tests treat as acceptance; a test swaps in a lambda,
  // such as one returning 255 for a single IP, to make only that unit fail.
  std::function<uint8_t(const std::string& ip, uint16_t resID)> Req = [](const std::string&, uint16_t) {
    return uint8_t(0);
  };
  std::function<uint8_t(uint32_t packNo)> Trans = [](uint32_t) { return uint8_t(0); };
  std::function<uint8_t()> End = [] { return uint8_t(0); };
  std::function<uint8_t(const std::string& ip, uint16_t resID, std::string& md5, double& time)> Query =
      [](const std::string&, uint16_t, std::string&, double&) { return uint8_t(0); };
  std::function<bool()> Reboot = [] { return true; };
  // Answers a version check: false = no return.
  std::function<bool(uint8_t& code, std::string& version, uint32_t& length, std::string& md5)> Check =
      [](uint8_t&, std::string&, uint32_t&, std::string&) { return false; };
  std::function<int()> Result = [] { return 0; };

  bool Open() override { return true; }
  uint8_t Download_Req(const std::string& ip, uint16_t resID, uint32_t totalLen, uint16_t packLen,
                       const std::string& md5, const std::string& fileName) override {
    Log("req " + std::to_string(resID) + " " + std::to_string(totalLen) + " " + std::to_string(packLen) + " " +
        fileName);
    {
      std::lock_guard<std::mutex> l(FMutex);  // several workers share one fake
      LastMD5 = md5;
    }
    return Req(ip, resID);
  }
  uint8_t Download_Trans(const std::string&, uint16_t, uint32_t packNo, uint16_t len, const std::string& data) override {
    Log("trans " + std::to_string(packNo) + " " + std::to_string(len));
    {
      std::lock_guard<std::mutex> l(FMutex);
      // Data is the concatenation of every packet in call order, so when several workers share one
      // fake, the bytes of different units interleave.
      Data += data;
    }
    return Trans(packNo);
  }
  uint8_t Download_End(const std::string&, uint16_t) override {
    Log("end");
    return End();
  }
  bool Download_Cancel(const std::string&, uint16_t) override {
    Log("cancel");
    return true;
  }
  uint8_t QueryRes(const std::string& ip, uint16_t resID, std::string& md5, double& time) override {
    Log("query " + std::to_string(resID));
    return Query(ip, resID, md5, time);
  }
  bool Upgrade_Reboot(const std::string&, uint16_t, uint32_t size, uint16_t, const std::string&) override {
    Log("reboot " + std::to_string(size));
    return Reboot();
  }
  bool Upgrade_Check(const std::string&, uint16_t, uint8_t& code, std::string& version, uint32_t& length,
                     std::string& md5) override {
    Log("check");
    return Check(code, version, length, md5);
  }
  int GetUpgradeResult(const std::string&) override { return Result(); }

  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> l(FMutex);
    return FCalls;
  }
  size_t Count(const std::string& prefix) {
    size_t n = 0;
    // Matches on prefix, so "req 1002" counts every request for resource 1002 whatever its lengths
    // and file name. Scanning the copy that Calls returns keeps the mutex released during the
    // loop.
    for (const auto& c : Calls()) n += c.compare(0, prefix.size(), prefix) == 0;
    return n;
  }
  std::string Data;     // every packet's bytes, in order
  std::string LastMD5;  // digest of the last request

private:
  void Log(const std::string& s) {
    std::lock_guard<std::mutex> l(FMutex);
    FCalls.push_back(s);
  }
  std::mutex FMutex;
  std::vector<std::string> FCalls;
};

class TScriptedDevType : public IDevTypeReader {
public:
  std::string Type;
  // Returns the same Type for every address and keeps only the most recent addr asked for.
  std::string GetDevType(const std::string&, uint16_t addr) override {
    LastAddr = addr;
    return Type;
  }
  uint16_t LastAddr = 0;
};
