/*
 * Checks a loaded project for problems that would break or distort the generated tables and
 * returns them as findings, which it can render as text lines or JSON. TValidator first indexes
 * all units by node number, IP and ID, and collects the building IDs. It then checks each unit in
 * turn, its three station lists and its video resources. At sets the object the next findings
 * belong to, and Add composes each message from that context, so every Add must follow an At.
 * ValidateProject builds a fresh validator for each call.
 */
#include "shell/ProjectValidation.h"

#include <arpa/inet.h>

#include <unordered_map>
#include <unordered_set>

#include "i18n/Lang.h"
#include "i18n/TextFill.h"
#include "model/CodePage.h"
#include "model/Project.h"
#include "model/Utility.h"
#include "tables/AnsiEncoder.h"

namespace {

// Node numbers travel in 16 bits, and 65535 stands for "no address" in the tables.
constexpr int32_t kMinNodeID = 1, kMaxNodeID = 65534;

// The numbering plan of a new project: common-station units from 1, guard units from 201,
// at most 32 of each.
struct TTypeRange {
  uint8_t Type;
  int32_t Min, Max;
};
constexpr TTypeRange kTypeRanges[] = {{ipntCS, 1, 32}, {ipntGL, 201, 232}};

bool IsAscii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

size_t CountQuestionMarks(const std::string& s) {
  size_t n = 0;
  for (char c : s) n += c == '?';
  return n;
}

// inet_addr's rules, as the grids check addresses; blanks removed first.
bool ParseIPv4(const std::string& text, uint32_t& value) {
  std::string t;
  for (char c : text)
    if (c != ' ') t += c;
  in_addr a{};
  if (t.empty() || inet_aton(t.c_str(), &a) == 0 || a.s_addr == 0xFFFFFFFFu) return false;
  value = ntohl(a.s_addr);
  return true;
}

std::string DottedText(uint32_t v) {
  return std::to_string(v >> 24) + "." + std::to_string((v >> 16) & 255) + "." + std::to_string((v >> 8) & 255) +
         "." + std::to_string(v & 255);
}

// The project's segment "A.B.C" as a /24 network; false when it is not three numbers.
bool ProjectNetwork(const std::string& seg, uint32_t& net) {
  int parts[3];
  size_t i = 0;
  for (int k = 0; k < 3; ++k) {
    if (i >= seg.size() || seg[i] < '0' || seg[i] > '9') return false;
    int v = 0;
    while (i < seg.size() && seg[i] >= '0' && seg[i] <= '9' && v <= 255) v = v * 10 + (seg[i++] - '0');
    if (v > 255) return false;
    parts[k] = v;
    if (k < 2) {
      if (i >= seg.size() || seg[i] != '.') return false;
      ++i;
    }
  }
  if (i != seg.size()) return false;
  net = (static_cast<uint32_t>(parts[0]) << 24) | (static_cast<uint32_t>(parts[1]) << 16) |
        (static_cast<uint32_t>(parts[2]) << 8);
  return true;
}

class TValidator {
public:
  // A code page of 0 means the system's ANSI code page.
  TValidator(const TProject& p, int codePage) : P(p), CodePage(codePage ? codePage : SystemAnsiCodePage()) {}

  // Index must run first, because the duplicate, guard and video checks look up every unit, not
  // only the units already checked. Out is moved out, so Run serves one call.
  std::vector<TFinding> Run() {
    Index();
    for (const auto& u : P.IPNodes) CheckUnit(*u);
    return std::move(Out);
  }

private:
  const TProject& P;
  const int CodePage;
  std::vector<TFinding> Out;
  std::unordered_map<int32_t, std::vector<const TIPNode*>> ByNodeID;
  std::unordered_map<std::string, std::vector<const TIPNode*>> ByIP;
  // emplace keeps the first unit when two share an ID.
  std::unordered_map<std::string, const TIPNode*> ByID;
  std::unordered_set<std::string> BuildingIDs;
  bool HasNetwork = false;
  uint32_t Network = 0;

  // Where the findings of the current object go; its text is made only when it has a finding.
  const TIPNode* Unit = nullptr;
  TFindingTarget Target = TFindingTarget::Unit;
  const std::string* ObjectID = nullptr;
  const char* LabelKey = nullptr;
  std::string Label;  // the number or address, without the name
  const std::string* LabelName = nullptr;

  void Index() {
    for (const auto& u : P.IPNodes) {
      ByNodeID[u->NodeID].push_back(u.get());
      // Units without an IP are left out, so several of them raise no DUPLICATE_IP.
      if (!u->IP.empty()) ByIP[u->IP].push_back(u.get());
      ByID.emplace(u->ID, u.get());
    }
    for (const auto& b : P.Buildings) BuildingIDs.insert(b->ID);
    HasNetwork = ProjectNetwork(P.IPSeg, Network);
  }

