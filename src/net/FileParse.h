#pragma once
// Bodies of the file commands (0x30 download and upgrade, 0x31 upload and query).
// Each layout is one field list (see BodyLayout.h); a command names its code and
// the class of its return beside it.
#include <cstdint>
#include <string>

#include "net/BodyLayout.h"

// ---- layouts shared by many bodies ----

struct TResIDFields {
  uint16_t ResID = 0;
  static constexpr auto Fields() {
    using F = TResIDFields;
    return body::Layout<F>(body::U16(&F::ResID));
  }
};

struct TResRetFields {
  uint16_t ResID = 0;
  uint8_t RetCode = 0;
  static constexpr auto Fields() {
    using F = TResRetFields;
    return body::Layout<F>(body::U16(&F::ResID), body::Code(&F::RetCode));
  }
};

// ---- download, PC to device ----

// Agree / refusal of a download request; the device side builds it as TParse_FT_Relpy_Download_S.
struct TDownloadReqReturnFields {
  uint16_t ResID = 0;
  uint8_t Agree = 0;
  uint16_t PackLen = 0;
  static constexpr auto Fields() {
    using F = TDownloadReqReturnFields;
    return body::Layout<F>(body::U16(&F::ResID), body::Code(&F::Agree), body::U16(&F::PackLen));
  }
};

struct TDownloadReqFields {
  static constexpr size_t kMaxFileName = 44;
  uint16_t ResID = 0;
  uint32_t TotalLen = 0;
  uint16_t PackLen = 0;
  std::string MD5Str;    // 16 raw bytes
  std::string FileName;  // without folder; sent as its first 44 bytes
  static constexpr auto Fields() {
    using F = TDownloadReqFields;
    return body::Layout<F>(body::U16(&F::ResID), body::U32(&F::TotalLen), body::U16(&F::PackLen),
                           body::Bytes(&F::MD5Str, 16), body::UpTo(&F::FileName, kMaxFileName));
  }
};

struct TDownloadTransFields {
  uint16_t ResID = 0;
  uint16_t PackNo = 0;   // low 16 bits of the packet number
  uint16_t PackLen = 0;  // data bytes that follow
  std::string PackData;
  static constexpr auto Fields() {
    using F = TDownloadTransFields;
    return body::Layout<F>(body::U16(&F::ResID), body::U16(&F::PackNo), body::U16(&F::PackLen),
                           body::Rest(&F::PackData));
  }
};

class TParse_FT_DOWNLOAD_REQ_R final : public TReturnBody<TDownloadReqReturnFields, 0x3081> {};
class TParse_FT_DOWNLOAD_REQ_S final : public TSendBody<TDownloadReqFields, 0x3001, TParse_FT_DOWNLOAD_REQ_R> {};
class TParse_FT_DOWNLOAD_TRANS_R final : public TReturnBody<TResRetFields, 0x3082> {};
class TParse_FT_DOWNLOAD_TRANS_S final : public TSendBody<TDownloadTransFields, 0x3002, TParse_FT_DOWNLOAD_TRANS_R> {};
class TParse_FT_DOWNLOAD_END_R final : public TReturnBody<TResRetFields, 0x3083> {};
class TParse_FT_DOWNLOAD_END_S final : public TSendBody<TResIDFields, 0x3003, TParse_FT_DOWNLOAD_END_R> {};
class TParse_FT_DOWNLOAD_CANCEL_R final : public TReturnBody<TResRetFields, 0x3084> {};
class TParse_FT_DOWNLOAD_CANCEL_S final : public TSendBody<TResIDFields, 0x3004, TParse_FT_DOWNLOAD_CANCEL_R> {};

// The device side of the three download returns: not registered, the caller sets the codes.
class TParse_FT_Relpy_Download_S final : public TParseBody<TDownloadReqReturnFields> {};
class TParse_FT_Relpy_TRANS_S final : public TParseBody<TResRetFields> {};
class TParse_FT_Relpy_END_S final : public TParseBody<TResRetFields> {};

// ---- upload, device to PC ----

struct TUploadReqReturnFields {
  static constexpr size_t kFileNameWidth = 44;
  uint16_t ResID = 0;
  uint8_t RetCode = 0;  // 0xFF unless 0 with a body longer than 24 bytes
  uint32_t TotalLen = 0;
  uint16_t PackLen = 0;
  std::string MD5Str;
  std::string FileName;
  static constexpr auto Fields() {
    using F = TUploadReqReturnFields;
    return body::Layout<F>(body::U16(&F::ResID), body::U8(&F::RetCode), body::U32(&F::TotalLen),
                           body::U16(&F::PackLen), body::Bytes(&F::MD5Str, 16),
                           body::Text(&F::FileName, kFileNameWidth));
  }
  void AfterParse(size_t size, bool) {
    if (RetCode != 0 || size <= 24) RetCode = 0xFF;
  }
};

struct TUploadTransFields {
  uint16_t ResID = 0;
  uint16_t PackNo = 0;
  uint16_t PackLen = 0;  // bytes asked for
  static constexpr auto Fields() {
    using F = TUploadTransFields;
    return body::Layout<F>(body::U16(&F::ResID), body::U16(&F::PackNo), body::U16(&F::PackLen));
  }
};

