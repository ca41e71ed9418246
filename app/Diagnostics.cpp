/*
 * A function-local static holds the single listener. write forwards to it only when one is set,
 * and runGuarded turns any exception from a handler into one line through write.
 */
#include "app/Diagnostics.h"

#include <exception>

namespace rv {

namespace {
Diagnostics::Listener &listenerSlot()
{
    // A function-local static is built on first use, whatever order files are initialised in.
    static Diagnostics::Listener listener;
    return listener;
}
} // namespace

void Diagnostics::write(const QString &text)
{
    if (const auto &listener = listenerSlot())
        listener(text);
}

Diagnostics::Listener Diagnostics::setListener(Listener listener)
{
    return std::exchange(listenerSlot(), std::move(listener));
}

bool runGuarded(const char *handlerName, const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception &error) {
        // Example: a handler "onTimer" throwing std::runtime_error("bad") writes "onTimer: bad".
        Diagnostics::write(QStringLiteral("%1: %2").arg(QLatin1String(handlerName), QString::fromUtf8(error.what())));
    } catch (...) {
        Diagnostics::write(QStringLiteral("%1: unknown exception").arg(QLatin1String(handlerName)));
    }
    return false;
}

} // namespace rv
