#pragma once

#include "base/Canvas.h"
#include "base/Settings.h"
#include "base/SingleWindow.h"
#include "base/WindowLife.h"
#include "receive/FaxImageView.h"
#include "reception/ReceptionSession.h"
#include "reception/SavedImageBrowser.h"

#include <QByteArray>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPoint>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

class QAction;
class QMenu;
class QPainter;

namespace rv {

class ControlEvents;
struct ReceiveControl;
class LogbookRecord;
class EngineClient;
class LogbookStore;
class ReceiverLinkDriver;

// What the receive window needs of the rest of the program.
struct ReceiveWindowServices {
    Settings &settings;
    EngineClient &engine;
    LogbookStore &logbook;
    std::function<bool()> quitting{}; // whether the application is quitting (never, when empty)
};

// The receive window, the program's main window: the picture being received,
// the input spectrum and every reception control. Its receive state is
// private, kept in plain reception classes it owns and calls; other code
// reaches it through the named operations below. There is one at a time,
// made by the application's accessor.
class ReceiveWindow : public QMainWindow {
    Q_OBJECT
public:
    // Size of the content area as designed, and the smallest it may become.
    static constexpr QSize kDesignSize{876, 710};
    static constexpr QSize kMinimumSize{876, 600};
    static constexpr QSize kMaximumSize{32000, 32000};
    // Height of the control panel above the image.
    static constexpr int kPanelHeight = 219;

    ReceiveWindow(WindowCreation, const ReceiveWindowServices &services);
    ~ReceiveWindow() override;

    // The open step: runs once, after the form is built and before the
    // window is shown. The controls' own open handlers run first.
    void openStep();

signals:
    // The "Sked" button asks for the schedule window.
    void scheduleWindowRequested();

public:
    // ---- What the program asks of the window ------------------------------
    // The broadcast chosen in a schedule, logged with the next saved fax
    // when so set; the Void button forgets it.
    void rememberBroadcastForLogging(const LogbookRecord &broadcast);
    // Shows a frequency in kHz in the frequency field, as if typed there.
    void setFrequencyText(const QString &text);
    // Tunes the receiver to `kHz` in USB over the chosen link.
    void tuneReceiver(double kHz);
    // Sends the fax settings and shows the slant and offset they hold.
    void applyFaxSettings();
    void applyCustomFilter();
    // Opens the link of the receiver-control choice and switches the others off.
    void openReceiverLink();
    // Starts the engine's UDP audio listener for the sdrUNO choice.
    void openAudioStream();

    // ---- What the window shows -------------------------------------------------
    // The input devices as the engine listed them; empty until the list comes.
    const SoundDeviceList &soundDevices() const { return m_session.input().devices(); }
    // A recorded file is being read, off the user-interface thread, before
    // its handover to the engine.
    bool readingAudioFile() const { return m_session.audioFile().reading(); }
    // The broadcast to be logged with the next saved fax, if any.
    const LogbookRecord *broadcastForLogging() const { return m_session.broadcastForLogging(); }
    // Between the Start and the Stop button.
    bool receptionStarted() const { return m_session.receptionStarted(); }
    // From a detected fax start until its phasing lines have been examined;
    // the title says Phasing only while those lines arrive, and a recording
    // can bring them all before the status ticks have looked at them.
    bool phasingUnderWay() const { return m_session.fax().phasing.faxHasStarted; }
    // Whole-picture repaints the refresh still owes.
    int64_t owedRepaints() const { return m_owedRepaints; }
    // Scale of the last picture paint.
    double drawRatio() const { return m_currentDrawRatio; }
    bool controlsHidden() const { return m_controlsHidden; }

private:
    // The control table names the controls' members and handlers.
    friend const std::vector<ReceiveControl> &receiveControls();

private Q_SLOTS:
    // ---- Control event handlers -----------------------------------------
    // Each says what its control's event does and is bound to the event by
    // the control's row of the control table (ReceiveControlTable.cpp),
    // which also holds the control's help text, its Qt tooltip. Wheel,
    // mouse-down and menu handlers answer whether they handled the event.
    // They are the window's slots, and only they, so that a test finds a
    // handler that no row binds any more (ReceiveWindowFormTest).
    void soundInputChosen();

