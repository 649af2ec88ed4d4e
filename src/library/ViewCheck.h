#pragma once
// What the library checks before it takes a view in: every item's editor must
// be able to show its default, and every data type must have the length its
// wire encoding writes. A view that fails here would fail only later, on the
// page that loads it, so the import refuses it with the reason.
#include <string>

class TBaseParam;
class TDeviceDefine;

// Empty text when the item's editor (none for a read-only item) and data type
// can work, else the reason
// ("Parameter 110: MinValue \"ten\" is not a whole number").
std::string CheckItemUsable(const TBaseParam& item);
// The first reason of any property or parameter of the definition, or empty text.
std::string CheckDefineUsable(const TDeviceDefine& define);
// The byte length the encoding of a data type ID always has, or 0 when the
// length is free (hexadecimal data, MAC text) or the ID has no encoding.
int FixedWireLength(int dataTypeID);
