// Property and parameter page logic: rows, stored values, transfers step by
// step over a scripted exchange, and parameter files.
#include <gtest/gtest.h>

#include "FakeExchange.h"
#include "LibTestUtil.h"
#include "i18n/ScriptedMessageBoxes.h"
#include "library/DevicePage.h"
#include "library/ValueCodec.h"
#include "model/Errors.h"
#include "model/ParamValueStore.h"

namespace {

// Each test sees a library with one entry, V1, pointing at small.dvf in the test data, and a fake
// exchange that answers from its Memory map unless Script says otherwise.
class PageTest : public LibTest {
protected:
  void SetUp() override {
    LibTest::SetUp();
    TViewManager& lib = ViewLib();
    lib.FLibPath = LibData("");
    auto e = std::make_unique<TViewFile>();
    e->FViewID = "V1";
    e->FFileName = "small.dvf";
    lib.Add(std::move(e));
    // The device answers property 2 with its type; everything else from memory.
    dev.Memory[2] = "KV-TEST01";
  }
  // Connects a page to the fake exchange and the shared stores. The callbacks record project
  // changes, messages and the default-count questions. ConfirmDefaults answers with writeDefaults.
  // SetViewID must come before LoadPage.
  std::unique_ptr<TDevicePage> Page(TParamType kind) {
    auto p = std::make_unique<TDevicePage>(kind);
    p->FDevIP = "127.0.0.1";
    p->FDevAddr = 65535;
    p->FDeviceID = "DEV1";
    p->FStores = &stores;
    p->FExchange = &dev;
    p->OnProjectChange = [this] { ++projectChanges; };
    p->OnMessage = [this](const std::string& m) { messages.push_back(m); };
    p->ConfirmDefaults = [this](int n) {
      defaultsAsked.push_back(n);
      return writeDefaults;
    };
    p->SetViewID("V1");
    p->LoadPage();
    return p;
  }
  // Ticks until the transfer ends (bounded).
  int Run(TDevicePage& p) {
    int n = 0;
    while (p.Running() && n < 500) {
      p.Tick();
      ++n;
    }
    EXPECT_FALSE(p.Running()) << "the transfer must end";
    return n;
  }
  std::vector<std::string> Captions(const TDevicePage& p) {
    std::vector<std::string> r;
    // Group rows are marked with "# " so that groups and items can be compared in a single list.
    for (const auto& row : p.Rows()) r.push_back((row->IsGroup ? "# " : "") + row->Row->Caption);
    return r;
  }
  std::string Value(TDevicePage& p, int id) { return p.Values().GetItemByID(id)->ValueStr(); }

