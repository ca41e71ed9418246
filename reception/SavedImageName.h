#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

namespace rv {

// The name a received image is saved under: the UTC date and time of the
// reception, the tuned frequency text when there is one, a number from 2 on
// when an earlier picture took the name, and the extension of the save
// format, e.g. "20240305-070409-8038.1.png" or "20240305-070409-8038.1-2.png".
class SavedImageName {
public:
    // The longest name the file systems take, in bytes of UTF-8.
    static constexpr int kMaxNameBytes = 255;

    // A frequency text too long for the name is shortened at a character
    // boundary, so that every name fits in kMaxNameBytes, its number included.
    static QString build(const QDateTime &receptionUtc, const QString &frequencyText, int64_t saveFormat,
                         int number = 1);
    // The per-day sub-folder of the save folder: the 8 date digits.
    static QString dayFolder(const QDateTime &receptionUtc);
    // One piece of a path made from typed text: blanks, "/" and control characters become "-";
    // "." and ".." are refused (empty result), so the piece stays inside its folder.
    static QString safePiece(QString text);
    // The longest beginning of `text` that ends on a character boundary and
    // takes at most `maxBytes` bytes in UTF-8.
    static QString utf8Prefix(const QString &text, qsizetype maxBytes);
};

} // namespace rv
