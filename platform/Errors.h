#pragma once
// The errors a command can end with. Each carries the German text that the
// standard error box shows; callers catch EKorvellaError (or std::exception).
#include <stdexcept>
#include <string>

class EKorvellaError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A plane, bitmap or list that cannot be allocated.
class EOutOfMemory : public EKorvellaError {
 public:
  EOutOfMemory() : EKorvellaError("Zu wenig Arbeitsspeicher") {}
  // With what did not fit, e.g. the picture's size.
  explicit EOutOfMemory(const std::string& detail) : EKorvellaError("Zu wenig Arbeitsspeicher: " + detail) {}
};

// A text that is not a number.
class EConvertError : public EKorvellaError {
 public:
  using EKorvellaError::EKorvellaError;
};

// An index outside an object list.
class EListError : public EKorvellaError {
 public:
  explicit EListError(int index)
      : EKorvellaError("Listenindex überschreitet das Maximum (" + std::to_string(index) + ")") {}
};

// A file that is not a readable bitmap.
class EInvalidGraphic : public EKorvellaError {
 public:
  EInvalidGraphic() : EKorvellaError("Bitmap ist ungültig") {}
  explicit EInvalidGraphic(const std::string& reason) : EKorvellaError("Bitmap ist ungültig: " + reason) {}
};

// A file that cannot be created (saving a picture).
class EFCreateError : public EKorvellaError {
 public:
  explicit EFCreateError(const std::string& path)
      : EKorvellaError("Datei " + path + " kann nicht erstellt werden") {}
};

// A settings file the file system refuses to write.
class EIniFileException : public EKorvellaError {
 public:
  explicit EIniFileException(const std::string& path)
      : EKorvellaError("In " + path + " kann nicht geschrieben werden") {}
};
