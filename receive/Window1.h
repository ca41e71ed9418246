#pragma once

#include "base/Canvas.h"
#include "base/Settings.h"
#include "base/SingleWindow.h"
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
class DatabaseRecordsClass;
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
class Window1 : public QMainWindow {
    Q_OBJECT
public:
    // Size of the content area as designed, and the smallest it may become.
    static constexpr QSize kDesignSize{876, 710};
    static constexpr QSize kMinimumSize{876, 600};
    static constexpr QSize kMaximumSize{32000, 32000};
    // Height of the control panel above the image.
    static constexpr int kPanelHeight = 219;

    Window1(WindowCreation, const ReceiveWindowServices &services);
    ~Window1() override;

    // The open step: runs once, after the form is built and before the
    // window is shown. The controls' own open handlers run first.
    void Event_Open();

signals:
    // The "Sked" button asks for the schedule window.
    void scheduleWindowRequested();

public:
    // ---- Reception state ----------------------------------------------------
    // The reception runs in the window's reception session, which decides;
    // the window shows what it answers. These are the ways in for the
    // application and for tests.
    ReceptionSession &session() { return m_session; }
    ReceivedFax &receivedFax() { return m_session.fax(); }
    const ReceivedFax &receivedFax() const { return m_session.fax(); }
    SatelliteTracking &satellite() { return m_session.satellite(); }
    SavedImageBrowser &savedImages() { return m_savedImages; }
    InputState &audioInput() { return m_session.input(); }
    const SoundDeviceList &soundDevices() const { return m_soundDevices; }
    AudioFileDecoding &audioFile() { return m_session.audioFile(); }
    // A recorded file is being read, off the user-interface thread, before
    // its handover to the engine.
    bool readingAudioFile() const { return m_session.readingAudioFile(); }
    // Names and places saved images; its clock and fallback folder can be replaced.
    ImageSaver &imageSaver() { return m_session.imageSaver(); }
    // The broadcast chosen in a schedule, logged with the next saved fax
    // when so set; the Void button forgets it.
    void rememberBroadcastForLogging(const DatabaseRecordsClass &broadcast);
    // Shows a frequency in kHz in the frequency field, as if typed there.
    void setFrequencyText(const QString &text);
    const DatabaseRecordsClass *broadcastForLogging() const { return m_session.broadcastForLogging(); }
    // Between the Start and the Stop button.
    bool receptionStarted() const { return m_session.receptionStarted(); }
    // Whole-picture repaints the refresh still owes.
    int64_t owedRepaints() const { return m_forceInvalidate; }
    // Scale of the last picture paint.
    double drawRatio() const { return m_currentDrawRatio; }
    bool controlsHidden() const { return m_controlsHidden; }
    // A new phase offset, sent to the engine at once.
    void SetOffset(int64_t newOffset);

    // ---- Receiver links and satellite mode --------------------------------
    // The receiver links, which the window owns.
    ReceiverLinkDriver &receiverLinks() { return *m_links; }
    // Opens the link of the receiver-control choice and switches the others off.
    void InitSdrDxInterface();
    // Starts the engine's UDP audio listener for the sdrUNO choice.
    void InitAudioUDPInterface();
    // Sends one text (without its NUL) over the UDP text link.
    void SendSdrDxMessage(const QString &text);
    // Tunes the receiver to `kHz` in USB over the chosen link.
    void SetSdrDxFreq(double kHz);
    // Lists one "Streaming <i>" input per virtual receiver of the radio program.
    void NumberVRX(int64_t n);
    // One satellite position report of the radio program.
    void SetTheSatelliteDistance(int64_t distanceKm, double elevation, double latitude, double longitude,
                                 int64_t height, uint64_t timestamp);

    // ---- Control event handlers -----------------------------------------
    // Each is named after its control and event and bound in
    // Window1Bindings.cpp; the controls' help texts are their Qt tooltips
    // (ReceiveHelpTexts.cpp). Wheel, mouse-down and menu handlers answer
    // whether they handled the event.
    void SoundInputPopupMenu_Change();

    void InputGainSlider_ValueChanged();
    bool InputGainSlider_MouseWheel(int x, int y, int deltaX, int deltaY);

    void Timer1_Action();

    void FaxImageCanvas_Paint(QPainter &g);
    bool FaxImageCanvas_MouseWheel(int x, int y, int deltaX, int deltaY);

