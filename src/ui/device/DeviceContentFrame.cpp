/*
 * Builds the device frames' pages lazily, binds them to the device once the project arrives, and
 * runs the device type check that picks the view for the property and parameter pages. Each
 * derived constructor calls BuildPages, which registers every page with a create and a bind
 * function. SetProject works out the device identity, binds the pages already built, builds the
 * current tab and starts the check. The check is polled every 100 ms until it ends; CheckFinished
 * then picks the view and loads it into the value pages already built, and the FChecked flag makes
 * pages built later load it in their bind. IP node frames add station and video resource pages and
 * pass their change events on to the tree and the project.
 */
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
#include "ui/widgets/LazyPage.h"
#include "ui/widgets/QtText.h"

// ---- device frames -----------------------------------------------------------------

TBaseDeviceContentFrame::TBaseDeviceContentFrame(QWidget* parent)
    : TPagedContentFrame("TBaseDeviceContentFrame", parent) {
  // Each timeout polls the running type check through CheckTick.
  FTimer.setInterval(100);
  connect(&FTimer, &QTimer::timeout, this, [this] { CheckTick(); });
}

TBaseDeviceContentFrame::~TBaseDeviceContentFrame() {
  // The timer stops first so that no tick reaches FCheck while it is being reset.
  FTimer.stop();
  FCheck.reset();  // releases a pending request
}

TLazyPage* TBaseDeviceContentFrame::AddLazyPage(const std::string& name, const char* captionKey,
                                                std::function<TContentPage*()> create,
                                                std::function<void(TContentPage*)> bind) {
  // The bind is wrapped so it does nothing before SetProject sets FBound. A page first shown
  // before the project arrives is bound later by SetProject instead.
  auto* page = new TLazyPage(std::move(create), [this, bind = std::move(bind)](TContentPage* p) {
    if (FBound) bind(p);
  });
  AddPage(page, name, captionKey);
  return page;
}

void TBaseDeviceContentFrame::BuildPages() {
  // This bind is shared by the property and parameter pages. If the check has already ended, the
  // page loads the chosen view at once; otherwise CheckFinished loads it when the check ends.
  auto bindValues = [this](TContentPage* p) {
    auto* slot = static_cast<TDevicePageSlot*>(p);
    slot->SetDevice(FIdentity, DeviceNode(), FProject);
    if (FChecked) RunUserCommand([&] { slot->LoadView(FViewID); });
  };
  FPropertyPage = AddLazyPage("Page_Property", "DM_LABEL_Property", [] { return new TDevicePropertyFrame; }, bindValues);
  FParameterPage = AddLazyPage("Page_Parameter", "DM_LABEL_Parameter", [] { return new TDeviceParamFrame; }, bindValues);
  FUtilityPage = AddLazyPage(
      "Page_Utility", "DM_LABEL_Utility",
      [this] {
        const TTreeItemType kind = FrameKind();
        // The flag is false only for the single station kinds titCS, titDS and titIM, and true for
        // every IP node kind.
        auto* page = new TUnitUtilityPage(kind != titCS && kind != titDS && kind != titIM);
        // The compare lives on the parameter page; found by name, so either may change alone.
        page->OnCompare = [this] {
          SetActivePage("Page_Parameter");
          // If no button has that name, only the tab switch happens.
          if (auto* b = ParameterPage()->findChild<QPushButton*>("Btn_ParamCompare")) b->click();
        };
        return page;
      },
      [this](TContentPage* p) { static_cast<TUnitUtilityPage*>(p)->SetUnit(FProject, FOwner); });
  AddExtraPages();
  // The indicator is created on the tab widget after all pages, including the extra pages, have
  // been added.
  FIndicator = new TActivityIndicator(Tabs());
}

TDevicePageSlot* TBaseDeviceContentFrame::PropertyPage() const {
  // Page() builds the page on first request; the cast holds because both creators used with
  // bindValues return value pages.
  return static_cast<TDevicePageSlot*>(FPropertyPage->Page());
}

TDevicePageSlot* TBaseDeviceContentFrame::ParameterPage() const {
  return static_cast<TDevicePageSlot*>(FParameterPage->Page());
}

TUnitUtilityPage* TBaseDeviceContentFrame::UtilityPage() const {
  return static_cast<TUnitUtilityPage*>(FUtilityPage->Page());
}

