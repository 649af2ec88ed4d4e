#pragma once
// "Project Check": the findings of the project validation in a list; a
// double-click hands the finding to OnLocate, which selects its node and page.
#include <QDialog>
#include <functional>
#include <vector>

#include "shell/ProjectValidation.h"

class QLabel;
class QPushButton;
class QTableWidget;
class TButtonRow;
class TProject;

class TProjectCheckForm : public QDialog {
  Q_OBJECT
public:
  explicit TProjectCheckForm(QWidget* parent = nullptr);
  // Validates the project now and lists what it finds.
  void SetProject(const TProject* project);
  void Refresh();
  void ApplyLanguage();

  const std::vector<TFinding>& Findings() const { return FFindings; }
  QTableWidget* Grid() const { return FGrid; }
  QPushButton* Button(const char* captionKey) const;
  // Selects the finding's object in the program (the main window sets it).
  std::function<void(const TFinding&)> OnLocate;
  void Locate(int row);

  static constexpr int colSeverity = 0, colCode = 1, colNode = 2, colMessage = 3;

private:
  const TProject* FProject = nullptr;
  std::vector<TFinding> FFindings;
  QTableWidget* FGrid;
  QLabel* FSummary;
  TButtonRow* FButtons;
};

// Selects the finding's object in the project tree and the page it is edited
// on: a unit on the project's IP node page, a station on its unit's station
// page, a video resource on its unit's video page.
class TProjectViewFrame;
void LocateFinding(TProjectViewFrame& view, const TFinding& finding);
// Opens the window over the project for a page of a content frame (`from`):
// a window of its own, which outlives the page that a double-click replaces.
void OpenProjectCheck(QWidget* from, const TProject* project);
