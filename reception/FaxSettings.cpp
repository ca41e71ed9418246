/*
 * Builds the settings tuple the engine receives in one call from the stored receive settings, and
 * sends it. It also repairs stored settings that the slant, zoom or fax type rules reject, and
 * formats the slant and offset labels.
 */
#include "reception/FaxSettings.h"

#include "reception/EngineClient.h"
#include "reception/ReceiveBuffers.h"

#include <cmath>

namespace rv {

FaxSettings FaxSettings::from(int64_t offset, const ReceiveSettings &settings)
{
    FaxSettings tuple;
    tuple.offset = offset;
    tuple.faxType = settings.faxType;
    tuple.invert = settings.invertFax;
    tuple.autoMode = settings.faxType == kFaxTypeSatellite ? 0 : settings.autoMode;
    tuple.freeRun = settings.freeRun;
    // A user factor of 1.0 gives the engine exactly kEngineSlantScale, which is also the field's
    // default.
    tuple.slant = settings.slantFactor * kEngineSlantScale;
    return tuple;
}

bool FaxSettings::repair(ReceiveSettings &settings)
{
    bool repaired = false;
    if (!SlantRule::usable(settings.slantFactor)) {
        // Each rejected field falls back to what a default-constructed ReceiveSettings holds; the
        // tests are independent, so one call can repair several fields.
        settings.slantFactor = ReceiveSettings{}.slantFactor;
        repaired = true;
    }
    if (!ZoomRule::kept(settings.zoomFactor)) {
        settings.zoomFactor = ReceiveSettings{}.zoomFactor;
        repaired = true;
    }
    if (!ReceiveSettings::faxTypeChoices.holds(settings.faxType)) {
        settings.faxType = ReceiveSettings::faxTypeChoices.byDefault;
        repaired = true;
    }
    return repaired;
}

QString FaxSettings::slantLabelText(double slantFactor)
{
    return QString::number(1.0 / slantFactor);
}

QString FaxSettings::offsetLabelText() const
{
    // A non-finite span, or one under a sample, cannot serve as a modulus, so the offset is then
    // shown whole.
    const double line = slant * ReceiveBuffers::kBitmapWidth;
    if (!std::isfinite(line) || line < 1.0)
        return QString::number(-offset);
    // fmod keeps the offset's sign: with a 1810-sample line, offset 2000 leaves 190 and shows
    // -190, and offset -2000 shows 190.
    return QString::number(-std::llround(std::fmod(double(offset), line)));
}

void FaxSettings::send(EngineClient &engine) const
{
    engine.setFaxSettings(offset, faxType, invert, autoMode, freeRun, slant);
}

} // namespace rv
