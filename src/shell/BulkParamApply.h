#pragma once
// One set of parameter values written to many units and stations: each device
// gets the items its own view holds (the same view, else the same item ID and
// data type), every written item is read back and compared, and what was
// verified is stored in the device's project store. Driven by explicit ticks
// like the parameter page; at most MaxParallel devices talk at once, and a
// device's fault only ends its own row.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "library/DeviceDefine.h"  // TParamType
#include "library/ParamExchange.h"

class TBaseParam;
class TDevicePage;
class TIPNode;
class TValueStoreManager;

struct TApplyItem {
  int32_t ID = 0;
  int32_t DataTypeID = -1;
  std::string Value;
  std::string Caption;
};

// The values to apply and the view they come from.
struct TApplySource {
  std::string ViewKey;  // see ViewKeyOf
  std::vector<TApplyItem> Items;
};

// What identifies a view across a library and parameter files: its name and
// its definition's device model.
std::string ViewKeyOf(const TDevicePage& page);
// The page's parameter items (only those in `only` when it is not empty).
TApplySource ApplySourceOf(const TDevicePage& page, const std::vector<int32_t>& only = {});
// The items of a parameter file (PVF2016V1); throws as TDevicePage::LoadParamFile.
TApplySource LoadApplySource(const std::string& fileName, const std::vector<int32_t>& only = {});

// The definition item of `view` that takes `item` (the same view, else the
// same item ID and data type; never a read-only or untyped one), or none.
TBaseParam* FittingItem(const TApplyItem& item, const TDevicePage& view, bool sameView);

struct TApplyTarget {
  std::string DeviceID;  // the node whose project store takes the values
  std::string ViewID;
  std::string IP;
  int Addr = 65535;
  int32_t NodeID = 0;  // of the unit (the owner for a station)
};

// The units, and with `stations` the stations behind them instead.
std::vector<TApplyTarget> ApplyTargetsOf(const std::vector<TIPNode*>& units, bool stations,
                                         std::vector<std::string>* names = nullptr);  // each target's name, in step

enum class TApplyRowState { Waiting, Running, Verified, Failed, Stopped };

struct TApplyRow {
  TApplyTarget Target;
  TApplyRowState State = TApplyRowState::Waiting;
  int Done = 0, Total = 0;          // items written and verified, of those that fit
  std::vector<int32_t> Skipped;     // items this device's view does not hold
  std::string Message;              // the first fault, or empty
  bool Ok() const { return State == TApplyRowState::Verified; }
};

class TBulkParamApply {
public:
  static constexpr int kDefaultMaxParallel = 32;

  // `kind`: which page's items the sources name (parameters, or properties).
  TBulkParamApply(IParamExchange& exchange, TValueStoreManager* stores, TParamType kind = ptParameter);
  ~TBulkParamApply();
  TBulkParamApply(const TBulkParamApply&) = delete;
  TBulkParamApply& operator=(const TBulkParamApply&) = delete;

  int MaxParallel = kDefaultMaxParallel;
  std::function<void()> OnProjectChange;  // after values were stored

  void Start(TApplySource source, std::vector<TApplyTarget> targets);
  void Tick();  // one timer step for every active device
  bool Running() const;
  void Stop();         // active and waiting rows end as Stopped
  void RetryFailed();  // failed and stopped rows go again
  // Ticks until every row has ended (or the bound has passed), sleeping briefly.
  void RunToEnd(int boundMs);
  const std::vector<TApplyRow>& Rows() const { return FRows; }
  bool AllVerified() const;
  // The row's result as one line: "OK", or the message and skipped items.
  static std::string RowText(const TApplyRow& row);

private:
  struct TJob;
  void Begin(size_t row);
  void Step(size_t row);
  void End(size_t row, TApplyRowState state, const std::string& message);

  IParamExchange& FExchange;
  TValueStoreManager* FStores;
  TParamType FKind;
  TApplySource FSource;
  std::vector<TApplyRow> FRows;
  std::vector<std::unique_ptr<TJob>> FJobs;
  std::map<std::string, std::shared_ptr<TDevicePage>> FViews;  // by view ID; none: not in the library
};