  // FillText puts the label into the object text of LabelKey, followed by ": " and the detail. The
  // label is the number or address, then the name in quotes when there is one, e.g. 12 "Lobby".
  // Unit, ObjectID and LabelName are dereferenced, so At must have run for the current object.
  void Add(TFindingSeverity s, const char* code, const std::string& detail) {
    TFinding f;
    f.Severity = s;
    f.Code = code;
    f.Target = Target;
    f.UnitID = Unit->ID;
    f.UnitNodeID = Unit->NodeID;
    f.ObjectID = *ObjectID;
    const std::string label = Label + (LabelName->empty() ? "" : " \"" + *LabelName + "\"");
    f.Message = FillText(LangStr(LabelKey), {label}) + ": " + detail;
    Out.push_back(std::move(f));
  }

  // Keeps pointers to id and name rather than copies, so both must live until the next At. The
  // label is moved in as the object's number or address.
  void At(TFindingTarget target, const std::string& id, const char* labelKey, std::string label,
          const std::string& name) {
    Target = target;
    ObjectID = &id;
    LabelKey = labelKey;
    Label = std::move(label);
    LabelName = &name;
  }

  // A text that a keyed table writes as it is: a comma shifts the columns after it.
  void CheckTableText(const std::string& text, const char* fieldKey, bool ansi) {
    if (text.find(',') != std::string::npos)
      Add(TFindingSeverity::Error, "COMMA_IN_TABLE", FillText(LangStr("DM_VAL_CommaInTable"), {LangStr(fieldKey), text}));
    // ASCII text skips the conversion. For other text, more '?' after TableUTF8ToAnsi than in the
    // text itself is reported as characters the code page lacks.
    if (ansi && !IsAscii(text) &&
        CountQuestionMarks(TableUTF8ToAnsi(text, CodePage)) > CountQuestionMarks(text))
      Add(TFindingSeverity::Warning, "NOT_IN_CODE_PAGE",
          FillText(LangStr("DM_VAL_NotInCodePage"), {LangStr(fieldKey), text, std::to_string(CodePage)}));
  }

  // Name, unicode name and input of a unit or station, as the tables write them.
  void CheckNames(const TBaseDeviceNode& n) {
    CheckTableText(n.Name, "DM_VAL_FieldName", true);
    CheckTableText(n.Input, "DM_VAL_FieldInput", true);
    // The unicode name is checked only when the project enables unicode, and it is never checked
    // against the code page.
    if (P.EnableUnicode) CheckTableText(n.Uni_Name, "DM_VAL_FieldUniName", false);
    // The name counts as missing only when the name is empty and, with unicode on, the unicode
    // name is empty too.
    if (n.Name.empty() && (!P.EnableUnicode || n.Uni_Name.empty()))
      Add(TFindingSeverity::Warning, "EMPTY_NAME", LangStr("DM_VAL_EmptyName"));
  }

  void CheckAddress(const std::string& text, const char* fieldKey, uint32_t& value, bool& valid) {
    // An empty field gives no finding but leaves valid false, so any check that needs that address
    // is skipped.
    valid = !text.empty() && ParseIPv4(text, value);
    if (!text.empty() && !valid)
      Add(TFindingSeverity::Error, "INVALID_ADDRESS", FillText(LangStr("DM_VAL_InvalidAddress"), {LangStr(fieldKey), text}));
  }

  void CheckUnit(const TIPNode& u) {
    Unit = &u;
    At(TFindingTarget::Unit, u.ID, "DM_VAL_ObjUnit", std::to_string(u.NodeID), u.Name);
    const std::string nodeID = std::to_string(u.NodeID);

    // Example: NodeID 0 or 70000 is an error. A common-station unit numbered 40 is in range but
    // outside 1..32, so it gets only the type-range warning.
    if (u.NodeID < kMinNodeID || u.NodeID > kMaxNodeID) {
      Add(TFindingSeverity::Error, "NODEID_RANGE",
          FillText(LangStr("DM_VAL_NodeIDRange"), {nodeID, std::to_string(kMinNodeID), std::to_string(kMaxNodeID)}));
    } else {
      for (const auto& r : kTypeRanges)
        if (r.Type == u.IPNodeType && (u.NodeID < r.Min || u.NodeID > r.Max))
          Add(TFindingSeverity::Warning, "NODEID_TYPE_RANGE",
              FillText(LangStr("DM_VAL_NodeIDTypeRange"), {nodeID, std::to_string(r.Min), std::to_string(r.Max)}));
    }
    // Both units of a duplicate pair report it, each naming the other. The break keeps it to one
    // finding per unit, however many units share the number.
    for (const TIPNode* other : ByNodeID[u.NodeID])
      if (other != &u) {
        Add(TFindingSeverity::Error, "DUPLICATE_NODEID",
            FillText(LangStr("DM_VAL_DuplicateNodeID"), {nodeID, other->Name}));
        break;
      }

    if (u.IPNodeType == ipntNone || u.IPNodeType > IpntIM)
      Add(TFindingSeverity::Note, "NO_TYPE", LangStr("DM_VAL_NoType"));

    CheckNetwork(u);
    CheckBuilding(u);
    // A unit without a type is not checked for names.
    if (u.IPNodeType != ipntNone) CheckNames(u);

    CheckStations(u.CSNodes(), TFindingTarget::CSNode, "DM_VAL_ObjCS", true);
    CheckStations(u.DSNodes(), TFindingTarget::DSNode, "DM_VAL_ObjDS", true);
    CheckStations(u.IMNodes(), TFindingTarget::IMNode, "DM_VAL_ObjIM", false);
    CheckVideo(u);
  }

