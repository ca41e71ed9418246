#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// Test access to the recording stand-in engine: points the program's engine
// loader at it and reads back the calls it received.
class RecordingEngine {
public:
    // Loads the stand-in, makes the program's engine use it and resets it.
    RecordingEngine();

    QStringList calls() const; // every recorded call, oldest first
    QStringList callsNamed(const QString &name) const;
    void clearCalls();
    void reset();

    void setValue(const char *key, double value);    // e.g. "lineCount", "startTime"
    void setText(const char *key, const char *text); // "message", "syslog"
    void setDevice(int64_t index, const unsigned char *info1024, const char *name);

    static QString libraryPath();

private:
    void *m_handle = nullptr;
};
