#pragma once
// Bodies of the file commands (0x30 download and upgrade, 0x31 upload and query).
// Every class packs and parses its own layout. A return too short for its layout
// sets Malformed and reads its code as kMalformedReturn, unless the device's own
// non-zero code is there to read: a refusal is never masked.
#include <cstdint>
#include <string>

#include "net/BaseParse.h"

// Bodies that are only a resource ID.
class TResIDParse : public TBaseParse {
public:
  using TBaseParse::TBaseParse;
  uint16_t ResID = 0;
  void DoPacking() override;
  void DoParse() override;
};

// Bodies that are a resource ID and a return code.
class TResRetParse : public TBaseParse {
public:
  using TBaseParse::TBaseParse;
  uint16_t ResID = 0;
  uint8_t RetCode = 0;
  void DoPacking() override;
  void DoParse() override;
};

#define KV_RESID_BODY(Name, Base) \
  class Name : public Base {      \
  public:                         \
    Name() : Base(typeid(Name)) {} \
  };

// ---- download, PC to device ----
class TParse_FT_DOWNLOAD_REQ_S : public TBaseParse {
public:
  TParse_FT_DOWNLOAD_REQ_S() : TBaseParse(typeid(TParse_FT_DOWNLOAD_REQ_S)) {}
  static constexpr size_t kMaxFileName = 44;
  uint16_t ResID = 0;
  uint32_t TotalLen = 0;
  uint16_t PackLen = 0;
  std::string MD5Str;    // 16 raw bytes
  std::string FileName;  // without folder; sent as its first 44 bytes
  void DoPacking() override;
  void DoParse() override;
};

// Agree / refusal of a download request; also built for sending (as TParse_FT_Relpy_Download_S).
class TParse_FT_DOWNLOAD_REQ_R : public TBaseParse {
public:
  TParse_FT_DOWNLOAD_REQ_R() : TBaseParse(typeid(TParse_FT_DOWNLOAD_REQ_R)) {}
  uint16_t ResID = 0;
  uint8_t Agree = 0;
  uint16_t PackLen = 0;
  void DoPacking() override;
  void DoParse() override;

protected:
  explicit TParse_FT_DOWNLOAD_REQ_R(std::type_index cls) : TBaseParse(cls) {}
};

class TParse_FT_DOWNLOAD_TRANS_S : public TBaseParse {
public:
  TParse_FT_DOWNLOAD_TRANS_S() : TBaseParse(typeid(TParse_FT_DOWNLOAD_TRANS_S)) {}
  uint16_t ResID = 0;
  uint16_t PackNo = 0;   // low 16 bits of the packet number
  uint16_t PackLen = 0;  // data bytes that follow
  std::string PackData;
  void DoPacking() override;
  void DoParse() override;
};

KV_RESID_BODY(TParse_FT_DOWNLOAD_TRANS_R, TResRetParse)
KV_RESID_BODY(TParse_FT_DOWNLOAD_END_S, TResIDParse)
KV_RESID_BODY(TParse_FT_DOWNLOAD_END_R, TResRetParse)
KV_RESID_BODY(TParse_FT_DOWNLOAD_CANCEL_S, TResIDParse)
KV_RESID_BODY(TParse_FT_DOWNLOAD_CANCEL_R, TResRetParse)

// The device side of the three download returns; not registered, the caller sets the codes.
class TParse_FT_Relpy_Download_S : public TParse_FT_DOWNLOAD_REQ_R {
public:
  TParse_FT_Relpy_Download_S() : TParse_FT_DOWNLOAD_REQ_R(typeid(TParse_FT_Relpy_Download_S)) {}
};
KV_RESID_BODY(TParse_FT_Relpy_TRANS_S, TResRetParse)
KV_RESID_BODY(TParse_FT_Relpy_END_S, TResRetParse)

// ---- upload, device to PC ----
KV_RESID_BODY(TParse_FT_UPLOAD_REQ_S, TResIDParse)