  void CheckNetwork(const TIPNode& u) {
    if (u.IP.empty()) {
      if (u.IPNodeType != ipntNone) Add(TFindingSeverity::Note, "NO_IP", LangStr("DM_VAL_NoIP"));
    } else {
      for (const TIPNode* other : ByIP[u.IP])
        if (other != &u) {
          Add(TFindingSeverity::Error, "DUPLICATE_IP",
              FillText(LangStr("DM_VAL_DuplicateIP"), {u.IP, std::to_string(other->NodeID)}));
          break;
        }
    }
    uint32_t ip = 0, mask = 0, gw = 0;
    bool ipOk = false, maskOk = false, gwOk = false;
    CheckAddress(u.IP, "DM_VAL_FieldIP", ip, ipOk);
    CheckAddress(u.NetMask, "DM_VAL_FieldMask", mask, maskOk);
    CheckAddress(u.Gateway, "DM_VAL_FieldGateway", gw, gwOk);
    // The segment is the one the project was made with; a unit moved since is worth knowing, no more.
    if (ipOk && HasNetwork && (ip & 0xFFFFFF00u) != Network)
      Add(TFindingSeverity::Note, "OUTSIDE_SUBNET",
          FillText(LangStr("DM_VAL_OutsideSubnet"), {u.IP, DottedText(Network) + "/24"}));
    if (ipOk && maskOk && gwOk && (ip & mask) != (gw & mask))
      Add(TFindingSeverity::Warning, "GATEWAY_SUBNET",
          FillText(LangStr("DM_VAL_GatewaySubnet"), {u.Gateway, DottedText(ip & mask) + "/" + u.NetMask}));
  }

  void CheckBuilding(const TIPNode& u) {
    if (u.Building.empty()) {
      // Without buildings every unit gets the tables of all of them, as meant; so does a
      // guard unit, which serves them all.
      if (P.Buildings.Count() > 0 && u.IPNodeType != ipntNone && u.IPNodeType != ipntGL)
        Add(TFindingSeverity::Warning, "NO_BUILDING", LangStr("DM_VAL_NoBuilding"));
    } else if (!BuildingIDs.count(u.Building)) {
      // The unit names a building ID that no building in the project carries.
      Add(TFindingSeverity::Warning, "BUILDING_MISSING", LangStr("DM_VAL_BuildingMissing"));
    }
  }

  void CheckStations(const TDeviceNodes* list, TFindingTarget target, const char* labelKey, bool busAddress) {
    if (!list) return;
    // Addresses must be unique only within one list, so a door station and a common station may
    // share one.
    std::unordered_set<std::string> addrs;
    for (const auto& n : *list) {
      At(target, n->ID, labelKey, n->Addr, n->Name);
      int32_t v = 0;
      // Stations' addresses become bus values; a monitor's is written as it stands.
      if (busAddress && !TryStrToInt(n->Addr, v))
        Add(TFindingSeverity::Error, "ADDR_NOT_NUMBER", FillText(LangStr("DM_VAL_AddrNotNumber"), {n->Addr}));
      if (!busAddress) CheckTableText(n->Addr, "DM_VAL_FieldAddr", true);
      if (!addrs.insert(n->Addr).second)
        Add(TFindingSeverity::Error, "DUPLICATE_ADDR", FillText(LangStr("DM_VAL_DuplicateAddr"), {n->Addr}));
      CheckNames(*n);
      // Only the monitor list is cast to TIMNode, for its guard mapping.
      if (target == TFindingTarget::IMNode) CheckGuardMapping(static_cast<const TIMNode*>(n.get()));
    }
    // Restores the unit as the target, so findings after the list belong to the unit again.
    At(TFindingTarget::Unit, Unit->ID, "DM_VAL_ObjUnit", std::to_string(Unit->NodeID), Unit->Name);
  }

