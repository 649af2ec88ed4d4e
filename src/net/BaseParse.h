#pragma once
// Base of every packet body, and the registry that maps a direction and a
// command code to a body class: key "S" or "R" + four upper-case hex digits
// (code, sub-code), e.g. "S3001", "R3081".
#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

// A return whose body is too short for its layout is reported as this refusal
// code, the same as a return that is missing (254): nothing past its end is read.
constexpr uint8_t kMalformedReturn = 0xFE;

class TBaseParse {
public:
  // `code` is the class's registered code (0 for a class that is not registered): each body
  // class names its code once, and the registry is filled from the same classes.
  explicit TBaseParse(uint16_t code = 0)
      : CmdCode(static_cast<uint8_t>(code >> 8)), SubCode(static_cast<uint8_t>(code & 0xFF)) {}
  virtual ~TBaseParse() = default;

  std::string DestIP;   // informational
  std::string CmdData;  // the body
  uint8_t CmdCode = 0;
  uint8_t SubCode = 0;
  int CmdID = 0;
  bool Malformed = false;  // DoParse found the body shorter than its layout

  virtual void DoParse() {}
  virtual void DoPacking() {}
};

using TParseFactory = std::unique_ptr<TBaseParse> (*)();

class TParseManager {
public:
  struct TEntry {
    std::string Key;
    std::type_index Class;
    TParseFactory Create;
    uint16_t Code;  // the code bytes of the key
  };

  template <class T>
  void AddParseClass(const std::string& direction, uint16_t code) {
    Add(direction, code, typeid(T), [] { return std::unique_ptr<TBaseParse>(new T()); });
  }
  // A body class under its own direction and code.
  template <class T>
  void AddBody() {
    AddParseClass<T>(std::string(1, static_cast<char>(T::Direction)), T::Code);
  }
  // A command this system sends, then its return.
  template <class S>
  void AddExchange() {
    AddBody<S>();
    AddBody<typename S::Return>();
  }
  void Add(const std::string& direction, uint16_t code, std::type_index cls, TParseFactory create);
  // The entry for direction + code, or none.
  const TEntry* GetParseClass(const std::string& direction, uint16_t code) const;
  // The code of the first entry holding the class; 0 when it is not registered.
  uint16_t GetParseClassCode(std::type_index cls) const;
  const std::vector<TEntry>& Entries() const { return FEntries; }

  static std::string MakeKey(const std::string& direction, uint16_t code);

private:
  std::vector<TEntry> FEntries;
};

// The three registration groups, in their order.
void InitCheckOnlineParse(TParseManager& m);
void InitParseManager(TParseManager& m);  // file commands
void InitPropertyParse(TParseManager& m);
void RegisterAllParse(TParseManager& m);

// The registry of the runtime alive, or a built-in one with every registration
// when none is (the simulator and stand-alone tools build bodies without a runtime).
const TParseManager& CurrentParseRegistry();

inline uint16_t MakeCode(uint8_t code, uint8_t sub) { return static_cast<uint16_t>((code << 8) | sub); }
