/*
 * Implements an in-memory table. Fields are added while the table is closed, and CreateDataSet
 * then opens it empty. Editing works on a pending buffer, FBuffer, which Post copies into FRows
 * and Cancel discards. Reads go through ActiveValue and ViewValue, which pick one of three
 * sources: the row that WriteStoredRow targets, the buffer, or the current stored row. Each change
 * is sent to the registered observers through Notify. Navigation first calls CheckBrowseMode, so
 * leaving a typed-in row posts it and leaving an untouched row cancels it.
 */
#include "dataset/DataSet.h"

#include <algorithm>

#include "i18n/Lang.h"

namespace {
// Splits at any separator character, trims spaces from each piece and drops blank pieces. The loop
// runs while b <= size, so the piece after the last separator is also seen. For example, "A, B
// DESC;" with ",;" gives "A" and "B DESC"; the empty tail after ';' is dropped.
std::vector<std::string> SplitNames(const std::string& s, const char* seps) {
  std::vector<std::string> out;
  size_t b = 0;
  while (b <= s.size()) {
    size_t e = s.find_first_of(seps, b);
    if (e == std::string::npos) e = s.size();
    std::string part = s.substr(b, e - b);
    size_t f = part.find_first_not_of(' '), l = part.find_last_not_of(' ');
    if (f != std::string::npos) out.push_back(part.substr(f, l - f + 1));
    b = e + 1;
  }
  return out;
}

// Null sorts first; values of one field share a type.
bool LessValue(const TFieldValue& a, const TFieldValue& b) { return a < b; }
}  // namespace

// Sends nothing while DisableControls is in effect; EnableControls sends a single DataSetChanged
// afterwards. It loops over a copy of the list, so an observer that adds or removes itself during
// the call cannot break the iteration.
template <class F>
void TMyADODataSet::Notify(F f) {
  if (FDisableCount > 0) return;
  for (auto* o : std::vector<IDataSetObserver*>(FObservers)) f(*o);
}

// ---- fields ----------------------------------------------------------------

TField& TMyADODataSet::AddField(std::unique_ptr<TField> field) {
  // Fields are fixed while the table is open because each row and FBuffer hold one value per field
  // index, and FIndex is that index.
  CheckInactive();
  // The lookup ignores case, so adding "NAME" after "Name" throws.
  if (FindField(field->FieldName()))
    throw EDataSetError("Duplicate field name '" + field->FieldName() + "'");
  field->FIndex = static_cast<int>(FFields.size());
  field->FDataSet = this;
  FFields.push_back(std::move(field));
  return *FFields.back();
}

// The cast holds because AddField returns the object it was just given, which was built as this
// type.
TMyStringField& TMyADODataSet::AddStringField(const std::string& name, int size) {
  return static_cast<TMyStringField&>(AddField(std::make_unique<TMyStringField>(name, size)));
}

TMyIntegerField& TMyADODataSet::AddIntegerField(const std::string& name) {
  return static_cast<TMyIntegerField&>(AddField(std::make_unique<TMyIntegerField>(name)));
}

TMyBooleanField& TMyADODataSet::AddBooleanField(const std::string& name) {
  return static_cast<TMyBooleanField&>(AddField(std::make_unique<TMyBooleanField>(name)));
}

namespace {
// Field names compare as ASCII without case. A grid fill looks up every field
// of every row by name: no copy is made for the comparison.
bool SameFieldName(std::string_view a, std::string_view b) {
  // Different lengths can never match. Only A-Z are folded; every other byte, including non-ASCII,
  // must match exactly.
  if (a.size() != b.size()) return false;
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}
}  // namespace

TField* TMyADODataSet::FindField(const std::string& name) const {
  // Linear scan that returns the first match, or null when no field has the name.
  for (const auto& f : FFields)
    if (SameFieldName(f->FieldName(), name)) return f.get();
  return nullptr;
}

TField& TMyADODataSet::FieldByName(const std::string& name) const {
  TField* f = FindField(name);
  if (!f) throw EDataSetError("Field '" + name + "' not found");
  return *f;
}

// ---- opening and closing ---------------------------------------------------

void TMyADODataSet::CheckActive() const {
  if (!Active()) throw EDataSetError("Cannot perform this operation on a closed dataset");
}

void TMyADODataSet::CheckInactive() const {
  if (Active()) throw EDataSetError("Cannot perform this operation on an open dataset");
}

