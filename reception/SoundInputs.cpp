/*
 * Reads the engine's sound devices into a list through SoundDeviceCalls alone, so listing can run
 * off the window's thread, and maps that list to the popup's rows. Switching, restoring and rate
 * reports share InputState's rows, chosen index, stream rate and channel prefix. A device switch
 * stops the stream with staud:0, and a stream switch sends staud:1 under the receiver's two-digit
 * prefix.
 */
#include "reception/SoundInputs.h"

#include "reception/EngineClient.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace rv {

namespace {

using Block = std::array<uint8_t, SoundInputs::kDeviceBlockBytes>;

uint32_t infoField(const uint8_t *info, int byteOffset)
{
    uint32_t value = 0;
    std::memcpy(&value, info + byteOffset, sizeof value);
    return value;
}

// One device's blocks, cleared first so that a failed call leaves no
// earlier device's numbers or name behind.
void deviceInfo(const SoundDeviceCalls &engine, int64_t index, Block &info, Block &name)
{
    info.fill(0);
    name.fill(0);
    engine.deviceInfo(index, info.data(), name.data());
    // The last byte is zeroed so the name ends within its block even when the engine fills it.
    name.back() = 0;
}

int64_t inputChannelsOfCountedDevices(const SoundDeviceCalls &engine, int64_t deviceCount)
{
    Block info{};
    Block name{};
    int64_t total = 0;
    // Only the first kCountedDevices devices decide whether there is an input at all; offset 4 is
    // their input channel count.
    for (int64_t i = 0; i < SoundInputs::kCountedDevices && i < deviceCount; ++i) {
        deviceInfo(engine, i, info, name);
        total += infoField(info.data(), 4);
    }
    return total;
}

// A single None device with input index 0. list sets hasInputDevice only on its full path, not
// here.
SoundDeviceList placeholderList()
{
    SoundDeviceList list;
    SoundDeviceInfo none;
    none.name = QStringLiteral("None");
    list.devices.push_back(none);
    list.inputIDs.push_back(0);
    return list;
}

int64_t usableStreamRate(int64_t rate)
{
    return rate < SoundInputs::kLowestStreamRate ? SoundInputs::kDefaultStreamRate : rate;
}

} // namespace

QString SoundInputs::noInputDevicesText()
{
    return QStringLiteral("No sound input devices found, this application requires at least one.");
}

SoundDeviceInfo SoundInputs::deviceFromBlocks(const uint8_t *info, const char *name)
{
    SoundDeviceInfo device;
    // Six 32-bit fields at byte offsets 0 to 20 are widened to int64_t; since they are unsigned,
    // none reads negative.
    device.id = infoField(info, 0);
    device.numInputChannels = infoField(info, 4);
    device.numOutputChannels = infoField(info, 8);
    device.inputID = infoField(info, 12);
    device.outputID = infoField(info, 16);
    device.variableGain = infoField(info, 20);
    device.name = QString::fromUtf8(name);
    device.sourceName = QString::fromUtf8(reinterpret_cast<const char *>(info + kSourceNameOffset));
    return device;
}

SoundDeviceList SoundInputs::list(const SoundDeviceCalls &engine)
{
    const int64_t deviceCount = engine.buildList();
    if (inputChannelsOfCountedDevices(engine, deviceCount) < 1)
        return placeholderList();

    SoundDeviceList list;
    list.hasInputDevice = true;
    Block info{};
    Block name{};
    for (int64_t i = 0; i < deviceCount; ++i) {
        deviceInfo(engine, i, info, name);
        const SoundDeviceInfo device = deviceFromBlocks(info.data(), reinterpret_cast<const char *>(name.data()));
        // inputIDs and outputIDs hold indexes into devices, so a device with both kinds of
        // channels is in both.
        const auto d = int64_t(list.devices.size());
        list.devices.push_back(device);
        if (device.numInputChannels >= 1)
            list.inputIDs.push_back(d);
        if (device.numOutputChannels >= 1)
            list.outputIDs.push_back(d);
    }
    return list;
}

void SoundInputs::listRows(SoundInputRows &rows, const SoundDeviceList &devices)
{
    SoundInputRows listed;
    if (devices.hasInputDevice) {
        for (const int64_t id : devices.inputIDs)
            listed.addDeviceRow(devices.devices[size_t(id)].name, devices.devices[size_t(id)].storedName());
    } else {
        listed.addNoDeviceRow();
    }
    int chosen = -1;
    // Only streaming rows carry over, in their order after the fresh device rows, and only a
    // chosen streaming row stays chosen. Example: old rows of one device, Streaming 0 and
    // Streaming 1 with row 2 chosen, then two devices listed: Streaming 1 becomes row 3 and stays
    // chosen.
    for (int row = 0; row < rows.count(); ++row) {
        if (!rows.isStreamingRow(row))
            continue;
        if (row == rows.chosen())
            chosen = listed.count();
        if (const int64_t receiver = rows.virtualReceiver(row); receiver >= 0)
            listed.addNumberedStreamingRow(receiver);
        else
            listed.addPlainStreamingRow();
    }
    listed.choose(chosen);
    rows = listed;
}

