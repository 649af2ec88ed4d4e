/*
 * Loads and saves a TProject as an XML document whose <Root>, marked by FileType, holds the
 * Project attributes and the IPNodes, Buildings, NameLists and ValueStores sections; it also
 * imports names from a CSV export table. Loading reads the file into a pugixml-allocated block and
 * transcodes it when needed. It then checks the root, clears the project and fills each section.
 * Saving rebuilds ProjectDoc from scratch and streams it through TAtomicFile, so the target is
 * replaced only after a full write. The remaining methods reach video-resource and gateway data
 * through IPNodes.
 */
#include "model/Project.h"

#include <algorithm>

#include "model/Errors.h"
#include "model/TextFile.h"
#include "model/Utility.h"
#include "model/XmlAttr.h"
#include "model/XmlEncoding.h"

using namespace xmlattr;

namespace {
const char* const kFileType = "QM-Project";

// The DOM is only a vehicle for one load or save; drop it afterwards so a large
// project is not held twice in memory.
struct TDocReset {
  pugi::xml_document& Doc;
  // Runs on every return or throw of LoadFromFile once it exists, so a failed parse also leaves
  // ProjectDoc empty.
  ~TDocReset() { Doc.reset(); }
};

// Streams the document into the temporary file; the first error is kept and
// rethrown after pugixml returns, so no exception crosses the library.
struct TFileWriter : pugi::xml_writer {
  TAtomicFile& File;
  std::string Error;
  explicit TFileWriter(TAtomicFile& f) : File(f) {}
  void write(const void* data, size_t size) override {
    // After the first failure, later chunks are dropped; SaveToFile checks Error once pugixml's
    // save returns.
    if (!Error.empty()) return;
    try {
      File.Write(data, size);
    } catch (const EFileError& e) {
      Error = e.what();
    }
  }
};

std::string LineColumn(const std::string& buf, ptrdiff_t offset) {
  size_t end = std::min(buf.size(), static_cast<size_t>(std::max<ptrdiff_t>(offset, 0)));
  size_t line = 1, col = 1;
  for (size_t i = 0; i < end; ++i) {
    if (buf[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

// A field may be enclosed in double quotes ("" inside stands for one quote).
std::vector<std::string> SplitCsvLine(const std::string& line) {
  // For "a""b"x,c the quoted part gives a"b, the x after the closing quote is appended, and c
  // follows, giving {a"bx, c}. An unclosed quote takes the rest of the line.
  std::vector<std::string> fields;
  std::string cur;
  size_t i = 0, n = line.size();
  while (true) {
    cur.clear();
    if (i < n && line[i] == '"') {
      ++i;
      while (i < n) {
        if (line[i] == '"') {
          if (i + 1 < n && line[i + 1] == '"') {
            cur += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        cur += line[i++];
      }
      // Anything between the closing quote and the comma belongs to the field.
      while (i < n && line[i] != ',') cur += line[i++];
    } else {
      while (i < n && line[i] != ',') cur += line[i++];
    }
    fields.push_back(cur);
    // Stopping only when no comma follows means an empty line gives one empty field and "a," gives
    // {"a", ""}.
    if (i >= n) break;
    ++i;  // the comma
  }
  return fields;
}
}  // namespace

TProject::TProject() = default;

TProject::~TProject() {
  // Lists first, then the document, as the record layout expects.
  ValueStoreManager.Clear();
  Buildings.Clear();
  NameList.Clear();
  IPTable.Clear();
  IPNodes.Clear();
}

void TProject::LoadFromNode(const pugi::xml_node& node) {
  Name = Str(node, "Name");
  Brief = Str(node, "Brief");
  IPSeg = Str(node, "IPSeg");
  Description = Str(node, "Description");
  // Only the exact value "1" enables Unicode; a missing attribute gives false.
  EnableUnicode = std::string_view(node.attribute("EnableUnicode").value()) == "1";
}

void TProject::SaveToNode(pugi::xml_node& node) const {
  Set(node, "Name", Name);
  Set(node, "Brief", Brief);
  Set(node, "IPSeg", IPSeg);
  Set(node, "Description", Description);
  Set(node, "EnableUnicode", std::string(EnableUnicode ? "1" : "0"));
}

bool TProject::LoadFromFile(const std::string& fileName) {
  FLoadError.clear();
  // The document takes the file's block over and parses it in place: no copy.
  size_t size = 0;
  char* block = nullptr;
  try {
    // pugixml's own allocator is used so the document can later free the block itself.
    block = ReadFileBlock(fileName, size, pugi::get_memory_allocation_function(),
                          pugi::get_memory_deallocation_function());
  } catch (const EFileError& e) {
    FLoadError = e.what();
    return false;
  }
  TDocReset reset{ProjectDoc};
  // A file in another encoding than UTF-8 is transcoded first (a copy); a
  // UTF-8 one is parsed in its own block.
  std::string converted;
  // An empty result from XmlDeclaredEncoding is taken as UTF-8; any other result takes the
  // transcoding path.
  const bool utf8 = XmlDeclaredEncoding(std::string_view(block, size)).empty();
  if (!utf8) {
    converted.assign(block, size);
    pugi::get_memory_deallocation_function()(block);
    std::string why;
    if (!XmlToUTF8(converted, why)) {
      FLoadError = "\"" + fileName + "\" cannot be read: " + why;
      return false;
    }
  }
  // load_buffer_inplace_own hands the block to ProjectDoc, which frees it on reset. load_buffer
  // copies the converted text.
  pugi::xml_parse_result r =
      utf8 ? ProjectDoc.load_buffer_inplace_own(block, size)
           : ProjectDoc.load_buffer(converted.data(), converted.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!r) {
    // The parsed block is altered (or converted and gone): count lines in a fresh read.
    std::string text = converted;
    if (utf8) {
      try {
        text = ReadFileBytes(fileName);
      } catch (const EFileError&) {
      }
    }
    FLoadError = "\"" + fileName + "\" is not a well-formed XML file: " + r.description() + " at " +
                 LineColumn(text, r.offset);
    return false;
  }
  // Both checks fail before anything is cleared, so on a false return here the project keeps its
  // previous contents.
  pugi::xml_node root = ProjectDoc.child("Root");
  if (!root) {
    FLoadError = "\"" + fileName + "\" is not a project file: it has no <Root> element";
    return false;
  }
  pugi::xml_attribute ft = root.attribute("FileType");
  if (!ft || std::string_view(ft.value()) != kFileType) {
    FLoadError = "\"" + fileName + "\" is not a project file: <Root> FileType is not \"" + kFileType + "\"";
    return false;
  }

  // A project object may be reused: start from empty.
  Name.clear();
  IPSeg.clear();
  Description.clear();
  Brief.clear();
  EnableUnicode = false;
  IPNodes.Clear();
  Buildings.Clear();
  ValueStoreManager.Clear();
  try {
    if (pugi::xml_node n = root.child("Project")) LoadFromNode(n);
    if (pugi::xml_node n = root.child("IPNodes")) IPNodes.LoadFromNode(n);
    if (pugi::xml_node n = root.child("Buildings")) Buildings.LoadFromNode(n);
    if (pugi::xml_node n = root.child("NameLists")) NameList.LoadFromNode(n);
    if (pugi::xml_node n = root.child("ValueStores")) ValueStoreManager.LoadFromNode(n);
  } catch (const EConvertError& e) {
    FLoadError = "\"" + fileName + "\": " + e.what();
    throw EConvertError(FLoadError);
  }
  Modifyed = false;
  return true;
}

bool TProject::SaveToFile(const std::string& fileName) {
  // The document keeps the last save's content; the next save starts afresh.
  ProjectDoc.reset();
  pugi::xml_node decl = ProjectDoc.append_child(pugi::node_declaration);
  decl.append_attribute("version").set_value("1.0");
  decl.append_attribute("encoding").set_value("UTF-8");
  // The element names and the FileType value match what LoadFromFile looks for. All five sections
  // are written, even when empty.
  pugi::xml_node root = ProjectDoc.append_child("Root");
  root.append_attribute("FileType").set_value(kFileType);
  pugi::xml_node project = root.append_child("Project");
  SaveToNode(project);
  pugi::xml_node ipNodes = root.append_child("IPNodes");
  IPNodes.SaveToNode(ipNodes);
  pugi::xml_node buildings = root.append_child("Buildings");
  Buildings.SaveToNode(buildings);
  pugi::xml_node nameLists = root.append_child("NameLists");
  NameList.SaveToNode(nameLists);
  pugi::xml_node stores = root.append_child("ValueStores");
  ValueStoreManager.SaveToNode(stores);

  // Any failure throws before the rename: the old file stays, Modifyed too.
  TAtomicFile file(fileName);
  TFileWriter out(file);
  ProjectDoc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
  // A write error caught inside TFileWriter surfaces here. Throwing before Commit lets the
  // TAtomicFile destructor remove the temporary file.
  if (!out.Error.empty()) throw EFileError(out.Error);
  file.Commit();
  Modifyed = false;
  return true;
}

bool TProject::ImportNames(const std::string& fileName) {
  TTextFileContent file = ReadTextFile(fileName);
  const auto& lines = file.Lines;
  // The header must match exactly, including case and column order. A file holding only the header
  // returns false.
  if (lines.size() < 2 || lines[0] != "ID,TYPE,IP,GATEWAY_SN,ADDR,INPUT,NAME") return false;
  TIPNode* node = nullptr;
  for (size_t li = 1; li < lines.size(); ++li) {
    std::vector<std::string> f = SplitCsvLine(lines[li]);
    // Rows with fewer than seven fields, such as blank lines, are skipped silently.
    if (f.size() < 7) continue;
    const std::string& id = f[0];
    const std::string& type = f[1];
    int32_t sn = 0;
    if (!TryStrToInt(f[3], sn)) {
      // The header is index 0, so li + 1 is the 1-based line of the file. Values longer than 40
      // characters are cut, with "..." added, in the message.
      std::string shown = f[3].size() > 40 ? f[3].substr(0, 40) + "..." : f[3];
      throw EConvertError("\"" + fileName + "\", line " + std::to_string(li + 1) + ": GATEWAY_SN '" + shown +
                          "' is not a valid integer value");
    }
    // The last IP node found is reused while consecutive rows name the same GATEWAY_SN. A row
    // whose gateway is unknown is skipped.
    if (!node || node->NodeID != sn) node = IPNodes.GetNodeByNodeID(sn);
    if (!node) continue;
    const std::string& input = f[5];
    const std::string& name = f[6];
    TDeviceNodes* list = nullptr;
    // These gateway types rename the IP node itself. CS, DS and IM rows use a device list only
    // when the node's type allows that kind; any other pairing is skipped.
    if (type == "GU" || type == "IP_CS" || type == "IP_DSIM" || type == "IP_DS" || type == "IP_IM") {
      node->Input = input;
      node->Name = name;
      continue;
    } else if (type == "CS") {
      if (node->IPNodeType == ipntCS) list = node->CSNodes();
    } else if (type == "DS") {
      if (node->IPNodeType == ipntDS || node->IPNodeType == ipntDSandIM) list = node->DSNodes();
    } else if (type == "IM") {
      if (node->IPNodeType == IpntIM || node->IPNodeType == ipntDSandIM) list = node->IMNodes();
    }
    if (!list) continue;
    if (TBaseDeviceNode* dn = list->GetNodeByID(id)) {
      dn->Input = input;
      dn->Name = name;
    }
  }
  return true;
}

int32_t TProject::GetVResID(const std::string& ipNodeID, const std::string& vresID) const {
  const TIPNode* n = IPNodes.GetNodeByID(ipNodeID);
  // 0 means not found, whether the IP node or the video resource is missing.
  if (!n) return 0;
  const TVideoResource* r = n->VideoResources.FindByID(vresID);
  return r ? r->ResID : 0;
}

std::string TProject::GetGatewayNodeID(const std::string& ipNodeID) const {
  const TIPNode* n = IPNodes.GetNodeByID(ipNodeID);
  return n ? std::to_string(n->NodeID) : std::string();
}

std::string TProject::GetGLNodeInput(int32_t nodeID) const {
  const TIPNode* n = IPNodes.GetNodeByNodeID(nodeID);
  return n ? n->Input : std::string();
}

void TProject::RemoveVResMap(const std::string& ipNodeID, const std::string& vresID) {
  // The removal call goes to every IP node's video-resource list, not only the node named by
  // ipNodeID.
  for (auto& n : IPNodes) n->VideoResources.RemoveMapRef(ipNodeID, vresID);
}

void TProject::RemoveVResIPMap(const std::string& ipNodeID) {
  for (auto& n : IPNodes) n->VideoResources.RemoveMapIPRef(ipNodeID);
}
