#pragma once

#include "base/settings/AudioSettings.h"
#include "reception/SoundDeviceInfo.h"
#include "reception/SoundInputRows.h"
#include "reception/SoundInputWatch.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace rv {

class EngineClient;
struct SoundDeviceCalls;

// The engine's audio devices as listed once a start.
struct SoundDeviceList {
    std::vector<SoundDeviceInfo> devices; // every device, or the one "None" placeholder
    std::vector<int64_t> inputIDs;        // per device row, its index in devices
    std::vector<int64_t> outputIDs;       // devices with output channels
    bool hasInputDevice = false;
};

// Where the receive window's audio comes from.
struct InputState {
    SoundInputRows rows;         // the input popup's rows and the row in use
    int64_t audioStreamRate = 0; // Hz of the UDP audio stream
    bool isStreamingAudio = false;
    QString channelPrefix; // virtual receiver prefix of texts to the radio program
    // The stored input while no row is it (a device not here, a virtual
    // receiver the radio program has not reported yet): it stays stored until
    // the user chooses, and is chosen when a row of it appears.
    QString awaitedChoice;
    // Keeps the chosen sound device recording.
    SoundInputWatch watch;
};

// The choice between the engine's sound input devices and the UDP audio
// stream of a radio program, made in the receive window's input popup, which
// shows the rows of an InputState.
class SoundInputs {
public:
    static constexpr int64_t kDefaultStreamRate = 48000;
    static constexpr int64_t kLowestStreamRate = 2000;
    // Only the first devices are looked at for input channels.
    static constexpr int64_t kCountedDevices = 10;
    static constexpr int kDeviceBlockBytes = 1024;
    // Where the device-information block holds a sound server source's name.
    static constexpr int kSourceNameOffset = 32;

    using SendText = std::function<void(const QString &text)>;

    static QString noInputDevicesText();

    // Asks the engine for its devices, on the calling thread, which waits
    // for the sound system. Without an input channel among the counted
    // devices the list is the "None" placeholder.
    static SoundDeviceList list(const SoundDeviceCalls &engine);
    static SoundDeviceInfo deviceFromBlocks(const uint8_t *info, const char *name);

    // The rows before any device is listed: the plain streaming row.
    static void openRows(SoundInputRows &rows);
    // The rows of the devices listed in front of the streaming rows: a row per
    // input device, or "None". The streaming rows and a choice among them
    // stay; a choice of any other row is cleared.
    static void listRows(SoundInputRows &rows, const SoundDeviceList &devices);

    // Chooses `row` (-1 for none), switches the engine to it and stores it
    // as the chosen input (a sound server's source by its name, with its row's
    // text beside). Texts for the radio program go to `send`.
    static void switchInput(EngineClient &engine, InputState &state, int row, AudioSettings &audio,
                            const SendText &send);

    // Chooses the stored input again at start: the last row stored as it, of
    // whatever kind. An input that is no row now stays stored and awaited,
    // and the first row is used meanwhile; answers what to tell the user of
    // it (nothing while a virtual receiver is awaited, which the radio program
    // reports once it is reached). Nothing stored, or "None" now that there
    // are devices, takes the first row.
    // The user's words name the absent input: the row's text it was chosen by.
    static QString restoreInput(EngineClient &engine, InputState &state, AudioSettings &audio, const SendText &send);
    // Starts the stored device again, lost before this list, once the list
    // has a row of it; the choice stays stored and its watch goes on.
    static void takeUpLostDevice(EngineClient &engine, InputState &state, const AudioSettings &audio);
    // The row of the awaited input, once there is one; else -1.
    static int awaitedRow(const InputState &state);
    static QString standInText(const QString &absent, const QString &used);

    // A stream rate reported by the radio program; while a stream is chosen
    // the engine takes it at once.
    static void streamRateReported(EngineClient &engine, InputState &state, int64_t rate);

private:
    static void selectDevice(EngineClient &engine, int row, InputState &state, const SendText &send);
    static void selectStream(EngineClient &engine, int row, InputState &state, const SendText &send);
    static int64_t streamChannel(const SoundInputRows &rows, int row);
};

} // namespace rv
