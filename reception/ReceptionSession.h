#pragma once

#include "base/Settings.h"
#include "reception/AudioFileDecoder.h"
#include "reception/ImageSaver.h"
#include "reception/ReceivedFax.h"
#include "reception/SatelliteMode.h"
#include "reception/SoundDeviceListing.h"
#include "reception/SoundInputs.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace rv {

class LogbookRecord;
class EngineClient;
class LogbookStore;
class ReceiveBuffers;

// What the window knows that a status tick needs.
struct TickContext {
    int64_t spectrumColumns = 0; // width of the spectrum display in pixels
    int64_t savedImageCount = 0; // saved images being viewed in place of the picture
    int64_t savedImageIndex = 0;
};

// What the receive window must show after a step of the reception session.
struct ReceptionView {
    QString title;                     // the status line; empty: leave it as it is
    std::optional<int64_t> inputLevel; // the input level meter, 0 to 32767
    bool spectrumFetched = false;      // a new spectrum frame waits to be drawn
    bool scrollToTop = false;          // a fax begins: back to the top of the picture
    bool repaintPicture = false;       // the picture changed
    bool phaseCorrected = false;       // phasing moved the picture: one whole repaint owed
    QStringList messages;              // for the user, one box each
    QImage clipboard;                  // a saved picture that the settings want on the clipboard
    bool inputRowsChanged = false;     // the input rows, or the row chosen, changed

    // Adds what a later step asks for.
    void add(const ReceptionView &later);
};

// What a reception session needs of its window: where to show what it
// answers outside the steps the window asks for (the device list that comes
// in, a recorded file handed over), and the link to the radio program.
struct SessionWindow {
    std::function<void(const ReceptionView &)> show = [](const ReceptionView &) {};
    SoundInputs::SendText sendToReceiver = [](const QString &) {};
    int deviceListingLimitMs = SoundDeviceListing::kTimeLimitMs;
};

// One reception as the receive window drives it, without the window: the
// fax being received and its phasing, the satellite track, where the audio
// comes from and the recorded file being decoded. It owns the status tick
// (what to poll, in what order, when to phase, save, log and begin the next
// fax), the Start, Stop and Save commands and the fax settings sent to the
// engine. Every decision reads the settings, never a control; each step
// answers what the window must show.
class ReceptionSession {
public:
    // `imageSaver` names and places the saved images: its clock and fallback
    // folder are the system's unless a test gives its own.
    ReceptionSession(Settings &settings, EngineClient &engine, LogbookStore &logbook, SessionWindow window = {},
                     ImageSaver imageSaver = ImageSaver());
    ~ReceptionSession();
    ReceptionSession(const ReceptionSession &) = delete;
    ReceptionSession &operator=(const ReceptionSession &) = delete;

    // ---- Open -------------------------------------------------------------
    // The raw line buffer and the spectrum blocks; starts the engine's
    // decoding into the raw lines (once per process).
    void attachBuffers(ReceiveBuffers &buffers);
    // The decode bitmap; hands it to the engine (once per process).
    void attachBitmap(ReceiveBuffers &buffers);

    // ---- The status tick --------------------------------------------------
    // One tick: the input level, the spectrum, the line count and status
    // text, the sound input kept recording, a new start in Auto mode, the title (and phasing), a finished fax
    // (logged and saved), then the satellite step. The engine reports a start
    // only once its fax is in the buffers, and keeps a finished fax there
    // until its finish has been read, so a start and a finish read in one
    // tick belong to one fax: the start is read first, and the finish only
    // once phasing has examined the phasing lines of that start, so that a
    // fax the engine decoded whole between two ticks (a recording, a busy
    // machine) is saved phased. A fax that ends as the next begins is still
    // saved before the next start resets phasing: the engine reports that
    // start only after the finish has been read.
    ReceptionView tick(const TickContext &context);

    // ---- Commands ---------------------------------------------------------
    // Start: the engine begins a picture at once, without waiting for a start
    // signal (a picture that is not saved automatically when it ends). Start
    // and Stop end the phasing of the fax before.
    ReceptionView start();
    void stop();
    void clear();
    // Save: the picture so far, named by the start of the current fax; says
    // why when nothing could be saved.
    ReceptionView saveNow();
    // Between Start and Stop.
    bool receptionStarted() const { return m_faxModeStarted; }

    // ---- Fax settings -----------------------------------------------------
    // Repairs and sends the whole settings tuple with the current offset.
    void applyFaxSettings();
    // A new phase offset, sent at once.
    void setOffset(int64_t offset);
    // Sends the lines per minute.
    void sendLinesPerMinute();
    void applyCustomFilter();
    void setOutputVolume(double volume);
    // The stored settings take effect as the window opens: the settings
    // tuple and the lines per minute.
    void applyStoredSettings();

    // ---- Saving -----------------------------------------------------------
    // Adds the logbook entry when so set, then, with Auto and Auto Save on,
    // saves the decoded lines of a picture that finished at `finishTime`
    // (seconds since 1904-01-01 UTC; 0 or less stands for now) under their
    // timestamped name. The entry runs from the picture's start, where one is
    // known, to its finish.
    ReceptionView saveWithTimestamp(double finishTime);
    // Writes the decoded lines to `path`; nothing when fewer than 2 lines were
    // decoded, else how the write went. The picture goes to `clipboard` when so set.
    std::optional<AtomicWriteResult> saveFaxImage(const QString &path, QImage &clipboard);
    // The broadcast chosen in a schedule, logged with the next saved fax when so set.
    void rememberBroadcastForLogging(const LogbookRecord &broadcast);
    void forgetBroadcastForLogging() { m_lastClickedSked.reset(); }
    const LogbookRecord *broadcastForLogging() const { return m_lastClickedSked.get(); }
    // The tuned frequency in kHz as typed: named in saved files and logged.
    void setFrequencyText(const QString &text) { m_frequencyText = text; }
    const QString &frequencyText() const { return m_frequencyText; }

