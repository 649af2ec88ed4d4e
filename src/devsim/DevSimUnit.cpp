/*
 * Simulates one IP unit and the stations behind it. Datagrams from the online and resource ports
 * enter OnDatagram, which acknowledges each command, answers resent commands again instead of
 * rerunning them, and dispatches the rest to handlers for presence, properties, downloads,
 * uploads, queries and firmware. Every answer leaves through Out, Emit and SendNow, where the
 * configured faults drop, delay, duplicate, reorder or withhold frames; scheduled sends carry the
 * epoch, so a restart or move discards them. Stored resources and written property values live in
 * memory and, when a store directory is set, in a folder named after the unit's IP that Open
 * reloads.
 */
#include "devsim/DevSimUnit.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "devsim/DevSimValues.h"
#include "devsim/DiscoveryResponder.h"
#include "devsim/FirmwarePackage.h"
#include "library/ValueCodec.h"
#include "net/Bytes.h"
#include "net/CommLog.h"
#include "net/DataParse.h"
#include "net/FileParse.h"
#include "net/Frame.h"
#include "net/Md5.h"

namespace fs = std::filesystem;

// Refusal codes of the simulated units (the device's own codes, shown as numbers).
enum : uint8_t {
  kNoDownload = 1,      // packet, end or reboot without a matching download / image
  kBadLength = 2,       // content longer or shorter than announced
  kBadMD5 = 3,          // content digest differs from the announced one
  kOutOfOrder = 4,      // packet number not the next one
  kBadPacket = 5,       // packet length field differs from its data
  kNotHeld = 1,         // query or upload of a resource the unit does not hold
  kMalformedRequest = 6,
  kInstallFailed = 2,   // version check after an image that was no valid package
};
// This many handled commands are remembered for answering resends; the oldest drops off the front.
static constexpr size_t kRecentAnswers = 64;
// Upload packets must fit the system's receive frames (under 256 bytes).
static constexpr uint16_t kUploadPackLen = 200;
// Key of the unit itself in FDevices; every request for address 0 is mapped to this key.
static constexpr uint16_t kUnitAddr = 0xFFFF;

static uint32_t WallClockNow() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // Adds the local UTC offset to the epoch seconds, so on a UTC+2 host the value is 7200 larger.
  return static_cast<uint32_t>(t + tm.tm_gmtoff);  // the unit's clock shows local time
}

// A received file name as one safe path component.
static std::string SafeFileName(const std::string& name) {
  std::string s;
  // Separators, colons and control characters become underscores, so "a/b:c" is stored as "a_b_c";
  // "." and ".." become "_" so a name cannot point at a directory.
  for (char c : name) s += (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 32) ? '_' : c;
  if (s.empty() || s == "." || s == "..") s = "_";
  return s;
}

TDevSimUnit::TDevSimUnit(TDevSimUnitConfig config, const TDevSimOptions& options, const TPropertyDefaultsFn& defaults,
                         TCommLog* log)
    : FConfig(std::move(config)), FOptions(options), FLog(log) {
  // A unit configured without faults gets a default-constructed fault set here, before the seed
  // below reads it.
  if (!FConfig.Faults) FConfig.Faults.emplace();
  // XOR with the IP's hash gives units that share one seed different random sequences, while each
  // sequence stays repeatable for that IP.
  FRng.seed(Faults().Seed ^ std::hash<std::string>()(FConfig.IP));
  FVersion = FConfig.Version;
  InitDevices(defaults);
}

void TDevSimUnit::SetOwnValues(std::map<uint16_t, TPropertyDefault>& props, bool addressOnly) const {
  // The unit's own settings come from the node built out of its config. With addressOnly only
  // IPAddr is rewritten, which is what a move needs.
  const TNetIPNode n = TDiscoveryResponder::MakeUnit(FConfig.IP, FConfig.NodeID, "", FConfig.Serialno, FConfig.Mac,
                                                     FConfig.Mask, FConfig.Gateway);
  const std::map<std::string, std::string> own = {
      {"IPAddr", n.IP},         {"NetMask", n.Mask}, {"Gateway", n.Gateway}, {"NodeNo", std::to_string(n.Nodeid)},
      {"SerialNo", n.Serialno}, {"MacAddr", n.Mac}};
  SetNamedValues(props, own, addressOnly ? "IPAddr" : "");
}

void TDevSimUnit::SetNamedValues(std::map<uint16_t, TPropertyDefault>& props,
                                 const std::map<std::string, std::string>& own, const std::string& only) {
  // Properties are matched by name. Those with DataType 0 are skipped, and a non-empty `only`
  // limits the update to that one name.
  for (auto& [id, p] : props) {
    auto it = own.find(p.Name);
    if (it == own.end() || p.DataType == 0 || (!only.empty() && it->first != only)) continue;
    try {
      p.Value = EncodeDPTValue(p.DataType, it->second);
    } catch (const std::exception&) {
      // A type that cannot carry the setting keeps the library's value.
    }
  }
}

