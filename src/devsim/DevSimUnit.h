#pragma once
// One simulated unit: its sockets and its state (properties, downloads, stored
// resources, firmware). A worker thread feeds it datagrams; everything it sends
// or schedules goes back through TDevSimIO, so the unit itself never blocks.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>

#include "devsim/DevSim.h"
#include "net/UdpSocket.h"

class TParse_CheckOnline_S;
class TParse_ReadProperty_S;
class TParse_WriteProperty_S;
class TParse_FT_DOWNLOAD_REQ_S;
class TParse_FT_DOWNLOAD_TRANS_S;
class TParse_FT_DOWNLOAD_END_S;
class TParse_FT_DOWNLOAD_CANCEL_S;
class TParse_FT_QUERY_S;
class TParse_FT_UPLOAD_REQ_S;
class TParse_FT_Upload_TRANS_S;
class TParse_FT_Upload_END_S;
class TParse_FT_Upload_CANCEL_S;
class TParse_FT_Upgrade_Reboot_S;
class TParse_FT_Upgrade_CheckVersion_S;

class TCommLog;

class TDevSimIO {
public:
  virtual ~TDevSimIO() = default;
  virtual void Send(TUdpSocket& sock, std::string data, std::string ip, uint16_t port, int delayMs) = 0;
  virtual void Schedule(int delayMs, std::function<void()> fn) = 0;
};

class TDevSimUnit {
public:
  TDevSimUnit(TDevSimUnitConfig config, const TDevSimOptions& options, const TPropertyDefaultsFn& defaults,
              TCommLog* log);
  bool Open(std::string* error);  // binds both ports unless the unit is absent
  void Close();
  // A datagram that arrived on the online port (false) or the resource port (true).
  void OnDatagram(bool resPort, const std::string& data, const std::string& from, TDevSimIO& io);

  std::string IP() const;
  TUdpSocket OnlineSock, ResSock;  // touched by the unit's worker thread only (and Open/Close)

  // Moving to a new address (discovery's IP set-up): PrepareMove binds the new
  // sockets at once, from any thread, so datagrams to the new address wait in
  // them; CompleteMove, on the worker thread, swaps them in and closes the old
  // ones. False (the unit stays where it is) when the new address cannot be bound.
  bool PrepareMove(const std::string& newIP, std::string* error);
  void CompleteMove();

  // Read by tests and the front end from other threads.
  void SetFaults(const TDevSimFaults& f);
  std::optional<TDevSimResource> Resource(uint16_t resID) const;
  std::string PropertyValue(uint16_t deviceAddr, uint16_t propertyID) const;
  std::string Version() const;
  int CommandsReceived() const;
  std::string UnitDevType() const;  // property 2 of the unit itself

private:
  struct TDevice {
    std::string DeviceClass;
    std::string DevType;
    std::map<uint16_t, TPropertyDefault> Props;
  };
  struct TDownload {
    bool Active = false;
    std::string SenderIP;
    uint32_t TotalLen = 0;
    uint16_t PackLen = 0;
    std::string MD5;
    std::string FileName;
    std::string Data;
    uint32_t NextPackNo = 0;
  };
  struct TSent {  // the answer to one command, for resent duplicates
    bool ResPort;
    std::string From;
    uint16_t ID;
    uint8_t Code, Sub;
    std::string Body;    // a resend repeats the whole frame; a new command may reuse an ID
    std::string Return;  // empty when the command had no return
  };
  struct THeld {  // an answer held back by the reorder fault
    bool ResPort;
    std::string Frame, To;
  };
  using TBody = std::optional<std::string>;

