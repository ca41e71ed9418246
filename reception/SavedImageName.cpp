/*
 * Builds the file and folder names of saved images from the reception time in UTC and the typed
 * frequency text. It turns blanks, "/" and control characters into dashes and cuts the frequency
 * part at grapheme boundaries, so that the whole name stays within kMaxNameBytes of UTF-8.
 */
#include "reception/SavedImageName.h"

#include "base/settings/SavingSettings.h"

#include <QTextBoundaryFinder>

namespace rv {

namespace {
qsizetype utf8Bytes(QStringView text)
{
    return text.toUtf8().size();
}

// Blanks, "/" and control characters become "-".
QString dashed(QString text)
{
    for (QChar &c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('/') || c.category() == QChar::Other_Control)
            c = QLatin1Char('-');
    }
    return text;
}
} // namespace

QString SavedImageName::build(const QDateTime &receptionUtc, const QString &frequencyText, int64_t saveFormat,
                              int number)
{
    const QString stem = receptionUtc.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString tail = number > 1 ? QStringLiteral("-%1").arg(number) : QString();
    tail += saveFormat == kSaveFormatJpeg ? QStringLiteral(".jpg") : QStringLiteral(".png");
    // A frequency text of one character or none is left out of the name.
    if (frequencyText.size() <= 1)
        return stem + tail;
    // The room left for the frequency is the limit less the stem, the joining dash and the tail: a
    // 15-byte stem with "-2.png" leaves 255-15-1-6 = 233 bytes.
    const qsizetype room = kMaxNameBytes - utf8Bytes(stem) - 1 - utf8Bytes(tail);
    return stem + QLatin1Char('-') + utf8Prefix(dashed(frequencyText), room) + tail;
}

QString SavedImageName::dayFolder(const QDateTime &receptionUtc)
{
    return receptionUtc.toUTC().toString(QStringLiteral("yyyyMMdd"));
}

QString SavedImageName::safePiece(QString text)
{
    text = dashed(std::move(text));
    if (text == QLatin1String(".") || text == QLatin1String(".."))
        return {};
    return text;
}

QString SavedImageName::utf8Prefix(const QString &text, qsizetype maxBytes)
{
    if (utf8Bytes(text) <= maxBytes)
        return text;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    qsizetype fitting = 0;
    qsizetype bytes = 0;
    // Whole graphemes are added until the next one would pass maxBytes, so no character is split.
    for (qsizetype end = characters.toNextBoundary(); end > 0; end = characters.toNextBoundary()) {
        bytes += utf8Bytes(QStringView(text).sliced(fitting, end - fitting));
        if (bytes > maxBytes)
            break;
        fitting = end;
    }
    return text.first(fitting);
}

} // namespace rv