void TDevSimUnit::InitDevices(const TPropertyDefaultsFn& defaults) {
  // Without a type of its own a device is the library's model for its kind,
  // else the first view of its class, else a name made up from the kind.
  auto make = [&](const std::string& cls, std::string devType, const std::string& model, const std::string& fallback) {
    TDevice d;
    d.DeviceClass = cls;
    std::map<uint16_t, TPropertyDefault> props;
    if (defaults && devType.empty()) {
      props = defaults(cls, model);
      // Property 2 of the model's defaults carries the type name, trimmed of control characters
      // before it is used.
      auto it = props.find(2);
      if (it != props.end()) devType = TrimCtl(it->second.Value);
    }
    if (devType.empty()) devType = fallback;
    // Looked up again with the resolved type, so a type taken from the model gets that type's own
    // defaults rather than the model's.
    if (defaults) props = defaults(cls, devType);
    d.DevType = devType;
    d.Props = std::move(props);
    // Property 2 always holds the type name as single bytes, zero-padded to at least 18; "ABC"
    // becomes ABC followed by 15 NUL bytes.
    TPropertyDefault& p2 = d.Props[2];
    p2.ElemSize = 1;
    p2.Value = devType;
    p2.Value.resize(std::max<size_t>(18, devType.size()), '\0');
    return d;
  };
  const std::string unitClass = FConfig.IPNodeType == 1 ? "GL" : "IPG";
  TDevice unit = make(unitClass, FConfig.DevType, TDevSim::UnitModel(FConfig.IPNodeType),
                      TDevSim::DefaultUnitDevType(FConfig.IPNodeType));
  SetOwnValues(unit.Props, false);
  // Snapshot of the unit's properties, including its own settings, that ResetProperty restores.
  FUnitDefaults = unit.Props;
  FDevices[kUnitAddr] = std::move(unit);
  std::string ip = IPToBytes(FConfig.IP);
  // Padded to four bytes so that the serial below can always read bytes 2 and 3.
  ip.resize(4, '\0');
  for (const auto& s : FConfig.Stations) {
    TDevice d = make(s.DeviceClass, s.DevType, "", TDevSim::DefaultStationDevType(s.DeviceClass));
    // A station's identity: its bus address and a serial number of its own.
    const int bus = s.DeviceClass == "IM" ? s.DeviceAddr : s.DeviceAddr - 319;
    char serial[32];
    std::snprintf(serial, sizeof serial, "%s%03u%03u%05u", s.DeviceClass.c_str(), static_cast<unsigned char>(ip[2]),
                  static_cast<unsigned char>(ip[3]), static_cast<unsigned>(s.DeviceAddr));
    SetNamedValues(d.Props, {{"BusAddr", std::to_string(bus)}, {"SerialNo", serial}}, "");
    // Stations are keyed by their stored address, for example 324 for a CS station, not by bus
    // address.
    FDevices[s.DeviceAddr] = std::move(d);
  }
}

std::string TDevSimUnit::UnitDevType() const {
  std::lock_guard<std::mutex> l(FMutex);
  auto it = FDevices.find(kUnitAddr);
  return it == FDevices.end() ? std::string() : it->second.DevType;
}

bool TDevSimUnit::Open(std::string* error) {
  // An absent unit binds nothing and still reports success, so it stays silent.
  if (Faults().Absent) return true;
  // The message carries the error of whichever socket failed to bind; both sockets are closed
  // again.
  if (!OnlineSock.Open(FConfig.IP, FOptions.OnlinePort) || !ResSock.Open(FConfig.IP, FOptions.ResPort)) {
    if (error)
      *error = "cannot bind " + FConfig.IP + " ports " + std::to_string(FOptions.OnlinePort) + "/" +
               std::to_string(FOptions.ResPort) + ": " + std::strerror(OnlineSock.IsOpen() ? ResSock.LastError() : OnlineSock.LastError());
    Close();
    return false;
  }
  std::lock_guard<std::mutex> l(FMutex);
  // Persisted values and resources are loaded only after both ports are bound, and under the lock.
  LoadStore();
  return true;
}

void TDevSimUnit::Close() {
  OnlineSock.Close();
  ResSock.Close();
  std::lock_guard<std::mutex> l(FMutex);
  // Sockets bound by a PrepareMove that was never completed are closed as well.
  FNewOnline.Close();
  FNewRes.Close();
}

std::string TDevSimUnit::IP() const {
  std::lock_guard<std::mutex> l(FMutex);
  return FConfig.IP;
}

// First half of a move: binds both ports on the new address while the old sockets keep serving.
// Only success stores them for CompleteMove.
bool TDevSimUnit::PrepareMove(const std::string& newIP, std::string* error) {
  TUdpSocket online, res;
  if (!online.Open(newIP, FOptions.OnlinePort) || !res.Open(newIP, FOptions.ResPort)) {
    if (error)
      *error = "cannot bind " + newIP + ": " + std::strerror(online.IsOpen() ? res.LastError() : online.LastError());
    return false;
  }
  std::lock_guard<std::mutex> l(FMutex);
  FNewOnline = std::move(online);
  FNewRes = std::move(res);
  FNewIP = newIP;
  return true;
}

