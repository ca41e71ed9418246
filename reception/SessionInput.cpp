#include "reception/SessionInput.h"

#include "base/Guarded.h"
#include "base/Log.h"
#include "reception/EngineClient.h"
#include "reception/OpenStep.h"
#include "reception/ReceiverLinkDriver.h"
#include "reception/StatusTitle.h"

namespace rv {

SessionInput::SessionInput(Settings &settings, EngineClient &engine, const SessionWindow &window)
    : m_settings(settings), m_engine(engine), m_window(window), m_deviceListing(window.deviceListingLimitMs)
{
    QObject::connect(
        &m_deviceListing, &SoundDeviceListing::listed, &m_deviceListing,
        [this](const SoundDeviceList &list) { runHandler("devicesListed", [&] { devicesListed(list); }); });
    QObject::connect(&m_deviceListing, &SoundDeviceListing::overdue, &m_deviceListing, [this] {
        ReceptionView view;
        view.messages << SoundDeviceListing::overdueText(m_window.deviceListingLimitMs);
        m_window.show(view);
    });
}

ReceptionView SessionInput::open()
{
    m_state.audioStreamRate = OpenStep::kStreamRate;
    SoundInputs::openRows(m_state.rows);
    ReceptionView view;
    const QString stored = m_settings.audio.soundInputDevice;
    if (const int row = m_state.rows.lastRowStoredAs(stored); row >= 0)
        view = switchTo(row);
    else
        m_state.awaitedChoice = stored;
    m_deviceListing.start(m_engine.soundDeviceCalls());
    view.inputRowsChanged = true;
    return view;
}

// The devices go in front of the streaming rows. A lost device is taken up
// again when it is among them. An input chosen meanwhile (a stored stream,
// or the user's choice) stays; else the stored input is taken up now, with
// what to tell of it.
void SessionInput::devicesListed(const SoundDeviceList &list)
{
    qCDebug(lcReception).noquote() << QStringLiteral("Sound devices listed: %1, %2 can record")
                                          .arg(list.devices.size())
                                          .arg(list.hasInputDevice ? list.inputIDs.size() : 0);
    m_devices = list;
    SoundInputs::listRows(m_state.rows, list);
    ReceptionView view;
    view.inputRowsChanged = true;
    if (m_state.watch.takingUpAgain()) {
        SoundInputs::takeUpLostDevice(m_engine, m_state, m_settings.audio);
    } else {
        if (!list.hasInputDevice)
            view.messages << SoundInputs::noInputDevicesText();
        // With no input chosen yet no stream was started: the radio program is
        // told nothing of the device taken up, as before its link opened.
        if (m_state.rows.chosen() < 0) {
            const QString standIn =
                SoundInputs::restoreInput(m_engine, m_state, m_settings.audio, [](const QString &) {});
            if (!standIn.isEmpty())
                view.messages << standIn;
            sayWhetherTheStreamOpens(view);
        }
    }
    m_window.show(view);
}

bool SessionInput::listDevicesAgain()
{
    return m_deviceListing.start(m_engine.soundDeviceCalls());
}

ReceptionView SessionInput::choose(int row)
{
    return switchTo(row);
}

ReceptionView SessionInput::switchTo(int row)
{
    SoundInputs::switchInput(m_engine, m_state, row, m_settings.audio, m_window.sendToReceiver);
    ReceptionView view;
    sayWhetherTheStreamOpens(view);
    return view;
}

void SessionInput::sayWhetherTheStreamOpens(ReceptionView &view) const
{
    if (m_state.isStreamingAudio && !ReceiverLinkDriver::opensAudioStream(m_settings.links))
        view.messages << StatusTitle::streamNotOpenedText();
}

void SessionInput::streamRateReported(int64_t rate)
{
    SoundInputs::streamRateReported(m_engine, m_state, rate);
}

ReceptionView SessionInput::virtualReceiversReported(int64_t count)
{
    using Replaced = SoundInputRows::Replaced;
    const int chosenBefore = m_state.rows.chosen();
    const Replaced replaced = m_state.rows.replaceStreamingRows(count);
    ReceptionView view;
    if (const int awaited = SoundInputs::awaitedRow(m_state); awaited >= 0)
        view = switchTo(awaited);
    else if (replaced == Replaced::ChoiceGone)
        view = switchTo(0);
    view.inputRowsChanged = replaced != Replaced::Nothing || m_state.rows.chosen() != chosenBefore;
    return view;
}

void SessionInput::setGain(double gain)
{
    m_engine.setInputGain(m_state.rows.chosen(), gain);
}

// The chosen sound device is taken up again when the engine has lost it,
// from a fresh list: a sound server that restarted, or a device plugged in
// again, may have its devices in other rows. Until its row comes back no
// row is chosen, and the tick goes on trying.
void SessionInput::keepRecording()
{
    const int row = m_state.rows.chosen();
    if (m_state.isStreamingAudio || (row < 0 && !m_state.watch.takingUpAgain()))
        return;
    const SoundInputWatch::Step step =
        m_state.watch.step(SoundInputState(m_engine.getSoundInputState()), m_state.rows.text(row));
    if (!step.logLine.isEmpty())
        qCWarning(lcReception).noquote() << step.logLine;
    if (step.restart)
        listDevicesAgain();
}

QString SessionInput::streamStopText() const
{
    return m_state.isStreamingAudio ? m_state.channelPrefix + QStringLiteral("staud:0") : QString();
}

} // namespace rv