class TParse_FT_UPLOAD_REQ_R : public TBaseParse {
public:
  TParse_FT_UPLOAD_REQ_R() : TBaseParse(typeid(TParse_FT_UPLOAD_REQ_R)) {}
  static constexpr size_t kFileNameWidth = 44;
  uint16_t ResID = 0;
  uint8_t RetCode = 0;  // 0xFF unless 0 with a body longer than 24 bytes
  uint32_t TotalLen = 0;
  uint16_t PackLen = 0;
  std::string MD5Str;
  std::string FileName;
  void DoPacking() override;
  void DoParse() override;
};

class TParse_FT_Upload_TRANS_S : public TBaseParse {
public:
  TParse_FT_Upload_TRANS_S() : TBaseParse(typeid(TParse_FT_Upload_TRANS_S)) {}
  uint16_t ResID = 0;
  uint16_t PackNo = 0;
  uint16_t PackLen = 0;  // bytes asked for
  void DoPacking() override;
  void DoParse() override;
};

class TParse_FT_Upload_TRANS_R : public TBaseParse {
public:
  TParse_FT_Upload_TRANS_R() : TBaseParse(typeid(TParse_FT_Upload_TRANS_R)) {}
  uint16_t ResID = 0;
  uint8_t RetCode = 0;  // 0xFF unless 0 with exactly PackLen data bytes
  uint16_t PackNo = 0;
  uint16_t PackLen = 0;
  std::string PackData;
  void DoPacking() override;
  void DoParse() override;
};

KV_RESID_BODY(TParse_FT_Upload_END_S, TResRetParse)  // RetCode: this system's verdict
KV_RESID_BODY(TParse_FT_Upload_END_R, TResIDParse)
KV_RESID_BODY(TParse_FT_Upload_CANCEL_S, TResIDParse)
KV_RESID_BODY(TParse_FT_Upload_CANCEL_R, TResRetParse)

// ---- resource query ----
class TParse_FT_QUERY_S : public TBaseParse {
public:
  TParse_FT_QUERY_S() : TBaseParse(typeid(TParse_FT_QUERY_S)) {}
  uint16_t ResID = 0;
  void DoPacking() override;
  void DoParse() override;
};

class TParse_FT_QUERY_R : public TBaseParse {
public:
  TParse_FT_QUERY_R() : TBaseParse(typeid(TParse_FT_QUERY_R)) {}
  uint16_t ResID = 0;
  uint8_t RetState = 0;
  std::string MD5str;
  uint32_t ResTimeSec = 0;  // seconds since 1970-01-01 00:00 of the device's clock
  double ResTime = 0;       // the same as a date-time (days since 1899-12-30), no zone shift
  void DoPacking() override;
  void DoParse() override;
};

// ---- firmware upgrade ----
class TParse_FT_Upgrade_Reboot_S : public TBaseParse {
public:
  TParse_FT_Upgrade_Reboot_S() : TBaseParse(typeid(TParse_FT_Upgrade_Reboot_S)) {}
  uint16_t ResID = 0;
  uint32_t FirmSize = 0;
  uint16_t PackLen = 0;
  std::string FirmMD5;
  void DoPacking() override;
  void DoParse() override;
};

KV_RESID_BODY(TParse_FT_Upgrade_Reboot_R, TResRetParse)
KV_RESID_BODY(TParse_FT_Upgrade_CheckVersion_S, TResIDParse)

class TParse_FT_Upgrade_CheckVersion_R : public TBaseParse {
public:
  TParse_FT_Upgrade_CheckVersion_R() : TBaseParse(typeid(TParse_FT_Upgrade_CheckVersion_R)) {}
  static constexpr size_t kVersionWidth = 18;
  uint16_t ResID = 0;
  uint8_t RetCode = 0;  // 0 complete, 1 installing, else failed
  std::string Version;
  uint32_t Length = 0;
  std::string MD5Str;
  void DoPacking() override;
  void DoParse() override;
};

KV_RESID_BODY(TParse_FT_Upgrade_Finished_R, TResRetParse)

#undef KV_RESID_BODY
