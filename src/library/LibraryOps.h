#pragma once
// Adding a view file to the device library and removing one: what the library
// window's Import and Remove commands do, without the window.
#include <string>

class TViewFile;

// Reads the view file, writes its library copy (named after a new view ID) to
// the writable library folder (the user's, when there is one) and appends the entry to ViewLib and "DevList.xml".
// ErrorMsg (EAbort) for a file that is not a device view or whose definition
// names data types, permissions or view types the catalogs lack, or whose
// editors or data types could not work (CheckDefineUsable);
// EConvertError for a malformed definition; EFileError when the library
// cannot be written (nothing is added then).
TViewFile* ImportOneView(const std::string& fileName);

// Deletes the view's library file and entry and writes "DevList.xml"; false
// when no entry has the ID or the view is shipped and the user has a library
// of their own (shipped views stay).
bool RemoveView(const std::string& viewID);
