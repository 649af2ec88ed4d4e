#pragma once
// A row of push buttons named by their caption's language key: built once,
// found by key, relabelled on a language switch.
#include <QHBoxLayout>
#include <QPushButton>
#include <vector>

class TButtonRow : public QHBoxLayout {
public:
  // `stretchBefore`: the key whose button sits apart at the right (nullptr: none).
  TButtonRow(QWidget* owner, const std::vector<const char*>& keys, const char* stretchBefore = nullptr);
  QPushButton* Button(const char* captionKey) const;  // nullptr when absent
  void ApplyLanguage();

private:
  struct TButton {
    const char* Key;
    QPushButton* Btn;
  };
  std::vector<TButton> FButtons;
};
