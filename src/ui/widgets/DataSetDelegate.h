#pragma once
// Cell editors of the data set grid: line editors limited to the field's
// size, drop-down lists for choice columns, and push buttons.
#include <QStyledItemDelegate>

class TDataSetModel;

class TDataSetDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  TDataSetDelegate(TDataSetModel* model, QObject* parent);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

signals:
  void ButtonClicked(int row, int col);

private:
  TDataSetModel* FModel;
};
