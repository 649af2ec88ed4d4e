#include "ui/device/RowEditors.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSpinBox>
#include <algorithm>
#include <climits>
#include <functional>
#include <memory>

#include "i18n/Messages.h"
#include "library/DPTypeUnit.h"
#include "library/DeviceDefine.h"
#include "library/DevicePage.h"
#include "ui/widgets/QtText.h"

namespace {

// The longest text the widget takes: the kind's own input limit (0: none).
int WidgetTextLimit(const TPageRow& row) { return row.Editor ? row.Editor->InputLimit() : 0; }

int64_t RowInt(const TParamVariant& v) {
  if (auto* n = std::get_if<int64_t>(&v)) return *n;
  if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  bool ok = false;
  const qlonglong n = Q(VariantToText(v)).toLongLong(&ok);
  return ok ? n : 0;
}

int ClampInt(int64_t n) { return static_cast<int>(std::clamp<int64_t>(n, INT_MIN, INT_MAX)); }

// Commits when the editor loses the focus (widgets without editingFinished),
// and turns Enter into "next row" where the page asks for it.
class TRowKeyFilter : public QObject {
public:
  TRowKeyFilter(QObject* parent, std::function<void()> onFocusOut, std::function<bool()> onEnter)
      : QObject(parent), FOnFocusOut(std::move(onFocusOut)), FOnEnter(std::move(onEnter)) {}

protected:
  bool eventFilter(QObject* obj, QEvent* ev) override {
    if (ev->type() == QEvent::FocusOut && FOnFocusOut) FOnFocusOut();
    if (ev->type() == QEvent::KeyPress && FOnEnter) {
      auto* k = static_cast<QKeyEvent*>(ev);
      if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier)
        return FOnEnter();
    }
    return QObject::eventFilter(obj, ev);
  }

private:
  std::function<void()> FOnFocusOut;
  std::function<bool()> FOnEnter;
};

// Enter: commit what was typed, then give the focus to the next editor in the
// grid's tab order.
std::function<bool()> EnterHandler(QWidget* w, const TRowEditorOptions& o, std::function<void()> commit) {
  if (!o.EnterMovesToNextRow) return {};
  QPointer<QWidget> p(w);
  return [p, commit] {
    if (!p) return false;
    if (commit) commit();
    for (QWidget* n = p->nextInFocusChain(); n && n != p; n = n->nextInFocusChain()) {
      if (n->isVisibleTo(p->window()) && n->isEnabled() && (n->focusPolicy() & Qt::TabFocus) &&
          n->property("kvRowEditor").toBool()) {
        n->setFocus(Qt::TabFocusReason);
        break;
      }
    }
    return true;
  };
}

QWidget* MakeLabel(TPageRow& row, QWidget* parent) {
  auto* w = new QLabel(parent);
  w->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QPointer<QLabel> p(w);
  TEditorRow* r = row.Row.get();
  row.Row->OnChanged = [p, r] {
    if (p) p->setText(Q(VariantToText(r->Value)));
  };
  w->setText(Q(VariantToText(r->Value)));
  return w;
}

QWidget* MakeCheckBox(TPageRow& row, const TRowEditorOptions& o, QWidget* parent) {
  auto* w = new QCheckBox(parent);
  QPointer<QCheckBox> p(w);
  TEditorRow* r = row.Row.get();
  auto show = [p, r] {
    if (!p) return;
    QSignalBlocker quiet(p.data());
    p->setChecked(RowInt(r->Value) != 0);
  };
  row.Row->OnChanged = show;
  show();
  TPTBaseProperties* ed = row.Editor.get();
  QObject::connect(w, &QCheckBox::toggled, w, [ed](bool on) { ed->UserEdit(int64_t{on ? 1 : 0}); });
  w->installEventFilter(new TRowKeyFilter(w, {}, EnterHandler(w, o, {})));
  return w;
}

QWidget* MakeComboBox(TPageRow& row, const TRowEditorOptions& o, QWidget* parent) {
  auto* w = new QComboBox(parent);
  auto* kind = dynamic_cast<TPTComboBoxProperties*>(row.Editor.get());
  if (kind)
    for (const auto& [value, caption] : kind->Items) w->addItem(Q(caption), Q(value));
  QPointer<QComboBox> p(w);
  auto show = [p, kind] {
    if (!p || !kind) return;
    QSignalBlocker quiet(p.data());
    p->setCurrentIndex(kind->SelectedIndex());
  };
  row.Row->OnChanged = show;
  show();
  TPTBaseProperties* ed = row.Editor.get();
  QObject::connect(w, &QComboBox::currentIndexChanged, w, [p, ed](int i) {
    if (p && i >= 0) ed->UserEdit(S(p->itemData(i).toString()));
  });
  w->installEventFilter(new TRowKeyFilter(w, {}, EnterHandler(w, o, {})));
  return w;
}

