#pragma once
// The "Project Property" page: name, description, mark and "Enable Unicode".
#include <functional>

#include "ui/widgets/ContentPage.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TProject;

class TProjectPropertyFrame : public TContentPage {
  Q_OBJECT
public:
  explicit TProjectPropertyFrame(QWidget* parent = nullptr);
  ~TProjectPropertyFrame() override;  // writes pending values back

  void SetProject(TProject* project);
  void QueryLeave() override;
  void ApplyLanguage() override;
  bool Modified() const { return FModified; }
  // Called after each edit reached the project (its modified flag, menus).
  std::function<void()> OnChange;

  QLineEdit* NameEdit() const { return FName; }
  QPlainTextEdit* DescriptionEdit() const { return FDescription; }
  QPlainTextEdit* MarkEdit() const { return FMark; }
  QCheckBox* UnicodeCheck() const { return FUnicode; }

private:
  void Edited();
  void WriteBack();

  TProject* FProject = nullptr;
  bool FModified = false;
  bool FLoading = false;
  QLabel *FNameLabel, *FDescriptionLabel, *FMarkLabel;
  QLineEdit* FName;
  QPlainTextEdit* FDescription;
  QPlainTextEdit* FMark;
  QCheckBox* FUnicode;
};
