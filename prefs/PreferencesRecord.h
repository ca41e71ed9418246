#pragma once

#include "app/AppState.h"

#include <QByteArray>

#include <cstdint>

namespace rv {

// The binary preferences record: every kept setting in one fixed field order,
// little-endian numbers, strings as one length byte and at most 255 bytes of
// UTF-8. No header, version or checksum: a field's place follows from the
// fields before it.
class PreferencesRecord {
public:
    // Size of the record with every string empty except the control address
    // "127.0.0.1" and no skew entries.
    static constexpr int kMinimalSize = 974;

    static QByteArray encode(const AppState &state);

    // Reads a record into `state`, repairing values out of range. A record
    // that ends early is read as far as it goes: the fields after the end
    // keep the values `state` holds. Returns true when the record was whole.
    static bool decode(const QByteArray &record, AppState &state);

    // The settings a first run starts from (no preferences file anywhere).
    static void applyDefaults(AppState &state);

    // The repairs applied on reading, one per setting that has one.
    static double repairedSlant(double slant);
    static double repairedZoom(double zoom);
    static int64_t repairedFaxType(int64_t faxType);
    static int64_t repairedFaxIOC(int64_t ioc);
    static int64_t repairedSaveFormat(int64_t saveFormat);
    static int64_t repairedLPM(int64_t lpm);
    static int64_t repairedFilterLength(int64_t length);
    static double repairedFilterDecay(double decay);
    static int64_t repairedControlType(int64_t controlType);
    static double repairedFinite(double value, double fallback);

    // UTF-8 of `text` cut to at most 255 bytes without splitting a character.
    static QByteArray storedText(const QString &text);
};

} // namespace rv