    void SpectrumCanvas_Paint(QPainter &g);
    bool SpectrumCanvas_ConstructContextualMenu(QMenu &base, int x, int y);
    bool SpectrumCanvas_ContextualMenuAction(QAction &hitItem);

    bool LabelSlant_MouseDown(int x, int y);

    void PushButton1_Action();
    void PushButton2_Action();
    void PushButton3_Action();
    void PushButton4_Action();
    void PushButton5_Action();
    void PushButton6_Action();

    void PushButton7_Action();
    void PushButton8_Action();
    void PushButton9_Action();
    void PushButton10_Action();
    void PushButton11_Action();
    void PushButton12_Action();

    void Timer2_Action();

    void ScrollBarVertical_ValueChanged();
    bool ScrollBarVertical_MouseWheel(int x, int y, int deltaX, int deltaY);

    void PushButtonZoomOut_Action();
    void PushButtonZoomIn_Action();
    void PushButtonClear_Action();

    void PopupMenuMode_Change();
    void PopupMenuIOC_Change();

    void CheckBoxAutoSave_Action();
    void CheckBoxAutoMode_Action();
    void CheckBoxInvert_Action();

    void SaveFormatPopupMenu_Change();

    void PushButtonSave_Action();
    void CheckBoxFreeRun_Action();
    void PushButtonStart_Action();
    void PushButtonStop_Action();

    void ScrollBarHorizontal_ValueChanged();

    void PushButton13_Action();
    void PushButton14_Action();

    void PopupMenuLPM_Change();
    void PopupMenuRotation_Change();

    void PushButtonSked_Action();
    void CheckBoxRangeCorrection_Action();
    void PushButtonZoomReset_Action();

    void PushButtonVoid_Action();
    // The frequency typed (or set by a schedule) goes to the session at once.
    void TextFieldFrequency_TextChange();

    void LabelDebugInfo_Open();

    // ---- Menu commands and window events ----------------------------------
    // Binds each menu command below to the menu item of its name.
    void AddMenuHandlers();
    // The window's step of the menu-enabling pass, while it is in front.
    void Event_EnableMenuItems();
    // The close request, also when the program quits; true keeps the window open.
    bool Event_CancelClose(bool quitting);

    // Each is named after its menu item and answers whether it carried the
    // command out.
    bool _EditCopyImage_Action();
    bool _FileSetImageSaveDirectory_Action();
    bool _FileDecodeAudioFile_Action();
    bool _ControlShiftLeft_Action();
    bool _ControlShiftLeftMore_Action();
    bool _ControlShiftLeftMost_Action(int64_t index);
    bool _ControlShiftRight_Action();
    bool _ControlShiftRightMore_Action();
    bool _ControlShiftRightMost_Action();
    bool _ControlSlantLeft_Action();
    bool _ControlSlantLeftMost_Action();
    bool _ControlSlantLeftMore_Action();
    bool _ControlSlantRight_Action();
    bool _ControlSlantRightMore_Action();
    bool _ControlSlantRightMost_Action();
    bool _ControlZoomIn_Action();
    bool _ControlZoomOut_Action();
    bool _FileSaveTimestampedImage_Action();
    bool _ControlStart_Action(int64_t index);
    bool _ControlStop_Action(int64_t index);
    bool _ControlClear_Action();
    bool _ControlAuto_Action();
    bool _ControlAutoSave_Action();
    bool _ControlFreeRun_Action();
    bool _ControlInvert_Action();
    bool _EditHideControls_Action();
    bool _FileStopDecodingAudioFile_Action();
    bool _EditZoomReset_Action();
    bool _EditViewSavedImages_Action();
    bool _EditViewNextSavedImage_Action();
    bool _EditViewPreviousSavedImage_Action();

    // ---- Saving received images and viewing saved ones --------------------
    // Adds the logbook entry when so set, then, with Auto and Auto Save on,
    // saves the decoded lines under their timestamped name. startTime:
    // seconds since 1904-01-01 UTC; 0 or less stands for now.
    void SaveCurrentFaxImageWithTimestampFilename(double startTime);
    // Draws the saved image being viewed; the canvas paint hands over to it
    // while saved images are being viewed.
    void PaintSavedImage(QPainter &g);

    // ---- Methods ---------------------------------------------------------
    // Sends the fax settings and shows the slant and offset they hold.
    void UpdateFaxSettings();
    void SetCustomFilter();
    void SetInputGainLevel(double gain);
    void ForceStartSoundInput();

