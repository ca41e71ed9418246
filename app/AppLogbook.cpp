// The application object's logbook: the store, made on first use, its
// opening at start-up, what it keeps at quit and its window.
#include "app/App.h"

#include "logbook/LogbookWindow.h"

namespace rv {

LogbookStore &App::logbook()
{
    if (!m_logbook)
        m_logbook = std::make_unique<LogbookStore>();
    return *m_logbook;
}

void App::openLogbookStore()
{
    logbook().openLogbookStore();
}

void App::keepLogbookEntriesForQuit()
{
    if (!m_logbook)
        return;
    // The store writes the text to the log itself.
    const QString text = m_logbook->keepWaitingEntriesForQuit();
    if (!text.isEmpty())
        tellUnlessQuitUnattended(text);
}

LogbookWindow &App::logbookWindow()
{
    return singleWindow<LogbookWindow>(
        LogbookWindowServices{logbook(), m_settings.windows, [this] { return isQuitting(); }});
}

} // namespace rv
