// The application object's logbook: the store, made on first use, its
// opening at start-up and its window.
#include "app/App.h"

#include "logbook/WindowLoggings.h"

namespace rv {

LogbookStore &App::logbook()
{
    if (!m_logbook)
        m_logbook = std::make_unique<LogbookStore>();
    return *m_logbook;
}

void App::DatabaseOpen()
{
    logbook().DatabaseOpen();
}

WindowLoggings &App::loggingWindow()
{
    return singleWindow<WindowLoggings>(
        LoggingsWindowServices{logbook(), m_settings.windows, [this] { return isQuitting(); }});
}

} // namespace rv
