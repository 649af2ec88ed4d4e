/*
 * Packs and parses file-command bodies by hand. Each DoPacking clears CmdData and appends the
 * fields in order. Each DoParse reads fixed offsets through TBodyReader and sets Malformed when
 * the body is shorter than its layout. Return codes go through CodeOrMalformed or are forced to
 * 0xFF, so a body too short to prove success is not read as success.
 */
#include "net/FileParse.h"

#include "net/Bytes.h"

// The code at `off`, or kMalformedReturn when the body ends before `needed`
// bytes; a non-zero code the device sent is kept even from a short body.
static uint8_t CodeOrMalformed(const TBodyReader& r, size_t off, size_t needed) {
  // Has(off + 1) means the code byte itself is present. For the query return, a 4-byte body with
  // code 3 keeps 3, while one with code 0 gives kMalformedReturn because 24 bytes are needed.
  if (!r.Has(off + 1)) return kMalformedReturn;
  uint8_t code = r.U8(off);
  if (code != 0) return code;
  return r.Has(needed) ? 0 : kMalformedReturn;
}

void TResIDParse::DoPacking() {
  CmdData.clear();
  PutU16(CmdData, ResID);
}

void TResIDParse::DoParse() {
  TBodyReader r(CmdData);
  Malformed = !r.Has(2);
  ResID = r.U16(0);
}

void TResRetParse::DoPacking() {
  CmdData.clear();
  PutU16(CmdData, ResID);
  PutU8(CmdData, RetCode);
}

void TResRetParse::DoParse() {
  TBodyReader r(CmdData);
  Malformed = !r.Has(3);
  ResID = r.U16(0);
  RetCode = CodeOrMalformed(r, 2, 3);
}

void TParse_FT_DOWNLOAD_REQ_S::DoPacking() {
  CmdData.clear();
  PutU16(CmdData, ResID);
  PutU32(CmdData, TotalLen);
  PutU16(CmdData, PackLen);
  PutFixed(CmdData, MD5Str, 16);
  // The name is cut to kMaxFileName and not padded, so the body length varies. The parser only
  // requires the 24 bytes before the name.
  CmdData += FileName.substr(0, kMaxFileName);
}

void TParse_FT_DOWNLOAD_REQ_S::DoParse() {
  TBodyReader r(CmdData);
  Malformed = !r.Has(24);
  ResID = r.U16(0);
  TotalLen = r.U32(2);
  PackLen = r.U16(6);
  MD5Str = r.Str(8, 16);
  FileName = r.Str(24, kMaxFileName);
}

void TParse_FT_DOWNLOAD_REQ_R::DoPacking() {
  CmdData.clear();
  PutU16(CmdData, ResID);
  PutU8(CmdData, Agree);
  PutU16(CmdData, PackLen);
}

void TParse_FT_DOWNLOAD_REQ_R::DoParse() {
  TBodyReader r(CmdData);
  Malformed = !r.Has(5);
  ResID = r.U16(0);
  Agree = CodeOrMalformed(r, 2, 5);
  PackLen = r.U16(3);
}

void TParse_FT_DOWNLOAD_TRANS_S::DoPacking() {
  CmdData.clear();
  PutU16(CmdData, ResID);
  PutU16(CmdData, PackNo);
  PutU16(CmdData, PackLen);
  CmdData += PackData;
}

void TParse_FT_DOWNLOAD_TRANS_S::DoParse() {
  TBodyReader r(CmdData);
  Malformed = !r.Has(6);
  ResID = r.U16(0);
  PackNo = r.U16(2);
  PackLen = r.U16(4);
  // All bytes after offset 6 are taken; PackLen is not compared with their count here.
  PackData = r.Rest(6);
}

void TParse_FT_UPLOAD_REQ_R::DoPacking() {
  CmdData.clear();
  PutU16(CmdData, ResID);
  PutU8(CmdData, RetCode);
  PutU32(CmdData, TotalLen);
  PutU16(CmdData, PackLen);
  PutFixed(CmdData, MD5Str, 16);
  PutFixed(CmdData, FileName, kFileNameWidth);
}

void TParse_FT_UPLOAD_REQ_R::DoParse() {
  TBodyReader r(CmdData);
  // The full layout is 3+4+2+16+44, which is 69 bytes.
  Malformed = !r.Has(3 + 4 + 2 + 16 + kFileNameWidth);
  ResID = r.U16(0);
  RetCode = r.U8(2);
  // Success stands only with code 0 and a body longer than 24 bytes. Anything else becomes 0xFF,
  // so callers testing RetCode != 0 see a failure.
  if (r.Has(3) && RetCode == 0 && r.Size() > 24) {
    TotalLen = r.U32(3);
    PackLen = r.U16(7);
    MD5Str = r.Str(9, 16);
    FileName = TrimCtl(r.Str(25, kFileNameWidth));
  } else {
    RetCode = 0xFF;
  }
}

