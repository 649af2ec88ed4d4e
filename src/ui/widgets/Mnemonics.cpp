#include "ui/widgets/Mnemonics.h"

#include <QAbstractButton>
#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolButton>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <vector>

namespace {
// The caption this code gave a button: a caption that still reads so is ours to
// change; any other one came from the window.
const char* const kGivenCaption = "kvMnemonicCaption";

// Letters a user can type for Alt+letter; CJK ideographs and kana cannot be.
bool Typeable(QChar c) { return c.isLetterOrNumber() && c.unicode() < 0x2E80; }

QString Escaped(const QString& plain) {
  QString s = plain;
  return s.replace('&', "&&");
}

// The caption as shown: mnemonic markers gone, "&&" and lone "&" as "&".
QString Plain(const QString& caption) {
  QString out;
  for (int i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) {
      if (caption[i + 1] == '&') {
        out += '&';
        ++i;
        continue;
      }
      if (Typeable(caption[i + 1])) continue;  // the marker itself
    }
    out += caption[i];
  }
  return out;
}

bool WordStart(const QString& s, int i) { return i == 0 || !s[i - 1].isLetterOrNumber(); }
}  // namespace

QChar MnemonicLetter(const QString& caption) {
  for (int i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    if (Typeable(caption[i + 1])) return caption[i + 1].toUpper();
  }
  return {};
}

QString WithMnemonic(const QString& caption, QString& taken) {
  const QChar own = MnemonicLetter(caption);
  QString plain = Plain(caption);
  if (!own.isNull() && !taken.contains(own)) {
    taken += own;
    // Rebuilt from the plain text so that a lone "&" shows as itself.
    for (int i = 0, pos = 0; i + 1 < caption.size(); ++i, ++pos) {
      if (caption[i] == '&' && caption[i + 1] == '&') {
        ++i;
        continue;
      }
      if (caption[i] == '&' && Typeable(caption[i + 1]))
        return Escaped(plain.left(pos)) + '&' + Escaped(plain.mid(pos));
    }
  }
  // A taken "(&V)" goes as a whole: no bare "(V)" is left behind.
  const QString group = QStringLiteral("(&") + own + ')';
  if (!own.isNull() && caption.contains(group, Qt::CaseInsensitive))
    plain.remove(QString(group).remove('&'), Qt::CaseInsensitive);
  // Word starts first ("Check &Online" reads better than "Chec&k Online").
  for (bool wordStarts : {true, false})
    for (int i = 0; i < plain.size(); ++i) {
      const QChar c = plain[i];
      if (!Typeable(c) || WordStart(plain, i) != wordStarts || taken.contains(c.toUpper())) continue;
      taken += c.toUpper();
      return Escaped(plain.left(i)) + '&' + Escaped(plain.mid(i));
    }
  if (std::any_of(plain.begin(), plain.end(), Typeable)) return Escaped(plain);
  // No letter to underline: "(&A)" after the text, before a trailing ellipsis.
  for (QChar c : QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")) {
    if (taken.contains(c)) continue;
    taken += c;
    QString head = plain, tail;
    for (const QString& end : {QStringLiteral("..."), QStringLiteral("\u2026")})
      if (head.endsWith(end)) {
        head.chop(end.size());
        tail = end;
        break;
      }
    return Escaped(head) + "(&" + c + ')' + Escaped(tail);
  }
  return Escaped(plain);
}

namespace {
// A caption with an Alt letter: a menu bar title or a button.
struct TCaptioned {
  QObject* Holder;
  std::function<QString()> Text;
  std::function<void(const QString&)> SetText;
};

// Gives every item its letter: first the captions that bring their own, then
// those given before (so letters stay put while a window changes), then the rest.
void Assign(const std::vector<TCaptioned>& items, QString& taken) {
  std::vector<int> ranks;
  for (const TCaptioned& c : items) {
    const bool own = !MnemonicLetter(c.Text()).isNull();
    const bool given = c.Holder->property(kGivenCaption).toString() == c.Text();
    ranks.push_back(own && !given ? 0 : own ? 1 : 2);
  }
  for (int pass = 0; pass < 3; ++pass)
    for (size_t i = 0; i < items.size(); ++i) {
      if (ranks[i] != pass) continue;
      const TCaptioned& c = items[i];
      const QString text = WithMnemonic(c.Text(), taken);
      if (text != c.Text()) c.SetText(text);
      c.Holder->setProperty(kGivenCaption, text);
    }
}
}  // namespace

void ApplyMnemonics(QWidget* widget) {
  if (!widget) return;
  QWidget* root = widget->window();
  QString taken;
  // The menu bar's titles first: Alt+letter opens a menu before any button.
  if (auto* main = qobject_cast<QMainWindow*>(root); main && main->menuWidget())
    if (auto* bar = qobject_cast<QMenuBar*>(main->menuWidget())) {
      std::vector<TCaptioned> titles;
      for (QAction* a : bar->actions())
        if (a->isVisible() && !a->text().isEmpty())
          titles.push_back({a, [a] { return a->text(); }, [a](const QString& t) { a->setText(t); }});
      Assign(titles, taken);
    }
  std::vector<TCaptioned> buttons;
  for (QAbstractButton* b : root->findChildren<QAbstractButton*>()) {
    if (b->text().isEmpty() || !b->isVisibleTo(root)) continue;
    if (auto* tb = qobject_cast<QToolButton*>(b); tb && tb->defaultAction()) continue;  // an action's text
    buttons.push_back({b, [b] { return b->text(); }, [b](const QString& t) { b->setText(t); }});
  }
  Assign(buttons, taken);
}
