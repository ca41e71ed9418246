#pragma once

#include "base/SingleWindow.h"
#include "base/WindowLife.h"
#include "base/settings/KiwiSettings.h"

#include <QMainWindow>

#include <memory>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace rv {

class ProcessRunner;
class RunningCommand;

// The KiwiSDR script window "KiwiSDR Python Sound Script": runs the user's
// KiwiSDR script for a frequency and shows, ten times a second, the newest
// lines it printed, as plain text. Its two controls edit a copy of the script
// settings, stored when the window closes (a run takes the settings, not the
// edits). One script runs at a time: a new run, the Stop button, closing
// the window and quitting the program end the one running, with everything
// it started.
class KiwiWindow : public QMainWindow {
    Q_OBJECT

public:
    // Lines of output shown; older ones scroll away.
    static constexpr int kShownLines = 7;

    KiwiWindow(WindowCreation, KiwiSettings &settings, ProcessRunner &processes);
    ~KiwiWindow() override;

    // Copies the settings into the edits and shows them.
    void openStep();
    // Builds the command for `kHz`, shows it and, when it is long enough, runs it.
    void init(double kHz);

    bool scriptIsRunning() const;

private:
    // Stores the edits into the settings and stops the script.
    void closeStep();
    // The form's controls: the window's own (tests reach them by name).
    QTimer *outputTimer = nullptr;
    QLabel *scriptOutputLabel = nullptr; // the script's output
    QLabel *scriptPathCaption = nullptr;
    QLabel *commandLineLabel = nullptr; // the command line
    QPlainTextEdit *scriptPathField = nullptr;
    QCheckBox *echoAudioBox = nullptr;
    QPushButton *stopButton = nullptr;

    // The script's output is shown at the next tick; its end disables Stop.
    void outputArrived();
    void scriptEnded();
    // Shows the script's new output.
    void outputTick();
    void stopClicked();
    // Each writes its control's change to the edits.
    void scriptPathEdited();
    void echoAudioToggled(bool echo);
    bool closeCommand();

    void createControls();
    void bindHandlers();
    void addMenuCommands();
    void stopScript();

    KiwiSettings &m_settings;
    KiwiSettings m_edits; // the script settings as edited since the window opened
    ProcessRunner &m_processes;
    std::unique_ptr<RunningCommand> m_shell;
    bool m_newOutput = false;
    WindowLife m_life;
};

} // namespace rv
