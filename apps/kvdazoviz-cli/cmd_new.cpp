// kvdazoviz-cli new OUT.pf [...]: the new-project generation, saved at once.
#include <ostream>

#include "Commands.h"
#include "model/ProjectGenerator.h"
#include "model/Utility.h"

namespace {
// Splits "A.B.C" into three parts: the first two end at a dot, the last at the end of the text,
// e.g. "192.168.243" gives 192, 168, 243. "192.168" fails, because the second part finds no dot
// and so ends at the text's end.
void ParseSegment(const std::string& text, int seg[3]) {
  size_t pos = 0;
  for (int i = 0; i < 3; ++i) {
    size_t end = i < 2 ? text.find('.', pos) : text.size();
    if (end == std::string::npos) end = text.size();
    std::string part = text.substr(pos, end - pos);
    // The -1 start only matters if the parse is skipped; any part that fails a check throws before
    // v is stored.
    int32_t v = -1;
    if (part.empty() || part.size() > 3 || !strisint(part) || !TryStrToInt(part, v) || v > kMaxSegPart ||
        (i < 2 && end >= text.size()))
      throw TCliUsageError("option --segment needs three numbers from 0 to 254 like 192.168.243, not '" + text + "'");
    seg[i] = v;
    // end + 1 steps past the dot so that the next part starts at its first digit.
    pos = end + 1;
  }
}
}  // namespace

int CmdNew(TCliContext& c) {
  TCliArgs args(c.Args, {"--name", "--segment", "--gu", "--cs", "--dsim"}, {"--unicode"});
  args.RequirePos(1, 1);
  TNewProjectData d;
  d.Name = args.Opt("--name", "");
  // --segment is optional; without it d.Seg keeps the value TNewProjectData starts with.
  if (auto seg = args.Opt("--segment")) ParseSegment(*seg, d.Seg);
  d.GUCount = static_cast<int>(args.IntOpt("--gu", 0, 0, kMaxGUCount));
  d.CSCount = static_cast<int>(args.IntOpt("--cs", 0, 0, kMaxCSCount));
  d.DSIMCount = static_cast<int>(args.IntOpt("--dsim", 0, 0, kMaxDSIMCount));
  d.EnableUnicode = args.Flag("--unicode");
  // An empty string means the data passed CheckNewProjectData; any other text is the reason it
  // failed and becomes a usage error.
  std::string err = CheckNewProjectData(d);
  if (!err.empty()) throw TCliUsageError(err);
  auto p = GetProjectData(d);
  p->SaveToFile(args.Pos(0));
  c.Out << "Created " << args.Pos(0) << " with " << p->IPNodes.Count() << " IP nodes\n";
  return kExitOk;
}
