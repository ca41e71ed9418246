#include "base/Guarded.h"

#include "base/Log.h"

#include <exception>

namespace rv {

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
