#pragma once

#include "reception/EngineClient.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// Test access to the recording stand-in engine: loads and resets it, reads
// back the calls it received, and offers an engine client that talks to it.
class RecordingEngine {
public:
    // Loads the stand-in and resets it.
    RecordingEngine();
    // Lets a device listing still held go on.
    ~RecordingEngine();
    RecordingEngine(const RecordingEngine &) = delete;
    RecordingEngine &operator=(const RecordingEngine &) = delete;

    QStringList calls() const; // every recorded call, oldest first
    QStringList callsNamed(const QString &name) const;
    void clearCalls();
    void reset();

    void setValue(const char *key, double value);    // e.g. "lineCount", "startTime"
    void setText(const char *key, const char *text); // "message", "syslog"
    void setDevice(int64_t index, const unsigned char *info1024, const char *name);
    // While held, a device listing waits, as for a sound system that does not answer.
    void holdDeviceListing(bool held);

    static QString libraryPath();

    // A client of the stand-in, for code under test.
    rv::EngineClient client{libraryPath()};

private:
    void *m_handle = nullptr;
};