void TDevSimUnit::CompleteMove() {
  std::lock_guard<std::mutex> l(FMutex);
  // Without a prepared move this does nothing.
  if (!FNewOnline.IsOpen()) return;
  const std::string old = FConfig.IP;
  OnlineSock = std::move(FNewOnline);
  ResSock = std::move(FNewRes);
  // What the unit stored goes with it, as its flash would.
  const std::string oldFolder = StoreFolder();
  FConfig.IP = FNewIP;
  const std::string newFolder = StoreFolder();
  std::error_code ec;
  // The folder is renamed only when the old one exists and the new one does not yet exist; errors
  // are ignored through `ec`.
  if (!oldFolder.empty() && fs::is_directory(oldFolder, ec) && !fs::exists(newFolder, ec)) fs::rename(oldFolder, newFolder, ec);
  // Answers still owed went to the system from the old address; a move is a restart of the network side.
  FRecent.clear();
  FHeld.reset();
  // A new epoch makes delayed and held sends scheduled under the old address find a mismatch and
  // drop.
  ++FEpoch;
  // Only IPAddr is rewritten, both live and in the reset snapshot, so earlier writes to other
  // properties survive the move.
  SetOwnValues(FDevices[kUnitAddr].Props, true);
  SetOwnValues(FUnitDefaults, true);
  if (FLog) FLog->WriteLog(old + "  moved to " + FConfig.IP);
}

void TDevSimUnit::LogLine(const std::string& msg) {
  if (FLog) FLog->WriteLog(FConfig.IP + "  " + msg);
}

static int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Zero or negative never hits, 100 or more always hits; with 5 the hit is a random value 0–4 out
// of 0–99.
bool TDevSimUnit::Roll(int percent) { return percent > 0 && (percent >= 100 || static_cast<int>(FRng() % 100) < percent); }

bool TDevSimUnit::Drop() { return Roll(Faults().DropPercent); }

// The unit is silent for good once vanished, or until FDownUntil while restarting.
bool TDevSimUnit::Silent() const { return FVanished || SteadyMs() < FDownUntil; }

void TDevSimUnit::Restart() {
  const TDevSimFaults& f = Faults();
  FRestarted = true;
  // The down time is clamped to 0..kMaxDelayMs before it is added to the current steady time.
  FDownUntil = SteadyMs() + std::clamp(f.RestartDownMs, 0, TDevSimFaults::kMaxDelayMs);
  // Bumping the epoch cancels scheduled sends; downloads, remembered answers and the held frame
  // are lost, but stored resources remain.
  ++FEpoch;
  FDownloads.clear();
  FRecent.clear();
  FHeld.reset();
  // Finished reports count their IDs from 1 again after a restart.
  FNextID = 1;
  LogLine("restarting (down " + std::to_string(f.RestartDownMs) + " ms)");
}

bool TDevSimUnit::LostToVanishOrRestart() {
  const TDevSimFaults& f = Faults();
  // The count runs from the last SetFaults. With vanish-after=12 the 13th new command and every
  // later one are lost.
  const int seen = FNewCommands - FFaultBase;  // this frame included
  if (f.VanishAfter >= 0 && seen > f.VanishAfter) {
    if (!FVanished) LogLine("vanished after " + std::to_string(f.VanishAfter) + " command(s)");
    FVanished = true;
    FHeld.reset();
    return true;
  }
  // A restart fires once, on the first new command past RestartAfter, and FRestarted stays set
  // until SetFaults.
  if (f.RestartAfter >= 0 && !FRestarted && seen > f.RestartAfter) {
    Restart();
    return true;
  }
  return false;
}

void TDevSimUnit::SendNow(TDevSimIO& io, bool resPort, const std::string& frame, const std::string& to) {
  io.Send(resPort ? ResSock : OnlineSock, frame, to, resPort ? FOptions.ResPort : FOptions.OnlinePort, 0);
  // A duplicate is the same frame sent again straight away to the same port and address.
  if (Roll(Faults().DupPercent))
    io.Send(resPort ? ResSock : OnlineSock, frame, to, resPort ? FOptions.ResPort : FOptions.OnlinePort, 0);
}

void TDevSimUnit::Emit(TDevSimIO& io, bool resPort, const std::string& frame, const std::string& to) {
  if (Silent()) return;
  // A held frame goes out right after the next emitted frame, which reverses the order of the two.
  if (FHeld) {
    // The held answer follows the one after it.
    THeld held = std::move(*FHeld);
    FHeld.reset();
    SendNow(io, resPort, frame, to);
    SendNow(io, held.ResPort, held.Frame, held.To);
    return;
  }
  if (Roll(Faults().ReorderPercent)) {
    // The frame is held, and a flush tagged with the current epoch releases it after
    // kReorderHoldMs if no later frame went first.
    FHeld = THeld{resPort, frame, to};
    const uint64_t epoch = FEpoch;
    io.Schedule(TDevSimFaults::kReorderHoldMs, [this, epoch, &io] { FlushHeld(io, epoch); });
    return;
  }
  SendNow(io, resPort, frame, to);
}

void TDevSimUnit::FlushHeld(TDevSimIO& io, uint64_t epoch) {
  std::lock_guard<std::mutex> l(FMutex);
  // Nothing is sent when another frame already released the held one, when the epoch changed, or
  // while the unit is silent.
  if (!FHeld || epoch != FEpoch || Silent()) return;
  THeld held = std::move(*FHeld);
  FHeld.reset();
  SendNow(io, held.ResPort, held.Frame, held.To);
}

