#pragma once
// Exceptions of the core. Device layers report result codes instead; these are
// for conversion and file errors, which reach the caller's error box.
#include <stdexcept>
#include <string>

class EKVError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A text that should be a number, date, address … is not.
class EConvertError : public EKVError {
public:
  using EKVError::EKVError;
};

// A file cannot be read, parsed or written.
class EFileError : public EKVError {
public:
  using EKVError::EKVError;
};