  TFakeExchange dev;
  TValueStoreManager stores;
  int projectChanges = 0;
  std::vector<std::string> messages;
  std::vector<int> defaultsAsked;  // Download All's question: how many defaults it would write
  bool writeDefaults = true;
};

TEST_F(PageTest, RowsFollowGroupsAndViewOrder) {
  auto params = Page(ptParameter);
  ASSERT_TRUE(params->HasView());
  EXPECT_EQ(params->DeviceModel(), "KV-TEST01");
  EXPECT_EQ(Captions(*params), (std::vector<std::string>{"# Audio", "Volume", "Key tone", "Ring", "Counter", "# Net",
                                                         "Center", "Card"}))
      << "no row for the entry without an item, no empty group";
  // Row 4 is "Counter".
  EXPECT_EQ(params->Rows()[4]->Editor->KindName(), std::string("Label")) << "read-only item";
  EXPECT_FALSE(params->Rows()[4]->Editable);
  EXPECT_EQ(Value(*params, 100), "3") << "parameters reset to their DefaultValue";
  EXPECT_EQ(params->Rows()[1]->Row->Value, TParamVariant(int64_t{3}));
  // Library defaults are not the device's values: shown as defaults, never modified.
  for (int i = 0; i < params->Values().ItemCount(); ++i) {
    EXPECT_FALSE(params->Values().GetItems(i)->Modified());
    EXPECT_TRUE(params->Values().GetItems(i)->IsDefault());
  }
  EXPECT_TRUE(params->Rows()[1]->Row->IsDefault);
  EXPECT_FALSE(params->Modified());

  auto props = Page(ptProperty);
  EXPECT_EQ(Captions(*props), (std::vector<std::string>{"# Main", "Device Type", "Level", "Title", "Level"}))
      << "no row without an editor kind or a group; a duplicated entry gets its own row";
  EXPECT_EQ(Value(*props, 5), "7") << "properties reset to their Value";
  EXPECT_EQ(props->ParamFileName(), "PropertyDEV1.dat");

  // A stricter permission hook turns refused items into labels.
  TDevicePage strict(ptParameter);
  // The only permission allowed is the one with ID 0. The rows of group 11 ("Net") must then all
  // come out read-only.
  strict.CheckPermission = [](const TPermission* p) { return p && p->FID == 0; };
  strict.SetViewID("V1");
  // LoadContent builds the rows without exchange or stores. It returns false for a view ID the
  // library lacks, as the "unknown" case below shows.
  ASSERT_TRUE(strict.LoadContent());
  for (const auto& r : strict.Rows()) {
    if (!r->IsGroup && r->ParentGroup->FID == 11) {
      EXPECT_FALSE(r->Editable) << r->Row->Caption;
    }
  }

  TDevicePage none(ptParameter);
  none.SetViewID("unknown");
  EXPECT_FALSE(none.LoadContent());
  EXPECT_FALSE(none.HasView());
}

TEST_F(PageTest, StoredValuesAndEdits) {
  // The store exists before the page opens, so the page starts from the stored values. ID 77 is
  // not in the view, and a value under ParamValues does not reach the property page.
  TDeviceValueStore* s = stores.CreateNew("DEV1");
  s->PropertyValues.SetValueByID(5, "42");
  s->PropertyValues.SetValueByID(77, "ignored");
  s->ParamValues.SetValueByID(5, "not a property");
  auto props = Page(ptProperty);
  EXPECT_EQ(Value(*props, 5), "42");
  for (int i = 0; i < props->Values().ItemCount(); ++i) {
    TParamValueItem* it = props->Values().GetItems(i);
    EXPECT_FALSE(it->Modified());
    EXPECT_EQ(it->IsDefault(), it->ParamDefine()->FID != 5) << "both rows of item 5 take the stored value";
  }
  // Editing the second row of the duplicated item keeps both rows in step.
  TPageRow* second = props->Rows()[4].get();
  ASSERT_EQ(second->Item->FID, 5);
  second->Editor->UserEdit(int64_t{9});
  EXPECT_TRUE(props->Modified());
  EXPECT_EQ(props->Rows()[2]->Row->Value, TParamVariant(int64_t{9}));
  // Only non-default values are written: 5 is stored, 6 is not, and the foreign 77 is kept. Saving
  // raises one project change.
  props->SaveToStore();
  EXPECT_EQ(s->PropertyValues.GetValueByID(5), "9");
  EXPECT_EQ(s->PropertyValues.FindByID(6), nullptr) << "a library default is not stored";
  EXPECT_TRUE(second->Row->Edited && props->Rows()[2]->Row->Edited);
  EXPECT_EQ(s->PropertyValues.GetValueByID(77), "ignored");
  EXPECT_EQ(projectChanges, 1);

  // A parameter page stores when destroyed while modified, and says so.
  {
    auto params = Page(ptParameter);
    params->Rows()[2]->Editor->UserEdit(false);  // key tone off
  }
  EXPECT_EQ(s->ParamValues.GetValueByID(101), "0");
  // Item 104 was never edited, so it still holds its default and is not stored.
  EXPECT_EQ(s->ParamValues.FindByID(104), nullptr);
  EXPECT_EQ(projectChanges, 2);
}

// An upload reads property 2 first to check the device type, then each entry in view order: 7
// reads in all. The read-only Counter is read too.
TEST_F(PageTest, UploadReadsEveryEntryInViewOrder) {
  dev.PendingPolls = 2;
  dev.Memory[100] = std::string("\x08", 1);
  dev.Memory[101] = std::string("\x00", 1);
  dev.Memory[102] = std::string("\x03", 1);
  dev.Memory[103] = std::string("\x01\x00", 2);
  dev.Memory[104] = "192.168.001.020";
  dev.Memory[105] = "\xBE\xEF";
  auto p = Page(ptParameter);
  p->StartUpload();
  EXPECT_EQ(p->ProgressMax(), 7);
  EXPECT_EQ(p->State(), tsCheck);
  Run(*p);
  EXPECT_EQ(dev.ReadIDs(), (std::vector<int>{2, 100, 101, 102, 103, 104, 105}));
  EXPECT_EQ(dev.Requests[0].Len, 14) << "property 2 with the length of its data type";
  EXPECT_EQ(dev.Requests[5].Len, 15);
  EXPECT_EQ(dev.Requests[0].DevAddr, 65535);
  EXPECT_EQ(Value(*p, 100), "8");
  EXPECT_EQ(Value(*p, 101), "0");
  EXPECT_EQ(Value(*p, 103), "256");
  EXPECT_EQ(Value(*p, 104), "192.168.1.20");  // "192.168.001.020" read as decimal
  EXPECT_EQ(Value(*p, 105), "BEEF");
  EXPECT_EQ(p->Rows()[3]->Editor->ParamValueText(), "3") << "the editor shows what was read";
  for (int i = 0; i < p->Values().ItemCount(); ++i) EXPECT_FALSE(p->Values().GetItems(i)->Modified());
  // Read values are neither modified nor defaults, yet the page as a whole counts as modified.
  EXPECT_TRUE(p->Modified());
  EXPECT_EQ(messages, (std::vector<std::string>{"Upload Succeed!"}));
  EXPECT_EQ(projectChanges, 1) << "the parameter page reports a change when an upload starts";
  EXPECT_TRUE(dev.Open.empty()) << "every exchange is released";
}

TEST_F(PageTest, DeviceTypeCheck) {
  struct Case {
    std::vector<TCmdReturnStatus> answers;
    std::string reply;
    bool proceeds;
    std::string message;
    TTransferState failState;
  };
  // The type read is retried: two failures then a success proceeds. A timeout ends at once. A
  // reply padded with zero bytes matches, while "KV-TEST0" is refused: the reply must match the
  // whole name.
  const Case cases[] = {
      {{crsExecError, crsSendError, crsExecSucc}, "KV-TEST01", true, "Download Succeed!", tsNone},
      {{crsExecError, crsExecError, crsSendError}, "", false, "Download Error,Failed on read device type!", tsError},
      {{crsTimeout}, "", false, "Download Timeout,Failed on read device type!", tsTimeout},
      {{crsExecSucc}, std::string("KV-TEST01\0\0\0\0\0", 14), true, "Download Succeed!", tsNone},
      {{crsExecSucc}, "KV-TEST02", false, "Download Error,Invalid device type!", tsError},
      {{crsExecSucc}, "KV-TEST0", false, "Download Error,Invalid device type!", tsError},
  };
  for (const Case& c : cases) {
    dev.Requests.clear();
    messages.clear();
    for (TCmdReturnStatus st : c.answers) dev.Script[2].push_back({st, c.reply});
    auto p = Page(ptParameter);
    p->StartDownloadAll();
    // The first tick sends the request. One more tick per scripted answer reaches the failure
    // state before Run finishes.
    p->Tick();  // send
    for (size_t i = 0; i < c.answers.size(); ++i) p->Tick();
    if (!c.proceeds) {
      EXPECT_EQ(p->State(), c.failState) << c.message;
      EXPECT_EQ(p->ErrorStr(), c.message);
    }
    Run(*p);
    EXPECT_EQ(messages, (std::vector<std::string>{c.message}));
    EXPECT_EQ(dev.WrittenIDs().empty(), !c.proceeds) << c.message;
    // Each scripted answer uses up one read of property 2, so the count of reads equals the count
    // of answers.
    EXPECT_EQ(dev.ReadIDs().size(), c.answers.size()) << c.message;
  }
  // Requests that cannot be sent count as failures too.
  dev.RefuseStart = true;
  messages.clear();
  auto p = Page(ptProperty);
  p->StartUpload();
  Run(*p);
  EXPECT_EQ(messages, (std::vector<std::string>{"Upload Error,Failed on read device type!"}));
}

TEST_F(PageTest, DownloadRetriesEachEntryThreeTimes) {
  // Item 101 fails twice and succeeds on the third write. Item 102 fails all three times, which
  // ends the download and names its caption, "Ring". Items 104 and 105 are never sent.
  dev.Script[101] = {{crsExecError, ""}, {crsSendError, ""}};  // then succeeds
  dev.Script[102] = {{crsExecError, ""}, {crsExecError, ""}, {crsExecError, ""}};
  auto p = Page(ptParameter);
  p->StartDownloadAll();
  EXPECT_EQ(defaultsAsked, std::vector<int>{5}) << "every writable item still holds its default";
  EXPECT_EQ(p->ProgressMax(), 5) << "writable entries with an item";
  Run(*p);
  EXPECT_EQ(dev.WrittenIDs(), (std::vector<int>{100, 101, 101, 101, 102, 102, 102}));
  EXPECT_EQ(messages, (std::vector<std::string>{"Download Error! Parameter:Ring"}));
  EXPECT_EQ(dev.Memory[100], std::string("\x03", 1)) << "entries already written stay written";
  EXPECT_EQ(dev.Memory.count(104), 0u);

  // A timeout on 104 ends the second run. The items before it, 100 to 102, were written again this
  // time.
  messages.clear();
  dev.Requests.clear();
  dev.Script[104] = {{crsTimeout, ""}};
  p->StartDownloadAll();
  Run(*p);
  EXPECT_EQ(messages, (std::vector<std::string>{"Download Timeout! Parameter:Center"}));
  EXPECT_EQ(dev.Memory[101], std::string("\x01", 1));
  EXPECT_EQ(dev.Memory[102], std::string("\x02", 1));
  EXPECT_FALSE(p->Running());
}

TEST_F(PageTest, DownloadModifiedWritesWhatChanged) {
  // A value taken from the store is not an edit, so Download Modified finds nothing to write.
  stores.CreateNew("DEV1")->ParamValues.SetValueByID(100, "4");
  auto p = Page(ptParameter);
  p->StartDownloadModified();
  EXPECT_EQ(p->ProgressMax(), 0) << "right after opening nothing is modified: defaults are not";
  Run(*p);
  EXPECT_TRUE(dev.WrittenIDs().empty());
  EXPECT_EQ(messages.back(), "Download Succeed!");

  // An edit is written and stays highlighted until then; the flag stays, so it goes again.
  p->Rows()[1]->Editor->UserEdit(int64_t{6});
  EXPECT_TRUE(p->Rows()[1]->Row->Edited);
  // Writing clears the highlight but not the modified flag, so a second Download Modified sends
  // 100 again.
  p->StartDownloadModified();
  Run(*p);
  EXPECT_EQ(dev.WrittenIDs(), (std::vector<int>{100}));
  EXPECT_EQ(dev.Memory[100], std::string("\x06", 1));
  EXPECT_FALSE(p->Rows()[1]->Row->Edited) << "written: no longer highlighted";
  dev.Requests.clear();
  p->StartDownloadModified();
  Run(*p);
  EXPECT_EQ(dev.WrittenIDs(), (std::vector<int>{100}));

  // Download All asks before it writes defaults; No leaves it unstarted.
  dev.Requests.clear();
  writeDefaults = false;
  p->StartDownloadAll();
  EXPECT_FALSE(p->Running());
  EXPECT_EQ(defaultsAsked, std::vector<int>{4}) << "101, 102, 104, 105 hold defaults; 100 is the user's";
  EXPECT_TRUE(dev.Requests.empty());
  writeDefaults = true;
  p->StartDownloadAll();
  Run(*p);
  EXPECT_EQ(dev.WrittenIDs(), (std::vector<int>{100, 101, 102, 104, 105}));
  // Defaults on the wire: the address default as zero-padded dotted decimal, the card default as
  // two bytes.
  EXPECT_EQ(dev.Memory[104], "010.000.000.001");
  EXPECT_EQ(dev.Memory[105], "\x0A\x0B");
  EXPECT_FALSE(p->Values().GetItemByID(104)->IsDefault()) << "the unit holds it now";
  EXPECT_EQ(p->DefaultsToWrite(), 0);

  // Pending text is committed before a download.
  dev.Requests.clear();
  // Row 7 is "Card". The hex text is committed by StartDownloadAll itself, before anything is
  // written.
  TPageRow* card = p->Rows()[7].get();
  ASSERT_EQ(card->Item->FID, 105);
  card->Editor->UserEdit(std::string("c0de"));
  p->StartDownloadAll();
  Run(*p);
  EXPECT_EQ(dev.Memory[105], std::string("\0\0\0\0\0\0\xC0\xDE", 8)) << "hex digits padded to the type";
  EXPECT_EQ(messages.back(), "Download Succeed!");

  // Only read-only or refused items: nothing to write, still a success.
  dev.Requests.clear();
  // If every permission is refused, no entry is writable. ProgressMax is 0 and the run still
  // reports success.
  p->CheckPermission = [](const TPermission*) { return false; };
  p->StartDownloadAll();
  EXPECT_EQ(p->ProgressMax(), 0);
  Run(*p);
  EXPECT_EQ(dev.WrittenIDs().size(), 0u);
  EXPECT_EQ(messages.back(), "Download Succeed!");
}

TEST_F(PageTest, ConversionErrorsEndTheTransfer) {
  // An empty reply for a 1-byte type cannot be converted. The upload stops at that item without a
  // retry, well within 20 ticks.
  dev.Memory[100] = "";  // a 1-byte value without data bytes
  auto p = Page(ptParameter);
  p->StartUpload();
  const int ticks = Run(*p);
  EXPECT_LT(ticks, 20);
  ASSERT_EQ(messages.size(), 1u);
  // rfind(..., 0) == 0 checks that the message starts with this text; anything after it may vary.
  EXPECT_EQ(messages[0].rfind("Upload Error! Parameter:Volume", 0), 0u) << messages[0];
  EXPECT_EQ(dev.ReadIDs(), (std::vector<int>{2, 100})) << "no retry of the bad reply";

  messages.clear();
  dev.Requests.clear();
  // FValueStr is set directly, bypassing the editor. Items 100 and 101 are written before 102
  // fails to convert.
  p->Values().GetItemByID(102)->FValueStr = "loud";  // no number for a 1-byte type
  p->StartDownloadAll();
  Run(*p);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("Download Error! Parameter:Ring", 0), 0u) << messages[0];
  EXPECT_EQ(dev.WrittenIDs(), (std::vector<int>{100, 101}));
}

