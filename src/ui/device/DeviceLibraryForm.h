#pragma once
// The device library window: the views of the library, with import of a view
// file and removal of a view. Works directly on ViewLib and the library folder.
#include <QDialog>
#include <functional>
#include <string>

class QPushButton;
class QTableWidget;
class TViewFile;

// Copies a view file into the library under a new view ID and adds it to the
// catalog, which is written at once. "Invalid device view file!" (ErrorMsg)
// when the file is not a device view; reader and writer errors propagate and
// leave the library as it was. The new entry.
TViewFile* ImportOneView(const std::string& fileName);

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
