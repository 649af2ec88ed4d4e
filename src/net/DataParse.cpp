/*
 * Packs and parses the online check and property bodies by hand, reading through TBodyReader so a
 * short body gives zeros or empty strings instead of reading past its end. The online check is
 * four IP bytes, a big-endian address and one trailing byte. The property bodies start with 0x01
 * for reads or 0x02 for writes, then address, property ID, length and start position; their
 * returns add a code byte at offset 7.
 */
#include "net/DataParse.h"

#include "net/Bytes.h"

void TParse_CheckOnline_S::DoPacking() {
  CmdData = IPToBytes(IP);
  PutU16(CmdData, DeviceAddr);
  PutU8(CmdData, 0x00);
}

void TParse_CheckOnline_S::DoParse() {
  TBodyReader r(CmdData);
  // Seven bytes are four of IP, two of address and the trailing byte; a shorter body is Malformed,
  // yet its fields still read what is there.
  Malformed = !r.Has(7);
  IP = BytesToIP(r.Str(0, 4));
  DeviceAddr = r.U16(4);
}

void TParse_CheckOnline_R::DoPacking() {
  CmdData = IPToBytes(IP);
  PutU16(CmdData, DeviceAddr);
  PutU8(CmdData, Status);
}

void TParse_CheckOnline_R::DoParse() {
  TBodyReader r(CmdData);
  Malformed = !r.Has(7);
  IP = BytesToIP(r.Str(0, 4));
  DeviceAddr = r.U16(4);
  // A body under 7 bytes reads kMalformedReturn, and Online follows Status, so a short return
  // never counts as online.
  Status = Malformed ? kMalformedReturn : r.U8(6);
  Online = Status == 0;
}

void TParse_ReadProperty_S::DoPacking() {
  CmdData.clear();
  PutU8(CmdData, 0x01);
  PutU16(CmdData, DeviceAddr);
  PutU16(CmdData, PropertyID);
  PutU8(CmdData, Len);
  PutU8(CmdData, StartPos);
}

void TParse_ReadProperty_S::DoParse() {
  TBodyReader r(CmdData);
  Malformed = !r.Has(7);
  DeviceAddr = r.U16(1);
  PropertyID = r.U16(3);
  Len = r.U8(5);
  StartPos = r.U8(6);
}

void TParse_ReadProperty_R::DoPacking() {
  CmdData.clear();
  PutU8(CmdData, 0x01);
  PutU16(CmdData, DeviceAddr);
  PutU16(CmdData, PropertyID);
  PutU8(CmdData, Len);
  PutU8(CmdData, StartPos);
  PutU8(CmdData, ReturnCode);
  CmdData += PropData;
}

void TParse_ReadProperty_R::DoParse() {
  TBodyReader r(CmdData);
  Malformed = !r.Has(8);
  DeviceAddr = r.U16(1);
  PropertyID = r.U16(3);
  Len = r.U8(5);
  StartPos = r.U8(6);
  ReturnCode = Malformed ? kMalformedReturn : r.U8(7);
  // PropData is everything past offset 8, and is empty when the body stops there.
  PropData = r.Rest(8);
}

void TParse_WriteProperty_S::DoPacking() {
  CmdData.clear();
  PutU8(CmdData, 0x02);
  PutU16(CmdData, DeviceAddr);
  PutU16(CmdData, PropertyID);
  PutU8(CmdData, Len);
  PutU8(CmdData, StartPos);
  CmdData += PropData;
}

void TParse_WriteProperty_S::DoParse() {
  TBodyReader r(CmdData);
  Malformed = !r.Has(7);
  DeviceAddr = r.U16(1);
  PropertyID = r.U16(3);
  Len = r.U8(5);
  StartPos = r.U8(6);
  PropData = r.Rest(7);
}

void TParse_WriteProperty_R::DoPacking() {
  CmdData.clear();
  PutU8(CmdData, 0x02);
  PutU16(CmdData, DeviceAddr);
  PutU16(CmdData, PropertyID);
  PutU8(CmdData, Len);
  PutU8(CmdData, StartPos);
  PutU8(CmdData, ReturnCode);
}

void TParse_WriteProperty_R::DoParse() {
  TBodyReader r(CmdData);
  // A body under 8 bytes returns at once with ReturnCode 1, leaving the other fields as they were
  // before the call.
  if (!r.Has(8)) {
    Malformed = true;
    ReturnCode = 1;
    return;
  }
  DeviceAddr = r.U16(1);
  PropertyID = r.U16(3);
  Len = r.U8(5);
  StartPos = r.U8(6);
  ReturnCode = r.U8(7);
}
