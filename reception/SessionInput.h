#pragma once

#include "base/Settings.h"
#include "reception/ReceptionView.h"
#include "reception/SoundDeviceListing.h"
#include "reception/SoundInputs.h"

#include <QString>

#include <cstdint>

namespace rv {

class EngineClient;

// Where a reception session's audio comes from: the input popup's rows and
// the row in use, the sound devices as the engine lists them off the
// window's thread, and the radio program's audio stream with its virtual
// receivers. The chosen sound device is kept recording: one the engine has
// lost is taken up again from a fresh list.
class SessionInput {
public:
    SessionInput(Settings &settings, EngineClient &engine, const SessionWindow &window);
    SessionInput(const SessionInput &) = delete;
    SessionInput &operator=(const SessionInput &) = delete;

    // The open step: the stream rate and the streaming row, a stored stream
    // taken up at once, and the sound devices listed off this thread. The
    // stored device is taken up when the list comes; a list that does not
    // come within the time limit is said, and taken up whenever it comes.
    ReceptionView open();
    // The user asks for the sound devices again (one plugged in, a sound
    // server started since): listed off this thread, the choice kept by name
    // when the list comes. False while a listing is under way.
    bool listDevicesAgain();
    // The user's choice of an input row (-1 for none): the engine is switched to it.
    ReceptionView choose(int row);
    // A stream rate reported by the radio program.
    void streamRateReported(int64_t rate);
    // The radio program's virtual receivers: one streaming row each, the
    // stored receiver chosen once it has one, the first row when the stream
    // chosen has gone.
    ReceptionView virtualReceiversReported(int64_t count);
    // Sends the gain of the chosen input.
    void setGain(double gain);
    // Once a status tick: the chosen sound device kept recording.
    void keepRecording();

    // What stops the stream chosen, for the radio program; empty with a device chosen.
    QString streamStopText() const;
    const InputState &state() const { return m_state; }
    // The input popup's rows and the row in use.
    const SoundInputRows &rows() const { return m_state.rows; }
    bool streaming() const { return m_state.isStreamingAudio; }
    // The virtual receiver's prefix of texts to the radio program.
    const QString &channelPrefix() const { return m_state.channelPrefix; }
    // The devices as the engine listed them; empty until the list comes.
    const SoundDeviceList &devices() const { return m_devices; }
    bool listingDevices() const { return m_deviceListing.underWay(); }

private:
    void devicesListed(const SoundDeviceList &list);
    ReceptionView switchTo(int row);
    void sayWhetherTheStreamOpens(ReceptionView &view) const;

    Settings &m_settings;
    EngineClient &m_engine;
    const SessionWindow &m_window;
    InputState m_state;
    SoundDeviceList m_devices;
    SoundDeviceListing m_deviceListing;
};

} // namespace rv
