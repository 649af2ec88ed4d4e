#include "ui/widgets/LazyPage.h"

#include <QVBoxLayout>

#include "i18n/Messages.h"

TLazyPage::TLazyPage(std::function<TContentPage*()> create, std::function<void(TContentPage*)> bind,
                     QWidget* parent)
    : TContentPage(parent), FCreate(std::move(create)), FBind(std::move(bind)) {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
}

TContentPage* TLazyPage::Page() {
  if (FPage || FBuilding) return FPage;
  TContentPage* page = FCreate();
  layout()->addWidget(page);
  FPage = page;
  // A bind that asks for the page again gets it as it is.
  FBuilding = true;
  struct TDone {
    bool& Flag;
    ~TDone() { Flag = false; }
  } done{FBuilding};
  if (FBind) FBind(page);
  return FPage;
}

void TLazyPage::QueryLeave() {
  if (FPage) FPage->QueryLeave();
}

void TLazyPage::PostPendingEdit() {
  if (FPage) FPage->PostPendingEdit();
}

void TLazyPage::ReloadData() {
  if (FPage) FPage->ReloadData();
}

void TLazyPage::RefreshRow(const std::string& id) {
  if (FPage) FPage->RefreshRow(id);
}

void TLazyPage::ApplyLanguage() {
  if (FPage) FPage->ApplyLanguage();
}

void TLazyPage::showEvent(QShowEvent* e) {
  TContentPage::showEvent(e);
  // A frame is shown on its first page before it turns to the remembered one:
  // build only a page still in view once control is back in the event loop.
  if (!FPage)
    QMetaObject::invokeMethod(this, [this] {
      if (isVisible()) RunUserCommand([this] { Page(); });
    }, Qt::QueuedConnection);
}