void TBaseDeviceContentFrame::PageChanged(TContentPage* /*left*/, TContentPage* entered) {
  // Entering a lazy tab builds its page, and that runs its bind, which can load the view.
  if (auto* lazy = qobject_cast<TLazyPage*>(entered)) RunUserCommand([lazy] { lazy->Page(); });
}

void TBaseDeviceContentFrame::SetProject(TProject* project) {
  TPagedContentFrame::SetProject(project);
  const TTreeItemType kind = FrameKind();
  // The station node is passed only when it differs from the owner. For IP node frames
  // DeviceNode() is the owner, so the identity gets nullptr.
  FIdentity = GetDeviceIdentity(kind, FOwner, DeviceNode() == FOwner ? nullptr : DeviceNode());
  // The flag is set before the current tab is built below, so that page's bind runs when it is
  // built.
  FBound = true;
  // BuiltPage() gives only pages that already exist; the rest receive the device through
  // bindValues when they are first shown.
  for (TLazyPage* lazy : {FPropertyPage, FParameterPage})
    if (auto* slot = static_cast<TDevicePageSlot*>(lazy->BuiltPage())) slot->SetDevice(FIdentity, DeviceNode(), project);
  if (auto* utility = static_cast<TUnitUtilityPage*>(FUtilityPage->BuiltPage())) utility->SetUnit(project, FOwner);
  // The page in view (the remembered one) is built now, with the frame.
  if (auto* lazy = qobject_cast<TLazyPage*>(Tabs()->currentWidget())) lazy->Page();
  // Every SetProject restarts the type check, even for the same project.
  CheckDeviceType();
}

void TBaseDeviceContentFrame::CheckDeviceType() {
  // Pages built while the check runs get the device but no view until CheckFinished.
  FChecked = false;
  FExchange = MakeDeviceExchange();
  // Replacing FCheck releases any request the previous check still has pending.
  FCheck = std::make_unique<TDeviceTypeCheck>(FExchange.get());
  FCheck->Start(FIdentity);
  // A check that ends inside Start, for example with no exchange, finishes without showing the
  // indicator or starting the timer.
  if (FCheck->Done()) {
    CheckFinished();
    return;
  }
  FIndicator->Start();
  FTimer.start();
}

void TBaseDeviceContentFrame::CheckTick() {
  // Tick() returns true once the check has ended.
  if (FCheck && FCheck->Tick()) CheckFinished();
}

void TBaseDeviceContentFrame::CheckFinished() {
  FTimer.stop();
  FIndicator->Stop();
  // The view is cleared so that a failed check, or an empty device type, leaves the pages on their
  // no-view panel.
  FViewID.clear();
  FDevType = FCheck->Succeeded() ? FCheck->DevType() : std::string();
  if (!FDevType.empty()) {
    // SelView returns an empty ID when no library view matches or the user closes the window
    // without OK. With exactly one match it returns that view without asking.
    FViewID = TDevViewSelForm::SelView(FDevType, FIdentity.DevClass, this);
  }
  // Runs from the check's timer: a value that cannot be read gets its box,
  // and the other page and the window go on.
  FChecked = true;
  // A value page not built yet loads the view when it is.
  for (TLazyPage* lazy : {FPropertyPage, FParameterPage})
    if (auto* slot = static_cast<TDevicePageSlot*>(lazy->BuiltPage()))
      RunUserCommand([&] { slot->LoadView(FViewID); });
  // The signal is sent only after the built pages have been handed the view.
  emit DeviceTypeChecked();
}

TIPNodeContentFrame::TIPNodeContentFrame(TTreeItemType kind, QWidget* parent)
    : TBaseDeviceContentFrame(parent), FKind(kind) {
  // BuildPages is called here rather than in the base constructor, because only from here does the
  // virtual AddExtraPages reach this class's override.
  BuildPages();
}

