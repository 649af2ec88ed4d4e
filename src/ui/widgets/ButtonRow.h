#pragma once
// A row of push buttons named by their caption's language key.
#include <QHBoxLayout>
#include <vector>

#include "ui/widgets/KeyedButtons.h"

class TButtonRow : public QHBoxLayout, public TKeyedButtons {
public:
  // `stretchBefore`: the key whose button sits apart at the right (nullptr: none).
  explicit TButtonRow(QWidget* owner, const std::vector<const char*>& keys = {}, const char* stretchBefore = nullptr);
  // Appends one more button to the row.
  QPushButton* AddButton(const char* captionKey);

private:
  QWidget* FOwner;
};
