#pragma once
// Decoding libraries (libpng, libtiff) print their own complaint straight to
// file descriptor 2 before the reader fails; the command line promises one
// line of error, and that line carries the reader's reason already. While any
// thread is inside such a library call, and only then, descriptor 2 points at
// /dev/null, so every message of our own goes through WriteStderr, which
// waits until it points back.
#include <string>

class TQuietStderr {
 public:
  TQuietStderr();
  ~TQuietStderr();
  TQuietStderr(const TQuietStderr&) = delete;
  TQuietStderr& operator=(const TQuietStderr&) = delete;
};

// Writes and flushes text on standard error. On a thread that is decoding
// the text is dropped, as a library's would be.
void WriteStderr(const std::string& text);
