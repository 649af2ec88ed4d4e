// Frame writes to a stored row (online states, found serial numbers, building
// labels) beside the editing state machine: the row the user is editing or
// adding stays pending with what was typed, and nothing is posted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataset/DataSet.h"

namespace {
struct TUnits : IDataSetObserver {
  TMyADODataSet ds;
  std::vector<std::string> posts, cells;
  TUnits() {
    ds.AddStringField("ID", 32);
    ds.AddStringField("Name", 50).AllowEmpty = false;
    ds.AddIntegerField("State");
    ds.BeforePost = [this](TMyADODataSet& d) { posts.push_back(d.FieldByName("ID").AsString()); };
    ds.CreateDataSet();
    for (const char* id : {"A", "B", "C"}) {
      ds.Append();
      ds.FieldByName("ID").SetAsString(id);
      ds.FieldByName("Name").SetAsString(std::string("Unit ") + id);
      ds.Post();
    }
    posts.clear();
    ds.AddObserver(this);
  }
  ~TUnits() override { ds.RemoveObserver(this); }
  void CellChanged(int row, int field) override { cells.push_back(std::to_string(row) + ":" + ds.Fields(field).FieldName()); }
  void SetState(const std::string& id, int state) {
    ASSERT_TRUE(ds.WriteStoredRow(ds.FindRow("ID", id), [&] { ds.FieldByName("State").SetAsInteger(state); }));
  }
  std::string View(int row, const char* field) {
    const TField& f = ds.FieldByName(field);
    return f.FormatText(ds.ViewValue(row, f.Index()));
  }
};
}  // namespace

TEST(StoredRowWrite, TheRowBeingEditedStaysPendingWithWhatWasTyped) {
  TUnits t;
  t.ds.SetRecNo(2);
  t.ds.Edit();
  t.ds.FieldByName("Name").SetAsString("typed");
  t.SetState("B", 1);  // the edited row itself
  t.SetState("C", 2);  // another row
  EXPECT_EQ(t.ds.State(), TDataSetState::dsEdit);
  EXPECT_TRUE(t.posts.empty());
  EXPECT_EQ(t.View(1, "Name"), "typed");
  EXPECT_EQ(t.View(1, "State"), "1");  // a value the user did not touch follows
  EXPECT_EQ(t.View(2, "State"), "2");
  EXPECT_EQ(t.ds.RecNo(), 2);
  // A value the user changed wins over a frame write to it.
  ASSERT_TRUE(t.ds.WriteStoredRow(t.ds.FindRow("ID", "B"), [&] { t.ds.FieldByName("Name").SetAsString("from model"); }));
  EXPECT_EQ(t.View(1, "Name"), "typed");
  t.ds.Post();
  EXPECT_EQ(t.posts, std::vector<std::string>{"B"});
  EXPECT_EQ(t.View(1, "Name"), "typed");
  EXPECT_EQ(t.View(1, "State"), "1");
  // Cancelling an edit shows the stored row with the frame's writes.
  t.ds.Edit();
  t.ds.FieldByName("Name").SetAsString("dropped");
  t.SetState("B", 2);
  t.ds.Cancel();
  EXPECT_EQ(t.View(1, "Name"), "typed");
  EXPECT_EQ(t.View(1, "State"), "2");
}

TEST(StoredRowWrite, ANewRowStaysPendingAndTheOthersShiftInTheView) {
  TUnits t;
  t.ds.SetRecNo(2);
  t.ds.Insert();  // view rows: A, new, B, C
  t.ds.FieldByName("ID").SetAsString("N");
  t.cells.clear();
  t.SetState("A", 1);
  t.SetState("C", 2);
  EXPECT_EQ(t.ds.State(), TDataSetState::dsInsert);
  EXPECT_TRUE(t.posts.empty());  // an incomplete new row is never posted (its Name is empty)
  EXPECT_EQ(t.cells, (std::vector<std::string>{"0:State", "3:State"}));
  EXPECT_EQ(t.View(0, "State"), "1");
  EXPECT_EQ(t.View(1, "ID"), "N");
  EXPECT_EQ(t.View(3, "State"), "2");
  // Reads inside the write see that row; an unknown key or row writes nothing.
  std::string seen;
  EXPECT_TRUE(t.ds.WriteStoredRow(t.ds.FindRow("ID", "C"), [&] { seen = t.ds.FieldByName("Name").AsString(); }));
  EXPECT_EQ(seen, "Unit C");
  EXPECT_EQ(t.ds.FindRow("ID", "Z"), TBookmark{0});
  EXPECT_FALSE(t.ds.WriteStoredRow(0, [] { FAIL(); }));
  EXPECT_EQ(t.ds.FieldByName("ID").AsString(), "N");  // the fields are the new row's again
}
