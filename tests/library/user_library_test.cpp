// A user's own library laid over the shipped one: imports land in the user's
// folder and catalog, both lists are read at start, and only the user's views
// can be removed. The shipped folder is never written.
#include <gtest/gtest.h>

#include <filesystem>

#include "LibTestUtil.h"
#include "i18n/Messages.h"
#include "library/LibraryOps.h"
#include "library/DevicePage.h"

namespace fs = std::filesystem;

namespace {

std::string Snapshot(const std::string& dir) {
  std::string s;
  for (const auto& f : fs::directory_iterator(dir)) s += f.path().filename().string() + ":" + ReadAll(f.path().string()) + "\n";
  return s;
}

TEST(UserLibrary, OverlaysTheShippedLibrary) {
  TScratchDir shipped, home;
  for (const auto& f : fs::directory_iterator(ShippedLib())) fs::copy(f.path(), shipped.Path() + f.path().filename().string());
  const std::string before = Snapshot(shipped.Path());
  const std::string user = home.Path() + "kvdazoviz/Lib/";  // not there yet

  TLibRuntime rt;
  rt.LoadLibrary(shipped.Path(), user);
  TViewManager& lib = ViewLib();
  const int shippedCount = lib.Count();
  ASSERT_GT(shippedCount, 0);
  TViewFile* first = lib.Items(0);
  EXPECT_FALSE(lib.IsRemovable(*first));
  EXPECT_FALSE(RemoveView(first->ViewID())) << "a shipped view stays";
  EXPECT_EQ(lib.Count(), shippedCount);

  // Import: the copy and a catalog of its own in the user's folder.
  const std::string source = shipped.Path() + first->FileName();
  TViewFile* mine = ImportOneView(source);
  ASSERT_NE(mine, nullptr);
  const std::string myId = mine->ViewID();
  EXPECT_EQ(mine->FLibPath, user);
  EXPECT_TRUE(fs::exists(user + mine->FileName()));
  EXPECT_TRUE(lib.IsRemovable(*mine));
  EXPECT_EQ(Snapshot(shipped.Path()), before);
  ASSERT_NE(mine->DeviceView(), nullptr) << "read from the user's folder";

  // The next start lists the shipped views, then the user's; pages read it.
  {
    TLibRuntime next;
    next.LoadLibrary(shipped.Path(), user);
    ASSERT_EQ(ViewLib().Count(), shippedCount + 1);
    EXPECT_EQ(ViewLib().Items(shippedCount)->ViewID(), myId);
    EXPECT_EQ(ViewLib().Items(0)->FLibPath, shipped.Path());
    TDevicePage page(ptParameter);
    page.SetViewID(myId);
    ASSERT_TRUE(page.LoadContent());
    EXPECT_EQ(page.ViewFile(), user + ViewLib().Items(shippedCount)->FileName());
  }

  // Remove deletes only the user's file; the user's catalog is empty again.
  EXPECT_TRUE(RemoveView(myId));
  EXPECT_FALSE(fs::exists(user + myId + ".dvf"));
  EXPECT_EQ(lib.Count(), shippedCount);
  EXPECT_EQ(Snapshot(shipped.Path()), before);
  TLibRuntime again;
  again.LoadLibrary(shipped.Path(), user);
  EXPECT_EQ(ViewLib().Count(), shippedCount);
}

}  // namespace
