#include "ui/device/DeviceContentFrame.h"

#include <QInputDialog>
#include <QTabWidget>
#include <QVBoxLayout>

#include "library/DevicePage.h"
#include "library/LibRuntime.h"
#include "library/ViewManager.h"
#include "ui/device/DeviceExchange.h"
#include "ui/widgets/ActivityIndicator.h"
#include "ui/widgets/QtText.h"

// ---- placeholder of the property and parameter pages ----------------------------

TDevicePagePlaceholder::TDevicePagePlaceholder(const char* captionKey, QWidget* parent)
    : TDevicePageSlot(parent), FInner(new TPlaceholderPage(captionKey, this)) {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(FInner);
}

void TDevicePagePlaceholder::SetDevice(const TDeviceIdentity& device, TBaseDeviceNode*, TProject*) {
  FDevice = device;
  Show();
}

void TDevicePagePlaceholder::LoadView(const std::string& viewID) {
  FViewID = viewID;
  FLoaded = true;
  Show();
}

void TDevicePagePlaceholder::ApplyLanguage() {
  FInner->ApplyLanguage();
  Show();
}

void TDevicePagePlaceholder::Show() {
  QString where = FDevice.Valid ? QString("%1  %2 %3  (%4)")
                                      .arg(Q(FDevice.DevIP), L("DM_LABEL_Addr"))
                                      .arg(FDevice.DevAddr)
                                      .arg(Q(FDevice.DevClass))
                                : QString();
  QString view;
  if (FLoaded) {
    TViewFile* v = nullptr;
    try {
      v = FViewID.empty() ? nullptr : ViewLib().GetViewByID(FViewID);
    } catch (const std::logic_error&) {
    }
    view = v ? Q(v->DisplayText()) : L("DM_LABEL_NoAssignedDevType");
  }
  FInner->SetDetail(view.isEmpty() ? where : where + "\n" + view);
}

// ---- device frames -----------------------------------------------------------------

TBaseDeviceContentFrame::TBaseDeviceContentFrame(QWidget* parent)
    : TPagedContentFrame("TBaseDeviceContentFrame", parent) {
  FTimer.setInterval(100);
  connect(&FTimer, &QTimer::timeout, this, [this] { CheckTick(); });
}

TBaseDeviceContentFrame::~TBaseDeviceContentFrame() {
  FTimer.stop();
  FCheck.reset();  // releases a pending request
}

void TBaseDeviceContentFrame::BuildPages() {
  FPropertyPage = static_cast<TDevicePageSlot*>(
      AddPage(new TDevicePagePlaceholder("DM_LABEL_Property"), "Page_Property", "DM_LABEL_Property"));
  FParameterPage = static_cast<TDevicePageSlot*>(
      AddPage(new TDevicePagePlaceholder("DM_LABEL_Parameter"), "Page_Parameter", "DM_LABEL_Parameter"));
  AddPage(new TContentPage, "Page_Utility", "DM_LABEL_Utility");
  AddExtraPages();
  FIndicator = new TActivityIndicator(Tabs());
}

void TBaseDeviceContentFrame::SetProject(TProject* project) {
  TPagedContentFrame::SetProject(project);
  const TTreeItemType kind = FrameKind();
  FIdentity = GetDeviceIdentity(kind, FOwner, DeviceNode() == FOwner ? nullptr : DeviceNode());
  FPropertyPage->SetDevice(FIdentity, DeviceNode(), project);
  FParameterPage->SetDevice(FIdentity, DeviceNode(), project);
  CheckDeviceType();
}

void TBaseDeviceContentFrame::CheckDeviceType() {
  FExchange = MakeDeviceExchange();
  FCheck = std::make_unique<TDeviceTypeCheck>(FExchange.get());
  FCheck->Start(FIdentity);
  if (FCheck->Done()) {
    CheckFinished();
    return;
  }
  FIndicator->Start();
  FTimer.start();
}

void TBaseDeviceContentFrame::CheckTick() {
  if (FCheck && FCheck->Tick()) CheckFinished();
}

void TBaseDeviceContentFrame::CheckFinished() {
  FTimer.stop();
  FIndicator->Stop();
  FViewID.clear();
  FDevType = FCheck->Succeeded() ? FCheck->DevType() : std::string();
  if (!FDevType.empty()) {
    FViewID = SelView(FDevType, FIdentity.DevClass, [this](const std::vector<TViewFile*>& views) {
      QStringList items;
      for (TViewFile* v : views) items << Q(v->DisplayText());
      bool ok = false;
      QString chosen = QInputDialog::getItem(this, L("DM_LABEL_SelDeviceVersion"), L("DM_LABEL_SelDeviceVersion"),
                                             items, 0, false, &ok);
      if (!ok) return std::string();
      return views[static_cast<size_t>(items.indexOf(chosen))]->FViewID;
    });
  }
  FPropertyPage->LoadView(FViewID);
  FParameterPage->LoadView(FViewID);
  emit DeviceTypeChecked();
}

TIPNodeContentFrame::TIPNodeContentFrame(TTreeItemType kind, QWidget* parent)
    : TBaseDeviceContentFrame(parent), FKind(kind) {
  BuildPages();
}

void TIPNodeContentFrame::AddExtraPages() {
  switch (FKind) {
    case titIPNode_CS:
      AddPage(new TPlaceholderPage("DM_LABEL_CSConfig"), "Page_CSConfig", "DM_LABEL_CSConfig");
      break;
    case titIPNode_DS:
      AddPage(new TPlaceholderPage("DM_LABEL_DSConfig"), "Page_DSConfig", "DM_LABEL_DSConfig");
      break;
    case titIPNode_IM:
      AddPage(new TPlaceholderPage("DM_LABEL_IMConfig"), "Page_IMConfig", "DM_LABEL_IMConfig");
      break;
    case titIPNode_DSIM:
      AddPage(new TPlaceholderPage("DM_LABEL_DSConfig"), "Page_DSConfig", "DM_LABEL_DSConfig");
      AddPage(new TPlaceholderPage("DM_LABEL_IMConfig"), "Page_IMConfig", "DM_LABEL_IMConfig");
      break;
    default:
      return;  // the guard unit has no station or video pages
  }
  AddPage(new TPlaceholderPage("DM_LABEL_VideoRes"), "Page_VRes", "DM_LABEL_VideoRes");
}

TStationContentFrame::TStationContentFrame(TTreeItemType kind, QWidget* parent)
    : TBaseDeviceContentFrame(parent), FKind(kind) {
  BuildPages();
}

TBaseDeviceNode* TStationContentFrame::DeviceNode() const {
  auto* const* p = std::get_if<TBaseDeviceNode*>(&FRefObj);
  return p ? *p : nullptr;
}
