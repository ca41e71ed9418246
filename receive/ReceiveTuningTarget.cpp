/*
 * Carries out schedule tuning by forwarding each step to the receive window. The window is fetched
 * through the accessor on every call.
 */
#include "receive/ReceiveTuningTarget.h"

#include "logbook/LogbookRecord.h"
#include "receive/ReceiveWindow.h"

namespace rv {

ReceiveTuningTarget::ReceiveTuningTarget(WindowAccessor window, Settings &settings)
    : m_window(std::move(window)), m_settings(settings)
{
}

void ReceiveTuningTarget::setFrequencyText(const QString &text)
{
    m_window().setFrequencyText(text);
}

void ReceiveTuningTarget::rememberChosenBroadcast(const LogbookRecord &broadcast)
{
    m_window().rememberBroadcastForLogging(broadcast);
}

bool ReceiveTuningTarget::receiverControlChosen() const
{
    // Any control type above kNoControl counts as a chosen receiver link.
    return m_settings.links.controlType > kNoControl;
}

void ReceiveTuningTarget::tuneReceiver(double kHz)
{
    m_window().tuneReceiver(kHz);
}

void ReceiveTuningTarget::setSlantAndResendFaxSettings(double slantFactor)
{
    // The slant is stored first, so that applyFaxSettings sends and shows the new value.
    m_settings.receive.slantFactor = slantFactor;
    m_window().applyFaxSettings();
}

} // namespace rv