void TDevSimUnit::Out(TDevSimIO& io, bool resPort, const std::string& frame, const std::string& to, int delayMs) {
  if (Silent() || Drop()) return;
  // The cap is twice kMaxDelayMs because an ack delay is the sum of two values each clamped to
  // kMaxDelayMs.
  delayMs = std::clamp(delayMs, 0, 2 * TDevSimFaults::kMaxDelayMs);
  if (delayMs == 0) {
    Emit(io, resPort, frame, to);
    return;
  }
  const uint64_t epoch = FEpoch;
  io.Schedule(delayMs, [this, epoch, resPort, frame, to, &io] {
    std::lock_guard<std::mutex> l(FMutex);
    // A delayed frame is dropped if a restart or move happened in the meantime.
    if (epoch == FEpoch) Emit(io, resPort, frame, to);
  });
}

void TDevSimUnit::OnDatagram(bool resPort, const std::string& data, const std::string& from, TDevSimIO& io) {
  std::lock_guard<std::mutex> l(FMutex);
  // Absent, silent or dropped datagrams are discarded before logging, so they leave no trace in
  // the comm log.
  if (Faults().Absent || Silent() || Drop()) return;
  if (FLog && FLog->Enabled()) LogLine("UDP R:" + from + " " + HexUpper(data));
  if (data.size() < 8) return;
  const int delay = std::clamp(Faults().AnswerDelayMs, 0, TDevSimFaults::kMaxDelayMs);
  const int ackDelay = delay + std::clamp(Faults().AckDelayMs, 0, TDevSimFaults::kMaxDelayMs);
  // An invalid frame gets an error reply only when it has at least 12 bytes, since that reply
  // echoes the frame's ID.
  if (!CheckCmd(data, true)) {
    if (data.size() >= 12)
      Out(io, resPort, BuildFrame(kErrorReplyTransCode, from, ErrorReply_Code, kReplySubCode, FrameID(data), {}), from,
          delay);
    return;
  }
  TFrameFields f = SplitFrame(data);
  // Replies and error replies from the system are not commands and are neither acknowledged nor
  // counted.
  if ((f.CmdCode == REPLY_CODE || f.CmdCode == ErrorReply_Code) && f.SubCode == kReplySubCode) return;
  // FCommands counts resends too; FNewCommands below does not.
  ++FCommands;
  const std::string ack = BuildFrame(f.TransCode, from, REPLY_CODE, kReplySubCode, f.CmdID, {});
  // A resent command (its ack was lost) is answered again, not executed twice.
  for (const auto& s : FRecent) {
    if (s.ResPort == resPort && s.ID == f.CmdID && s.Code == f.CmdCode && s.Sub == f.SubCode && s.From == from &&
        s.Body == f.Body) {
      Out(io, resPort, ack, from, ackDelay);
      if (!s.Return.empty()) Out(io, resPort, s.Return, from, delay);
      return;
    }
  }
  // The counted faults count new commands only, so a resend caused by a slow
  // system does not move the point where they strike.
  ++FNewCommands;
  if (LostToVanishOrRestart()) return;
  const TDevSimFaults& faults = Faults();
  // The error-reply fault answers matching commands instead of running them; a negative count
  // means every match, otherwise only the first ErrorReplyCount.
  if (faults.ErrorReplyCode != 0 && faults.ErrorReplyCode == MakeCode(f.CmdCode, f.SubCode) &&
      (faults.ErrorReplyCount < 0 || FErrorReplies < faults.ErrorReplyCount)) {
    ++FErrorReplies;
    Out(io, resPort, BuildFrame(kErrorReplyTransCode, from, ErrorReply_Code, kReplySubCode, f.CmdID, {}), from, delay);
    return;
  }
  // The ack is sent before the command runs, so it precedes the return frame unless the delays or
  // reordering say otherwise.
  Out(io, resPort, ack, from, ackDelay);
  TBody body = HandleCommand(f.CmdCode, f.SubCode, f.Body, from, io);
  TSent sent{resPort, from, f.CmdID, f.CmdCode, f.SubCode, f.Body, {}};
  if (body) {
    // The return frame repeats code and command ID, with 0x80 set in the subcode.
    sent.Return = BuildFrame(ResTransCode_Cmd, from, f.CmdCode, static_cast<uint8_t>(f.SubCode | 0x80), f.CmdID, *body);
    Out(io, resPort, sent.Return, from, delay);
  }
  // Commands without a return are remembered too, so a resend of them is acknowledged again but
  // not rerun.
  FRecent.push_back(std::move(sent));
  if (FRecent.size() > kRecentAnswers) FRecent.pop_front();
}

namespace {

// The request body parsed as command class S.
template <class S>
S Parsed(const std::string& body) {
  // Parsing happens on a copy of the body; handlers read the result's Malformed flag instead of
  // getting an exception.
  S q;
  q.CmdData = body;
  q.DoParse();
  return q;
}

template <class B>
std::string Packed(B& reply) {
  // Moves the packed bytes out of the reply, which leaves its CmdData empty.
  reply.DoPacking();
  return std::move(reply.CmdData);
}

}  // namespace