void TParse_FT_Upload_TRANS_S::DoPacking() {
  CmdData.clear();
  PutU16(CmdData, ResID);
  PutU16(CmdData, PackNo);
  PutU16(CmdData, PackLen);
}

void TParse_FT_Upload_TRANS_S::DoParse() {
  TBodyReader r(CmdData);
  Malformed = !r.Has(6);
  ResID = r.U16(0);
  PackNo = r.U16(2);
  PackLen = r.U16(4);
}

void TParse_FT_Upload_TRANS_R::DoPacking() {
  CmdData.clear();
  PutU16(CmdData, ResID);
  PutU8(CmdData, RetCode);
  PutU16(CmdData, PackNo);
  PutU16(CmdData, PackLen);
  CmdData += PackData;
}

void TParse_FT_Upload_TRANS_R::DoParse() {
  TBodyReader r(CmdData);
  Malformed = !r.Has(7);
  ResID = r.U16(0);
  RetCode = r.U8(2);
  PackNo = r.U16(3);
  PackLen = r.U16(5);
  PackData.clear();
  // The data must be exactly PackLen bytes after the 7-byte head, so PackLen 512 needs a 519-byte
  // body. Anything else empties PackData and sets 0xFF.
  if (!Malformed && RetCode == 0 && r.Size() == static_cast<size_t>(PackLen) + 7)
    PackData = r.Rest(7);
  else
    RetCode = 0xFF;
}

void TParse_FT_QUERY_S::DoPacking() {
  CmdData.clear();
  // A constant 01 byte comes first, which puts ResID at offset 1 in both query bodies.
  PutU8(CmdData, 0x01);
  PutU16(CmdData, ResID);
}

void TParse_FT_QUERY_S::DoParse() {
  TBodyReader r(CmdData);
  Malformed = !r.Has(3);
  ResID = r.U16(1);
}

void TParse_FT_QUERY_R::DoPacking() {
  CmdData.clear();
  PutU8(CmdData, 0x01);
  PutU16(CmdData, ResID);
  PutU8(CmdData, RetState);
  PutFixed(CmdData, MD5str, 16);
  PutU32(CmdData, ResTimeSec);
}

void TParse_FT_QUERY_R::DoParse() {
  TBodyReader r(CmdData);
  // The layout is 1+2+1+16+4, or 24 bytes. The fields after the code are left untouched when the
  // body is shorter.
  Malformed = !r.Has(24);
  ResID = r.U16(1);
  RetState = CodeOrMalformed(r, 3, 24);
  if (Malformed) return;
  MD5str = r.Str(4, 16);
  ResTimeSec = r.U32(20);
  // A ResTimeSec of 86400 gives 25570.0, one day past 1970-01-01.
  ResTime = 25569.0 + ResTimeSec / 86400.0;  // 1970-01-01 is day 25569 of the date-time scale
}

void TParse_FT_Upgrade_Reboot_S::DoPacking() {
  CmdData.clear();
  PutU16(CmdData, ResID);
  PutU32(CmdData, FirmSize);
  PutU16(CmdData, PackLen);
  PutFixed(CmdData, FirmMD5, 16);
}

void TParse_FT_Upgrade_Reboot_S::DoParse() {
  TBodyReader r(CmdData);
  Malformed = !r.Has(24);
  ResID = r.U16(0);
  FirmSize = r.U32(2);
  PackLen = r.U16(6);
  FirmMD5 = r.Str(8, 16);
}

void TParse_FT_Upgrade_CheckVersion_R::DoPacking() {
  CmdData.clear();
  PutU16(CmdData, ResID);
  PutU8(CmdData, RetCode);
  PutFixed(CmdData, Version, kVersionWidth);
  PutU32(CmdData, Length);
  PutFixed(CmdData, MD5Str, 16);
}

void TParse_FT_Upgrade_CheckVersion_R::DoParse() {
  TBodyReader r(CmdData);
  // The layout is 2+1+18+4+16, or 41 bytes: Version at 3..20, Length at 21, digest at 25..40.
  Malformed = !r.Has(41);
  ResID = r.U16(0);
  RetCode = CodeOrMalformed(r, 2, 41);
  if (Malformed) return;
  Version = TrimCtl(r.Str(3, kVersionWidth));
  Length = r.U32(21);
  MD5Str = r.Str(25, 16);
}
