/*
 * Keeps one process-wide handler observer and runs handlers inside a try block that turns any
 * exception into an lcApp warning. runHandler shows the name to the observer, then hands over to
 * runGuarded.
 */
#include "base/Guarded.h"

#include "base/Log.h"

#include <exception>
#include <utility>

namespace rv {

namespace {
HandlerObserver &observerSlot()
{
    // A function-local static exists on first use, whatever order static objects are built in.
    static HandlerObserver observer;
    return observer;
}
} // namespace

HandlerObserver setHandlerObserver(HandlerObserver observer)
{
    return std::exchange(observerSlot(), std::move(observer));
}

bool runHandler(const char *handlerName, const std::function<void()> &handler)
{
    if (const HandlerObserver &observer = observerSlot())
        observer(handlerName);
    return runGuarded(handlerName, handler);
}

bool runGuarded(const char *handlerName, const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception &error) {
        qCWarning(lcApp, "%s: %s", handlerName, error.what());
    } catch (...) {
        qCWarning(lcApp, "%s: unknown exception", handlerName);
    }
    return false;
}

} // namespace rv