    void inputGainMoved();
    bool inputGainWheeled(int x, int y, int deltaX, int deltaY);

    void statusTick();

    void paintFaxImage(QPainter &g);
    bool faxImageWheeled(int x, int y, int deltaX, int deltaY);

    void paintSpectrum(QPainter &g);
    bool buildSpectrumMenu(QMenu &base, int x, int y);
    bool spectrumMenuChosen(QAction &hitItem);

    bool copySlantText(int x, int y);

    void slantRightALittle();
    void slantRight();
    void slantRightALot();
    void slantLeftALittle();
    void slantLeft();
    void slantLeftALot();

    void shiftRightALittle();
    void shiftRight();
    void shiftRightALot();
    void shiftLeftALittle();
    void shiftLeft();
    void shiftLeftALot();

    void refreshTick();

    void scrolledVertically();
    bool verticalScrollWheeled(int x, int y, int deltaX, int deltaY);

    void zoomOutClicked();
    void zoomInClicked();
    void clearClicked();

    void modeChosen();
    void iocChosen();

    void autoSaveToggled();
    void autoModeToggled();
    void invertToggled();

    void saveFormatChosen();

    void saveClicked();
    void freeRunToggled();
    void startClicked();
    void stopClicked();

    void scrolledHorizontally();

    void resetSlant();
    void resetOffset();

    void lpmChosen();
    void rotationChosen();

    void openSchedule();
    void rangeCorrectionToggled();
    void zoomResetClicked();

    void clearFrequency();
    // The frequency typed (or set by a schedule) goes to the session at once.
    void frequencyEdited();

    void clearDebugInfo();

private:
    // ---- Menu commands and window events ----------------------------------
    // Binds each menu command below to the menu item of its name.
    void addMenuCommands();
    // The window's step of the menu-enabling pass, while it is in front.
    void enableMenuItems();
    // The close step, also when the program quits.
    void closeStep(bool quitting);

    // Each is named after its menu item and answers whether it carried the
    // command out.
    bool copyImageCommand();
    bool chooseSaveFolderCommand();
    bool decodeAudioFileCommand();
    bool shiftLeftCommand();
    bool shiftLeftMoreCommand();
    bool shiftLeftMostCommand(int64_t index);
    bool shiftRightCommand();
    bool shiftRightMoreCommand();
    bool shiftRightMostCommand();
    bool slantLeftCommand();
    bool slantLeftMostCommand();
    bool slantLeftMoreCommand();
    bool slantRightCommand();
    bool slantRightMoreCommand();
    bool slantRightMostCommand();
    bool zoomInCommand();
    bool zoomOutCommand();
    bool saveTimestampedImageCommand();
    bool startCommand(int64_t index);
    bool stopCommand(int64_t index);
    bool clearCommand();
    bool autoModeCommand();
    bool autoSaveCommand();
    bool listSoundDevicesCommand();
    bool freeRunCommand();
    bool invertCommand();
    bool hideControlsCommand();
    bool stopDecodingAudioFileCommand();
    bool zoomResetCommand();
    bool viewSavedImagesCommand();
    bool viewNextSavedImageCommand();
    bool viewPreviousSavedImageCommand();

    // ---- Viewing saved images -----------------------------------------------
    // Draws the saved image being viewed; the canvas paint hands over to it
    // while saved images are being viewed.
    void paintSavedImage(QPainter &g);

    // ---- Reception adjustments ------------------------------------------------
    // A new phase offset, sent to the engine at once.
    void setOffset(int64_t newOffset);
    void setInputGainLevel(double gain);

    // ---- Reports of the receiver links ---------------------------------------
    // Sends one text (without its NUL) over the UDP text link.
    void sendSdrDxText(const QString &text);
    // Lists one "Streaming <i>" input per virtual receiver of the radio program.
    void listVirtualReceivers(int64_t n);
    // One satellite position report of the radio program.
    void takeSatellitePosition(const SatellitePosition &position);

    // ---- Sound input and recorded audio -----------------------------------
    // The input rows: the streaming inputs now, the engine's devices once
    // listed; the stored input is chosen as soon as it has a row.
    void listSoundDevices();
    // The stream rate reported by the radio program.
    void setAudioStreamRate(int64_t rate);
    // Starts reading a recorded WAV file, which is handed to the engine once
    // read; `mode` goes to the engine unchanged.
    void decodeAudioFile(const QString &path, int64_t mode);

