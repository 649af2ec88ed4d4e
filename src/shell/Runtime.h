#pragma once
// The program-wide instances of every layer, created in start-up order and
// destroyed in reverse: the device library and catalogs, then the network
// (log, parse registry, command IDs, transports), then the engines' managers,
// then the page-position memory. main makes one; each test makes its own.
#include "engines/EngineRuntime.h"
#include "library/LibRuntime.h"
#include "net/NetRuntime.h"
#include "shell/PagePos.h"

struct TRuntimeOptions {
  TNetOptions Net;  // bind address, log file, discovery target
};

class TRuntime {
public:
  // Throws what TNetRuntime throws for a bad bind or discovery address.
  explicit TRuntime(TRuntimeOptions options = {}) : Net(std::move(options.Net)) {}
  TRuntime(const TRuntime&) = delete;
  TRuntime& operator=(const TRuntime&) = delete;

  TLibRuntime Lib;
  TNetRuntime Net;
  TEngineRuntime Engines;  // after Net: its workers stop before the transports go
  TPagePosManager PagePos;
};
