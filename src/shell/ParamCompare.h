#pragma once
// A device's parameters (or properties) beside the project's stored values
// (and a parameter file's, when one is given), item by item, with the rows
// that differ marked. Reads the device as the page's Upload does and writes
// chosen rows as its Download Modified does, driven by ticks.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "library/ParamExchange.h"
#include "library/DeviceDefine.h"  // TParamType
#include "shell/BulkParamApply.h"

class TDevicePage;
class TValueStoreManager;

struct TCompareRow {
  int32_t ID = 0;
  std::string Caption;
  std::string Device, Project;
  // The project stores no value for the item: Project is only the library's
  // default, which says nothing about what the unit should hold.
  bool ProjectIsDefault = false;
  std::optional<std::string> File;  // none: no file, or the file lacks the item
  bool ReadOnly = false;
  bool Differs = false;
  // A choice item's (value, caption) pairs, so a window can show "Classic" for "1".
  std::vector<std::pair<std::string, std::string>> Choices;
  std::string Shown(const std::string& value) const;
};

class TParamCompare {
public:
  TParamCompare(IParamExchange& exchange, TValueStoreManager* stores, TParamType kind = ptParameter);
  ~TParamCompare();
  TParamCompare(const TParamCompare&) = delete;
  TParamCompare& operator=(const TParamCompare&) = delete;

  // False when the library has no view with the target's view ID.
  bool Load(const TApplyTarget& target);
  // The file's values beside the others (also for rows already read).
  void SetFile(TApplySource file);
  void Start();
  // Writes the project's values of these items (read-only ones left out) to
  // the device; false when none of them can be written. On success the rows
  // show them as the device's.
  bool StartWrite(const std::vector<int32_t>& ids);
  bool Writing() const { return FWriting; }
  void Tick();
  bool Running() const;
  void RunToEnd(int boundMs);
  // After the read or write: true (with the rows), else false with the page's message.
  bool Succeeded() const { return FSucceeded; }
  const std::string& Message() const { return FMessage; }
  const std::vector<TCompareRow>& Rows() const { return FRows; }
  int DiffCount() const;
  // The device's values of these items into the project store.
  void TakeIntoProject(const std::vector<int32_t>& ids);
  std::function<void()> OnProjectChange;

private:
  void BuildRows();
  void MarkDiffers(TCompareRow& row) const;
  IParamExchange& FExchange;
  TValueStoreManager* FStores;
  TParamType FKind;
  TApplyTarget FTarget;
  std::unique_ptr<TDevicePage> FDevice, FProject;
  std::optional<TApplySource> FFile;
  std::vector<TCompareRow> FRows;
  bool FSucceeded = false;
  bool FWriting = false;
  std::vector<int32_t> FWritten;
  std::string FMessage;
};