void TMyADODataSet::CreateDataSet() {
  CheckInactive();
  // The table opens with no rows and no current row, so Eof and Bof are both true.
  FRows.clear();
  FCurrent = -1;
  FBuffer.clear();
  FModified = false;
  FEof = FBof = true;
  SetState(TDataSetState::dsBrowse);
  // FRows was just cleared, so ApplySort returns before it looks up any names; a Sort naming an
  // unknown field is not reported here.
  ApplySort();
  Notify([](IDataSetObserver& o) { o.DataSetChanged(); });
  if (AfterOpen) AfterOpen(*this);
}

void TMyADODataSet::Close() {
  // No CheckBrowseMode: a pending edit or insert is thrown away, not posted. The fields stay
  // declared, so CreateDataSet can open the table again.
  FRows.clear();
  FBuffer.clear();
  FCurrent = -1;
  FModified = false;
  FEof = FBof = true;
  SetState(TDataSetState::dsInactive);
  Notify([](IDataSetObserver& o) { o.DataSetChanged(); });
}

// Each Sort entry is a field name, optionally followed by a word that selects descending order if
// it folds to "desc". Any other word keeps ascending order, and FieldByName throws for an unknown
// name. Keys are compared in order and the first unequal one decides; stable_sort keeps rows that
// tie in their old order. For example, "Group;Name DESC" orders rows by Group ascending, then by
// Name descending within each group.
void TMyADODataSet::ApplySort() {
  auto names = SplitNames(Sort, ",;");
  if (names.empty() || FRows.empty()) return;
  struct TKey {
    int Field;
    bool Desc;
  };
  std::vector<TKey> keys;
  for (const auto& n : names) {
    auto words = SplitNames(n, " ");
    bool desc = words.size() > 1 && LangKeyFold(words[1]) == "desc";
    keys.push_back({FieldByName(words[0]).Index(), desc});
  }
  std::stable_sort(FRows.begin(), FRows.end(), [&](const TRow& a, const TRow& b) {
    for (const auto& k : keys) {
      const auto& va = a.Values[k.Field];
      const auto& vb = b.Values[k.Field];
      if (va == vb) continue;
      return k.Desc ? LessValue(vb, va) : LessValue(va, vb);
    }
    return false;
  });
}

// ---- editing ---------------------------------------------------------------

void TMyADODataSet::SetState(TDataSetState s) {
  // Observers hear StateChanged only when the state really changes.
  if (FState == s) return;
  FState = s;
  Notify([s](IDataSetObserver& o) { o.StateChanged(s); });
}

// Post may throw on a failed check. The state then stays edit or insert, and the caller's move
// does not happen.
void TMyADODataSet::CheckBrowseMode() {
  CheckActive();
  if (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert) {
    if (FModified)
      Post();
    else
      Cancel();
  }
}

// The current row is saved so that Cancel can return to it. Observers see a new view row at pos
// before any value is stored.
void TMyADODataSet::BeginInsert(int pos) {
  CheckBrowseMode();
  FCurrentBeforeInsert = FCurrent;
  FInsertPos = pos;
  FBuffer.assign(FFields.size(), TFieldValue{});
  FModified = false;
  SetState(TDataSetState::dsInsert);
  Notify([pos](IDataSetObserver& o) { o.RowInserted(pos); });
  Notify([pos](IDataSetObserver& o) { o.CurrentChanged(pos); });
  // OnNewRecord runs before the defaults, so a field's DefaultValue overwrites anything the
  // handler stored in that same field. Coerce may throw on a bad default.
  if (OnNewRecord) OnNewRecord(*this);
  for (const auto& f : FFields)
    if (f->DefaultValue) StoreValue(f->Index(), f->Coerce(*f->DefaultValue));
  FModified = false;  // a row nobody typed into is dropped on leaving it
}

void TMyADODataSet::Insert() {
  // The pending row is settled first because posting it moves FCurrent to the posted row. The new
  // row is then placed before that settled position, or at 0 when the table is empty.
  CheckBrowseMode();
  BeginInsert(FCurrent < 0 ? 0 : FCurrent);
}

void TMyADODataSet::Append() {
  CheckBrowseMode();
  // Uses the row count after any pending insert has been posted, so the new row lands after it.
  BeginInsert(static_cast<int>(FRows.size()));
}

void TMyADODataSet::Edit() {
  CheckActive();
  // Already editing or inserting: nothing happens and the buffer is kept.
  if (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert) return;
  // An empty table has no row to edit, so Edit becomes an insert at position 0.
  if (FRows.empty()) {
    Insert();
    return;
  }
  // The buffer starts as a copy of the stored row; the stored row stays unchanged until Post.
  FBuffer = FRows[FCurrent].Values;
  FModified = false;
  SetState(TDataSetState::dsEdit);
}

