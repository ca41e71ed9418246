#pragma once

#include <QString>

namespace rv {

// One entry of the programmable schedule: six texts kept exactly as typed,
// read from its file or taken from the broadcast list.
struct ProgrammableEntry {
    QString call;
    QString freq; // kHz
    QString time; // HHMM UTC
    QString station;
    QString country;
    QString slant; // the value the receive window's slant label shows; empty for none

    static constexpr int kFieldCount = 6;
    static constexpr int kFreqField = 1;
    QString field(int index) const;
    void setField(int index, const QString &text);

    bool operator==(const ProgrammableEntry &) const = default;
};

inline QString ProgrammableEntry::field(int index) const
{
    switch (index) {
    case 0:
        return call;
    case 1:
        return freq;
    case 2:
        return time;
    case 3:
        return station;
    case 4:
        return country;
    case 5:
        return slant;
    default:
        return {};
    }
}

inline void ProgrammableEntry::setField(int index, const QString &text)
{
    QString *fields[kFieldCount] = {&call, &freq, &time, &station, &country, &slant};
    if (index >= 0 && index < kFieldCount)
        *fields[index] = text;
}

} // namespace rv
