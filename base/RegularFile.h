#pragma once

#include <QString>

#include <optional>

namespace rv {

// Whether a file the program reads may be opened. A FIFO, a device, a socket
// or a folder in a file's place is refused without being opened: opening a
// FIFO waits for a writer that may never come, and opening a device acts on
// it. Answers the refusal, a text that names the path, or nothing when the
// path is a regular file (links followed) or nothing is there (the open then
// says why).
std::optional<QString> refusalToRead(const QString &path);

} // namespace rv
