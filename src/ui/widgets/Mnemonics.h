#pragma once
// Keyboard access to a window's buttons: each visible button gets an Alt
// letter taken from its own caption, unique in its window (the menu bar's
// letters included), whatever the language. A caption that brings its own
// "&x" keeps it while the letter is free; a caption with no usable letter (a
// Chinese one) gets "(&A)" after it, as programs in those languages do. A lone
// "&" ("DS & IM") stays a literal ampersand.
#include <QString>

class QWidget;

// `caption` with a mnemonic whose letter is not in `taken` (upper case), which
// gets the letter added; without a free letter, the caption without one.
QString WithMnemonic(const QString& caption, QString& taken);

// The letter a caption's "&x" names (upper case), or a null QChar.
QChar MnemonicLetter(const QString& caption);

// Gives the visible buttons of `widget`'s window their mnemonics. Called after
// a window sets or changes its captions; captions that keep their mnemonic are
// left alone.
void ApplyMnemonics(QWidget* widget);
