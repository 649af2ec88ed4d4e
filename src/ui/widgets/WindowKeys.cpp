#include "ui/widgets/WindowKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>
#include <QEvent>
#include <QKeyEvent>
#include <QShortcut>
#include <QTimer>
#include <cstring>

#include "ui/widgets/DataSetGrid.h"
#include "ui/widgets/Mnemonics.h"
#include "ui/widgets/QtText.h"

namespace {
struct TKeyOf {
  const char* CaptionKey;
  int Key;
};
// Only buttons that delete after asking, or that read from the units, get a
// key: a stray key press never writes to a device.
constexpr TKeyOf kKeys[] = {
    {"DM_Btn_Delete", Qt::Key_Delete},   {"DM_Btn_Remove", Qt::Key_Delete},
    {"DM_Btn_Check", Qt::Key_F5},        {"DM_Btn_CheckOnline", Qt::Key_F5},
    {"DM_VAL_CheckProject", Qt::Key_F5}, {"DM_Btn_Scan", Qt::Key_F5},
    {"DM_AUD_Start", Qt::Key_F5},        {"DM_Btn_Upload", Qt::Key_F5},
};
}  // namespace

void BindButtonKey(QAbstractButton* button, const char* captionKey) {
  if (!button || !captionKey || !button->parentWidget()) return;
  for (const TKeyOf& k : kKeys) {
    if (std::strcmp(k.CaptionKey, captionKey) != 0) continue;
    // Delete acts on the rows of the page that has the focus; F5 refreshes
    // whatever the window shows, so it works from the tree too (a hidden or
    // disabled button's key is off).
    const bool page = k.Key == Qt::Key_Delete;
    auto* sc = new QShortcut(QKeySequence(k.Key), page ? button->parentWidget() : static_cast<QWidget*>(button));
    sc->setContext(page ? Qt::WidgetWithChildrenShortcut : Qt::WindowShortcut);
    QObject::connect(sc, &QShortcut::activated, button, [button] {
      if (button->isEnabled() && button->isVisible()) button->click();
    });
    return;
  }
}

QPushButton* AddCancelButton(QDialog* dialog, QBoxLayout* bar) {
  // Modal and short-lived: the language cannot change while it is open.
  auto* b = new QPushButton(L("APP_Btn_Cancel"), dialog);
  b->setObjectName("Cancel");
  b->setAutoDefault(false);
  bar->addWidget(b);
  QObject::connect(b, &QPushButton::clicked, dialog, &QDialog::reject);
  return b;
}

TWindowKeyboard::TWindowKeyboard(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

TWindowKeyboard::~TWindowKeyboard() {
  if (qApp) qApp->removeEventFilter(this);
}

bool TWindowKeyboard::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  // Ctrl+S while typing in a cell: the typed text is the change to save, and
  // Save is enabled only once it has reached the row.
  if (type == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Save))
    for (QObject* o = watched; o; o = o->parent())
      if (auto* grid = qobject_cast<TDataSetGrid*>(o)) {
        grid->CommitEditor();
        break;
      }
  if ((type == QEvent::Show || type == QEvent::LanguageChange) && watched->isWidgetType()) {
    QWidget* window = static_cast<QWidget*>(watched)->window();
    if (!FWindows.contains(window)) FWindows.push_back(window);
    // Once for all the widgets a window shows at a time, after their captions are set.
    if (!FQueued) {
      FQueued = true;
      QTimer::singleShot(0, this, [this] { Flush(); });
    }
  }
  return QObject::eventFilter(watched, event);
}

void TWindowKeyboard::Flush() {
  FQueued = false;
  const auto windows = FWindows;
  FWindows.clear();
  for (const QPointer<QWidget>& w : windows)
    if (w) ApplyMnemonics(w);
}
