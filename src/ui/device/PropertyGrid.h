#pragma once
// The vertical property grid of the property and parameter pages: a category
// row per group and a caption/value row per item under it, the value shown in
// the Qt editor of the row's editor kind. Rows are neither moved, sized nor
// filtered by the user.
#include <QTreeWidget>
#include <memory>
#include <vector>

struct TPageRow;

class TPropertyGrid : public QTreeWidget {
  Q_OBJECT
public:
  explicit TPropertyGrid(QWidget* parent = nullptr);
  ~TPropertyGrid() override;

  void SetCaptionWidth(int px);
  int CaptionWidth() const;
  // Enter commits the row and moves to the next one (Tab always does).
  void SetEnterMovesToNextRow(bool on) { FEnterMoves = on; }

  // One grid row per page row, in order; the rows must outlive the grid's
  // use of them (Clear first when they go).
  void Build(const std::vector<std::unique_ptr<TPageRow>>& rows);
  void Clear();
  // Captions anew from the rows (after a language switch).
  void ApplyRowLanguage();

  int RowCount() const { return static_cast<int>(FRows.size()); }
  bool IsCategory(int i) const;
  QString Caption(int i) const;
  QWidget* Editor(int i) const;
  // The editor of the first row of an item, or none.
  QWidget* EditorOf(int32_t itemID) const;
  QTreeWidgetItem* RowItem(int i) const { return FItems[static_cast<size_t>(i)]; }

private:
  void Release();
  std::vector<TPageRow*> FRows;
  std::vector<QTreeWidgetItem*> FItems;
  std::vector<QWidget*> FEditors;
  bool FEnterMoves = false;
};
