/*
 * Builds the window title, and the status text handed back to the tick, from one TitleInputs
 * snapshot. compose puts the program name first. It then adds either the status and line count or,
 * during the phasing lines, a phasing count. A tail follows with lost packets, sound-input trouble
 * and the satellite position. File reading and decoding notes come after that, and viewing a saved
 * image replaces the whole title. Each helper answers an empty string when its part does not
 * apply, so compose can join them without checks.
 */
#include "reception/StatusTitle.h"

#include "base/settings/LinkSettings.h"

#include <cmath>

namespace rv {

namespace {
QString receivingStatus(const QString &statusText)
{
    // An empty engine status becomes "Receiving", and compose also hands this text back as the
    // outcome's status.
    return statusText.isEmpty() ? QStringLiteral("Receiving") : statusText;
}
} // namespace

QString StatusTitle::lostText(bool streaming, bool streamOpened, int64_t lostPackets)
{
    if (!streaming)
        return QString();
    // Not streaming gives an empty part. When the chosen control cannot open a stream, the packet
    // count means nothing, so "No stream" is shown instead.
    return streamOpened ? " Lost: " + QString::number(lostPackets) : QStringLiteral(" No stream");
}

QString StatusTitle::streamNotOpenedText()
{
    return QStringLiteral("The Streaming input takes the audio that the sdrUNO plug-in streams, and only the receiver "
                          "control \"%1\" opens that stream: choose it in Preferences.")
        .arg(LinkSettings::controlTypeChoices.textOf(kSdrUnoPlugin));
}

QString StatusTitle::signedFixed(double value, int integerDigits)
{
    // The width integerDigits + 3 counts the point and two decimals. The absolute value is padded
    // so the zeros never come before a minus sign. For example, -12.25 with 3 digits becomes
    // "012.25" and then "-012.25".
    const QString digits = QStringLiteral("%1").arg(std::fabs(value), integerDigits + 3, 'f', 2, QLatin1Char('0'));
    return (value < 0.0 ? QStringLiteral("-") : QStringLiteral("+")) + digits;
}

QString StatusTitle::satelliteText(bool satelliteMode, const SatellitePosition &p)
{
    // A distance of zero or less is treated as no position, and nothing is shown.
    if (!satelliteMode || p.distance <= 0)
        return QString();
    return " " + QString::number(p.distance) + " km " + QString::number(p.elevation) + " deg " +
        signedFixed(p.latitude, 2) + " " + signedFixed(p.longitude, 3) + " " + QString::number(p.height) + " " +
        QString::number(p.timestamp);
}

QString StatusTitle::satelliteWaitingText(double startElevation)
{
    return QStringLiteral("Waiting for the satellite to rise to ") + QString::number(startElevation) +
        QStringLiteral(" deg");
}

TitleOutcome StatusTitle::compose(const TitleInputs &in)
{
    // The two spaces separate the trouble text only when there is one, so a sound input that
    // records adds nothing.
    const QString trouble = in.soundInputTrouble.isEmpty() ? QString() : "  " + in.soundInputTrouble;
    const QString tail = lostText(in.streaming, in.streamOpened, in.lostPackets) + trouble +
        satelliteText(in.satelliteMode, in.satellite);
    const QString prefix = windowTitle() + "   ";
    TitleOutcome out;
    out.statusText = in.statusText;
    // This is set for a started fax outside satellite mode even past kLastPhasingLine, and the
    // caller decides what to do with it.
    out.checkPhasing = in.faxHasStarted && !in.satelliteMode;
    if (!in.faxHasStarted || in.lineCount > kLastPhasingLine) {
        out.statusText = receivingStatus(in.statusText);
        // The engine starts no satellite picture by tones, so it calls itself
        // idle while the window waits for the satellite to rise.
        const QString shown = in.satelliteWaitsFor && out.statusText == idleText()
            ? satelliteWaitingText(*in.satelliteWaitsFor)
            : out.statusText;
        out.title = prefix + shown + " Line: " + QString::number(in.lineCount) + tail;
    } else {
        out.title = prefix + "Phasing Line: " + QString::number(in.lineCount) + tail;
    }
    if (in.readingAudioFile)
        out.title += QStringLiteral("  Reading File");
    if (in.decodingAudioFile) {
        // While decoding, exactly 0 per cent is read as the decoder having finished, and no
        // decoding text is added.
        if (in.decodingProgress == 0.0)
            out.decodingFinished = true;
        else
            out.title += "  Decoding File: " + QString::number(in.decodingProgress) + "%" +
                satelliteText(in.satelliteMode, in.satellite);
    }
    // Viewing a saved image drops everything built above, prefix included. The index counts from
    // zero, so index 0 of 3 shows "Viewing image 1 of 3".
    if (in.savedImageCount > 0)
        out.title = "Viewing image " + QString::number(in.savedImageIndex + 1) + " of " +
            QString::number(in.savedImageCount) + satelliteText(in.satelliteMode, in.satellite);
    return out;
}

} // namespace rv
