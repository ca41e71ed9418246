#pragma once

#include "base/Settings.h"

#include <QByteArray>

#include <string>
#include <vector>

namespace rv {

// The binary preferences record: every kept setting in one fixed field order,
// little-endian numbers, strings as one length byte and at most 255 bytes of
// UTF-8. No header, version or checksum: a field's place follows from the
// fields before it. The order, the encodings and the repairs come from the
// areas' settings tables (base/settings); the record adds its reserved fields.
class PreferencesRecord {
public:
    static QByteArray encode(const Settings &settings);

    // Reads a record into `settings`, repairing values out of range. A record
    // that ends early is read as far as it goes: the fields after the end
    // keep the values `settings` holds. Returns true when the record was whole.
    static bool decode(const QByteArray &record, Settings &settings);

    // The settings a first run starts from (no preferences file anywhere):
    // those the tables mark as first-run defaults; the others are left alone.
    static void applyDefaults(Settings &settings);

    // Every field number the record uses, reserved fields included, one entry
    // per place (a colour takes three), in record order, each with what fills
    // it: a setting as its table's row describes it ("SavingSettings::
    // folderPerDay, field 37") or "a reserved field".
    struct Place {
        int place;
        std::string holder;
    };
    static std::vector<Place> places();

    // UTF-8 of `text` cut to at most 255 bytes without splitting a character.
    static QByteArray storedText(const QString &text);
};

} // namespace rv
