#pragma once
// A simulated installation: every unit of a project (or added by hand) answers
// the command protocol on its own address, on ports 25000 and 25008, as the
// real units do: acks and error replies, returns, file download with consent
// and verdict, stored resources with query, upload, cancel, the firmware
// install sequence, property reads and writes, online checks. Faults can be
// injected per unit (TDevSimFaults). With a discovery address, search, IP
// set-up and node-ID changes on port 25007 are answered for every unit
// (TDiscoveryResponder); a unit given a new address by IP set-up moves its
// sockets there.
//
//   TDevSimOptions o;  o.StoreDir = dir;
//   TDevSim sim(o);
//   sim.LoadProject("demo.pf");        // or sim.AddUnit({...})
//   sim.Start();  ...  sim.Stop();
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Faults of one unit. Every random choice comes from a generator seeded with
// Seed and the unit's address, so a run is repeated exactly; every mode is
// bounded (delays, hold times and down times are capped, counts are finite).
// Counts are of new commands: a resent copy answered again does not count.
struct TDevSimFaults {
  int DropPercent = 0;          // datagrams lost, in and out
  uint32_t Seed = 1;
  int AnswerDelayMs = 0;        // acks and returns leave this late
  int AckDelayMs = 0;           // acks alone leave this much later still (returns overtake them)
  int DupPercent = 0;           // answers sent twice
  int ReorderPercent = 0;       // an answer held back and sent after the next one (at most kReorderHoldMs)
  int VanishAfter = -1;         // after this many commands the unit falls silent for good (-1: never)
  int RestartAfter = -1;        // after this many commands the unit restarts once: ...
  int RestartDownMs = 1000;     // ... silent this long, forgetting downloads in progress and recent answers
  uint16_t ErrorReplyCode = 0;  // commands of this code and sub-code (0x3002) get an error reply instead ...
  int ErrorReplyCount = -1;     // ... this many times (-1: every time)
  int RefuseRequest = 0;        // download request answered with this code instead of consent
  int RefusePacket = 0;         // data packet answered with this code ...
  int RefusePacketNo = -1;      // ... for this packet number only (-1: every packet)
  int RefuseEnd = 0;            // end answered with this code instead of the verdict
  bool NoFinishedReport = false;  // never report the end of an install
  bool WrongVersion = false;    // after an install, report a version other than the package's
  bool WrongLength = false;     // ... an image length one too large
  bool WrongMD5 = false;        // ... a digest with its first byte changed
  bool Absent = false;          // no sockets at all: the unit does not answer
  bool KeepValues = false;      // property writes are acknowledged but the old values kept
  int InstallDelayMs = 2000;    // version checks answer "installing" this long after the reboot order

  static constexpr int kMaxDelayMs = 60000;   // bound of every delay and down time
  static constexpr int kReorderHoldMs = 40;   // longest an answer is held back
};

// One station or monitor on a unit's bus, by the device address the system uses for it.
struct TDevSimStation {
  uint16_t DeviceAddr = 0;  // bus address + 319 for common and door stations, the address for monitors
  std::string DeviceClass;  // "CS", "DS" or "IM"
  std::string DevType;      // "" = derived from the class
};

struct TDevSimUnitConfig {
  std::string IP;
  int32_t NodeID = 0;
  uint8_t IPNodeType = 0;  // TIPNodeType
  std::string DevType;     // property 2 of the unit; "" = derived from the unit type
  std::string Version = "V1.0.0";
  std::vector<TDevSimStation> Stations;
  std::optional<TDevSimFaults> Faults;  // none: the options' entry for the IP, else their defaults
  std::string Serialno, Mac, Mask, Gateway;  // what discovery reports; "" = derived from the address
};

// Default value bytes of a property and the byte size of one of its elements.
// With the library's name and data type, a unit answers its own address, mask,
// gateway and node number instead of the library's example values.
struct TPropertyDefault {
  std::string Value;
  int ElemSize = 1;
  std::string Name{};
  int32_t DataType = 0;  // 0: unknown
};
// Default properties of a device by class ("IPG", "GL", "CS", "DS", "IM") and device type.
using TPropertyDefaultsFn =
    std::function<std::map<uint16_t, TPropertyDefault>(const std::string& deviceClass, const std::string& devType)>;