struct TUploadTransReturnFields {
  uint16_t ResID = 0;
  uint8_t RetCode = 0;  // 0xFF unless 0 with exactly PackLen data bytes
  uint16_t PackNo = 0;
  uint16_t PackLen = 0;
  std::string PackData;
  static constexpr auto Fields() {
    using F = TUploadTransReturnFields;
    return body::Layout<F>(body::U16(&F::ResID), body::U8(&F::RetCode), body::U16(&F::PackNo),
                           body::U16(&F::PackLen), body::Rest(&F::PackData));
  }
  void AfterParse(size_t size, bool malformed) {
    if (malformed || RetCode != 0 || size != static_cast<size_t>(PackLen) + 7) {
      PackData.clear();
      RetCode = 0xFF;
    }
  }
};

class TParse_FT_UPLOAD_REQ_R final : public TReturnBody<TUploadReqReturnFields, 0x3181> {};
class TParse_FT_UPLOAD_REQ_S final : public TSendBody<TResIDFields, 0x3101, TParse_FT_UPLOAD_REQ_R> {};
class TParse_FT_Upload_TRANS_R final : public TReturnBody<TUploadTransReturnFields, 0x3182> {};
class TParse_FT_Upload_TRANS_S final : public TSendBody<TUploadTransFields, 0x3102, TParse_FT_Upload_TRANS_R> {};
class TParse_FT_Upload_END_R final : public TReturnBody<TResIDFields, 0x3183> {};
// RetCode: this system's verdict on the upload.
class TParse_FT_Upload_END_S final : public TSendBody<TResRetFields, 0x3103, TParse_FT_Upload_END_R> {};
class TParse_FT_Upload_CANCEL_R final : public TReturnBody<TResRetFields, 0x3184> {};
class TParse_FT_Upload_CANCEL_S final : public TSendBody<TResIDFields, 0x3104, TParse_FT_Upload_CANCEL_R> {};

// ---- resource query ----

struct TQueryFields {
  uint16_t ResID = 0;
  static constexpr auto Fields() {
    using F = TQueryFields;
    return body::Layout<F>(body::Const(0x01), body::U16(&F::ResID));
  }
};

struct TQueryReturnFields {
  uint16_t ResID = 0;
  uint8_t RetState = 0;
  std::string MD5str;
  uint32_t ResTimeSec = 0;  // seconds since 1970-01-01 00:00 of the device's clock
  double ResTime = 0;       // the same as a date-time (days since 1899-12-30), no zone shift
  static constexpr auto Fields() {
    using F = TQueryReturnFields;
    return body::Layout<F>(body::Const(0x01), body::U16(&F::ResID), body::Code(&F::RetState),
                           body::Bytes(&F::MD5str, 16), body::U32(&F::ResTimeSec));
  }
  void AfterParse(size_t, bool malformed) {
    if (!malformed) ResTime = 25569.0 + ResTimeSec / 86400.0;  // 1970-01-01 is day 25569 of the date-time scale
  }
};

class TParse_FT_QUERY_R final : public TReturnBody<TQueryReturnFields, 0x3185> {};
class TParse_FT_QUERY_S final : public TSendBody<TQueryFields, 0x3105, TParse_FT_QUERY_R> {};

// ---- firmware upgrade ----

struct TRebootFields {
  uint16_t ResID = 0;
  uint32_t FirmSize = 0;
  uint16_t PackLen = 0;
  std::string FirmMD5;
  static constexpr auto Fields() {
    using F = TRebootFields;
    return body::Layout<F>(body::U16(&F::ResID), body::U32(&F::FirmSize), body::U16(&F::PackLen),
                           body::Bytes(&F::FirmMD5, 16));
  }
};

struct TCheckVersionReturnFields {
  static constexpr size_t kVersionWidth = 18;
  uint16_t ResID = 0;
  uint8_t RetCode = 0;  // 0 complete, 1 installing, else failed
  std::string Version;
  uint32_t Length = 0;
  std::string MD5Str;
  static constexpr auto Fields() {
    using F = TCheckVersionReturnFields;
    return body::Layout<F>(body::U16(&F::ResID), body::Code(&F::RetCode), body::Text(&F::Version, kVersionWidth),
                           body::U32(&F::Length), body::Bytes(&F::MD5Str, 16));
  }
};

class TParse_FT_Upgrade_Reboot_R final : public TReturnBody<TResRetFields, 0x3091> {};
class TParse_FT_Upgrade_Reboot_S final : public TSendBody<TRebootFields, 0x3011, TParse_FT_Upgrade_Reboot_R> {};
class TParse_FT_Upgrade_CheckVersion_R final : public TReturnBody<TCheckVersionReturnFields, 0x3092> {};
class TParse_FT_Upgrade_CheckVersion_S final
    : public TSendBody<TResIDFields, 0x3012, TParse_FT_Upgrade_CheckVersion_R> {};
// Sent by the device on its own once it has restarted after an upgrade.
class TParse_FT_Upgrade_Finished_R final : public TReturnBody<TResRetFields, 0x3013> {};