    // ---- Sound input and recorded audio -----------------------------------
    // Lists the engine's devices as the input rows and chooses the stored input.
    void GetSoundDevices();
    // The stream rate reported by the radio program.
    void SetAudioStreamRate(int64_t rate);
    // Starts reading a recorded WAV file, which is handed to the engine once
    // read; `mode` goes to the engine unchanged.
    void DecodeAudioFile(const QString &path, int64_t mode);
    // The file read has been handed to the engine, or refused.
    void AudioFileHandedOver(const AudioFileHandover &handover);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // The form's controls, in creation order: the window's own; tests reach
    // them by their names, as the user does.
    QComboBox *SoundInputPopupMenu() const { return control<QComboBox>("SoundInputPopupMenu"); }
    QSlider *InputGainSlider() const { return control<QSlider>("InputGainSlider"); }
    QProgressBar *VolumeProgressBar() const { return control<QProgressBar>("VolumeProgressBar"); }
    QTimer *Timer1() const { return control<QTimer>("Timer1"); }
    Canvas *FaxImageCanvas() const { return control<Canvas>("FaxImageCanvas"); }
    QLabel *Label9() const { return control<QLabel>("Label9"); }
    QLabel *LabelMaxFreq() const { return control<QLabel>("LabelMaxFreq"); }
    Canvas *SpectrumCanvas() const { return control<Canvas>("SpectrumCanvas"); }
    QLabel *LabelSlant() const { return control<QLabel>("LabelSlant"); }
    QPushButton *PushButton1() const { return control<QPushButton>("PushButton1"); }
    QPushButton *PushButton2() const { return control<QPushButton>("PushButton2"); }
    QPushButton *PushButton3() const { return control<QPushButton>("PushButton3"); }
    QPushButton *PushButton4() const { return control<QPushButton>("PushButton4"); }
    QPushButton *PushButton5() const { return control<QPushButton>("PushButton5"); }
    QPushButton *PushButton6() const { return control<QPushButton>("PushButton6"); }
    QLabel *LabelOffset() const { return control<QLabel>("LabelOffset"); }
    QPushButton *PushButton7() const { return control<QPushButton>("PushButton7"); }
    QPushButton *PushButton8() const { return control<QPushButton>("PushButton8"); }
    QPushButton *PushButton9() const { return control<QPushButton>("PushButton9"); }
    QPushButton *PushButton10() const { return control<QPushButton>("PushButton10"); }
    QPushButton *PushButton11() const { return control<QPushButton>("PushButton11"); }
    QPushButton *PushButton12() const { return control<QPushButton>("PushButton12"); }
    QTimer *Timer2() const { return control<QTimer>("Timer2"); }
    QScrollBar *ScrollBarVertical() const { return control<QScrollBar>("ScrollBarVertical"); }
    QPushButton *PushButtonZoomOut() const { return control<QPushButton>("PushButtonZoomOut"); }
    QPushButton *PushButtonZoomIn() const { return control<QPushButton>("PushButtonZoomIn"); }
    QPushButton *PushButtonClear() const { return control<QPushButton>("PushButtonClear"); }
    QComboBox *PopupMenuMode() const { return control<QComboBox>("PopupMenuMode"); }
    QComboBox *PopupMenuIOC() const { return control<QComboBox>("PopupMenuIOC"); }
    QCheckBox *CheckBoxAutoSave() const { return control<QCheckBox>("CheckBoxAutoSave"); }
    QCheckBox *CheckBoxAutoMode() const { return control<QCheckBox>("CheckBoxAutoMode"); }
    QCheckBox *CheckBoxInvert() const { return control<QCheckBox>("CheckBoxInvert"); }
    QComboBox *SaveFormatPopupMenu() const { return control<QComboBox>("SaveFormatPopupMenu"); }
    QPushButton *PushButtonSave() const { return control<QPushButton>("PushButtonSave"); }
    QCheckBox *CheckBoxFreeRun() const { return control<QCheckBox>("CheckBoxFreeRun"); }
    QLabel *Label1() const { return control<QLabel>("Label1"); }
    QLabel *Label10() const { return control<QLabel>("Label10"); }
    QLabel *Label11() const { return control<QLabel>("Label11"); }
    QLabel *Label12() const { return control<QLabel>("Label12"); }
    QLabel *Label13() const { return control<QLabel>("Label13"); }
    QPushButton *PushButtonStart() const { return control<QPushButton>("PushButtonStart"); }
    QPushButton *PushButtonStop() const { return control<QPushButton>("PushButtonStop"); }
    QScrollBar *ScrollBarHorizontal() const { return control<QScrollBar>("ScrollBarHorizontal"); }
    QPushButton *PushButton13() const { return control<QPushButton>("PushButton13"); }
    QPushButton *PushButton14() const { return control<QPushButton>("PushButton14"); }
    QComboBox *PopupMenuLPM() const { return control<QComboBox>("PopupMenuLPM"); }
    QComboBox *PopupMenuRotation() const { return control<QComboBox>("PopupMenuRotation"); }
    QPushButton *PushButtonSked() const { return control<QPushButton>("PushButtonSked"); }
    QCheckBox *CheckBoxRangeCorrection() const { return control<QCheckBox>("CheckBoxRangeCorrection"); }
    QPushButton *PushButtonZoomReset() const { return control<QPushButton>("PushButtonZoomReset"); }
    QLineEdit *TextFieldFrequency() const { return control<QLineEdit>("TextFieldFrequency"); }
    QLabel *Label14() const { return control<QLabel>("Label14"); }
    QLabel *Label15() const { return control<QLabel>("Label15"); }
    QPushButton *PushButtonVoid() const { return control<QPushButton>("PushButtonVoid"); }
    QLabel *LabelDebugInfo() const { return control<QLabel>("LabelDebugInfo"); }

