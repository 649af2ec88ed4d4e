#pragma once
// One page of a content frame. The grids and property pages derive from it;
// the frames call these hooks without knowing which page is which, and a
// page that is not built yet is a TPlaceholderPage.
#include <QLabel>
#include <QWidget>
#include <string>

class TContentPage : public QWidget {
  Q_OBJECT
public:
  using QWidget::QWidget;
  // Commits pending edits (the frame or the selection is being left).
  virtual void QueryLeave() {}
  // Posts a pending edit of an existing row (another page becomes active).
  virtual void PostPendingEdit() {}
  // Reads its rows anew from the project.
  virtual void ReloadData() {}
  // Refreshes the row of one record (by its ID) from the project.
  virtual void RefreshRow(const std::string& /*id*/) {}
  virtual void ApplyLanguage() {}
};

// A page whose editor is not part of this version yet: a plain caption.
class TPlaceholderPage : public TContentPage {
  Q_OBJECT
public:
  explicit TPlaceholderPage(const char* captionKey, QWidget* parent = nullptr);
  void ApplyLanguage() override;
  // A line of detail under the caption (what the page would work on).
  void SetDetail(const QString& text);

private:
  const char* FCaptionKey;
  QLabel* FTitle;
  QLabel* FDetail;
};
