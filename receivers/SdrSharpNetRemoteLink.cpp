/*
 * Builds the JSON commands of SDR#'s net remote and puts them on TcpReceiverLink's paced send
 * queue. Tuning, mode and the periodic frequency poll each queue one command. received scans each
 * read on its own for the frequency result.
 */
#include "receivers/SdrSharpNetRemoteLink.h"

#include "base/LeadingNumber.h"
#include "receivers/Hertz.h"

#include <array>

namespace rv {

namespace {
// The commands as the net remote takes them, byte for byte.
constexpr QByteArrayView kFrequencyPoll = R"({"Command": "Get", "Method": "Frequency"})";
constexpr QByteArrayView kTunePrefix = R"({"Command": "Set", "Method": "Frequency", "Value": )";
constexpr QByteArrayView kTuneSuffix = "}";
constexpr QByteArrayView kDetectorPrefix = R"({"Command": "Set", "Method": "DetectorType", "Value":")";
constexpr QByteArrayView kDetectorSuffix = R"("})";
constexpr QByteArrayView kFrequencyResult = R"(Result":"OK","Method":"Frequency","Value":)";

// Detector names by receiver mode index 0..9.
constexpr std::array<QByteArrayView, 10> kDetectors{"AM", "AM", "NFM", "USB", "LSB", "CW", "CW", "WFM", "LSB", "USB"};
} // namespace

SdrSharpNetRemoteLink::SdrSharpNetRemoteLink(TcpLinkPace pace, QObject *parent)
    : TcpReceiverLink(QStringLiteral("Sdr#"), pace, parent)
{
}

void SdrSharpNetRemoteLink::sendFrequency(double kHz)
{
    // The hertz are truncated, not rounded, and then written through elevenDigitHertz.
    const int64_t hz = truncatedHertz(kHz);
    queue(kTunePrefix.toByteArray() + elevenDigitHertz(hz) + kTuneSuffix.toByteArray());
}

void SdrSharpNetRemoteLink::sendMode(int64_t mode)
{
    // A mode outside 0 to 9, such as -1 or 10, sends nothing.
    if (mode < 0 || mode >= int64_t(kDetectors.size()))
        return;
    queue(kDetectorPrefix.toByteArray() + kDetectors[size_t(mode)].toByteArray() + kDetectorSuffix.toByteArray());
}

void SdrSharpNetRemoteLink::pollReceiver()
{
    queue(kFrequencyPoll.toByteArray());
}

void SdrSharpNetRemoteLink::received(const QByteArray &bytes)
{
    // Only the first marker in a read counts; reads are not joined, so a marker split across two
    // reads is missed.
    const qsizetype marker = bytes.indexOf(kFrequencyResult);
    if (marker >= 0)
        emit frequencyReported(leadingInteger(QByteArrayView(bytes).sliced(marker + kFrequencyResult.size())));
}

} // namespace rv