TDevSimUnit::TBody TDevSimUnit::HandleCommand(uint8_t code, uint8_t sub, const std::string& body,
                                              const std::string& from, TDevSimIO& io) {
  switch (MakeCode(code, sub)) {
    case TParse_CheckOnline_S::Code: return OnlineCheck(Parsed<TParse_CheckOnline_S>(body));
    case TParse_ReadProperty_S::Code: return ReadProperty(Parsed<TParse_ReadProperty_S>(body));
    case TParse_WriteProperty_S::Code: return WriteProperty(Parsed<TParse_WriteProperty_S>(body));
    // Reset reads no body and always restores the unit itself, whatever address the request names.
    case TParse_ResetProperty_S::Code: return ResetProperty();
    case TParse_FT_DOWNLOAD_REQ_S::Code: return DownloadReq(Parsed<TParse_FT_DOWNLOAD_REQ_S>(body), from);
    case TParse_FT_DOWNLOAD_TRANS_S::Code: return DownloadTrans(Parsed<TParse_FT_DOWNLOAD_TRANS_S>(body));
    case TParse_FT_DOWNLOAD_END_S::Code: return DownloadEnd(Parsed<TParse_FT_DOWNLOAD_END_S>(body));
    case TParse_FT_DOWNLOAD_CANCEL_S::Code: return DownloadCancel(Parsed<TParse_FT_DOWNLOAD_CANCEL_S>(body));
    case TParse_FT_Upgrade_Reboot_S::Code: return Reboot(Parsed<TParse_FT_Upgrade_Reboot_S>(body), from, io);
    case TParse_FT_Upgrade_CheckVersion_S::Code: return CheckVersion(Parsed<TParse_FT_Upgrade_CheckVersion_S>(body));
    case TParse_FT_UPLOAD_REQ_S::Code: return UploadReq(Parsed<TParse_FT_UPLOAD_REQ_S>(body));
    case TParse_FT_Upload_TRANS_S::Code: return UploadTrans(Parsed<TParse_FT_Upload_TRANS_S>(body));
    case TParse_FT_Upload_END_S::Code: return UploadEnd(Parsed<TParse_FT_Upload_END_S>(body));
    case TParse_FT_Upload_CANCEL_S::Code: return UploadCancel(Parsed<TParse_FT_Upload_CANCEL_S>(body));
    case TParse_FT_QUERY_S::Code: return Query(Parsed<TParse_FT_QUERY_S>(body));
    default: return std::nullopt;  // acknowledged, never answered
  }
}

TDevSimUnit::TDevice* TDevSimUnit::DeviceAt(uint16_t addr) {
  if (addr == 0) addr = kUnitAddr;  // the IP node grid checks the unit itself at address 0
  auto it = FDevices.find(addr);
  return it == FDevices.end() ? nullptr : &it->second;
}

// ---- presence and properties ----------------------------------------------------

TDevSimUnit::TBody TDevSimUnit::OnlineCheck(const TParse_CheckOnline_S& q) {
  TParse_CheckOnline_R r;
  r.IP = FConfig.IP;
  r.DeviceAddr = q.DeviceAddr;
  // Status 0 means present; a malformed request or an empty address reads as absent (1).
  r.Status = !q.Malformed && DeviceAt(q.DeviceAddr) ? 0 : 1;
  return Packed(r);
}

TDevSimUnit::TBody TDevSimUnit::ReadProperty(const TParse_ReadProperty_S& q) {
  TDevice* d = DeviceAt(q.DeviceAddr);
  if (!d) return std::nullopt;  // nobody at that address: no return
  TParse_ReadProperty_R r;
  r.DeviceAddr = q.DeviceAddr;
  r.PropertyID = q.PropertyID;
  r.Len = q.Len;
  r.StartPos = q.StartPos;
  if (q.Malformed) {
    r.ReturnCode = kMalformedRequest;
  } else {
    // Reading inserts an empty entry for an unknown ID. Offset and length count elements: ElemSize
    // 2, StartPos 1, Len 2 on a 3-byte value gives 1 byte plus 3 zero bytes.
    const TPropertyDefault& p = d->Props[q.PropertyID];  // unknown properties read as zeros
    size_t elem = static_cast<size_t>(std::max(1, p.ElemSize));
    size_t off = q.StartPos * elem, n = q.Len * elem;
    r.PropData = off < p.Value.size() ? p.Value.substr(off, n) : std::string();
    r.PropData.resize(n, '\0');
  }
  return Packed(r);
}

TDevSimUnit::TBody TDevSimUnit::WriteProperty(const TParse_WriteProperty_S& q) {
  TDevice* d = DeviceAt(q.DeviceAddr);
  if (!d) return std::nullopt;
  TParse_WriteProperty_R r;
  r.DeviceAddr = q.DeviceAddr;
  r.PropertyID = q.PropertyID;
  r.Len = q.Len;
  r.StartPos = q.StartPos;
  // Len counts bytes of PropData here, while StartPos is scaled by the element size below.
  if (q.Malformed || q.PropData.size() != q.Len) {
    r.ReturnCode = kMalformedRequest;
  } else if (Faults().KeepValues) {
    r.ReturnCode = 0;  // acknowledged, never stored
  } else {
    TPropertyDefault& p = d->Props[q.PropertyID];
    size_t off = q.StartPos * static_cast<size_t>(std::max(1, p.ElemSize));
    // A write past the end grows the value with zero bytes first, so the replace never runs out of
    // range.
    if (p.Value.size() < off + q.PropData.size()) p.Value.resize(off + q.PropData.size(), '\0');
    p.Value.replace(off, q.PropData.size(), q.PropData);
    r.ReturnCode = 0;
    // Written values are keyed by the unit address for address 0 and saved as a whole after every
    // write, so LoadStore can reapply them.
    FWritten[q.DeviceAddr == 0 ? kUnitAddr : q.DeviceAddr][q.PropertyID] = p.Value;
    if (!SaveWrittenValues(StoreFolder(), FWritten)) LogLine("cannot keep written values in " + StoreFolder());
  }
  return Packed(r);
}