void TMyADODataSet::Post() {
  CheckActive();
  if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert)
    throw EDataSetError("Dataset not in edit or insert mode");
  // 1. empty checks, 2. field checks, 3. the frame's own checks.
  for (const auto& f : FFields) {
    // Only null values are checked. An empty EmptyMessage means null is allowed for that field.
    if (!IsNullValue(FBuffer[f->Index()])) continue;
    std::string msg = f->EmptyMessage();
    if (!msg.empty()) throw EDataSetError(msg);
  }
  // Validate and BeforePost can refuse the row by throwing; nothing has been stored at that point.
  for (const auto& f : FFields) f->Validate(FBuffer[f->Index()]);
  if (BeforePost) BeforePost(*this);

  int row;
  // A new row gets the next id, and ids are never reused. It is stored at the position chosen when
  // the insert began and is not re-sorted. The view already shows a row there, so observers get
  // RowChanged, not RowInserted.
  if (FState == TDataSetState::dsInsert) {
    row = FInsertPos;
    FRows.insert(FRows.begin() + row, TRow{FNextId++, std::move(FBuffer)});
  } else {
    row = FCurrent;
    FRows[row].Values = std::move(FBuffer);
  }
  FBuffer.clear();
  FCurrent = row;
  FModified = false;
  FEof = FBof = false;
  SetState(TDataSetState::dsBrowse);
  Notify([row](IDataSetObserver& o) { o.RowChanged(row); });
  if (AfterPost) AfterPost(*this);
}

void TMyADODataSet::Cancel() {
  CheckActive();
  // The inserted view row disappears (RowRemoved) and the cursor returns to where it was. The
  // state is set back to browse first, so ViewCurrentRow reports FCurrent.
  if (FState == TDataSetState::dsInsert) {
    int pos = FInsertPos;
    FBuffer.clear();
    FModified = false;
    FCurrent = FCurrentBeforeInsert;
    SetState(TDataSetState::dsBrowse);
    Notify([pos](IDataSetObserver& o) { o.RowRemoved(pos); });
    int cur = ViewCurrentRow();
    Notify([cur](IDataSetObserver& o) { o.CurrentChanged(cur); });
  } else if (FState == TDataSetState::dsEdit) {
    FBuffer.clear();
    FModified = false;
    SetState(TDataSetState::dsBrowse);
    int row = FCurrent;
    Notify([row](IDataSetObserver& o) { o.RowChanged(row); });
  }
}

void TMyADODataSet::Delete() {
  CheckActive();
  // An inserted row is not stored yet, so deleting it only cancels the insert.
  if (FState == TDataSetState::dsInsert) {
    Cancel();
    return;
  }
  if (FRows.empty()) throw EDataSetError("Cannot perform this operation on an empty dataset");
  // BeforeDelete can stop the deletion by throwing, before anything changes. An edit in progress
  // is discarded, not posted.
  if (BeforeDelete) BeforeDelete(*this);
  if (FState == TDataSetState::dsEdit) {
    FBuffer.clear();
    FModified = false;
    SetState(TDataSetState::dsBrowse);
  }
  int row = FCurrent;
  FRows.erase(FRows.begin() + row);
  // The row that followed becomes current, or the new last row when the last one was deleted. For
  // example, with 3 rows, deleting index 2 makes 1 current, and deleting index 0 makes 0 current,
  // which was the former second row.
  FCurrent = FRows.empty() ? -1 : std::min(row, static_cast<int>(FRows.size()) - 1);
  FEof = FBof = FRows.empty();
  Notify([row](IDataSetObserver& o) { o.RowRemoved(row); });
  int cur = FCurrent;
  Notify([cur](IDataSetObserver& o) { o.CurrentChanged(cur); });
  if (AfterDelete) AfterDelete(*this);
}

// ---- values ----------------------------------------------------------------

const TFieldValue& TMyADODataSet::ActiveValue(int field) const {
  // Shared null returned for a bad field index or when there is no row to read.
  static const TFieldValue null;
  if (field < 0 || field >= static_cast<int>(FFields.size())) return null;
  // Sources in priority order: the row WriteStoredRow is writing, then the edit or insert buffer,
  // then the current stored row.
  if (FWriteRow >= 0) return FRows[FWriteRow].Values[field];
  if (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert) return FBuffer[field];
  if (FState == TDataSetState::dsBrowse && FCurrent >= 0) return FRows[FCurrent].Values[field];
  return null;
}

