#pragma once
// The device library window: the views of the library, with import of a view
// file and removal of a view. Works directly on ViewLib and the library folder.
#include <QDialog>
#include <functional>
#include <string>

class QPushButton;
class QTableWidget;
class TViewFile;

class TDeviceLiberayForm : public QDialog {
  Q_OBJECT
public:
  explicit TDeviceLiberayForm(QWidget* parent = nullptr);
  void ApplyLanguage();

  void Btn_ImportClick();
  void Btn_RemoveClick();
  QTableWidget* Table() const { return FTable; }
  // The open dialog, replaceable by tests: the chosen file, or empty.
  std::function<QString()> AskViewFile;

private:
  void AddRow(const TViewFile& entry);
  QTableWidget* FTable;
  QPushButton* FImport;
  QPushButton* FRemove;
  QPushButton* FClose;
};