TDevSimUnit::TBody TDevSimUnit::ResetProperty() {
  // Only the unit's properties return to their snapshot; station properties and their persisted
  // writes stay.
  FDevices[kUnitAddr].Props = FUnitDefaults;
  if (FWritten.erase(kUnitAddr)) SaveWrittenValues(StoreFolder(), FWritten);
  // An empty body still produces a return frame, unlike nullopt.
  return std::string();
}

// ---- download -------------------------------------------------------------------

TDevSimUnit::TBody TDevSimUnit::DownloadReq(const TParse_FT_DOWNLOAD_REQ_S& q, const std::string& from) {
  TParse_FT_Relpy_Download_S r;
  r.ResID = q.ResID;
  r.PackLen = q.PackLen;
  // A malformed request is refused with kMalformedRequest, and the refuse-req fault refuses with
  // its own code.
  if (q.Malformed)
    r.Agree = kMalformedRequest;
  else if (Faults().RefuseRequest)
    r.Agree = static_cast<uint8_t>(Faults().RefuseRequest);
  if (r.Agree == 0) {
    // An accepted request resets every field of any earlier session for the same resource, so the
    // transfer starts over from an empty buffer.
    TDownload& d = FDownloads[q.ResID];
    d = TDownload{};
    d.Active = true;
    d.SenderIP = from;
    d.TotalLen = q.TotalLen;
    d.PackLen = q.PackLen;
    d.MD5 = q.MD5Str;
    d.FileName = q.FileName;
    // The reservation is capped at 64 MiB whatever length the request announces.
    d.Data.reserve(std::min<uint32_t>(q.TotalLen, 64u << 20));
  }
  return Packed(r);
}

TDevSimUnit::TBody TDevSimUnit::DownloadTrans(const TParse_FT_DOWNLOAD_TRANS_S& q) {
  TParse_FT_Relpy_TRANS_S r;
  r.ResID = q.ResID;
  auto it = FDownloads.find(q.ResID);
  const TDevSimFaults& f = Faults();
  if (q.Malformed) {
    r.RetCode = kMalformedRequest;
  } else if (it == FDownloads.end() || !it->second.Active) {
    r.RetCode = kNoDownload;
  } else if (q.PackNo != static_cast<uint16_t>(it->second.NextPackNo)) {
    r.RetCode = kOutOfOrder;
  } else if (q.PackData.size() != q.PackLen) {
    r.RetCode = kBadPacket;
  } else if (it->second.Data.size() + q.PackData.size() > it->second.TotalLen) {
    r.RetCode = kBadLength;
  } else if (f.RefusePacket && (f.RefusePacketNo < 0 || static_cast<uint32_t>(f.RefusePacketNo) == it->second.NextPackNo)) {
    r.RetCode = static_cast<uint8_t>(f.RefusePacket);
  } else {
    it->second.Data += q.PackData;
    ++it->second.NextPackNo;
  }
  return Packed(r);
}

TDevSimUnit::TBody TDevSimUnit::DownloadEnd(const TParse_FT_DOWNLOAD_END_S& q) {
  TParse_FT_Relpy_END_S r;
  r.ResID = q.ResID;
  auto it = FDownloads.find(q.ResID);
  if (q.Malformed) {
    r.RetCode = kMalformedRequest;
  } else if (it == FDownloads.end() || !it->second.Active) {
    r.RetCode = kNoDownload;
  } else if (Faults().RefuseEnd) {
    r.RetCode = static_cast<uint8_t>(Faults().RefuseEnd);
    // A refused end also removes the session, so the transfer must be requested again.
    FDownloads.erase(it);
  } else {
    // Once the end is accepted the session is gone, whatever the checks find; a failed check needs
    // a new request.
    TDownload d = std::move(it->second);
    FDownloads.erase(it);
    std::string md5 = MD5Raw(d.Data);
    if (d.Data.size() != d.TotalLen) {
      r.RetCode = kBadLength;
    } else if (md5 != d.MD5) {
      r.RetCode = kBadMD5;
    } else {
      // The resource is stored with its digest and the unit's local wall-clock time, which Query
      // reports later.
      StoreResource({q.ResID, d.FileName, std::move(d.Data), md5, WallClockNow()});
      LogLine("stored resource " + std::to_string(q.ResID) + " \"" + d.FileName + "\"");
    }
  }
  return Packed(r);
}

TDevSimUnit::TBody TDevSimUnit::DownloadCancel(const TParse_FT_DOWNLOAD_CANCEL_S& q) {
  // Cancelling an unknown resource is not an error and returns 0.
  FDownloads.erase(q.ResID);
  TParse_FT_DOWNLOAD_CANCEL_R r;
  r.ResID = q.ResID;
  r.RetCode = 0;
  return Packed(r);
}

// ---- stored resources -------------------------------------------------------------