void TMyADODataSet::StoreValue(int field, TFieldValue v) {
  // Inside WriteStoredRow the stored row is written directly and FModified is not touched, so
  // nothing gets posted.
  if (FWriteRow >= 0) {
    TFieldValue& stored = FRows[FWriteRow].Values.at(field);
    // If that row is being edited and the user left this value as stored, the buffer follows the
    // write. The comparison must happen before `stored` is overwritten.
    if (FState == TDataSetState::dsEdit && FCurrent == FWriteRow && FBuffer.at(field) == stored) FBuffer[field] = v;
    stored = std::move(v);
    // A pending insert adds a view row at FInsertPos, which shifts later rows down by one. For
    // example, FInsertPos 1 and FWriteRow 3 give view row 4.
    int row = FState == TDataSetState::dsInsert && FWriteRow >= FInsertPos ? FWriteRow + 1 : FWriteRow;
    Notify([row, field](IDataSetObserver& o) { o.CellChanged(row, field); });
    return;
  }
  if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert)
    throw EDataSetError("Dataset not in edit or insert mode");
  // at() throws std::out_of_range for a bad field index. FModified makes CheckBrowseMode post this
  // row instead of cancelling it.
  FBuffer.at(field) = std::move(v);
  FModified = true;
  int row = ViewCurrentRow();
  Notify([row](IDataSetObserver& o) { o.RowChanged(row); });
}

// ---- navigation ------------------------------------------------------------

void TMyADODataSet::First() {
  CheckBrowseMode();
  FCurrent = FRows.empty() ? -1 : 0;
  // Bof is always set; Eof is set only when there are no rows.
  FBof = true;
  FEof = FRows.empty();
  int cur = FCurrent;
  Notify([cur](IDataSetObserver& o) { o.CurrentChanged(cur); });
}

void TMyADODataSet::Last() {
  CheckBrowseMode();
  // Becomes -1 when the table is empty.
  FCurrent = static_cast<int>(FRows.size()) - 1;
  FEof = true;
  FBof = FRows.empty();
  int cur = FCurrent;
  Notify([cur](IDataSetObserver& o) { o.CurrentChanged(cur); });
}

void TMyADODataSet::Next() {
  CheckBrowseMode();
  // On the last row only FEof is set, with no notification, so a loop of First, then Next until
  // Eof, stops there.
  if (FCurrent + 1 < static_cast<int>(FRows.size())) {
    ++FCurrent;
    FBof = FEof = false;
    int cur = FCurrent;
    Notify([cur](IDataSetObserver& o) { o.CurrentChanged(cur); });
  } else {
    FEof = true;
  }
}

void TMyADODataSet::Prior() {
  CheckBrowseMode();
  // On the first row only FBof is set, and the cursor stays put.
  if (FCurrent > 0) {
    --FCurrent;
    FBof = FEof = false;
    int cur = FCurrent;
    Notify([cur](IDataSetObserver& o) { o.CurrentChanged(cur); });
  } else {
    FBof = true;
  }
}

int TMyADODataSet::RecNo() const {
  // A row being inserted has no stored position yet. An empty table also gives 0, because FCurrent
  // is -1.
  if (FState == TDataSetState::dsInsert) return 0;
  return FCurrent + 1;
}

void TMyADODataSet::SetRecNo(int recNo) {
  CheckBrowseMode();
  // A position outside 1..row count is ignored silently, after any pending row has been settled.
  if (recNo < 1 || recNo > static_cast<int>(FRows.size())) return;
  FCurrent = recNo - 1;
  FBof = FEof = false;
  int cur = FCurrent;
  Notify([cur](IDataSetObserver& o) { o.CurrentChanged(cur); });
}

bool TMyADODataSet::Locate(const std::string& fieldNames, const std::vector<TFieldValue>& values) {
  CheckBrowseMode();
  std::vector<int> idx;
  // Names are split only at ';'. FieldByName throws for an unknown name, and a count of values
  // that differs from the count of fields throws.
  for (const auto& n : SplitNames(fieldNames, ";")) idx.push_back(FieldByName(n).Index());
  if (idx.empty() || idx.size() != values.size())
    throw EDataSetError("Locate needs one value per field");
  std::vector<TFieldValue> want;
  // Each wanted value goes through its field's Coerce, so the text "5" matches an integer 5.
  // Coerce may throw on a bad value.
  for (size_t k = 0; k < idx.size(); ++k) want.push_back(FFields[idx[k]]->Coerce(values[k]));
  for (size_t r = 0; r < FRows.size(); ++r) {
    bool match = true;
    for (size_t k = 0; k < idx.size() && match; ++k) match = FRows[r].Values[idx[k]] == want[k];
    if (match) {
      // Moves to the first matching row in stored order.
      SetRecNo(static_cast<int>(r) + 1);
      return true;
    }
  }
  return false;
}