QWidget* MakeSpinEdit(TPageRow& row, const TRowEditorOptions& o, QWidget* parent) {
  auto* w = new QSpinBox(parent);
  auto* kind = dynamic_cast<TPTSpinEditProperties*>(row.Editor.get());
  // Equal limits allow that one value; limits the wrong way round allow any.
  const bool limited = kind && kind->MinValue <= kind->MaxValue;
  const int lo = limited ? ClampInt(kind->MinValue) : INT_MIN;
  const int hi = limited ? ClampInt(kind->MaxValue) : INT_MAX;
  w->setRange(lo, hi);
  QPointer<QSpinBox> p(w);
  TEditorRow* r = row.Row.get();
  auto show = [p, r, lo, hi] {
    if (!p) return;
    QSignalBlocker quiet(p.data());
    // A value outside the limits (as the unit sent it) is shown as it is,
    // never clamped; the row's warning colour says so. Editing brings it back.
    const int v = ClampInt(RowInt(r->Value));
    p->setRange(std::min(lo, v), std::max(hi, v));
    p->setValue(v);
  };
  row.Row->OnChanged = show;
  show();
  TPTBaseProperties* ed = row.Editor.get();
  QObject::connect(w, &QSpinBox::valueChanged, w, [ed](int v) { ed->UserEdit(int64_t{v}); });
  w->installEventFilter(new TRowKeyFilter(w, {}, EnterHandler(w, o, {})));
  return w;
}

// The one-line kinds: hex digits, IP address, text. What is typed goes to the
// kind at once; it commits on Enter or when the editor is left.
QWidget* MakeLineEdit(TPageRow& row, const TRowEditorOptions& o, QWidget* parent) {
  auto* w = new QLineEdit(parent);
  TPTBaseProperties* ed = row.Editor.get();
  const bool hex = dynamic_cast<TPTHexEditProperties*>(ed) != nullptr;
  const bool ip = dynamic_cast<TPTIPEditProperties*>(ed) != nullptr;
  const int limit = WidgetTextLimit(row);
  if (limit > 0 && !ip) w->setMaxLength(limit);
  if (hex) w->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9A-Fa-f]*"), w));
  QPointer<QLineEdit> p(w);
  TEditorRow* r = row.Row.get();
  // While the user types, the row may take a longer form of the text (hex
  // digits padded on the left): the widget keeps what was typed until the
  // edit is finished.
  auto typing = std::make_shared<bool>(false);
  auto show = [p, r, typing] {
    if (!p || *typing) return;
    const QString t = Q(VariantToText(r->Value));
    if (p->text() == t) return;
    const int cursor = p->cursorPosition();
    p->setText(t);
    if (p->hasFocus()) p->setCursorPosition(std::min<int>(cursor, t.size()));
  };
  row.Row->OnChanged = show;
  show();
  QObject::connect(w, &QLineEdit::textEdited, w, [p, ed, hex, typing](const QString& text) {
    if (!p) return;
    QString t = text;
    if (hex && t != t.toUpper()) {
      // Hex digits are shown in upper case while they are typed.
      const int cursor = p->cursorPosition();
      t = t.toUpper();
      p->setText(t);
      p->setCursorPosition(cursor);
    }
    *typing = true;
    ed->UserEdit(S(t));
    *typing = false;
  });
  auto refusing = std::make_shared<bool>(false);
  auto commit = [p, ed, r, refusing, show] {
    if (!p || *refusing) return;
    if (!ed->CommitEdit() && !ed->LastError().empty()) {
      // Refused (an invalid IP address): say so and show the row's value again.
      *refusing = true;
      MessageBoxes().ShowError(ed->LastError());
      if (p) {
        const std::string back = VariantToText(r->Value);
        p->setText(Q(back));
        ed->UserEdit(back);
        ed->CommitEdit();
      }
      *refusing = false;
      return;
    }
    ed->SetRefreshValue(true);
    show();
  };
  QObject::connect(w, &QLineEdit::editingFinished, w, commit);
  w->installEventFilter(new TRowKeyFilter(w, {}, EnterHandler(w, o, commit)));
  return w;
}

