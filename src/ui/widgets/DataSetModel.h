#pragma once
// A Qt table model over one TMyADODataSet. Each grid column names a field
// (or none, for a plain button column) and says how its cells are shown and
// edited. User edits go through the field's SetText (or SetValue for choice
// lists and check boxes), so the data set's own rules decide what is taken;
// a refusal shows the standard error box and leaves the cell as it was.
#include <QAbstractTableModel>
#include <QIcon>
#include <functional>
#include <string>
#include <vector>

#include "dataset/DataSet.h"

enum class TColumnKind {
  ckText,      // line editor, at most the field's size in characters
  ckInteger,   // line editor, decimal text
  ckCheck,     // check box; a click posts the row at once when it was not being edited
  ckChoice,    // drop-down list of value/text pairs
  ckState,     // icon by integer value, with the choice text beside it (unless StateIconOnly)
  ckReadOnly,  // shown, never edited
  ckButton,    // a push button; a click is reported by the grid (ButtonClicked)
};

// One item of a choice list. Key (a language string) wins over Text when set,
// so the list follows a language switch without being rebuilt.
struct TChoiceItem {
  TFieldValue Value;  // of the field's type: int32_t, std::string; null for the empty item
  std::string Text;
  const char* Key = nullptr;
  std::string Caption() const;
};

struct TGridColumn {
  std::string FieldName;           // empty only for a button column without a field
  const char* CaptionKey = nullptr;  // language string; nullptr: the field's DisplayLabel
  TColumnKind Kind = TColumnKind::ckText;
  int Width = 80;                  // pixels
  bool Visible = true;
  bool StateIconOnly = false;      // ckState: no text beside the icon
  bool CheckInternal = false;      // ckCheck on a grid-only field: a click on a browsing row is
                                   // the frame's own write (no OnValidate/OnCommit)
  std::vector<TChoiceItem> Choices{};  // ckChoice and ckState
  std::string ButtonText{};        // ckButton without a field: the caption of every button
};

// A grid column, and a hidden read-only one (a key the frame needs but the user never sees).
TGridColumn GridCol(std::string field, const char* captionKey, TColumnKind kind, int width,
                    std::vector<TChoiceItem> choices = {}, bool visible = true);
TGridColumn HiddenCol(std::string field);

// Icon of a row state (0 unchecked, 1 online, 2 offline, 3 updating).
QIcon StateIcon(int state);

class TDataSetModel : public QAbstractTableModel, public IDataSetObserver {
  Q_OBJECT
public:
  // Index of the chosen item in a choice column (ChoiceIndexRole, read and write).
  static constexpr int ChoiceIndexRole = Qt::UserRole + 1;

  explicit TDataSetModel(QObject* parent = nullptr);
  ~TDataSetModel() override;

  // `ds` is not owned and must outlive the model or be replaced first.
  void SetDataSet(TMyADODataSet* ds, std::vector<TGridColumn> columns);
  TMyADODataSet* DataSet() const { return FDataSet; }
  // The data set is being destroyed: drop it without touching it.
  void ForgetDataSet();
  const TGridColumn& Column(int col) const { return FColumns.at(col); }
  TGridColumn& Column(int col) { return FColumns.at(col); }
  int ColumnCount() const { return static_cast<int>(FColumns.size()); }
  int ColumnOf(const std::string& fieldName) const;  // -1 when absent (case-insensitive)
  TField* ColumnField(int col) const;                 // none for a plain button column
  void SetChoices(int col, std::vector<TChoiceItem> items);
  // Caption texts again (language switch).
  void RefreshCaptions();

  // Hook of the grid: called before a user edit of `row`; false refuses it
  // (the grid moves the data set to that row first, which may post another).
  std::function<bool(int row)> BeforeUserEdit;
  // Hook of the grid: a check box click changed a row that was browsing
  // before, so the row should be posted now.
  std::function<void(int row)> AfterCheckToggled;
  // Hook of the grid: a CheckInternal click on a browsing row; writes the value itself.
  std::function<bool(int row, int col, bool on)> InternalCheck;
  // Hook of the grid: the user changed a value of project data (not a grid-only tick).
  std::function<void()> AfterUserEdit;

  // QAbstractTableModel
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;

  // Whether the user may change this cell now.
  bool CellEditable(int row, int col) const;
  // The index of the choice item matching a value; -1 when none.
  int ChoiceIndex(int col, const TFieldValue& v) const;

  // IDataSetObserver
  void DataSetChanged() override;
  void RowInserted(int row) override;
  void RowRemoved(int row) override;
  void RowChanged(int row) override;
  void CellChanged(int row, int field) override;
  void CurrentChanged(int row) override;
  void StateChanged(TDataSetState s) override;
  void DataSetDestroyed() override;

signals:
  // The data set's current row moved (-1: none).
  void DataSetCurrentChanged(int row);
  void DataSetStateChanged();

private:
  bool UserSet(int row, int col, const std::function<void(TField&)>& set);

  TMyADODataSet* FDataSet = nullptr;
  std::vector<TGridColumn> FColumns;
  std::vector<TField*> FFields;  // per column, none for a plain button column
  int FRowCount = 0;             // what the view was last told
};
