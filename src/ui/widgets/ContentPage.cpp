/*
 * Builds the placeholder page: a larger greyed caption and a wrapping greyed detail line, centred
 * horizontally and held above the middle by a 1:2 stretch split.
 */
#include "ui/widgets/ContentPage.h"

#include <QVBoxLayout>

#include "ui/widgets/QtText.h"

TPlaceholderPage::TPlaceholderPage(const char* captionKey, QWidget* parent)
    : TContentPage(parent), FCaptionKey(captionKey), FTitle(new QLabel(this)), FDetail(new QLabel(this)) {
  auto* lay = new QVBoxLayout(this);
  lay->addStretch(1);
  lay->addWidget(FTitle, 0, Qt::AlignHCenter);
  lay->addWidget(FDetail, 0, Qt::AlignHCenter);
  lay->addStretch(2);
  QFont f = FTitle->font();
  f.setPointSizeF(f.pointSizeF() * 1.3);
  FTitle->setFont(f);
  FTitle->setEnabled(false);
  FDetail->setEnabled(false);
  FDetail->setAlignment(Qt::AlignHCenter);
  FDetail->setWordWrap(true);
  ApplyLanguage();
}

// Only the caption follows the language; the detail line keeps the text it was given.
void TPlaceholderPage::ApplyLanguage() { FTitle->setText(L(FCaptionKey)); }

void TPlaceholderPage::SetDetail(const QString& text) { FDetail->setText(text); }
