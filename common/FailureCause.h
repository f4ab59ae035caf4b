#pragma once

#include <QString>

class QFileDevice;

// The causes of failures in the operator's words: a message box names what went wrong
// (no room on the disk, no permission, a name too long), never a library's English text.
// Each cause is a lower-case phrase that a message completes: "…: нет места на диске".
namespace common {

// A failed system call's error number (errno).
QString systemErrorCause(int error);

// A failed operation on `file`. `error` is errno as it stood right after the failing call
// (0 when not known); when it names no cause, the kind of the file's error is said.
QString fileErrorCause(const QFileDevice &file, int error);

// A failed SQLite call: its extended result code, and for a file that cannot be opened or
// read or written the system's error number behind it (0 when not known).
QString sqliteErrorCause(int extendedCode, int systemError);

} // namespace common
