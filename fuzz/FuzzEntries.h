#pragma once
// Entry points that feed one piece of outside input to the readers exactly as
// the program meets it. The libFuzzer targets call them, and so do the
// regression tests that replay the inputs the fuzzers once crashed on.
//
// Each entry swallows the errors a reader is allowed to report (EKVError for a
// bad file or number, EAbort after an error box); anything else escapes and is
// a fault. None of them opens a socket.
#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <iterator>
#include <string>
#include <utility>
#include <vector>
#include <unistd.h>

#include "devsim/FirmwarePackage.h"
#include "engines/FirmwarePackage.h"
#include "i18n/Language.h"
#include "i18n/Messages.h"
#include "library/DeviceDefine.h"
#include "library/DevicePage.h"
#include "library/DeviceView.h"
#include "library/LibRuntime.h"
#include "library/ValueCodec.h"
#include "library/ViewManager.h"
#include "model/Errors.h"
#include "model/Project.h"
#include "model/TextFile.h"
#include "net/BaseParse.h"
#include "net/DiscoveryPacket.h"
#include "net/Frame.h"
#include "net/UDPCmd.h"
#include "shell/Settings.h"

namespace kvfuzz {

// The readers take file names: each input goes through a scratch file of this
// process, rewritten for every input.
inline std::string ScratchDir() {
  struct TDir {
    std::filesystem::path Path = std::filesystem::temp_directory_path() / ("kvfuzz-" + std::to_string(::getpid()));
    TDir() { std::filesystem::create_directories(Path); }
    ~TDir() {
      std::error_code ec;
      std::filesystem::remove_all(Path, ec);
    }
  };
  static const TDir dir;
  return dir.Path.string() + "/";
}

inline std::string WriteScratch(const std::string& name, const std::string& bytes) {
  const std::string path = ScratchDir() + name;
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

// The saved inputs of one target (a folder of files), in name order, for replay.
inline std::vector<std::pair<std::string, std::string>> SavedInputs(const std::string& folder) {
  std::vector<std::pair<std::string, std::string>> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    if (!e.is_regular_file()) continue;
    std::ifstream f(e.path(), std::ios::binary);
    out.emplace_back(e.path().filename().string(), std::string(std::istreambuf_iterator<char>(f), {}));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Runs a reader; the errors it may report are the expected outcome of bad input.
template <class F>
void Expecting(F&& f) {
  try {
    f();
  } catch (const EKVError&) {
  } catch (const EAbort&) {
  }
}

// Error boxes go nowhere: a fuzzer shows millions of them.
class TQuietBoxes : public IMessageBoxes {
public:
  void ShowError(const std::string&) override {}
  void ShowMessage(const std::string&) override {}
  bool AskYN(const std::string&) override { return false; }
  TYNCAnswer AskYNC(const std::string&) override { return TYNCAnswer::Cancel; }
};

inline void Quiet() {
  static TQuietBoxes boxes;
  SetMessageBoxes(&boxes);
}

// The shipped library's catalogs, loaded once for the life of a fuzzer: view
// files refer to them. (A test makes its own runtime instead.)
inline TLibRuntime& ShippedLibrary(const std::string& libPath) {
  static TLibRuntime* rt = [&] {
    auto* r = new TLibRuntime();
    r->LoadLibrary(libPath);
    return r;
  }();
  return *rt;
}

inline void ParseBody(const TParseManager::TEntry& e, const std::string& body) {
  std::unique_ptr<TBaseParse> p = e.Create();
  p->CmdData = body;
  p->DoParse();
  // Packing what was parsed must work on any value the parser accepted.
  if (!p->Malformed) p->DoPacking();
}

// A received command frame: the checks and split of the receiving thread, then
// the body through the class registered for its codes in either direction.
inline int Frame(const std::string& d) {
  FrameID(d);
  CheckCmd(d, true);
  if (!CheckCmd(d)) return 0;
  TFrameFields f = SplitFrame(d);
  TUDPCmd c(f.CmdCode, f.SubCode);
  c.TransCode = f.TransCode;
  c.CmdID = f.CmdID;
  c.CmdData = f.Body;
  c.BuildReturnParse(CurrentParseRegistry());
  if (const auto* e = CurrentParseRegistry().GetParseClass("S", MakeCode(f.CmdCode, f.SubCode))) ParseBody(*e, f.Body);
  return 0;
}

// A body for any registered class: the first byte picks the class.
inline int Body(const std::string& d) {
  if (d.empty()) return 0;
  const auto& entries = CurrentParseRegistry().Entries();
  ParseBody(entries[static_cast<uint8_t>(d[0]) % entries.size()], d.substr(1));
  return 0;
}

// Property and parameter values: bytes a unit returned decoded for their data
// type, and text a user typed encoded for it. The first byte picks the type.
inline int Value(const std::string& d) {
  if (d.empty()) return 0;
  const int32_t id = static_cast<uint8_t>(d[0]) % 28;
  const std::string rest = d.substr(1);
  Expecting([&] { DecodeDPTValue(id, rest, "current"); });
  Expecting([&] {
    const std::string wire = EncodeDPTValue(id, rest);
    DecodeDPTValue(id, wire, "current");
  });
  return 0;
}

// Discovery datagrams, both the replies the program reads and the requests
// the simulated units read.
inline int Discovery(const std::string& d) {
  DiscoveryPacketType(d);
  ParseSearchRequest(d);
  ParseSearchReply(d);
  ParseIPSetup(d);
  ParseIPSetup(d, dptIPSetup);
  ParseNodeIDChange(d);
  ParseNodeIDReply(d);
  return 0;
}

inline int ProjectFile(const std::string& d) {
  const std::string path = WriteScratch("fuzz.pf", d);
  Expecting([&] {
    TProject p;
    if (!p.LoadFromFile(path)) return;
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Root");
    p.SaveToNode(root);
  });
  return 0;
}

// A name list imported into the project it was exported from.
inline int ImportNames(const std::string& d, const std::string& projectFile) {
  const std::string path = WriteScratch("names.csv", d);
  Expecting([&] {
    TProject p;
    if (!p.LoadFromFile(projectFile)) return;
    p.ImportNames(path);
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Root");
    p.SaveToNode(root);
  });
  return 0;
}

// A view file as the library window's import reads and checks it. Needs a
// library runtime with the catalogs.
inline int ViewFile(const std::string& d) {
  Quiet();
  WriteScratch("fuzz.dvf", d);
  Expecting([&] {
    TDeviceView v;
    v.FLibPath = ScratchDir();
    if (!v.LoadFromFile("fuzz.dvf")) return;
    v.Define().CheckWritable();
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Root");
    v.SaveViewNode(root);
  });
  return 0;
}

// A parameter value file opened on the parameter page: its view, the page's
// rows built from it, then the values. Needs a library runtime with the catalogs.
inline int ParamFile(const std::string& d) {
  Quiet();
  const std::string path = WriteScratch("fuzz.pvf", d);
  Expecting([&] {
    TDevicePage page(ptParameter);
    page.LoadParamFile(path);
  });
  return 0;
}

// The library list "DevList.xml".
inline int LibraryList(const std::string& d) {
  const std::string path = WriteScratch("DevList.xml", d);
  Expecting([&] {
    TViewManager lib;
    lib.FLibPath = ScratchDir();
    lib.FLibFileName = path;
    lib.LoadLib();
    for (int i = 0; i < lib.Count(); ++i) {
      lib.Items(i)->DisplayText();
      lib.GetViewsFor(lib.Items(i)->DeviceType(), lib.Items(i)->DeviceClass());
    }
  });
  return 0;
}

// The three type catalogs; the first byte picks one.
inline int Catalog(const std::string& d) {
  if (d.empty()) return 0;
  const std::string path = WriteScratch("catalog.xml", d.substr(1));
  Expecting([&] {
    switch (static_cast<uint8_t>(d[0]) % 3) {
      case 0: TDPTypeManager().LoadFromFile(path); break;
      case 1: TPermissionManager().LoadFromFile(path); break;
      default: TPCViewTypeManager().LoadFromFile(path); break;
    }
  });
  return 0;
}

// A language file, loaded and applied to every string table.
inline int LanguageFile(const std::string& d) {
  const std::string path = WriteScratch("kvdazoviz.ENU", d);
  Expecting([&] {
    if (!LoadLanguageRes(path)) return;
    LoadAppLanguage();
    LoadDMLanguage();
    LoadMyDBLanguage();
  });
  return 0;
}

// The settings file: read, and the language line written back.
inline int SettingsFile(const std::string& d) {
  const std::string path = WriteScratch("kvdazoviz.ini", d);
  Expecting([&] {
    ReadSettingValue(path, "Language");
    LoadLanguageSetting(path);
    WriteSettingValue(path, "Language", "DEU");
    ReadSettingValue(path, "Language");
  });
  return 0;
}

// A firmware package, as the upgrade engine and the simulated unit read it.
inline int FirmwarePackage(const std::string& d) {
  const std::string path = WriteScratch("fw.zip", d);
  Expecting([&] {
    TFirmwarePackageInfo info;
    std::string why;
    TFirmwareLimits limits;
    limits.MaxTotalBytes = 16u << 20;  // bounded so one input cannot run for minutes
    ReadFirmwarePackage(path, info, &why, limits);
  });
  ReadFirmwareInfo(d);
  return 0;
}

// upgrade.ini text; the first byte picks the code page it is decoded with.
inline int UpgradeIni(const std::string& d) {
  if (d.empty()) return 0;
  static const int kPages[] = {1252, 936, 950, 1251, 65001};
  Expecting([&] {
    std::string type, version;
    ParseUpgradeIniLines(DecodeTextBytes(d.substr(1), kPages[static_cast<uint8_t>(d[0]) % 5]).Lines, type, version);
  });
  ParseUpgradeIni(d.substr(1));
  return 0;
}

}  // namespace kvfuzz