void SoundInputs::openRows(SoundInputRows &rows)
{
    rows = {};
    rows.addPlainStreamingRow();
}

void SoundInputs::switchInput(EngineClient &engine, InputState &state, int row, AudioSettings &audio,
                              const SendText &send)
{
    engine.stopSoundInput();
    state.rows.choose(row);
    const QString text = state.rows.text(state.rows.chosen());
    audio.soundInputDevice = state.rows.storedName(state.rows.chosen());
    // The preferences keep the stored name, and the description only when the shown text differs
    // from it.
    audio.soundInputDescription = text == audio.soundInputDevice ? QString() : text;
    state.awaitedChoice.clear();
    state.watch.reset();
    if (state.rows.isStreamingRow(state.rows.chosen()))
        selectStream(engine, state.rows.chosen(), state, send);
    else
        selectDevice(engine, state.rows.chosen(), state, send);
}

QString SoundInputs::restoreInput(EngineClient &engine, InputState &state, AudioSettings &audio, const SendText &send)
{
    const QString stored = audio.soundInputDevice;
    const QString description = audio.soundInputDescription;
    const int row = state.rows.lastRowStoredAs(stored);
    // Without a matching row, row 0 stands in; with no rows, choose makes the choice none.
    switchInput(engine, state, std::max(row, 0), audio, send);
    if (row >= 0 || stored.isEmpty() || stored == SoundInputRows::noDeviceText())
        return {};
    audio.soundInputDevice = stored;
    audio.soundInputDescription = description;
    state.awaitedChoice = stored;
    if (SoundInputRows::namesAReceiver(stored))
        return {};
    return standInText(description.isEmpty() ? stored : description, state.rows.text(state.rows.chosen()));
}

void SoundInputs::takeUpLostDevice(EngineClient &engine, InputState &state, const AudioSettings &audio)
{
    const int row = state.rows.lastRowStoredAs(audio.soundInputDevice);
    // A stored stream, or a device the fresh list lacks, is not started; the preferences and the
    // stream state stay as they are.
    if (row < 0 || state.rows.isStreamingRow(row))
        return;
    state.rows.choose(row);
    // Device rows come first in the rows, so the row number is the engine's input index.
    engine.startSoundInput(row);
}

int SoundInputs::awaitedRow(const InputState &state)
{
    return state.rows.lastRowStoredAs(state.awaitedChoice);
}

QString SoundInputs::standInText(const QString &absent, const QString &used)
{
    return QStringLiteral("The sound input \"%1\" is not here; \"%2\" is used instead.").arg(absent, used);
}

// A device row (or "None", or no row): the radio program stops streaming to
// this window and the device's input starts.
void SoundInputs::selectDevice(EngineClient &engine, int row, InputState &state, const SendText &send)
{
    engine.setAudioStreamingStatus(0, state.audioStreamRate);
    state.isStreamingAudio = false;
    send(state.channelPrefix + QStringLiteral("staud:0"));
    state.channelPrefix.clear();
    if (row >= 0)
        engine.startSoundInput(row);
}

// A streaming row: a numbered row first stops the virtual receiver chosen
// before, then the chosen one starts streaming.
void SoundInputs::selectStream(EngineClient &engine, int row, InputState &state, const SendText &send)
{
    state.audioStreamRate = usableStreamRate(state.audioStreamRate);
    const int64_t receiver = state.rows.virtualReceiver(row);
    if (receiver < 0) {
        state.channelPrefix.clear();
    } else {
        // The receiver streaming before is stopped under its own prefix before that prefix is
        // replaced.
        if (!state.channelPrefix.isEmpty())
            send(state.channelPrefix + QStringLiteral("staud:0"));
        // Receiver 3 gives prefix 03, so its texts go out as 03staud:1.
        state.channelPrefix = QStringLiteral("%1").arg(receiver, 2, 10, QLatin1Char('0'));
    }
    // The engine takes the channel plus one, so 0 stays off: plain Streaming and receiver 0 both
    // give 1, and receiver 2 gives 3.
    engine.setAudioStreamingStatus(streamChannel(state.rows, row) + 1, state.audioStreamRate);
    state.isStreamingAudio = true;
    send(state.channelPrefix + QStringLiteral("staud:1"));
}

int64_t SoundInputs::streamChannel(const SoundInputRows &rows, int row)
{
    return std::max<int64_t>(rows.virtualReceiver(row), 0);
}

void SoundInputs::streamRateReported(EngineClient &engine, InputState &state, int64_t rate)
{
    // The raw rate is kept even when not streaming; selectStream makes it usable when a stream is
    // chosen.
    state.audioStreamRate = rate;
    const int row = state.rows.chosen();
    if (!state.isStreamingAudio || !state.rows.isStreamingRow(row))
        return;
    state.audioStreamRate = usableStreamRate(rate);
    engine.setAudioStreamingStatus(streamChannel(state.rows, row) + 1, state.audioStreamRate);
}

} // namespace rv