    // ---- Satellite mode ---------------------------------------------------
    // The open step: no position report has come yet.
    void awaitSatelliteReports() { m_satellite.awaitReports(); }
    // A position report of the radio program.
    void takeSatellitePosition(const SatellitePosition &position);
    // The automatic start and stop by elevation, once per tick in satellite mode.
    ReceptionView stepSatelliteMode();
    // A satellite reception starts: its start time is taken and its track emptied.
    void markSatelliteFaxStart();
    // Appends the position trailer to an image just saved; answers whether it was appended.
    bool appendSatelliteTrack(const QString &savedImagePath);

    // ---- Sound input --------------------------------------------------------
    // The open step: the stream rate and the streaming row, a stored stream
    // taken up at once, and the sound devices listed off this thread. The
    // stored device is taken up when the list comes; a list that does not
    // come within the time limit is said, and taken up whenever it comes.
    ReceptionView openInput();
    // The user asks for the sound devices again (one plugged in, a sound
    // server started since): listed off this thread, the choice kept by name
    // when the list comes. False while a listing is under way.
    bool listDevicesAgain();
    // The user's choice of an input row (-1 for none): the engine is switched to it.
    ReceptionView chooseInput(int row);
    // A stream rate reported by the radio program.
    void streamRateReported(int64_t rate);
    // The radio program's virtual receivers: one streaming row each, the
    // stored receiver chosen once it has one, the first row when the stream
    // chosen has gone.
    ReceptionView virtualReceiversReported(int64_t count);
    // Sends the gain of the chosen input.
    void setInputGain(double gain);
    // What stops the stream chosen, for the radio program; empty with a device chosen.
    QString streamStopText() const;
    const InputState &input() const { return m_input; }
    // The devices as the engine listed them; empty until the list comes.
    const SoundDeviceList &soundDevices() const { return m_soundDevices; }
    bool listingSoundDevices() const { return m_deviceListing.underWay(); }

    // ---- Recorded audio ---------------------------------------------------
    // The file read is handed over, or refused, off this thread: its message,
    // if any, goes to the window's `show`.
    // Starts reading a recorded WAV file, handed to the engine once read.
    // False while another file is still being read.
    bool decodeAudioFile(const QString &path, int64_t mode);
    // The reader's result has come back; answers a message for the user, if any.
    QString audioFileHandedOver(const AudioFileHandover &handover);
    // Abandons the file being read or decoded; what is decoded stays, and the
    // phasing of its fax ends.
    void stopDecodingAudioFile();
    // Progress of the file being decoded in percent; 0 once it is done.
    double audioFileProgress();
    // A recorded file is being read, off the user-interface thread, before its
    // handover. It stays so until the session has taken the reader's result.
    bool readingAudioFile() const { return m_readingAudioFile; }
    // From the handover until the engine reports the file done, or it is stopped.
    bool decodingAudioFile() const { return m_audioFile.active; }

    // ---- State ------------------------------------------------------------
    const ReceivedFax &fax() const { return m_fax; }
    const SatelliteTracking &satellite() const { return m_satellite; }
    std::span<const double> spectrum() const { return m_spectrumDb; }
    std::span<const double> spectrumAverage() const { return m_spectrumDbAverage; }

private:
    // Who asked for a save: the user is told when nothing was saved.
    enum class SaveAsk { Automatic, ByUser };
    ReceptionView saveTimestamped(TimestampedSaveRequest request, SaveAsk ask);
    bool autoMode() const;
    bool satelliteMode() const;
    void takeLineCountAndMessage(ReceptionView &view);
    void watchSoundInput();
    QString statusTitle(const TickContext &context, ReceptionView &view);
    void saveFinishedFax(ReceptionView &view);
    void recordFaxStart();
    void stepPhasing(ReceptionView &view);
    void devicesListed(const SoundDeviceList &list);
    ReceptionView switchInput(int row);
    void sayWhetherTheStreamOpens(ReceptionView &view) const;

    Settings &m_settings;
    EngineClient &m_engine;
    LogbookStore &m_logbook;
    SessionWindow m_window;

    ReceivedFax m_fax;
    SatelliteTracking m_satellite;
    InputState m_input;
    SoundDeviceList m_soundDevices;
    SoundDeviceListing m_deviceListing;
    AudioFileDecoding m_audioFile;
    AudioFileDecoder m_audioFileReader;
    bool m_readingAudioFile = false;
    ImageSaver m_imageSaver;
    std::shared_ptr<LogbookRecord> m_lastClickedSked;
    QString m_frequencyText;
    // Latest input spectrum in dB and its smoothed copy (views of
    // process-lifetime blocks; empty until the buffers are attached).
    std::span<double> m_spectrumDb;
    std::span<double> m_spectrumDbAverage;
    bool m_faxModeStarted = false;
};

} // namespace rv
