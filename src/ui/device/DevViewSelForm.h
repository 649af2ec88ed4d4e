#pragma once
// The window that picks the device view of a device when several library
// views serve its device type and class.
#include <QDialog>
#include <string>
#include <vector>

class QPushButton;
class QTableWidget;
class TViewFile;

class TDevViewSelForm : public QDialog {
  Q_OBJECT
public:
  TDevViewSelForm(const std::vector<TViewFile*>& views, QWidget* parent = nullptr);
  void ApplyLanguage();

  // The view for a device: empty text when no library view has its type and
  // class, the only one without asking, else the one the user picks (empty
  // text when the window is closed without OK).
  static std::string SelView(const std::string& deviceType, const std::string& deviceClass,
                             QWidget* parent = nullptr);

  // The view ID of the selected row, or empty text.
  std::string SelectedViewID() const;
  QTableWidget* Table() const { return FTable; }
  QPushButton* OkButton() const { return FOk; }

private:
  QTableWidget* FTable;
  QPushButton* FOk;
};
