#include "receivers/ELadFdmSw2Link.h"

#include "base/LeadingNumber.h"
#include "base/Log.h"
#include "receivers/Hertz.h"

#include <array>

namespace rv {

namespace {
// Reply fields: 0-based position and width.
constexpr qsizetype kFieldWidth = 11;
constexpr qsizetype kLoFreqAt = 70;
constexpr qsizetype kMinSpectrumAt = 81;
constexpr qsizetype kMaxSpectrumAt = 92;
constexpr qsizetype kFrequencyAt = 4;

// ELAD mode digits by receiver mode index 0..9.
constexpr std::array<char, 10> kModeDigits{'5', '9', '6', '3', '4', '1', '2', '8', '4', '3'};

int64_t replyField(const QByteArray &reply, qsizetype at)
{
    return leadingInteger(reply.mid(at, kFieldWidth));
}
} // namespace

ELadFdmSw2Link::ELadFdmSw2Link(QObject *parent) : TcpReceiverLink(QStringLiteral("Elad"), parent) { }

void ELadFdmSw2Link::init()
{
    qCDebug(lcLinks) << "Elad init";
    TcpReceiverLink::init();
}

void ELadFdmSw2Link::sendCommand(const QByteArray &cmd)
{
    queue(cmd + ';');
}

void ELadFdmSw2Link::sendFrequency(double kHz)
{
    qCDebug(lcLinks).noquote() << QStringLiteral("Elad sendFrequency %1").arg(kHz, 0, 'g', 15);
    const int64_t hz = truncatedHertz(kHz);
    if (hz == currentFreq)
        return;
    if (hz < minFreq || hz > maxFreq)
        setLocalOscillatorFrequency(hz);
    sendCommand("FX00" + elevenDigitHertz(hz));
    currentFreq = hz;
}

void ELadFdmSw2Link::setLocalOscillatorFrequency(int64_t hz)
{
    sendCommand("CF00" + elevenDigitHertz(hz));
    currentFreq = hz;
    loFreq = hz;
    minFreq = hz + minSpectrum;
    maxFreq = hz + maxSpectrum;
}

void ELadFdmSw2Link::sendMode(int64_t mode)
{
    const char digit = mode >= 0 && mode < int64_t(kModeDigits.size()) ? kModeDigits[size_t(mode)] : '0';
    sendCommand(QByteArray("MD00") + digit);
}

void ELadFdmSw2Link::pollReceiver()
{
    sendCommand("GS03");
    sendCommand("FX00");
}

void ELadFdmSw2Link::received(const QByteArray &bytes)
{
    readReplyText(bytes);
}

// A reply cut off by the end of a connection is never completed by the next.
// The program at the other end may have been started again: its frequency
// and span are unknown until it reports them, so the next tuning sets both.
void ELadFdmSw2Link::connectionBegan()
{
    recBuf.clear();
    m_droppingOverlongReply = false;
    currentFreq = 0;
    minFreq = 0;
    maxFreq = 0;
}

// Replies end with ";" and may arrive in pieces or several in one read. A
// reply that grows past kMaxReplyLength is dropped up to its ";".
void ELadFdmSw2Link::readReplyText(const QByteArray &text)
{
    const QByteArrayView rest(text);
    qsizetype from = 0;
    for (qsizetype end; (end = rest.indexOf(';', from)) >= 0; from = end + 1) {
        appendToReply(rest.sliced(from, end - from));
        if (!m_droppingOverlongReply)
            parseReplies();
        recBuf.clear();
        m_droppingOverlongReply = false;
    }
    appendToReply(rest.sliced(from));
}

void ELadFdmSw2Link::appendToReply(QByteArrayView piece)
{
    if (m_droppingOverlongReply)
        return;
    if (recBuf.size() + piece.size() > kMaxReplyLength) {
        recBuf.clear();
        m_droppingOverlongReply = true;
        return;
    }
    recBuf.append(piece);
}

void ELadFdmSw2Link::parseReplies()
{
    if (recBuf.startsWith("GS03")) {
        loFreq = replyField(recBuf, kLoFreqAt);
        minSpectrum = replyField(recBuf, kMinSpectrumAt);
        maxSpectrum = replyField(recBuf, kMaxSpectrumAt);
        minFreq = loFreq + minSpectrum + kSpanMargin;
        maxFreq = loFreq + maxSpectrum - kSpanMargin;
    }
    if (recBuf.startsWith("FX"))
        currentFreq = replyField(recBuf, kFrequencyAt);
}

} // namespace rv
