// The receive window's audio inputs: the sound input popup, the streaming
// inputs and decoding recorded WAV files.
#include "receive/ReceiveWindow.h"

#include "base/Dialogs.h"
#include "base/NamedPopup.h"

#include <QSignalBlocker>

namespace rv {

// The streaming inputs at once, the sound devices once the session has them.
void ReceiveWindow::listSoundDevices()
{
    showView(m_session.input().open());
}

// The popup shows the input rows and the row chosen; no handler runs. A lost
// input that is no row of the list while it is taken up again is still named,
// as the popup names no row.
void ReceiveWindow::showSoundInputs()
{
    QComboBox *popup = soundInputPopup;
    {
        const QSignalBlocker quiet(popup);
        popup->clear();
        popup->addItems(m_session.input().rows().texts());
        popup->setPlaceholderText(m_session.input().state().watch.lostInput());
    }
    showPopupRow(popup, m_session.input().rows().chosen());
}

void ReceiveWindow::setAudioStreamRate(int64_t rate)
{
    m_session.input().streamRateReported(rate);
}

// The rows change when the list comes.
bool ReceiveWindow::listSoundDevicesCommand()
{
    m_session.input().listDevicesAgain();
    return true;
}

// The user's choice of a row.
void ReceiveWindow::soundInputChosen()
{
    showView(m_session.input().choose(soundInputPopup->currentIndex()));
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
    m_session.audioFile().decode(path, mode);
}

bool ReceiveWindow::stopDecodingAudioFileCommand()
{
    m_session.audioFile().stop();
    menuCommandAction("FileDecodeAudioFile")->setEnabled(true);
    menuCommandAction("FileStopDecodingAudioFile")->setEnabled(false);
    return true;
}

} // namespace rv