  // A monitor's VirtualAddr, when set, must be the node number of a guard unit. Several units may
  // share a number, and it is enough that any one of them is a guard.
  void CheckGuardMapping(const TIMNode* m) {
    if (!m || m->VirtualAddr.empty()) return;
    int32_t guard = 0;
    if (!TryStrToInt(m->VirtualAddr, guard)) {
      Add(TFindingSeverity::Error, "VIRTUALADDR_NOT_NUMBER",
          FillText(LangStr("DM_VAL_VirtualAddrNotNumber"), {m->VirtualAddr}));
      return;
    }
    auto it = ByNodeID.find(guard);
    bool found = false;
    if (it != ByNodeID.end())
      for (const TIPNode* n : it->second) found = found || n->IPNodeType == ipntGL;
    if (!found)
      Add(TFindingSeverity::Warning, "GUARD_MISSING", FillText(LangStr("DM_VAL_GuardMissing"), {m->VirtualAddr}));
  }

  void CheckVideo(const TIPNode& u) {
    for (const auto& r : u.VideoResources) {
      At(TFindingTarget::Video, r->ID, "DM_VAL_ObjVideo", std::to_string(r->ResID), r->Name);
      if (!r->Enabled) continue;  // a disabled resource gives no row
      CheckTableText(r->Name, "DM_VAL_FieldName", true);
      if (r->Name.empty()) Add(TFindingSeverity::Warning, "EMPTY_NAME", LangStr("DM_VAL_EmptyName"));
      // A mapping names another unit by ID and one of that unit's resources by ResID. A missing
      // unit or a missing resource gives the same single warning.
      if (r->MapNodeID.empty()) continue;
      auto it = ByID.find(r->MapNodeID);
      if (it == ByID.end() || !it->second->VideoResources.FindByID(r->MapResID))
        Add(TFindingSeverity::Warning, "VIDEO_MAP_MISSING", LangStr("DM_VAL_VideoMapMissing"));
    }
  }
};

}  // namespace

std::vector<TFinding> ValidateProject(const TProject& project, int codePage) {
  return TValidator(project, codePage).Run();
}

const char* SeverityToken(TFindingSeverity s) {
  switch (s) {
    case TFindingSeverity::Error: return "error";
    case TFindingSeverity::Warning: return "warning";
    // Any other severity counts as a note.
    default: return "note";
  }
}

std::string SeverityText(TFindingSeverity s) {
  switch (s) {
    case TFindingSeverity::Error: return LangStr("DM_VAL_SevError");
    case TFindingSeverity::Warning: return LangStr("DM_VAL_SevWarning");
    default: return LangStr("DM_VAL_SevNote");
  }
}

bool HasErrors(const std::vector<TFinding>& findings) {
  for (const auto& f : findings)
    if (f.Severity == TFindingSeverity::Error) return true;
  return false;
}

// Notes alone do not count.
bool HasErrorsOrWarnings(const std::vector<TFinding>& findings) {
  for (const auto& f : findings)
    if (f.Severity != TFindingSeverity::Note) return true;
  return false;
}

// A finding without a unit shows "-" here and null in JSON.
std::string FindingNodeText(const TFinding& f) { return f.UnitID.empty() ? "-" : std::to_string(f.UnitNodeID); }

std::string FindingsToText(const std::vector<TFinding>& findings) {
  std::string out;
  // Each line holds the severity token, code, unit number and message, e.g. "error DUPLICATE_ADDR
  // 12 ...".
  for (const auto& f : findings) {
    out += SeverityToken(f.Severity);
    out += ' ';
    out += f.Code;
    out += ' ';
    out += FindingNodeText(f);
    out += ' ';
    // One finding per line, whatever a name holds.
    for (char c : f.Message) out += c == '\n' || c == '\r' ? ' ' : c;
    out += '\n';
  }
  return out;
}

std::string JsonEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          static const char hex[] = "0123456789abcdef";
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

std::string FindingsToJson(const std::vector<TFinding>& findings) {
  std::string out = "[";
  for (size_t i = 0; i < findings.size(); ++i) {
    const TFinding& f = findings[i];
    // Each object goes on its own indented line. An empty list gives "[]" and a newline.
    out += i ? ",\n  " : "\n  ";
    out += "{\"severity\": \"";
    out += SeverityToken(f.Severity);
    out += "\", \"code\": \"" + f.Code + "\", \"node\": ";
    out += f.UnitID.empty() ? "null" : std::to_string(f.UnitNodeID);
    out += ", \"message\": \"" + JsonEscape(f.Message) + "\"}";
  }
  out += findings.empty() ? "]\n" : "\n]\n";
  return out;
}