    // Building the form: the menu bar and the window's own design values,
    // then the controls, each with its design values before its events are bound.
    void Layout();
    void CreateControls();
    void setTabOrder(const std::vector<std::pair<int, QWidget *>> &tabStops);
    void TakeLinkReports();
    // Connects each control event to the handler of its name.
    void BindHandlers();
    template <class Sender, class Signal>
    void BindHandler(Sender *sender, Signal signal, const char *handlerName, void (Window1::*handler)());

    // The reception part of the open step.
    void OpenReception();
    // Fills every control that shows a setting from the settings, running no handler.
    void displaySettings();
    // The window's frame as the preferences keep it: the content area's
    // size at the window's position.
    QRect DisplayFrame() const;
    int MenuBarHeight() const;
    void SetDisplayFrame(const QRect &frame);
    // Shows what a step of the reception session answered.
    void Show(const ReceptionView &view);
    // Chooses an input row (-1 for none) and switches the engine to it.
    void ChooseSoundInput(int row);
    // Fills the input popup from the input rows, running no handler.
    void ShowSoundInputs();
    // The slant and offset labels, from the settings and the session.
    void ShowSlantAndOffset();
    DisplayOptions CurrentDisplayOptions() const;
    void SetZoom(double zoom);
    bool MoveByWheel(QAbstractSlider *control, int value, int deltaY);

    // Adjustments: each new slant factor or offset goes to the engine at
    // once; a button also asks the refresh for one whole-picture repaint.
    void SetSlant(double slantFactor);
    void SetSlantAndRepaint(double slantFactor);
    void SetOffsetAndRepaint(int64_t newOffset);
    // A menu toggle of a switch: flips the stored flag and shows it.
    void ToggleSwitch(bool &on);

    // The window's own action for the menu item of that name.
    QAction *MenuCommandAction(const char *itemName) const;

    template <typename Control> Control *control(const char *name) const
    {
        return findChild<Control *>(QLatin1String(name));
    }

    Settings &m_settings;
    EngineClient &m_engine;
    LogbookStore &m_logbook;
    std::function<bool()> m_quitting;
    std::unique_ptr<ControlEvents> m_events;
    std::unique_ptr<ReceiverLinkDriver> m_links;

    ReceptionSession m_session;
    SavedImageBrowser m_savedImages;
    SoundDeviceList m_soundDevices; // as the engine listed them when the window opened
    int64_t m_maxFreq = 0;          // Hz of the strongest spectrum column
    int64_t m_forceInvalidate = 0;
    int64_t m_refreshedLines = 0; // the line count at the last refresh
    int m_rotation = 0;           // the rotation popup's row: 0°, 90°, 180°, 270°
    QPoint m_scroll;              // the scroll bars' positions, in pixels of the turned picture
    double m_currentDrawRatio = 0.0;
    bool m_controlsHidden = false;
};

} // namespace rv