  void InitDevices(const TPropertyDefaultsFn& defaults);
  // Puts the unit's own network settings into the library properties of those names.
  void SetOwnValues(std::map<uint16_t, TPropertyDefault>& props, bool addressOnly) const;
  // Encodes each named value into the library property of that name (all, or `only` that one).
  static void SetNamedValues(std::map<uint16_t, TPropertyDefault>& props,
                             const std::map<std::string, std::string>& own, const std::string& only);
  TDevice* DeviceAt(uint16_t addr);
  bool Drop();
  bool Roll(int percent);
  const TDevSimFaults& Faults() const { return *FConfig.Faults; }
  // Sends a frame the unit produced, through the loss, delay, duplicate and reorder faults.
  void Out(TDevSimIO& io, bool resPort, const std::string& frame, const std::string& to, int delayMs);
  void Emit(TDevSimIO& io, bool resPort, const std::string& frame, const std::string& to);
  void SendNow(TDevSimIO& io, bool resPort, const std::string& frame, const std::string& to);
  void FlushHeld(TDevSimIO& io, uint64_t epoch);
  bool Silent() const;  // vanished, or down while restarting
  // The vanish and restart faults for the command frame just counted; true when it is lost to them.
  bool LostToVanishOrRestart();
  void Restart();
  void LogLine(const std::string& msg);

  TBody HandleCommand(uint8_t code, uint8_t sub, const std::string& body, const std::string& from, TDevSimIO& io);
  TBody OnlineCheck(const TParse_CheckOnline_S& q);
  TBody ReadProperty(const TParse_ReadProperty_S& q);
  TBody WriteProperty(const TParse_WriteProperty_S& q);
  TBody ResetProperty();
  TBody DownloadReq(const TParse_FT_DOWNLOAD_REQ_S& q, const std::string& from);
  TBody DownloadTrans(const TParse_FT_DOWNLOAD_TRANS_S& q);
  TBody DownloadEnd(const TParse_FT_DOWNLOAD_END_S& q);
  TBody DownloadCancel(const TParse_FT_DOWNLOAD_CANCEL_S& q);
  TBody Query(const TParse_FT_QUERY_S& q);
  TBody UploadReq(const TParse_FT_UPLOAD_REQ_S& q);
  TBody UploadTrans(const TParse_FT_Upload_TRANS_S& q);
  TBody UploadEnd(const TParse_FT_Upload_END_S& q);
  TBody UploadCancel(const TParse_FT_Upload_CANCEL_S& q);
  TBody Reboot(const TParse_FT_Upgrade_Reboot_S& q, const std::string& from, TDevSimIO& io);
  TBody CheckVersion(const TParse_FT_Upgrade_CheckVersion_S& q);
  void FinishInstall(uint64_t generation, std::string systemIP, TDevSimIO& io);

  void StoreResource(TDevSimResource r);
  void LoadStore();
  std::string StoreFolder() const;

  TDevSimUnitConfig FConfig;
  const TDevSimOptions& FOptions;
  TCommLog* FLog;
  mutable std::mutex FMutex;
  std::mt19937 FRng;
  std::map<uint16_t, TDevice> FDevices;  // by device address; 0xFFFF (also asked as 0) is the unit
  std::map<uint16_t, TPropertyDefault> FUnitDefaults;
  std::map<uint16_t, std::map<uint16_t, std::string>> FWritten;  // kept in the store (DevSimValues.h)
  std::map<uint16_t, TDownload> FDownloads;
  std::map<uint16_t, TDevSimResource> FResources;
  std::deque<TSent> FRecent;
  uint16_t FNextID = 1;
  int FCommands = 0;     // command frames, resends included
  int FNewCommands = 0;  // command frames not answered from FRecent
  // Fault state: counts since the faults were set, and what the faults hold.
  int FFaultBase = 0;        // FNewCommands when the faults were set
  int FErrorReplies = 0;
  bool FVanished = false;
  bool FRestarted = false;
  int64_t FDownUntil = 0;    // steady ms; silent before
  uint64_t FEpoch = 0;       // raised by a restart: answers scheduled before it are dropped
  std::optional<THeld> FHeld;
  TUdpSocket FNewOnline, FNewRes;  // bound by PrepareMove, swapped in by CompleteMove
  std::string FNewIP;
  // Firmware: installing until the timer fires; then the installed image is reported.
  bool FInstalling = false;
  uint64_t FInstallGeneration = 0;
  bool FInstallFailed = false;
  std::string FVersion;
  uint32_t FImageLength = 0;
  std::string FImageMD5 = std::string(16, '\0');
};
