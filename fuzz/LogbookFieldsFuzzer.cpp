// Logbook cells as typed or as found in a logbook file: every field's text
// gives a stored value or a refusal, and a timestamp accepted is one.
#include "FuzzSupport.h"
#include "logbook/LogbookFields.h"

#include <QDateTime>

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::startQt();
    const QString text = QString::fromUtf8(fuzz::bytesOf(data, size));
    for (int field = 0; field < rv::kLogbookFieldCount; ++field) {
        const std::optional<QVariant> value = rv::editedFieldValue(rv::LogbookField(field), text);
        if (!value)
            continue;
        if (rv::LogbookField(field) == rv::LogbookField::Freq &&
            !(std::isfinite(value->toDouble()) && value->toDouble() > 0))
            std::abort();
    }
    if (rv::isLogbookTimestamp(text) && !text.isEmpty() &&
        !QDateTime::fromString(text.right(19), QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid() && text.size() == 19)
        std::abort(); // a four-digit year accepted that Qt's own reading refuses
    rv::logbookFrequencyText(rv::editedFieldValue(rv::LogbookField::Freq, text).value_or(0.0).toDouble());
    return 0;
}