TEST_F(PageTest, StoppingAnUploadKeepsWhatWasRead) {
  dev.Memory[100] = std::string("\x09", 1);
  dev.Memory[101] = std::string("\x00", 1);
  auto p = Page(ptParameter);
  p->StartUpload();
  // Stop is called with the read of 101 still open. That exchange is released and its value never
  // applied, while 100's value is kept.
  for (int i = 0; i < 5; ++i) p->Tick();  // check, wait, read 100, wait, read 101
  p->Stop();
  EXPECT_FALSE(p->Running());
  EXPECT_TRUE(dev.Open.empty()) << "the outstanding exchange is released";
  EXPECT_EQ(Value(*p, 100), "9");
  EXPECT_FALSE(p->Values().GetItemByID(100)->Modified());
  EXPECT_FALSE(p->Values().GetItemByID(100)->IsDefault());
  EXPECT_TRUE(p->Values().GetItemByID(101)->IsDefault()) << "not read: still the default";
  // Unlike a finished upload, a stopped one leaves the page unmodified and shows no message.
  EXPECT_FALSE(p->Modified());
  EXPECT_TRUE(messages.empty());
}

TEST_F(PageTest, PropertyPageAppliesOnlyNonEmptyRepliesAndStores) {
  dev.Memory[5] = std::string("\x01\x00", 2);
  dev.Memory[6] = "";
  auto p = Page(ptProperty);
  p->StartUpload();
  Run(*p);
  // Property 2 is read twice: once for the type check and once as an entry. The duplicated item 5
  // is read once per row.
  EXPECT_EQ(dev.ReadIDs(), (std::vector<int>{2, 2, 5, 6, 9, 12, 5})) << "item 9 has no row but is read";
  EXPECT_EQ(Value(*p, 5), "256");
  EXPECT_EQ(Value(*p, 6), "Hall") << "an empty reply leaves the value";
  EXPECT_EQ(stores.GetByID("DEV1")->PropertyValues.GetValueByID(5), "256") << "stored after the upload";
}

