#include "receivers/ELadFdmSw2Link.h"

#include "base/LeadingNumber.h"
#include "base/Log.h"
#include "receivers/Hertz.h"

#include <array>

namespace rv {

namespace {
// Reply fields: 0-based position and width.
constexpr qsizetype kFieldWidth = 11;
constexpr qsizetype kLocalOscillatorAt = 70;
constexpr qsizetype kSpanBelowAt = 81;
constexpr qsizetype kSpanAboveAt = 92;
constexpr qsizetype kFrequencyAt = 4;

// ELAD mode digits by receiver mode index 0..9.
constexpr std::array<char, 10> kModeDigits{'5', '9', '6', '3', '4', '1', '2', '8', '4', '3'};

int64_t replyField(const QByteArray &reply, qsizetype at)
{
    return leadingInteger(reply.mid(at, kFieldWidth));
}
} // namespace

ELadFdmSw2Link::ELadFdmSw2Link(TcpLinkPace pace, QObject *parent)
    : TcpReceiverLink(QStringLiteral("Elad"), pace, parent)
{
}

void ELadFdmSw2Link::activate()
{
    qCDebug(lcLinks) << "Elad init";
    TcpReceiverLink::activate();
}

void ELadFdmSw2Link::sendCommand(const QByteArray &command)
{
    queue(command + ';');
}

void ELadFdmSw2Link::sendFrequency(double kHz)
{
    qCDebug(lcLinks).noquote() << QStringLiteral("Elad sendFrequency %1").arg(kHz, 0, 'g', 15);
    const int64_t hz = truncatedHertz(kHz);
    if (hz == m_frequencyHz)
        return;
    if (hz < m_lowestTunedHz || hz > m_highestTunedHz)
        moveLocalOscillator(hz);
    sendCommand("FX00" + elevenDigitHertz(hz));
    m_frequencyHz = hz;
}

// Until the next status reply the whole span counts, without its margin.
void ELadFdmSw2Link::moveLocalOscillator(int64_t hz)
{
    sendCommand("CF00" + elevenDigitHertz(hz));
    m_frequencyHz = hz;
    m_lowestTunedHz = hz + m_spanBelowHz;
    m_highestTunedHz = hz + m_spanAboveHz;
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
    m_reply.clear();
    m_droppingOverlongReply = false;
    m_frequencyHz = 0;
    m_lowestTunedHz = 0;
    m_highestTunedHz = 0;
}

// A reply that grows past kMaxReplyLength is dropped up to its ";".
void ELadFdmSw2Link::readReplyText(const QByteArray &text)
{
    const QByteArrayView rest(text);
    qsizetype from = 0;
    for (qsizetype end; (end = rest.indexOf(';', from)) >= 0; from = end + 1) {
        appendToReply(rest.sliced(from, end - from));
        if (!m_droppingOverlongReply)
            parseReply();
        m_reply.clear();
        m_droppingOverlongReply = false;
    }
    appendToReply(rest.sliced(from));
}

void ELadFdmSw2Link::appendToReply(QByteArrayView piece)
{
    if (m_droppingOverlongReply)
        return;
    if (m_reply.size() + piece.size() > kMaxReplyLength) {
        m_reply.clear();
        m_droppingOverlongReply = true;
        return;
    }
    m_reply.append(piece);
}

void ELadFdmSw2Link::parseReply()
{
    if (m_reply.startsWith("GS03")) {
        const int64_t localOscillatorHz = replyField(m_reply, kLocalOscillatorAt);
        m_spanBelowHz = replyField(m_reply, kSpanBelowAt);
        m_spanAboveHz = replyField(m_reply, kSpanAboveAt);
        m_lowestTunedHz = localOscillatorHz + m_spanBelowHz + kSpanMargin;
        m_highestTunedHz = localOscillatorHz + m_spanAboveHz - kSpanMargin;
    }
    if (m_reply.startsWith("FX")) {
        m_frequencyHz = replyField(m_reply, kFrequencyAt);
        emit frequencyReported(m_frequencyHz);
    }
}

} // namespace rv
