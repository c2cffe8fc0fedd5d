#pragma once
// Temporary files that an interrupt (Ctrl-C, a terminated batch job) removes,
// so that an interrupted run leaves no half-written file beside its output.
#include <string>

// From now on until KeepOnInterrupt, SIGINT, SIGTERM and SIGHUP remove the
// file before the program ends as the signal would have ended it. A signal
// the program ignores or handles itself is left as it is.
void RemoveOnInterrupt(const std::string& path);
void KeepOnInterrupt(const std::string& path);
