#pragma once
// The keyboard beside the mouse: buttons that delete or check get their key
// (Delete deletes the selected rows through the button's own confirmation, F5
// checks or reads again), and every window's buttons get their Alt letters
// (ApplyMnemonics) whenever a window or a part of it is shown or its language
// changes.
#include <QObject>
#include <QPointer>

class QAbstractButton;
class QBoxLayout;
class QDialog;
class QPushButton;
class QWidget;

// Gives `button` the key of its caption key where it has one ("DM_Btn_Delete"
// Delete, "DM_Btn_CheckOnline" F5 …) and clicks it if enabled: Delete while the
// focus is in the button's parent (its grid, its page), F5 anywhere in its
// window while the button is shown.
void BindButtonKey(QAbstractButton* button, const char* captionKey);

// A Cancel button for a dialog that asks for a choice, at the end of `bar`.
QPushButton* AddCancelButton(QDialog* dialog, QBoxLayout* bar);

// Watches every window of the application: after a window or a part of it is
// shown, or its language changes, its buttons get their mnemonics; Ctrl+S in a
// cell editor hands the typed text to its row first.
class TWindowKeyboard : public QObject {
  Q_OBJECT
public:
  // Installs itself on the application; removed with its parent.
  explicit TWindowKeyboard(QObject* parent);
  ~TWindowKeyboard() override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Flush();
  QList<QPointer<QWidget>> FWindows;
  bool FQueued = false;
};