TEST_F(PageTest, ParameterFiles) {
  TScratchDir dir;
  auto p = Page(ptParameter);
  p->Rows()[1]->Editor->UserEdit(int64_t{9});
  // Saving clears the page's modified and new state, and the modified flag of each value.
  p->SaveParamFile(dir.File("a.pvf"));
  EXPECT_FALSE(p->Modified());
  EXPECT_FALSE(p->IsNew());
  EXPECT_FALSE(p->Values().GetItemByID(100)->Modified());

  TDevicePage q(ptParameter);
  // The file names its view, so a fresh page without SetViewID gets its rows from loading the
  // file.
  q.LoadParamFile(dir.File("a.pvf"));
  ASSERT_TRUE(q.HasView());
  EXPECT_EQ(Captions(q), Captions(*p));
  EXPECT_EQ(Value(q, 100), "9");
  EXPECT_EQ(q.Rows()[1]->Row->Value, TParamVariant(int64_t{9}));

  // Any PVFVer is accepted; unknown IDs are ignored; items not listed keep their default.
  std::string text = ReadAll(dir.File("a.pvf"));
  // Same-length replacements: the 9-character version string, and the 14 characters that turn item
  // 100 into the unknown 555. So 100 keeps its default 3.
  text.replace(text.find("PVF2016V1"), 9, "PVF2030V9");
  text.replace(text.find("<Item ID=\"100\""), 14, "<Item ID=\"555\"");
  dir.Write("b.pvf", text);
  TDevicePage r(ptParameter);
  r.LoadParamFile(dir.File("b.pvf"));
  EXPECT_EQ(Value(r, 100), "3");
  EXPECT_FALSE(r.Values().GetItemByID(100)->Modified());

  // Bad files change nothing.
  TScriptedMessageBoxes boxes;
  TMessageBoxesGuard guard(boxes);
  text.replace(text.find("PVFVer="), 7, "Other=");
  dir.Write("c.pvf", text);
  EXPECT_THROW(r.LoadParamFile(dir.File("c.pvf")), EAbort);
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Invalid version!"}));
  dir.Write("d.pvf", "<Root PVFVer=\"PVF2016V1\"><View/></Root>");
  EXPECT_THROW(r.LoadParamFile(dir.File("d.pvf")), EConvertError);
  EXPECT_THROW(r.LoadParamFile(dir.File("missing.pvf")), EFileError);
  EXPECT_EQ(Captions(r), Captions(*p)) << "the page keeps what it showed";
}

