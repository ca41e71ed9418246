// The application object's logbook: the store, made on first use, and its opening at start-up.
#include "app/App.h"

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

} // namespace rv