std::string TDevSimUnit::StoreFolder() const {
  // Empty when no store directory is set; in that case nothing is written to or read from disk.
  return FOptions.StoreDir.empty() ? std::string() : (fs::path(FOptions.StoreDir) / FConfig.IP).string();
}

void TDevSimUnit::StoreResource(TDevSimResource r) {
  const std::string folder = StoreFolder();
  if (!folder.empty()) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::string prefix = std::to_string(r.ResID) + "_";
    // Earlier files of the same resource ID are removed first, so each ID keeps one file named
    // "ID_name"; the trailing underscore keeps "1_" from matching "12_".
    for (const auto& e : fs::directory_iterator(folder, ec))
      if (e.path().filename().string().rfind(prefix, 0) == 0) fs::remove(e.path(), ec);
    std::ofstream out(fs::path(folder) / (prefix + SafeFileName(r.FileName)), std::ios::binary);
    out.write(r.Data.data(), static_cast<std::streamsize>(r.Data.size()));
    if (!out) LogLine("cannot write resource " + std::to_string(r.ResID) + " into " + folder);
  }
  // The resource is kept in memory even when the disk write failed.
  FResources[r.ResID] = std::move(r);
}

void TDevSimUnit::LoadStore() {
  const std::string folder = StoreFolder();
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) return;
  // Values written in an earlier run, for the devices this unit still has.
  FWritten = LoadWrittenValues(folder);
  for (auto& [addr, props] : FWritten) {
    auto d = FDevices.find(addr);
    if (d == FDevices.end()) continue;
    for (const auto& [id, bytes] : props) d->second.Props[id].Value = bytes;
  }
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    size_t us = name.find('_');
    // Only names of one or more digits followed by an underscore are taken as resources; the ID
    // must also fit in 16 bits.
    if (us == 0 || us == std::string::npos || name.find_first_not_of("0123456789") != us) continue;
    unsigned long id = std::stoul(name.substr(0, us));
    if (id > 0xFFFF) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    TDevSimResource r{static_cast<uint16_t>(id), name.substr(us + 1), ss.str(), {}, 0};
    r.MD5 = MD5Raw(r.Data);
    auto mtime = fs::last_write_time(e.path(), ec);
    auto sys = std::chrono::time_point_cast<std::chrono::seconds>(
        mtime - fs::file_time_type::clock::now() + std::chrono::system_clock::now());
    std::time_t t = std::chrono::system_clock::to_time_t(sys);
    std::tm tm{};
    localtime_r(&t, &tm);
    r.TimeSec = static_cast<uint32_t>(t + tm.tm_gmtoff);
    FResources[r.ResID] = std::move(r);
  }
}

TDevSimUnit::TBody TDevSimUnit::Query(const TParse_FT_QUERY_S& q) {
  TParse_FT_QUERY_R r;
  r.ResID = q.ResID;
  auto it = FResources.find(q.ResID);
  if (q.Malformed) {
    r.RetState = kMalformedRequest;
  } else if (it == FResources.end()) {
    // Without a malformed request or a missing resource, only the digest and time are filled in.
    r.RetState = kNotHeld;
  } else {
    r.MD5str = it->second.MD5;
    r.ResTimeSec = it->second.TimeSec;
  }
  return Packed(r);
}

TDevSimUnit::TBody TDevSimUnit::UploadReq(const TParse_FT_UPLOAD_REQ_S& q) {
  TParse_FT_UPLOAD_REQ_R r;
  r.ResID = q.ResID;
  auto it = FResources.find(q.ResID);
  if (q.Malformed || it == FResources.end()) {
    r.RetCode = q.Malformed ? kMalformedRequest : kNotHeld;
  } else {
    r.TotalLen = static_cast<uint32_t>(it->second.Data.size());
    // Uploads always use fixed 200-byte packets, whatever the request asked for.
    r.PackLen = kUploadPackLen;
    r.MD5Str = it->second.MD5;
    r.FileName = it->second.FileName;
  }
  return Packed(r);
}

TDevSimUnit::TBody TDevSimUnit::UploadTrans(const TParse_FT_Upload_TRANS_S& q) {
  TParse_FT_Upload_TRANS_R r;
  r.ResID = q.ResID;
  r.PackNo = q.PackNo;
  auto it = FResources.find(q.ResID);
  // With a 450-byte resource, packet 2 starts at byte 400 and yields 50 bytes; packet 3 starts at
  // 600, beyond the data, and is refused.
  size_t off = static_cast<size_t>(q.PackNo) * kUploadPackLen;
  if (q.Malformed || it == FResources.end() || off >= it->second.Data.size() || q.PackLen > kUploadPackLen) {
    r.RetCode = kNotHeld;
  } else {
    r.PackData = it->second.Data.substr(off, q.PackLen);
    r.PackLen = static_cast<uint16_t>(r.PackData.size());
  }
  return Packed(r);
}

TDevSimUnit::TBody TDevSimUnit::UploadEnd(const TParse_FT_Upload_END_S& q) {
  TParse_FT_Upload_END_R r;
  // Uploads keep no state, so end and cancel only echo the resource ID.
  r.ResID = q.ResID;
  return Packed(r);
}

TDevSimUnit::TBody TDevSimUnit::UploadCancel(const TParse_FT_Upload_CANCEL_S& q) {
  TParse_FT_Upload_CANCEL_R r;
  r.ResID = q.ResID;
  return Packed(r);
}