struct TDevSimOptions {
  std::string StoreDir;            // received resources: DIR/<unit IP>/<ResID>_<file name>
  bool AllowNonLoopback = false;   // simulate units outside 127.0.0.0/8 (network namespaces only)
  uint16_t OnlinePort = 25000;
  uint16_t ResPort = 25008;
  std::string LogFile;             // what the units receive, one line per datagram
  TDevSimFaults DefaultFaults;     // for units without their own entry below
  std::map<std::string, TDevSimFaults> Faults;  // by unit IP
  std::map<std::string, std::string> DevTypes;  // property 2 by unit IP
  int Threads = 0;                 // worker threads; 0 = one per unit up to 4
  std::string DiscoveryAddress;    // answer discovery here for every unit ("" = no discovery)
  uint16_t DiscoveryPort = 25007;  // where discovery is received and where answers go
};

// What a unit holds under one resource ID.
struct TDevSimResource {
  uint16_t ResID = 0;
  std::string FileName;
  std::string Data;
  std::string MD5;       // 16 raw bytes
  uint32_t TimeSec = 0;  // receive time, seconds since 1970 on the unit's clock
};

class TDevSimUnit;
class TDevSimWorker;
class TCommLog;
class TDiscoveryResponder;

class TDevSim {
public:
  explicit TDevSim(TDevSimOptions options = {});
  ~TDevSim();
  TDevSim(const TDevSim&) = delete;
  TDevSim& operator=(const TDevSim&) = delete;

  // Adds every IP node of a project file whose address may be simulated; false with a reason
  // when the file cannot be loaded. Units left out (no address, not loopback, duplicate) are in Skipped().
  bool LoadProject(const std::string& fileName, std::string* error = nullptr);
  const std::vector<std::string>& Skipped() const { return FSkipped; }
  // False when the address is not IPv4, is outside 127.0.0.0/8 without AllowNonLoopback, or is taken.
  bool AddUnit(TDevSimUnitConfig config, std::string* error = nullptr);
  // Answers property reads from these defaults (the device library supplies them).
  // Applies to the units added after the call.
  void SetPropertyDefaults(TPropertyDefaultsFn fn);

  // Binds every unit's sockets and starts answering; false (nothing started) when a socket cannot be bound.
  bool Start(std::string* error = nullptr);
  void Stop();
  bool Running() const { return FRunning; }

  std::vector<std::string> UnitIPs() const;
  // Replaces a unit's faults; their counts (vanish-after, restart-after, error
  // replies) start again from now, and a vanished unit answers again.
  void SetFaults(const std::string& ip, const TDevSimFaults& faults);
  std::optional<TDevSimResource> Resource(const std::string& ip, uint16_t resID) const;
  std::string PropertyValue(const std::string& ip, uint16_t deviceAddr, uint16_t propertyID) const;
  std::string Version(const std::string& ip) const;
  // Command frames a unit has received (resent duplicates included).
  int CommandsReceived(const std::string& ip) const;

  const TDevSimOptions& Options() const { return FOptions; }
  // The discovery side, when the options give a discovery address.
  TDiscoveryResponder* Discovery() const { return FDiscovery.get(); }

  // Property 2 of a unit or station when nothing else names it.
  static std::string DefaultUnitDevType(uint8_t ipNodeType);
  // The model of each unit kind in the shipped device library ("" for none): a
  // unit without a type of its own is that model when the library has its view.
  static std::string UnitModel(uint8_t ipNodeType);
  static std::string DefaultStationDevType(const std::string& deviceClass);

private:
  TDevSimUnit* Find(const std::string& ip) const;
  void MoveUnit(const std::string& oldIP, const std::string& newIP);  // on the discovery thread
  TDevSimOptions FOptions;
  TPropertyDefaultsFn FDefaults;
  std::unique_ptr<TCommLog> FLog;
  std::vector<std::unique_ptr<TDevSimUnit>> FUnits;
  std::vector<std::unique_ptr<TDevSimWorker>> FWorkers;
  std::vector<size_t> FWorkerOf;  // by unit: its worker
  std::vector<std::string> FSkipped;
  std::unique_ptr<TDiscoveryResponder> FDiscovery;
  bool FRunning = false;
};
