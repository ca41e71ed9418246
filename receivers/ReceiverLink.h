#pragma once

#include "receivers/SatellitePosition.h"

#include <QObject>
#include <QString>

#include <cstdint>

namespace rv {

// One link to a receiver or receiver program: started with the configuration
// it was given and stopped, tuned to a frequency in kHz and set to a mode
// (the SdrDx numbering, 0 to 9; tuning uses 3, USB). What the radio program
// reports comes back as signals. Each link owns its sockets.
class ReceiverLink : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

public slots:
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void tune(double kHz) = 0;
    virtual void setMode(int64_t mode) = 0;
    // A text for the radio program; only the UDP text link sends texts.
    virtual void sendText(const QString &) { }

signals:
    void streamRateReported(int64_t samplesPerSecond);
    // The frequency the radio program says it is tuned to, in Hz.
    void frequencyReported(int64_t hz);
    void virtualReceiversReported(int64_t count);
    void satellitePositionReported(const rv::SatellitePosition &position);
};

} // namespace rv