    // The controls the window's code uses, in creation order, kept as
    // createControls makes them from the control table (ReceiveControlTable.cpp);
    // tests reach every control by its object name, as the user does.
    QComboBox *soundInputPopup = nullptr;
    QSlider *inputGainSlider = nullptr;
    QProgressBar *inputLevelBar = nullptr;
    Canvas *faxImageCanvas = nullptr;
    QLabel *maxFrequencyLabel = nullptr;
    Canvas *spectrumCanvas = nullptr;
    QLabel *slantLabel = nullptr;
    QLabel *offsetLabel = nullptr;
    QScrollBar *verticalScrollBar = nullptr;
    QPushButton *zoomOutButton = nullptr;
    QPushButton *zoomInButton = nullptr;
    QPushButton *clearButton = nullptr;
    QComboBox *modePopup = nullptr;
    QComboBox *iocPopup = nullptr;
    QCheckBox *autoSaveBox = nullptr;
    QCheckBox *autoModeBox = nullptr;
    QCheckBox *invertBox = nullptr;
    QComboBox *saveFormatPopup = nullptr;
    QPushButton *saveButton = nullptr;
    QCheckBox *freeRunBox = nullptr;
    QPushButton *startButton = nullptr;
    QPushButton *stopButton = nullptr;
    QScrollBar *horizontalScrollBar = nullptr;
    QComboBox *lpmPopup = nullptr;
    QComboBox *rotationPopup = nullptr;
    QCheckBox *rangeCorrectionBox = nullptr;
    QLineEdit *frequencyField = nullptr;
    QLabel *debugInfoLabel = nullptr;

    // Building the form: the menu bar and the window's own design values,
    // then the controls, each with its design values before its events are bound.
    void layOutWindow();
    void createControls();
    void takeLinkReports();
    // Connects each control event to its handler, as the control table says.
    void bindHandlers();
    void bindChange(const ReceiveControl &row, QObject *control);
    void bindControlEvents(const ReceiveControl &row, QWidget *control);

    // The reception part of the open step.
    void openReception();
    // Fills every control that shows a setting from the settings, running no handler.
    void displaySettings();
    // The window's frame as the preferences keep it: the content area's
    // size at the window's position.
    QRect displayFrame() const;
    int menuBarHeight() const;
    void setDisplayFrame(const QRect &frame);
    // Shows what a step of the reception session answered.
    void showView(const ReceptionView &view);
    // Fills the input popup from the input rows, running no handler.
    void showSoundInputs();
    // The slant and offset labels, from the settings and the session.
    void showSlantAndOffset();
    DisplayOptions currentDisplayOptions() const;
    void setZoom(double zoom);
    bool moveByWheel(QAbstractSlider *control, int value, int deltaY);

    // Adjustments: each new slant factor or offset goes to the engine at
    // once; a button also asks the refresh for one whole-picture repaint.
    void setSlant(double slantFactor);
    void setSlantAndRepaint(double slantFactor);
    void setOffsetAndRepaint(int64_t newOffset);
    // A menu toggle of a switch: flips the stored flag and shows it.
    void toggleSwitch(bool &on);

    // The window's own action for the menu item of that name.
    QAction *menuCommandAction(const char *itemName) const;

    template <typename Control> Control *control(const char *name) const
    {
        return findChild<Control *>(QLatin1String(name));
    }

    Settings &m_settings;
    WindowLife m_life;
    std::unique_ptr<ControlEvents> m_events;
    std::unique_ptr<ReceiverLinkDriver> m_links;

    ReceptionSession m_session;
    SavedImageBrowser m_savedImages;
    int64_t m_maxFreq = 0; // Hz of the strongest spectrum column
    int64_t m_owedRepaints = 0;
    int64_t m_refreshedLines = 0; // the line count at the last refresh
    int m_rotationRow = 0;        // the rotation popup's row: 0°, 90°, 180°, 270°
    QPoint m_scroll;              // the scroll bars' positions, in pixels of the turned picture
    double m_currentDrawRatio = 0.0;
    bool m_controlsHidden = false;
};

} // namespace rv
