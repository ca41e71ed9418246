#pragma once

#include <functional>

namespace rv {

// Runs one event, timer, menu or socket handler so that nothing it throws
// unwinds through Qt's event loop (which is not exception-safe): the exception
// ends the handler and becomes a warning of the "rivadur.app" category.
// Returns false when the handler threw.
bool runGuarded(const char *handlerName, const std::function<void()> &handler);

} // namespace rv
