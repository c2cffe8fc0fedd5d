#pragma once
// File names are the bytes the system knows them by. A name that is not valid
// UTF-8 (a Latin-1 "bild_\xe4.bmp") does not survive a trip through QString,
// so files are opened by their bytes and only then handed to Qt.
#include <QFile>
#include <string>

// The running program file's full path, or empty when the system cannot say.
std::string RunningProgramFilePath();

// The folder part of a path up to and including its last '/', or empty.
std::string DirectoryOf(const std::string& path);

enum class TOpenResult { Opened, Missing, NotRegular, Failed };

// Opens an existing regular file for reading into file. A folder, pipe or
// device is NotRegular and is never read from (a pipe would block).
TOpenResult OpenRegularFile(const std::string& path, QFile& file, bool unbuffered = true);

// What a path that is no regular file is, for messages: "ein Ordner",
// "eine Pipe (FIFO)", "ein Gerät" ...; empty for a regular or missing file.
std::string FileKindText(const std::string& path);

// The same check on a descriptor opened read-only, blocking: the descriptor
// (the caller closes it), or -1 with the result and, where a call failed,
// its errno in error.
int OpenRegularDescriptor(const std::string& path, TOpenResult& result, int& error);

// A path for Qt's file dialogs and captions, and back.
QString FileNameText(const std::string& path);
std::string FileNameBytes(const QString& name);