// Every shipped view builds its pages: limits, defaults and lists are valid.
TEST(ShippedPages, EveryViewBuildsItsRows) {
  // Every shipped view must build both pages with more than three values. Each value except item 2
  // must convert to its wire form without throwing.
  TLibRuntime rt;
  rt.LoadLibrary(ShippedLib());
  for (int i = 0; i < ViewLib().Count(); ++i) {
    for (TParamType kind : {ptProperty, ptParameter}) {
      TDevicePage p(kind);
      p.SetViewID(ViewLib().Items(i)->ViewID());
      ASSERT_NO_THROW(ASSERT_TRUE(p.LoadContent())) << ViewLib().Items(i)->ViewName();
      EXPECT_GT(p.Values().ItemCount(), 3);
      for (int j = 0; j < p.Values().ItemCount(); ++j) {
        TParamValueItem* it = p.Values().GetItems(j);
        if (it->ParamDefine()->FID == 2) continue;
        EXPECT_NO_THROW(it->GetCommValueStr()) << it->ParamDefine()->FName;
      }
    }
  }
}

}  // namespace

namespace {

// Matching is exact and case-sensitive on type and class. One match is returned without asking.
// Two matches (B, C) call the chooser, which picks the last. With no chooser the result is "", as
// if cancelled.
TEST(ViewSelection, NoneOneOrAsk) {
  TLibRuntime rt;
  for (const char* id : {"A", "B", "C"}) {
    auto e = std::make_unique<TViewFile>();
    e->FViewID = id;
    e->FDeviceType = "KV-1";
    e->FDeviceClass = std::string(id) == "A" ? "DS" : "IM";
    ViewLib().Add(std::move(e));
  }
  int asked = 0;
  auto choose = [&](const std::vector<TViewFile*>& list) {
    ++asked;
    return list.back()->ViewID();
  };
  EXPECT_EQ(SelView("KV-1", "DS", choose), "A");
  EXPECT_EQ(SelView("KV-1", "ds", choose), "");
  EXPECT_EQ(SelView("KV-2", "DS", choose), "");
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(SelView("KV-1", "IM", choose), "C");
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(SelView("KV-1", "IM", nullptr), "") << "nobody to ask: cancelled";
}

}  // namespace
