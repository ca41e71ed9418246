#pragma once

#include <functional>

namespace rv {

// Runs one event, timer, menu or socket handler so that nothing it throws
// unwinds through Qt's event loop (which is not exception-safe): the exception
// ends the handler and becomes a warning of the "rivadur.app" category.
// Returns false when the handler threw.
bool runGuarded(const char *handlerName, const std::function<void()> &handler);

// The same for a window's own handlers (control events, menu commands, open,
// close and enabling steps), named after their control and event; an observer
// sees each name before its handler runs. Tests use it to check which handler
// an event reaches.
bool runHandler(const char *handlerName, const std::function<void()> &handler);

using HandlerObserver = std::function<void(const char *handlerName)>;
// Installs an observer (an empty one removes it); returns the previous one.
HandlerObserver setHandlerObserver(HandlerObserver observer);

} // namespace rv
