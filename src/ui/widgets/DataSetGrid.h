#pragma once
// The editing grid: a table view that owns its model and delegates over one
// TMyADODataSet (not owned), keeps the data set's current row in step with
// the view, and posts with the data set's rules: leaving a row posts it
// (CheckBrowseMode); a refused post shows its box and keeps the row in edit
// and the view on it.
//
// The grid installs the data set's BeforePost and AfterPost. A frame hooks
// OnValidate and OnCommit instead; both run only for the user's posts, never
// while a TInternalEdit is alive (the frame's own writes: loading, states,
// batch changes).
#include <QTableView>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/widgets/DataSetModel.h"

class TDataSetDelegate;
class TDataSetGrid;

// A window that wants to know of the first typed change in any grid inside it
// (the project view frame: the project is modified from that cell on, not
// only once the row is posted).
class IGridEditListener {
public:
  virtual ~IGridEditListener() = default;
  virtual void GridEdited(TDataSetGrid& grid) = 0;
};

class TDataSetGrid : public QTableView {
  Q_OBJECT
public:
  explicit TDataSetGrid(QWidget* parent = nullptr);
  ~TDataSetGrid() override;
  using QTableView::edit;

  // Binds the grid to `ds` (already declared; may be open or not).
  void SetDataSet(TMyADODataSet* ds, std::vector<TGridColumn> columns);
  // Lets go of the data set (hooks and observer). Not needed for a data set
  // that dies first (a frame's member): the grid notices that and lets go.
  void Detach() { SetDataSet(nullptr, {}); }
  TMyADODataSet* DataSet() const { return FModel->DataSet(); }
  TDataSetModel* Model() const { return FModel; }
  int ColumnOf(const std::string& fieldName) const { return FModel->ColumnOf(fieldName); }
  void SetColumnVisible(const std::string& fieldName, bool visible);
  void SetChoices(const std::string& fieldName, std::vector<TChoiceItem> items);
  // Captions and choice texts from the current language; each column is
  // widened to its caption when that is wider.
  void ApplyLanguage();
  // Widens the columns of words (text, choices, read-only) to what the rows in
  // view hold, up to `cap` pixels; never narrows one, so a width the user chose stays.
  void GrowTextColumnsToContents(int cap = 360);

  // User checks before a post (from BeforePost): refuse with ErrorMsg (or any
  // exception, shown in the standard error box). `inserting`: a new row.
  std::function<void(TMyADODataSet& ds, bool inserting)> OnValidate;
  // After a user post (from AfterPost): copy the row into the model.
  std::function<void(TMyADODataSet& ds, bool inserting)> OnCommit;

  // While alive, posts are the frame's own: no OnValidate, no OnCommit.
  class TInternalEdit {
  public:
    explicit TInternalEdit(TDataSetGrid& g) : FGrid(g) { ++FGrid.FInternal; }
    ~TInternalEdit() { --FGrid.FInternal; }
    TInternalEdit(const TInternalEdit&) = delete;
    TInternalEdit& operator=(const TInternalEdit&) = delete;

  private:
    TDataSetGrid& FGrid;
  };
  bool InternalEdit() const { return FInternal > 0; }

  // Posts the pending row as a user post (new rows too); false when refused
  // (its box was shown, the row stays in edit).
  bool PostPending();
  // Posts a pending edit of an existing row; a new row stays pending.
  bool PostPendingEdit();
  // Hands an open cell editor's text to its row, without posting it.
  void CommitEditor();
  // Makes view row `row` current, posting the row being left; false when
  // the post was refused (the grid stays on the pending row).
  bool MoveTo(int row);
  // The data set's current row as a view row (-1 when none).
  int CurrentRow() const;
  // True while the row whose post was last refused is still pending.
  bool PendingRefused() const;
  // Whether any grid inside `root` holds a refused pending row (the tree keeps
  // its selection then, so the user's input is not lost).
  static bool RefusedPendingIn(const QWidget* root);

  // A frame-internal write of the stored row whose `keyField` equals `key`
  // (TMyADODataSet::WriteStoredRow): the row the user is editing or adding
  // stays pending and the current row stays. False when no row matches.
  bool WriteRow(const std::string& keyField, const TFieldValue& key, const std::function<void(TMyADODataSet&)>& write);
  // Frame-internal writes of every stored row in order (Select All …).
  bool WriteAllRows(const std::function<void(TMyADODataSet&)>& write);

  // Runs `reload` (the frame's refill of the data set from the project) and
  // keeps the user's place in the grid: what is in view, and a cell editor
  // open on the current row with the text typed so far (a refill closes
  // editors without taking their text). With `keyField` the current row is
  // found again by that field's value; without it `reload` keeps it. Every
  // grid's refresh goes through here.
  void ReloadKeepingPlace(const std::function<void()>& reload, const std::string& keyField = {});

signals:
  // A button cell was clicked (column's field name, or its ButtonText when it has none).
  void ButtonClicked(int row, const QString& column);
  // The data set's current row moved (-1: none).
  void CurrentRowChanged(int row);

protected:
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  void keyPressEvent(QKeyEvent* e) override;
  void changeEvent(QEvent* e) override;

private:
  void ViewCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
  void SyncViewToDataSet(int row);
  void FitColumnWidths();
  bool UserPost(bool includeInsert);

  TDataSetModel* FModel;
  TDataSetDelegate* FDelegate;
  int FInternal = 0;
  bool FSyncing = false;
  bool FPostWasInsert = false;
  bool FRefused = false;
};
