// The receive window's audio inputs: the sound input popup, the streaming
// inputs and decoding recorded WAV files.
#include "receive/ReceiveWindow.h"

#include "base/Dialogs.h"
#include "reception/ReceiverLinkDriver.h"
#include "reception/StatusTitle.h"

#include <QSignalBlocker>

namespace rv {

void ReceiveWindow::listSoundDevices()
{
    SoundDeviceList list = SoundInputs::list(m_engine);
    m_soundDevices.devices.insert(m_soundDevices.devices.end(), list.devices.begin(), list.devices.end());
    m_soundDevices.inputIDs.insert(m_soundDevices.inputIDs.end(), list.inputIDs.begin(), list.inputIDs.end());
    m_soundDevices.outputIDs.insert(m_soundDevices.outputIDs.end(), list.outputIDs.begin(), list.outputIDs.end());
    m_soundDevices.hasInputDevice = m_soundDevices.hasInputDevice || list.hasInputDevice;
    if (!list.hasInputDevice)
        dialogLayer().message(this, SoundInputs::noInputDevicesText());
    SoundInputs::listRows(m_session.input().rows, list);
    const QString standIn = SoundInputs::restoreInput(m_engine, m_session.input(), m_settings.audio,
                                                      [this](const QString &text) { sendSdrDxText(text); });
    if (!standIn.isEmpty())
        dialogLayer().message(this, standIn);
    sayWhetherTheStreamOpens();
    showSoundInputs();
}

// The popup shows the input rows and the row chosen; no handler runs.
void ReceiveWindow::showSoundInputs()
{
    QComboBox *popup = soundInputPopup;
    const QSignalBlocker quiet(popup);
    popup->clear();
    popup->addItems(m_session.input().rows.texts());
    popup->setCurrentIndex(m_session.input().rows.chosen());
}

void ReceiveWindow::chooseSoundInput(int row)
{
    SoundInputs::switchInput(m_engine, m_session.input(), row, m_settings.audio,
                             [this](const QString &text) { sendSdrDxText(text); });
    sayWhetherTheStreamOpens();
}

void ReceiveWindow::sayWhetherTheStreamOpens()
{
    if (m_session.input().isStreamingAudio && !ReceiverLinkDriver::opensAudioStream(m_settings.links))
        dialogLayer().message(this, StatusTitle::streamNotOpenedText());
}

void ReceiveWindow::setAudioStreamRate(int64_t rate)
{
    SoundInputs::streamRateReported(m_engine, m_session.input(), rate);
}

// The user's choice of a row.
void ReceiveWindow::soundInputChosen()
{
    chooseSoundInput(soundInputPopup->currentIndex());
}

bool ReceiveWindow::decodeAudioFileCommand()
{
    const QString path = dialogLayer().openFile(this, QStringLiteral("Decode Audio File"), RecordingDialog::fileTypes(),
                                                RecordingDialog::startFolder(m_settings.audio.recordingFolder));
    if (path.isEmpty())
        return true;
    m_settings.audio.recordingFolder = RecordingDialog::folderOf(path);
    decodeAudioFile(path, 0);
    return true;
}

void ReceiveWindow::decodeAudioFile(const QString &path, int64_t mode)
{
    m_session.decodeAudioFile(path, mode);
}

void ReceiveWindow::audioFileHandedOver(const AudioFileHandover &handover)
{
    const QString message = m_session.audioFileHandedOver(handover);
    if (!message.isEmpty())
        dialogLayer().message(this, message);
}

bool ReceiveWindow::stopDecodingAudioFileCommand()
{
    m_session.stopDecodingAudioFile();
    menuCommandAction("FileDecodeAudioFile")->setEnabled(true);
    menuCommandAction("FileStopDecodingAudioFile")->setEnabled(false);
    return true;
}

} // namespace rv
