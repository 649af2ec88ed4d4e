#include "ui/device/DeviceContentFrame.h"

#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "i18n/Messages.h"
#include "library/DevicePage.h"
#include "library/LibRuntime.h"
#include "library/ViewManager.h"
#include "ui/device/DevViewSelForm.h"
#include "ui/device/DeviceExchange.h"
#include "ui/project/StationConfigFrame.h"
#include "ui/project/VResConfigFrame.h"
#include "ui/device/DeviceParamFrame.h"
#include "ui/device/DevicePropertyFrame.h"
#include "ui/device/UnitUtilityPage.h"
#include "ui/widgets/ActivityIndicator.h"
#include "ui/widgets/QtText.h"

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
      AddPage(new TDevicePropertyFrame, "Page_Property", "DM_LABEL_Property"));
  FParameterPage = static_cast<TDevicePageSlot*>(
      AddPage(new TDeviceParamFrame, "Page_Parameter", "DM_LABEL_Parameter"));
  const TTreeItemType kind = FrameKind();
  FUtilityPage = new TUnitUtilityPage(kind != titCS && kind != titDS && kind != titIM);
  AddPage(FUtilityPage, "Page_Utility", "DM_LABEL_Utility");
  // The compare lives on the parameter page; found by name, so either may change alone.
  FUtilityPage->OnCompare = [this] {
    SetActivePage("Page_Parameter");
    if (auto* b = FParameterPage->findChild<QPushButton*>("Btn_ParamCompare")) b->click();
  };
  AddExtraPages();
  FIndicator = new TActivityIndicator(Tabs());
}

void TBaseDeviceContentFrame::SetProject(TProject* project) {
  TPagedContentFrame::SetProject(project);
  const TTreeItemType kind = FrameKind();
  FIdentity = GetDeviceIdentity(kind, FOwner, DeviceNode() == FOwner ? nullptr : DeviceNode());
  FPropertyPage->SetDevice(FIdentity, DeviceNode(), project);
  FParameterPage->SetDevice(FIdentity, DeviceNode(), project);
  FUtilityPage->SetUnit(project, FOwner);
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
    FViewID = TDevViewSelForm::SelView(FDevType, FIdentity.DevClass, this);
  }
  // Runs from the check's timer: a value that cannot be read gets its box,
  // and the other page and the window go on.
  RunUserCommand([this] { FPropertyPage->LoadView(FViewID); });
  RunUserCommand([this] { FParameterPage->LoadView(FViewID); });
  emit DeviceTypeChecked();
}

TIPNodeContentFrame::TIPNodeContentFrame(TTreeItemType kind, QWidget* parent)
    : TBaseDeviceContentFrame(parent), FKind(kind) {
  BuildPages();
}

void TIPNodeContentFrame::AddExtraPages() {
  auto stations = [this](uint8_t type, const char* name, const char* caption) {
    TStationConfigFrame* f = NewStationConfigFrame(type);
    f->FOnNodeChange = [this, type](TBaseDeviceNode& n, TDeviceNodeNotifyEventType e) { StationNotify(type, e, n); };
    AddPage(f, name, caption);
    return f;
  };
  switch (FKind) {
    case titIPNode_CS: FCSConfig = stations(dntCS, "Page_CSConfig", "DM_LABEL_CSConfig"); break;
    case titIPNode_DS: FDSConfig = stations(dntDS, "Page_DSConfig", "DM_LABEL_DSConfig"); break;
    case titIPNode_IM: FIMConfig = stations(dntIM, "Page_IMConfig", "DM_LABEL_IMConfig"); break;
    case titIPNode_DSIM:
      FDSConfig = stations(dntDS, "Page_DSConfig", "DM_LABEL_DSConfig");
      FIMConfig = stations(dntIM, "Page_IMConfig", "DM_LABEL_IMConfig");
      break;
    default:
      return;  // the guard unit has no station or video pages
  }
  FVRes = new TVResConfigFrame;
  FVRes->FOnResChange = [this](TVideoResource& r, TVResNotifyEventType e) { VResNotify(r, e); };
  AddPage(FVRes, "Page_VRes", "DM_LABEL_VideoRes");
}

void TIPNodeContentFrame::SetProject(TProject* project) {
  FProject = project;  // the pages report while they load
  TIPNode* unit = Owner();
  auto bind = [&](TStationConfigFrame* f, TDeviceNodes* list) {
    if (!f) return;
    f->SetIPNode(unit, list);
    f->SetProject(project);
  };
  bind(FCSConfig, unit ? unit->CSNodes() : nullptr);
  bind(FDSConfig, unit ? unit->DSNodes() : nullptr);
  bind(FIMConfig, unit ? unit->IMNodes() : nullptr);
  if (FVRes) {
    FVRes->SetIPNode(unit);
    FVRes->SetProject(project);
  }
  TBaseDeviceContentFrame::SetProject(project);
}

TStationConfigFrame* TIPNodeContentFrame::StationFrame(uint8_t deviceNodeType) const {
  return deviceNodeType == dntCS ? FCSConfig : deviceNodeType == dntDS ? FDSConfig : FIMConfig;
}

void TIPNodeContentFrame::StationNotify(uint8_t type, TDeviceNodeNotifyEventType event, TBaseDeviceNode& node) {
  if (TProjectTree* tree = Tree()) tree->OnDeviceNodeNotify(type, event, node);
  // The tree disables the video resource of a deleted common or door station.
  if (event == dnnetDelete && type != dntIM && FVRes) FVRes->ReloadData();
}

void TIPNodeContentFrame::VResNotify(TVideoResource& res, TVResNotifyEventType event) {
  // Every unit's mappings to a disabled resource go with it.
  if (event == vnetDelete && FProject && Owner()) FProject->RemoveVResMap(Owner()->ID, res.ID);
  ProjectChange();
}

TStationContentFrame::TStationContentFrame(TTreeItemType kind, QWidget* parent)
    : TBaseDeviceContentFrame(parent), FKind(kind) {
  BuildPages();
}

TBaseDeviceNode* TStationContentFrame::DeviceNode() const {
  auto* const* p = std::get_if<TBaseDeviceNode*>(&FRefObj);
  return p ? *p : nullptr;
}
