#pragma once

#include "reception/AudioFileDecoder.h"
#include "reception/ReceivedFax.h"
#include "reception/ReceptionView.h"

#include <QString>

#include <cstdint>

namespace rv {

class EngineClient;

// A reception session's recorded audio: a WAV file read off the window's
// thread, handed to the engine and decoded into the session's picture. The
// reader's result comes back off this thread: its message, if any, goes to
// the window's `show`.
class SessionAudioFile {
public:
    SessionAudioFile(EngineClient &engine, const SessionWindow &window, ReceivedFax &fax);
    SessionAudioFile(const SessionAudioFile &) = delete;
    SessionAudioFile &operator=(const SessionAudioFile &) = delete;

    // Starts reading a recorded WAV file, handed to the engine once read.
    // False while another file is still being read.
    bool decode(const QString &path, int64_t mode);
    // The reader's result has come back; answers a message for the user, if any.
    QString handedOver(const AudioFileHandover &handover);
    // Abandons the file being read or decoded; what is decoded stays, and the
    // phasing of its fax ends.
    void stop();
    // The engine reported the file decoded to its end.
    void decodingFinished() { m_decoding.active = false; }
    // Progress of the file being decoded in percent; 0 once it is done.
    double progress();

    // A recorded file is being read, off the user-interface thread, before its
    // handover. It stays so until the session has taken the reader's result.
    bool reading() const { return m_reading; }
    // From the handover until the engine reports the file done, or it is stopped.
    bool decoding() const { return m_decoding.active; }

private:
    EngineClient &m_engine;
    ReceivedFax &m_fax;
    AudioFileDecoding m_decoding;
    AudioFileDecoder m_reader;
    bool m_reading = false;
};

} // namespace rv
