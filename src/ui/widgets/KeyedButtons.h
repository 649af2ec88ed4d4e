#pragma once
// Push buttons named by their caption's language key: found by key, relabelled
// on a language switch, enabled or disabled together.
#include <QPushButton>
#include <vector>

class TKeyedButtons {
public:
  // A new button of `owner` captioned by the key's text. It never takes Enter
  // as a default button: Enter belongs to the grid editors.
  QPushButton* Add(QWidget* owner, const char* captionKey);
  QPushButton* Button(const char* captionKey) const;  // nullptr when absent
  void ApplyLanguage();
  // Every button but `except` (nullptr: none).
  void SetAllEnabled(bool on, const char* except = nullptr);
  // For rows built again: deletes the buttons and forgets them.
  void DeleteAll();
  template <class F>
  void ForEach(F f) const {
    for (const auto& b : FButtons) f(b.Key, b.Btn);
  }

private:
  struct TButton {
    const char* Key;
    QPushButton* Btn;
  };
  std::vector<TButton> FButtons;
};
