#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

namespace rv {

// The name a received image is saved under: the UTC date and time of the
// reception, the tuned frequency text when there is one, and the extension of
// the save format, e.g. "20240305-070409-8038.1.png".
class SavedImageName {
public:
    // Empty when no safe name can be made.
    static QString build(const QDateTime &receptionUtc, const QString &frequencyText, int64_t saveFormat);
    // The per-day sub-folder of the save folder: the 8 date digits.
    static QString dayFolder(const QDateTime &receptionUtc);
    // One piece of a path made from typed text: blanks, "/" and control characters become "-";
    // "." and ".." are refused (empty result), so the piece stays inside its folder.
    static QString safePiece(QString text);
};

} // namespace rv
