#pragma once
// The style's standard icons, each made once. The style reads and decodes an
// icon's images anew on every call; a tree or grid asks for its icons on every
// paint of every row, and each unit page built asks again.
#include <QIcon>
#include <QStyle>

QIcon StandardIcon(QStyle::StandardPixmap which);
