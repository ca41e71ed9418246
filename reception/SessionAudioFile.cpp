/*
 * Drives the decoding of a recorded file. decode starts the reader. When the reader signals
 * finished, handedOver ends the reading and marks decoding active if the engine took the file, and
 * any message goes to the window's show. stop cancels the reader and the engine's decoding.
 */
#include "reception/SessionAudioFile.h"

#include "base/Guarded.h"

namespace rv {

SessionAudioFile::SessionAudioFile(EngineClient &engine, const SessionWindow &window, ReceivedFax &fax)
    : m_engine(engine), m_fax(fax), m_reader(engine)
{
    QObject::connect(&m_reader, &AudioFileDecoder::finished, &m_reader,
                     [this, &window](const AudioFileHandover &handover) {
                         runHandler("audioFileHandedOver", [&] {
                             ReceptionView view;
                             if (const QString message = handedOver(handover); !message.isEmpty())
                                 view.messages << message;
                             window.show(view);
                         });
                     });
}

bool SessionAudioFile::decode(const QString &path, int64_t mode)
{
    // A refused start, such as while another file is still being read, leaves the reading flag
    // unchanged.
    if (!m_reader.start(path, mode))
        return false;
    m_reading = true;
    return true;
}

QString SessionAudioFile::handedOver(const AudioFileHandover &handover)
{
    m_reading = false;
    // A handover without a header keeps the earlier header; decoding becomes active only when the
    // file was handed over.
    if (handover.header)
        m_decoding.header = handover.header;
    if (handover.handedOver)
        m_decoding.active = true;
    return handover.message;
}

void SessionAudioFile::stop()
{
    m_reader.cancel();
    AudioFileDecoder::stop(m_engine);
    m_decoding.active = false;
    // No more of the file's lines come, phasing lines or other.
    m_fax.phasing.faxHasStarted = false;
}

double SessionAudioFile::progress()
{
    return AudioFileDecoder::progressPercent(m_engine);
}

} // namespace rv
