#pragma once

#include "base/SingleWindow.h"
#include "base/WindowLife.h"

#include <QMainWindow>
#include <QString>

#include <functional>

class QPlainTextEdit;
class QTimer;

namespace rv {

class EngineClient;

// The log window "SysLog": once a second it appends the decoding engine's new
// log text to a plain-text view that keeps only the newest lines. No command
// opens it. Window number 0 of the placement memory.
class SyslogWindow : public QMainWindow {
    Q_OBJECT

public:
    // The view keeps at most this many lines and characters; older text is dropped.
    static constexpr int kMaxLines = 5000;
    static constexpr int kMaxCharacters = 200000;

    // `windows` keeps its place, `engine` gives the log text, `quitting`
    // tells whether the application is quitting.
    SyslogWindow(WindowCreation, WindowSettings &windows, EngineClient &engine, std::function<bool()> quitting);

    // Goes back to the saved frame of window number 0 and sets its open flag.
    void openStep();

private:
    // The form's controls: the window's own (tests reach them by name).
    QPlainTextEdit *logText = nullptr;
    QTimer *logTimer = nullptr;

    // The log pump: appends the text the engine gathered since the last call.
    void logTick();
    void appendLogText(const QString &text);
    void dropOldestText();

    EngineClient &m_engine;
    WindowLife m_life;
};

} // namespace rv