void TIPNodeContentFrame::AddExtraPages() {
  // This helper adds one station page per node type. Its create step routes the page's node
  // changes to StationNotify, and its bind step gives the page the owner's node list.
  auto stations = [this](uint8_t type, const char* name, const char* caption) {
    return AddLazyPage(
        name, caption,
        [this, type] {
          TStationConfigFrame* f = NewStationConfigFrame(type);
          f->FOnNodeChange = [this, type](TBaseDeviceNode& n, TDeviceNodeNotifyEventType e) { StationNotify(type, e, n); };
          return f;
        },
        [this, type](TContentPage* p) { BindStations(type, static_cast<TStationConfigFrame*>(p)); });
  };
  switch (FKind) {
    case titIPNode_CS: FCSConfig = stations(dntCS, "Page_CSConfig", "DM_LABEL_CSConfig"); break;
    case titIPNode_DS: FDSConfig = stations(dntDS, "Page_DSConfig", "DM_LABEL_DSConfig"); break;
    case titIPNode_IM: FIMConfig = stations(dntIM, "Page_IMConfig", "DM_LABEL_IMConfig"); break;
    // A DSIM unit gets both a door station page and a monitor page.
    case titIPNode_DSIM:
      FDSConfig = stations(dntDS, "Page_DSConfig", "DM_LABEL_DSConfig");
      FIMConfig = stations(dntIM, "Page_IMConfig", "DM_LABEL_IMConfig");
      break;
    default:
      return;  // the guard unit has no station or video pages
  }
  FVRes = AddLazyPage(
      "Page_VRes", "DM_LABEL_VideoRes",
      [this] {
        auto* f = new TVResConfigFrame;
        f->FOnResChange = [this](TVideoResource& r, TVResNotifyEventType e) { VResNotify(r, e); };
        return f;
      },
      [this](TContentPage* p) { BindVRes(static_cast<TVResConfigFrame*>(p)); });
}

void TIPNodeContentFrame::BindStations(uint8_t type, TStationConfigFrame* f) {
  TIPNode* unit = Owner();
  // Any type that is not CS or DS selects the IM list; without an owner the list is null.
  TDeviceNodes* list = !unit ? nullptr : type == dntCS ? unit->CSNodes() : type == dntDS ? unit->DSNodes() : unit->IMNodes();
  f->SetIPNode(unit, list);
  f->SetProject(FProject);
}

void TIPNodeContentFrame::BindVRes(TVResConfigFrame* f) {
  f->SetIPNode(Owner());
  f->SetProject(FProject);
}

// Station and video pages that are already built get the project before the base call builds the
// current tab and starts the check.
void TIPNodeContentFrame::SetProject(TProject* project) {
  FProject = project;  // the pages report while they load
  for (uint8_t type : {dntCS, dntDS, dntIM}) {
    TLazyPage* lazy = type == dntCS ? FCSConfig : type == dntDS ? FDSConfig : FIMConfig;
    if (lazy && lazy->Built()) BindStations(type, static_cast<TStationConfigFrame*>(lazy->BuiltPage()));
  }
  if (FVRes && FVRes->Built()) BindVRes(static_cast<TVResConfigFrame*>(FVRes->BuiltPage()));
  TBaseDeviceContentFrame::SetProject(project);
}

TStationConfigFrame* TIPNodeContentFrame::StationFrame(uint8_t deviceNodeType) const {
  // Page() builds the page on demand; for a unit kind without that page the result is nullptr.
  TLazyPage* lazy = deviceNodeType == dntCS ? FCSConfig : deviceNodeType == dntDS ? FDSConfig : FIMConfig;
  return lazy ? static_cast<TStationConfigFrame*>(lazy->Page()) : nullptr;
}

TVResConfigFrame* TIPNodeContentFrame::VResFrame() const {
  return FVRes ? static_cast<TVResConfigFrame*>(FVRes->Page()) : nullptr;
}

void TIPNodeContentFrame::StationNotify(uint8_t type, TDeviceNodeNotifyEventType event, TBaseDeviceNode& node) {
  // The tree is told about the change first.
  if (TProjectTree* tree = Tree()) tree->OnDeviceNodeNotify(type, event, node);
  // The tree disables the video resource of a deleted common or door station
  // (a video page not built yet reads it when it is).
  if (event == dnnetDelete && type != dntIM && FVRes) FVRes->ReloadData();
}

void TIPNodeContentFrame::VResNotify(TVideoResource& res, TVResNotifyEventType event) {
  // Every unit's mappings to a disabled resource go with it.
  if (event == vnetDelete && FProject && Owner()) FProject->RemoveVResMap(Owner()->ID, res.ID);
  // Every video resource event marks the project as changed.
  ProjectChange();
}

TStationContentFrame::TStationContentFrame(TTreeItemType kind, QWidget* parent)
    : TBaseDeviceContentFrame(parent), FKind(kind) {
  BuildPages();
}

TBaseDeviceNode* TStationContentFrame::DeviceNode() const {
  // The node is present only while FRefObj holds a TBaseDeviceNode*; any other alternative gives
  // nullptr.
  auto* const* p = std::get_if<TBaseDeviceNode*>(&FRefObj);
  return p ? *p : nullptr;
}
