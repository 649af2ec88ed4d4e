#pragma once
// A device's parameters beside the project's stored values (and a parameter
// file's, when one is given), item by item, with the rows that differ marked.
// Reads the device as the parameter page's Upload does, driven by ticks.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "library/ParamExchange.h"
#include "shell/BulkParamApply.h"

class TDevicePage;
class TValueStoreManager;

struct TCompareRow {
  int32_t ID = 0;
  std::string Caption;
  std::string Device, Project;
  std::optional<std::string> File;  // none: no file, or the file lacks the item
  bool ReadOnly = false;
  bool Differs = false;
};

class TParamCompare {
public:
  TParamCompare(IParamExchange& exchange, TValueStoreManager* stores);
  ~TParamCompare();
  TParamCompare(const TParamCompare&) = delete;
  TParamCompare& operator=(const TParamCompare&) = delete;

  // False when the library has no view with the target's view ID.
  bool Load(const TApplyTarget& target);
  void SetFile(TApplySource file) { FFile = std::move(file); }
  void Start();
  void Tick();
  bool Running() const;
  void RunToEnd(int boundMs);
  // After the read: true with the rows, else false with the page's message.
  bool Succeeded() const { return FSucceeded; }
  const std::string& Message() const { return FMessage; }
  const std::vector<TCompareRow>& Rows() const { return FRows; }
  int DiffCount() const;
  // The device's values of these items into the project store.
  void TakeIntoProject(const std::vector<int32_t>& ids);
  std::function<void()> OnProjectChange;

private:
  void BuildRows();
  IParamExchange& FExchange;
  TValueStoreManager* FStores;
  TApplyTarget FTarget;
  std::unique_ptr<TDevicePage> FDevice, FProject;
  std::optional<TApplySource> FFile;
  std::vector<TCompareRow> FRows;
  bool FSucceeded = false;
  std::string FMessage;
};
