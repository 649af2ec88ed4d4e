#pragma once
// The content frames of devices: IP nodes of every type and single stations.
// Each has the pages "Property", "Parameter" and "Utility"; the IP node
// frames add their station pages and "Video Resources". On receiving the
// project a frame asks the device for its type and picks the device view for
// its property and parameter pages.
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "library/ParamExchange.h"
#include "shell/ProjectTreeDevice.h"
#include "shell/VResConfig.h"
#include "ui/project/ContentFrame.h"
#include "ui/widgets/ContentPage.h"

class TActivityIndicator;
class TLazyPage;
class TStationConfigFrame;
class TVResConfigFrame;
class TUnitUtilityPage;

// Where the property and parameter pages plug in: the host gives them the
// device, then the view the type check chose (empty: no view).
class TDevicePageSlot : public TContentPage {
  Q_OBJECT
public:
  using TContentPage::TContentPage;
  virtual void SetDevice(const TDeviceIdentity& device, TBaseDeviceNode* node, TProject* project) = 0;
  virtual void LoadView(const std::string& viewID) = 0;
};

class TBaseDeviceContentFrame : public TPagedContentFrame {
  Q_OBJECT
public:
  explicit TBaseDeviceContentFrame(QWidget* parent = nullptr);
  ~TBaseDeviceContentFrame() override;

  // The IP node the device belongs to (itself for IP node frames).
  void SetOwner(TIPNode* owner) { FOwner = owner; }
  void SetProject(TProject* project) override;

  TIPNode* Owner() const { return FOwner; }
  virtual TTreeItemType FrameKind() const = 0;
  const TDeviceIdentity& Identity() const { return FIdentity; }
  const std::string& DevType() const { return FDevType; }
  const std::string& ViewID() const { return FViewID; }
  bool Checking() const { return FTimer.isActive(); }
  // The pages are built when first shown; these build them when asked for.
  TDevicePageSlot* PropertyPage() const;
  TDevicePageSlot* ParameterPage() const;
  TUnitUtilityPage* UtilityPage() const;

signals:
  void DeviceTypeChecked();

protected:
  // The device node the pages store values for (the IP node or the station).
  virtual TBaseDeviceNode* DeviceNode() const { return FOwner; }
  // Pages after "Property" and "Parameter", before "Utility".
  virtual void AddExtraPages() {}
  void BuildPages();
  // Adds a page built when first shown; `bind` loads it, also later when the
  // project comes (then only if it is built by then).
  TLazyPage* AddLazyPage(const std::string& name, const char* captionKey, std::function<TContentPage*()> create,
                         std::function<void(TContentPage*)> bind);
  // Whether SetProject has given the pages their device.
  bool Bound() const { return FBound; }
  void PageChanged(TContentPage* left, TContentPage* entered) override;

private:
  void CheckDeviceType();
  void CheckTick();
  void CheckFinished();

  TIPNode* FOwner = nullptr;
  TDeviceIdentity FIdentity;
  std::string FDevType;
  std::string FViewID;
  std::unique_ptr<IParamExchange> FExchange;
  std::unique_ptr<TDeviceTypeCheck> FCheck;
  QTimer FTimer;
  TActivityIndicator* FIndicator = nullptr;
  TLazyPage* FPropertyPage = nullptr;
  TLazyPage* FParameterPage = nullptr;
  TLazyPage* FUtilityPage = nullptr;
  bool FBound = false;    // SetProject ran: built pages get the device
  bool FChecked = false;  // the type check ended: built value pages get FViewID
};

// IP node frames: Property, Parameter, Utility, then their station pages and
// Video Resources (the guard unit has none).
class TIPNodeContentFrame : public TBaseDeviceContentFrame {
  Q_OBJECT
public:
  TIPNodeContentFrame(TTreeItemType kind, QWidget* parent = nullptr);
  TTreeItemType FrameKind() const override { return FKind; }
  // Binds the station and video pages to the unit, then loads every page.
  void SetProject(TProject* project) override;
  // The station pages of the unit's type and its video page; none where it has none.
  TStationConfigFrame* StationFrame(uint8_t deviceNodeType) const;
  TVResConfigFrame* VResFrame() const;

protected:
  void AddExtraPages() override;

private:
  void StationNotify(uint8_t deviceNodeType, TDeviceNodeNotifyEventType event, TBaseDeviceNode& node);
  void VResNotify(TVideoResource& res, TVResNotifyEventType event);
  void BindStations(uint8_t deviceNodeType, TStationConfigFrame* f);
  void BindVRes(TVResConfigFrame* f);

  TTreeItemType FKind;
  TLazyPage* FCSConfig = nullptr;
  TLazyPage* FDSConfig = nullptr;
  TLazyPage* FIMConfig = nullptr;
  TLazyPage* FVRes = nullptr;
};

#define KV_IPNODE_FRAME(Name, Kind)                                                   \
  class Name : public TIPNodeContentFrame {                                           \
  public:                                                                             \
    explicit Name(QWidget* parent = nullptr) : TIPNodeContentFrame(Kind, parent) {} \
  };
KV_IPNODE_FRAME(TIPNodeContent_GLFrame, titIPNode_GL)
KV_IPNODE_FRAME(TIPNodeContent_CSFrame, titIPNode_CS)
KV_IPNODE_FRAME(TIPNodeContent_DSFrame, titIPNode_DS)
KV_IPNODE_FRAME(TIPNodeContent_IMFrame, titIPNode_IM)
KV_IPNODE_FRAME(TIPNodeContent_DSIMFrame, titIPNode_DSIM)
#undef KV_IPNODE_FRAME

// Single stations and monitors: Property, Parameter, Utility.
class TStationContentFrame : public TBaseDeviceContentFrame {
  Q_OBJECT
public:
  TStationContentFrame(TTreeItemType kind, QWidget* parent = nullptr);
  TTreeItemType FrameKind() const override { return FKind; }

protected:
  TBaseDeviceNode* DeviceNode() const override;

private:
  TTreeItemType FKind;
};

#define KV_STATION_FRAME(Name, Kind)                                                   \
  class Name : public TStationContentFrame {                                           \
  public:                                                                              \
    explicit Name(QWidget* parent = nullptr) : TStationContentFrame(Kind, parent) {} \
  };
KV_STATION_FRAME(TCSContentFrame, titCS)
KV_STATION_FRAME(TDSContentFrame, titDS)
KV_STATION_FRAME(TIMContentFrame, titIM)
#undef KV_STATION_FRAME
