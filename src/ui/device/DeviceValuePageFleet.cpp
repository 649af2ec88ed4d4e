// The page's two windows over many values: Compare (this device against the
// project and a file) and Apply to Other Units.
#include "i18n/Messages.h"
#include "model/Project.h"
#include "shell/Settings.h"
#include "shell/AppPath.h"
#include "ui/device/BulkApplyForm.h"
#include "ui/device/DeviceValuePage.h"
#include "ui/device/ParamCompareForm.h"

namespace {
template <class F>
F* ShowOwned(F* form) {
  form->setAttribute(Qt::WA_DeleteOnClose);
  form->setWindowModality(Qt::WindowModal);
  form->show();
  return form;
}
}  // namespace

TParamCompareForm* TDeviceValuePage::OpenCompare() {
  if (!FProject || !FPage->HasView() || FPage->Running()) return nullptr;
  QueryLeave();  // the project column shows what the page shows
  const TApplyTarget device{FPage->FDeviceID, FPage->ViewID(), FPage->FDevIP, FPage->FDevAddr, 0};
  auto* form = new TParamCompareForm(FPage->Kind(), device, &FProject->ValueStoreManager, this);
  auto taken = std::make_shared<bool>(false);
  form->OnProjectChange = [this, taken] {
    *taken = true;
    ReportChange();
  };
  // Values taken into the project are shown on the page once the window closes.
  connect(form, &QDialog::finished, this, [this, taken] {
    if (*taken && !FClosing) RunUserCommand([this] { LoadView(FPage->ViewID()); });
  });
  return ShowOwned(form);
}

TBulkApplyForm* TDeviceValuePage::OpenBulkApply() {
  if (!FProject || !FPage->HasView() || FPage->Running()) return nullptr;
  QueryLeave();  // the page's edits are what is offered
  auto* form = new TBulkApplyForm(*FProject, *FPage, this);
  form->MaxParallel = BulkMaxParallelSetting(IniSettingFileName());
  form->OnProjectChange = [this] { ReportChange(); };
  return ShowOwned(form);
}
