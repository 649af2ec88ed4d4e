/*
 * The delegate picks each cell's editor from the model's column kind. Choice columns get a combo
 * box, text and integer columns get a frameless line edit capped at the field's size, and anything
 * else gets the base editor. A choice travels to and from the model as a list position through
 * ChoiceIndexRole, and text travels as EditRole. Button columns are painted as push buttons, and a
 * left click on one becomes ButtonClicked instead of an edit.
 */
#include "ui/widgets/DataSetDelegate.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include "ui/widgets/DataSetModel.h"
#include "ui/widgets/QtText.h"

TDataSetDelegate::TDataSetDelegate(TDataSetModel* model, QObject* parent)
    : QStyledItemDelegate(parent), FModel(model) {}

QWidget* TDataSetDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
  const TGridColumn& c = FModel->Column(index.column());
  if (c.Kind == TColumnKind::ckChoice) {
    auto* box = new QComboBox(parent);
    for (const auto& item : c.Choices) box->addItem(Q(item.Caption()));
    // A choice is taken as soon as it is made, as a list column does.
    connect(box, &QComboBox::activated, this, [this, box] {
      // commitData and closeEditor are signals of the base class and can only be emitted on a
      // non-const object, but the lambda captures the const this of createEditor.
      auto* self = const_cast<TDataSetDelegate*>(this);
      emit self->commitData(box);
      emit self->closeEditor(box);
    });
    return box;
  }
  if (c.Kind == TColumnKind::ckText || c.Kind == TColumnKind::ckInteger) {
    auto* ed = new QLineEdit(parent);
    ed->setFrame(false);
    // No limit is set when the column has no field or the field's size is zero or less.
    if (TField* f = FModel->ColumnField(index.column()); f && f->Size() > 0) ed->setMaxLength(f->Size());
    return ed;
  }
  return QStyledItemDelegate::createEditor(parent, option, index);
}

void TDataSetDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  if (auto* box = qobject_cast<QComboBox*>(editor)) {
    // When the stored value matches no choice, the model answers -1, which leaves the combo box
    // with no current item.
    box->setCurrentIndex(index.data(TDataSetModel::ChoiceIndexRole).toInt());
    return;
  }
  if (auto* ed = qobject_cast<QLineEdit*>(editor)) {
    ed->setText(index.data(Qt::EditRole).toString());
    return;
  }
  QStyledItemDelegate::setEditorData(editor, index);
}

void TDataSetDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  if (auto* box = qobject_cast<QComboBox*>(editor)) {
    // The model is written only on a real change, so reopening the list and taking the same item
    // does not put the row into edit.
    if (box->currentIndex() != index.data(TDataSetModel::ChoiceIndexRole).toInt())
      model->setData(index, box->currentIndex(), TDataSetModel::ChoiceIndexRole);
    return;
  }
  if (auto* ed = qobject_cast<QLineEdit*>(editor)) {
    // Text is passed on unchanged; the model compares it with the stored formatted text and
    // ignores it when the two are equal.
    model->setData(index, ed->text(), Qt::EditRole);
    return;
  }
  QStyledItemDelegate::setModelData(editor, model, index);
}

void TDataSetDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (FModel->Column(index.column()).Kind != TColumnKind::ckButton)
    return QStyledItemDelegate::paint(painter, option, index);
  QStyleOptionButton b;
  b.rect = option.rect.adjusted(1, 1, -1, -1);
  b.text = index.data(Qt::DisplayRole).toString();
  // The button is always drawn enabled and raised, with no pressed look.
  b.state = QStyle::State_Enabled | QStyle::State_Raised;
  const QWidget* w = option.widget;
  (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_PushButton, &b, painter, w);
}

bool TDataSetDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) {
  if (FModel->Column(index.column()).Kind == TColumnKind::ckButton) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        option.rect.contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
      emit ButtonClicked(index.row(), index.column());
      return true;
    }
    // On a button column every other event is swallowed here, so the base class never opens an
    // editor or toggles a check there.
    return false;
  }
  return QStyledItemDelegate::editorEvent(event, model, option, index);
}