// ---- firmware -------------------------------------------------------------------

TDevSimUnit::TBody TDevSimUnit::Reboot(const TParse_FT_Upgrade_Reboot_S& q, const std::string& from, TDevSimIO& io) {
  TParse_FT_Upgrade_Reboot_R r;
  r.ResID = q.ResID;
  auto it = FResources.find(q.ResID);
  if (q.Malformed) {
    r.RetCode = kMalformedRequest;
  } else if (it == FResources.end() || it->second.Data.size() != q.FirmSize || it->second.MD5 != q.FirmMD5) {
    r.RetCode = kNoDownload;
  } else {
    TFirmwareInfo info = ReadFirmwareInfo(it->second.Data);
    FInstalling = true;
    // An image that is no valid package still starts an install, one that ends as failed.
    FInstallFailed = !info.Valid;
    // The generation lets only the newest reboot's scheduled finish take effect.
    const uint64_t generation = ++FInstallGeneration;
    if (info.Valid) {
      const TDevSimFaults& f = Faults();
      // The fault switches corrupt what CheckVersion reports: version plus "-X", length plus one,
      // or the first digest byte XOR 0x5A.
      FVersion = f.WrongVersion ? info.Version + "-X" : info.Version;
      FImageLength = static_cast<uint32_t>(it->second.Data.size()) + (f.WrongLength ? 1 : 0);
      FImageMD5 = it->second.MD5;
      if (f.WrongMD5) FImageMD5[0] = static_cast<char>(FImageMD5[0] ^ 0x5A);
    }
    LogLine("installing \"" + it->second.FileName + "\"" + (info.Valid ? " version " + info.Version : " (no valid package)"));
    io.Schedule(Faults().InstallDelayMs, [this, generation, from, &io] { FinishInstall(generation, from, io); });
  }
  return Packed(r);
}

void TDevSimUnit::FinishInstall(uint64_t generation, std::string systemIP, TDevSimIO& io) {
  std::lock_guard<std::mutex> l(FMutex);
  if (generation != FInstallGeneration || !FInstalling) return;
  FInstalling = false;
  LogLine(FInstallFailed ? "install failed" : "restarted with version " + FVersion);
  // With no-finish or absent the install still ends, but no report is sent.
  if (Faults().NoFinishedReport || Faults().Absent) return;
  TParse_FT_Upgrade_Finished_R report;
  report.ResID = 0;
  report.RetCode = FInstallFailed ? kInstallFailed : 0;
  // Report IDs run from 1 to 60000 and then wrap back to 1.
  uint16_t id = FNextID++;
  if (FNextID > 60000) FNextID = 1;
  // The report goes to the resource port of the system that asked for the reboot, and it is still
  // subject to silence and loss.
  Out(io, true, BuildFrame(ResTransCode_Cmd, systemIP, report.CmdCode, report.SubCode, id, Packed(report)), systemIP, 0);
}

TDevSimUnit::TBody TDevSimUnit::CheckVersion(const TParse_FT_Upgrade_CheckVersion_S& q) {
  TParse_FT_Upgrade_CheckVersion_R r;
  r.ResID = q.ResID;
  // While installing the unit answers with 1; after a failed install it answers with
  // kInstallFailed until a later valid install.
  if (FInstalling) {
    r.RetCode = 1;
  } else if (FInstallFailed) {
    r.RetCode = kInstallFailed;
  } else {
    r.Version = FVersion;
    r.Length = FImageLength;
    r.MD5Str = FImageMD5;
  }
  return Packed(r);
}

// ---- read by other threads ----------------------------------------------------------

void TDevSimUnit::SetFaults(const TDevSimFaults& f) {
  std::lock_guard<std::mutex> l(FMutex);
  FConfig.Faults = f;
  FRng.seed(f.Seed ^ std::hash<std::string>()(FConfig.IP));
  // The counted faults start again from the commands received so far, and every fault-driven state
  // is cleared.
  FFaultBase = FNewCommands;
  FErrorReplies = 0;
  FVanished = false;
  FRestarted = false;
  FDownUntil = 0;
  FHeld.reset();
}

std::optional<TDevSimResource> TDevSimUnit::Resource(uint16_t resID) const {
  std::lock_guard<std::mutex> l(FMutex);
  auto it = FResources.find(resID);
  if (it == FResources.end()) return std::nullopt;
  return it->second;
}

std::string TDevSimUnit::PropertyValue(uint16_t deviceAddr, uint16_t propertyID) const {
  std::lock_guard<std::mutex> l(FMutex);
  // Address 0 means the unit itself, as in requests; the raw bytes are returned, and an empty
  // string when the device or property is missing.
  auto d = FDevices.find(deviceAddr == 0 ? kUnitAddr : deviceAddr);
  if (d == FDevices.end()) return {};
  auto p = d->second.Props.find(propertyID);
  return p == d->second.Props.end() ? std::string() : p->second.Value;
}

std::string TDevSimUnit::Version() const {
  std::lock_guard<std::mutex> l(FMutex);
  return FVersion;
}

int TDevSimUnit::CommandsReceived() const {
  std::lock_guard<std::mutex> l(FMutex);
  return FCommands;
}