bool TMyADODataSet::WriteStoredRow(TBookmark b, const std::function<void()>& write) {
  CheckActive();
  // The bookmark is a row id, not a position, so it still finds the row after inserts, deletes or
  // a sort.
  auto it = std::find_if(FRows.begin(), FRows.end(), [b](const TRow& r) { return r.Id == b; });
  if (b == 0 || it == FRows.end()) return false;
  // The outer target is restored both on return and on an exception, so `write` may itself call
  // WriteStoredRow for another row.
  const int outer = FWriteRow;
  FWriteRow = static_cast<int>(it - FRows.begin());
  try {
    write();
  } catch (...) {
    FWriteRow = outer;
    throw;
  }
  FWriteRow = outer;
  return true;
}

TBookmark TMyADODataSet::FindRow(const std::string& fieldName, const TFieldValue& value) const {
  // The value is coerced like a stored value before the comparison. Returns the row's id, not its
  // position.
  const TField& f = FieldByName(fieldName);
  const TFieldValue want = f.Coerce(value);
  for (const TRow& r : FRows)
    if (r.Values[f.Index()] == want) return r.Id;
  return 0;
}

std::vector<TBookmark> TMyADODataSet::Bookmarks() const {
  std::vector<TBookmark> out;
  out.reserve(FRows.size());
  // Ids in the current stored order; a row being inserted has none yet.
  for (const TRow& r : FRows) out.push_back(r.Id);
  return out;
}

TBookmark TMyADODataSet::GetBookmark() const {
  // 0 while inserting, because the new row has no id until Post, and 0 when there is no row.
  if (FState == TDataSetState::dsInsert || FCurrent < 0) return 0;
  return FRows[FCurrent].Id;
}

bool TMyADODataSet::BookmarkValid(TBookmark b) const {
  return b != 0 && std::any_of(FRows.begin(), FRows.end(), [b](const TRow& r) { return r.Id == b; });
}

void TMyADODataSet::GotoBookmark(TBookmark b) {
  auto it = std::find_if(FRows.begin(), FRows.end(), [b](const TRow& r) { return r.Id == b; });
  // Throws for 0 and for a row that has been deleted.
  if (b == 0 || it == FRows.end()) throw EDataSetError("Record not found");
  SetRecNo(static_cast<int>(it - FRows.begin()) + 1);
}

// ---- observers -------------------------------------------------------------

void TMyADODataSet::EnableControls() {
  // Extra calls beyond the matching DisableControls are ignored. The notifications dropped
  // meanwhile are replaced by one DataSetChanged when the count reaches 0.
  if (FDisableCount > 0 && --FDisableCount == 0)
    Notify([](IDataSetObserver& o) { o.DataSetChanged(); });
}

void TMyADODataSet::AddObserver(IDataSetObserver* o) {
  // Null pointers and pointers already registered are ignored.
  if (o && std::find(FObservers.begin(), FObservers.end(), o) == FObservers.end()) FObservers.push_back(o);
}

TMyADODataSet::~TMyADODataSet() {
  // A grid is often destroyed after the frame member it shows; a copy, as
  // observers detach themselves while being told.
  const auto observers = FObservers;
  // The list is cleared first, so an observer calling RemoveObserver from DataSetDestroyed finds
  // nothing left to change.
  FObservers.clear();
  for (IDataSetObserver* o : observers) o->DataSetDestroyed();
}

void TMyADODataSet::RemoveObserver(IDataSetObserver* o) {
  FObservers.erase(std::remove(FObservers.begin(), FObservers.end(), o), FObservers.end());
}

int TMyADODataSet::ViewRowCount() const {
  // While inserting, the grid shows one row more than is stored.
  return static_cast<int>(FRows.size()) + (FState == TDataSetState::dsInsert ? 1 : 0);
}

int TMyADODataSet::ViewCurrentRow() const {
  return FState == TDataSetState::dsInsert ? FInsertPos : FCurrent;
}

const TFieldValue& TMyADODataSet::ViewValue(int row, int field) const {
  static const TFieldValue null;
  if (field < 0 || field >= static_cast<int>(FFields.size()) || row < 0 || row >= ViewRowCount()) return null;
  // View rows after the insert position map to the stored row one earlier. For example, with
  // FInsertPos 1, view row 3 reads stored row 2.
  if (FState == TDataSetState::dsInsert) {
    if (row == FInsertPos) return FBuffer[field];
    if (row > FInsertPos) --row;
  } else if (FState == TDataSetState::dsEdit && row == FCurrent) {
    return FBuffer[field];
  }
  return FRows[row].Values[field];
}
