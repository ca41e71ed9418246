#include "reception/SavedImageName.h"

namespace rv {

QString SavedImageName::build(const QDateTime &receptionUtc, const QString &frequencyText, int64_t saveFormat)
{
    QString name = receptionUtc.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (frequencyText.size() > 1)
        name += QLatin1Char('-') + frequencyText;
    name += saveFormat == 0 ? QStringLiteral(".jpg") : QStringLiteral(".png");
    return safePiece(name);
}

QString SavedImageName::dayFolder(const QDateTime &receptionUtc)
{
    return receptionUtc.toUTC().toString(QStringLiteral("yyyyMMdd"));
}

QString SavedImageName::safePiece(QString text)
{
    for (QChar &c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('/') || c.category() == QChar::Other_Control)
            c = QLatin1Char('-');
    }
    if (text == QLatin1String(".") || text == QLatin1String(".."))
        return {};
    return text;
}

} // namespace rv
