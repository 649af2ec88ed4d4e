#pragma once
// A tab whose page is built the first time it is shown or asked for: a unit
// frame has six pages, and only the one in view is needed on a switch. Until
// then the hooks have nothing to do (nothing typed, nothing to reload).
#include <functional>

#include "ui/widgets/ContentPage.h"

class TLazyPage : public TContentPage {
  Q_OBJECT
public:
  // `create` makes the page; `bind` loads it (it has its parent by then).
  TLazyPage(std::function<TContentPage*()> create, std::function<void(TContentPage*)> bind,
            QWidget* parent = nullptr);

  bool Built() const { return FPage != nullptr; }
  // The page, built now if it was not.
  TContentPage* Page();
  // The page if it is built, else none.
  TContentPage* BuiltPage() const { return FPage; }

  void QueryLeave() override;
  void PostPendingEdit() override;
  void ReloadData() override;
  void RefreshRow(const std::string& id) override;
  void ApplyLanguage() override;

protected:
  void showEvent(QShowEvent* e) override;

private:
  std::function<TContentPage*()> FCreate;
  std::function<void(TContentPage*)> FBind;
  TContentPage* FPage = nullptr;
  bool FBuilding = false;
};
