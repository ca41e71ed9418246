#pragma once

#include <QString>

#include <functional>
#include <utility>

namespace rv {

// The program-wide sink for diagnostic lines. By default it discards what it
// is given; a test can install a listener to see the lines.
class Diagnostics {
public:
    using Listener = std::function<void(const QString &)>;

    static void write(const QString &text);
    // Installs a listener (an empty one restores discarding); returns the previous one.
    static Listener setListener(Listener listener);
};

// Runs one event, timer or menu handler so that nothing it throws unwinds
// through Qt: the exception ends the handler and is reported to the sink.
// Returns false when the handler threw.
bool runGuarded(const char *handlerName, const std::function<void()> &handler);

} // namespace rv
