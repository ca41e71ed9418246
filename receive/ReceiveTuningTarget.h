#pragma once

#include "base/Settings.h"
#include "reception/TuningTarget.h"

#include <functional>

namespace rv {

class ReceiveWindow;

// Tuning from a schedule as the receive window carries it out: the frequency
// field, the broadcast kept for automatic logging, the chosen receiver link
// and the slant. The window is asked for at each step, so the target outlives
// any one receive window (the application hands out its accessor, which makes
// a new window after a close).
class ReceiveTuningTarget final : public TuningTarget {
public:
    using WindowAccessor = std::function<ReceiveWindow &()>;

    ReceiveTuningTarget(WindowAccessor window, Settings &settings);

    void setFrequencyText(const QString &text) override;
    void rememberChosenBroadcast(const LogbookRecord &broadcast) override;
    bool receiverControlChosen() const override;
    void tuneReceiver(double kHz) override;
    void setSlantAndResendFaxSettings(double slantFactor) override;

private:
    WindowAccessor m_window;
    Settings &m_settings;
};

} // namespace rv