QWidget* MakeMemo(TPageRow& row, QWidget* parent) {
  auto* w = new QPlainTextEdit(parent);
  w->setTabChangesFocus(true);
  w->setFixedHeight(w->fontMetrics().lineSpacing() * 3 + 12);
  const int limit = WidgetTextLimit(row);
  QPointer<QPlainTextEdit> p(w);
  TEditorRow* r = row.Row.get();
  auto show = [p, r] {
    if (!p) return;
    const QString t = Q(VariantToText(r->Value));
    if (p->toPlainText() == t) return;
    QSignalBlocker quiet(p.data());
    p->setPlainText(t);
  };
  row.Row->OnChanged = show;
  show();
  TPTBaseProperties* ed = row.Editor.get();
  QObject::connect(w, &QPlainTextEdit::textChanged, w, [p, ed, limit] {
    if (!p) return;
    QString t = p->toPlainText();
    if (limit > 0 && t.size() > limit) {
      QSignalBlocker quiet(p.data());
      t.truncate(limit);
      p->setPlainText(t);
      p->moveCursor(QTextCursor::End);
    }
    ed->UserEdit(S(t));
  });
  w->installEventFilter(new TRowKeyFilter(w, [ed] { ed->SetRefreshValue(true); }, {}));
  return w;
}

}  // namespace

namespace {

// How a row's value is drawn: a library default grey and italic, an edit not
// yet written on a highlight, a value outside the limits in the warning colour.
// The marks are kept as properties too ("kvDefault", "kvEdited", "kvOutOfRange").
void ApplyMarks(QWidget* w, const TEditorRow& r) {
  if (!w) return;
  if (w->property("kvDefault").toBool() == r.IsDefault && w->property("kvEdited").toBool() == r.Edited &&
      w->property("kvOutOfRange").toBool() == r.OutOfRange && w->property("kvMarked").toBool())
    return;
  w->setProperty("kvMarked", true);
  w->setProperty("kvDefault", r.IsDefault);
  w->setProperty("kvEdited", r.Edited);
  w->setProperty("kvOutOfRange", r.OutOfRange);
  QFont f = w->font();
  f.setItalic(r.IsDefault);
  w->setFont(f);
  QPalette pal = w->parentWidget() ? w->parentWidget()->palette() : QApplication::palette(w);
  if (r.IsDefault) {
    const QColor grey(0x80, 0x80, 0x80);
    pal.setColor(QPalette::Text, grey);
    pal.setColor(QPalette::WindowText, grey);
    pal.setColor(QPalette::ButtonText, grey);
  }
  if (r.OutOfRange) {
    const QColor warn(0xb0, 0x00, 0x00);
    pal.setColor(QPalette::Text, warn);
    pal.setColor(QPalette::WindowText, warn);
    pal.setColor(QPalette::Base, QColor(0xff, 0xe4, 0xe0));
  } else if (r.Edited) {
    pal.setColor(QPalette::Base, QColor(0xff, 0xf3, 0xb8));
    pal.setColor(QPalette::Window, QColor(0xff, 0xf3, 0xb8));
  }
  w->setAutoFillBackground(r.Edited || r.OutOfRange);
  w->setPalette(pal);
}

}  // namespace

QWidget* CreateRowEditor(TPageRow& row, const TRowEditorOptions& options, QWidget* parent) {
  QWidget* w = nullptr;
  TPTBaseProperties* ed = row.Editor.get();
  if (!row.Editable || !ed || dynamic_cast<TPTLabelProperties*>(ed)) w = MakeLabel(row, parent);
  else if (dynamic_cast<TPTCheckBoxProperties*>(ed)) w = MakeCheckBox(row, options, parent);
  else if (dynamic_cast<TPTComboBoxProperties*>(ed)) w = MakeComboBox(row, options, parent);
  else if (dynamic_cast<TPTSpinEditProperties*>(ed)) w = MakeSpinEdit(row, options, parent);
  else if (dynamic_cast<TPTMemoProperties*>(ed)) w = MakeMemo(row, parent);
  else w = MakeLineEdit(row, options, parent);  // hex, IP, text and kinds registered later
  w->setProperty("kvRowEditor", row.Editable);
  w->setProperty("kvEditorKind", QString(ed ? ed->KindName() : "Label"));
  if (row.Row) {
    TEditorRow* r = row.Row.get();
    QPointer<QWidget> p(w);
    auto shown = r->OnChanged;
    r->OnChanged = [p, r, shown] {
      if (shown) shown();
      if (p) ApplyMarks(p, *r);
    };
    ApplyMarks(w, *r);
  }
  return w;
}

void ReleaseRowEditor(TPageRow& row, QWidget* editor) {
  if (row.Row) row.Row->OnChanged = nullptr;
  if (!editor) return;
  editor->blockSignals(true);
  for (QObject* c : editor->children()) {
    if (auto* f = dynamic_cast<TRowKeyFilter*>(c)) {
      editor->removeEventFilter(f);
      f->deleteLater();
    }
  }
}
