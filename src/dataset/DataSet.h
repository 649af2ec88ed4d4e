#pragma once
// TMyADODataSet: the in-memory table behind every editing grid. Fields are
// declared first, then CreateDataSet opens an empty table; rows are edited
// through the state machine inactive -> browse -> edit/insert -> browse, with
// the program's posting checks. No database is involved.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dataset/Field.h"

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// What a grid (e.g. a Qt table model) observes. Row numbers are view rows:
// the stored rows plus, while inserting, the new row at its position.
class IDataSetObserver {
public:
  virtual ~IDataSetObserver() = default;
  virtual void DataSetChanged() {}       // rows, fields or state: show everything anew
  virtual void RowInserted(int) {}
  virtual void RowRemoved(int) {}
  virtual void RowChanged(int) {}        // values of one row
  virtual void CellChanged(int row, int /*field*/) { RowChanged(row); }  // one value of one row
  virtual void CurrentChanged(int) {}    // the current row moved (-1: none)
  virtual void StateChanged(TDataSetState) {}
  // The data set is being destroyed: forget it (it must not be touched again).
  virtual void DataSetDestroyed() {}
};

using TBookmark = uint64_t;  // 0 is no row

class TMyADODataSet {
public:
  using TEvent = std::function<void(TMyADODataSet&)>;

  TMyADODataSet() = default;
  ~TMyADODataSet();  // tells its observers, which may outlive it
  TMyADODataSet(const TMyADODataSet&) = delete;
  TMyADODataSet& operator=(const TMyADODataSet&) = delete;

  // Declaring fields (only while inactive).
  TField& AddField(std::unique_ptr<TField> field);
  TMyStringField& AddStringField(const std::string& name, int size);
  TMyIntegerField& AddIntegerField(const std::string& name);
  TMyBooleanField& AddBooleanField(const std::string& name);
  int FieldCount() const { return static_cast<int>(FFields.size()); }
  TField& Fields(int i) const { return *FFields.at(i); }
  TField* FindField(const std::string& name) const;  // case-insensitive
  TField& FieldByName(const std::string& name) const;  // EDataSetError when absent

  TEvent OnNewRecord, BeforePost, AfterPost, BeforeDelete, AfterDelete, AfterOpen;
  std::string Sort;  // field names separated by ',' or ';' ("DESC" after a name); applied on opening

  void CreateDataSet();  // EDataSetError when already active
  void Close();
  bool Active() const { return FState != TDataSetState::dsInactive; }
  TDataSetState State() const { return FState; }

  void Insert();
  void Append();
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  // Posts a modified row (or cancels an untouched one) before moving on.
  void CheckBrowseMode();
  bool Modified() const { return FModified; }

  void First();
  void Last();
  void Next();
  void Prior();
  bool Eof() const { return FEof; }
  bool Bof() const { return FBof; }
  bool IsEmpty() const { return FRows.empty() && FState != TDataSetState::dsInsert; }
  int GetRecordCount() const { return static_cast<int>(FRows.size()); }
  int RecNo() const;  // 1-based position of the current row; 0 when none
  void SetRecNo(int recNo);

  // Moves to the first row whose fields (names separated by ';') equal the
  // values; the current row stays when none matches.
  bool Locate(const std::string& fieldNames, const std::vector<TFieldValue>& values);

  // A frame's own write to one stored row, beside the editing state machine
  // (online states, found serial numbers, names changed elsewhere): while
  // `write` runs, the fields read and write row `b` and nothing is posted.
  // The row being edited or inserted stays pending; in the row being edited,
  // a value the user has not changed follows the write. False when `b` is no row.
  bool WriteStoredRow(TBookmark b, const std::function<void()>& write);
  // The first stored row whose field equals `value` (0: none); nothing moves.
  TBookmark FindRow(const std::string& fieldName, const TFieldValue& value) const;
  std::vector<TBookmark> Bookmarks() const;  // every stored row, in order

  TBookmark GetBookmark() const;
  bool BookmarkValid(TBookmark b) const;
  void GotoBookmark(TBookmark b);  // EDataSetError when the row is gone

  void DisableControls() { ++FDisableCount; }
  void EnableControls();
  bool ControlsDisabled() const { return FDisableCount > 0; }
  void AddObserver(IDataSetObserver* o);
  void RemoveObserver(IDataSetObserver* o);

  // The grid's view of the rows (stored rows plus a row being inserted).
  int ViewRowCount() const;
  int ViewCurrentRow() const;  // -1 when none
  const TFieldValue& ViewValue(int row, int field) const;

  // Used by the fields.
  const TFieldValue& ActiveValue(int field) const;
  void StoreValue(int field, TFieldValue v);

private:
  struct TRow {
    TBookmark Id;
    std::vector<TFieldValue> Values;
  };
  void CheckActive() const;
  void CheckInactive() const;
  void BeginInsert(int pos);
  void SetState(TDataSetState s);
  void ApplySort();
  template <class F>
  void Notify(F f);

  std::vector<std::unique_ptr<TField>> FFields;
  std::vector<TRow> FRows;
  TDataSetState FState = TDataSetState::dsInactive;
  int FCurrent = -1;         // index into FRows; -1 when empty
  int FInsertPos = 0;        // where the row being inserted goes
  int FCurrentBeforeInsert = -1;
  std::vector<TFieldValue> FBuffer;  // row being edited or inserted
  bool FModified = false;
  bool FEof = true;
  bool FBof = true;
  TBookmark FNextId = 1;
  int FDisableCount = 0;
  int FWriteRow = -1;        // the stored row WriteStoredRow is writing
  std::vector<IDataSetObserver*> FObservers;
};
