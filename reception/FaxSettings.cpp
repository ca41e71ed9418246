#include "reception/FaxSettings.h"

#include "reception/EngineClient.h"

namespace rv {

FaxSettings FaxSettings::from(int64_t offset, const ReceiveSettings &settings)
{
    FaxSettings tuple;
    tuple.offset = offset;
    tuple.faxType = settings.prefsFaxType;
    tuple.invert = settings.prefsFaxInvert;
    tuple.autoMode = settings.prefsFaxType == kFaxTypeSatellite ? 0 : settings.prefsFaxAuto;
    tuple.freeRun = settings.prefsFreeRun;
    tuple.slant = settings.prefsSlant * kEngineSlantScale;
    return tuple;
}

bool FaxSettings::repair(ReceiveSettings &settings)
{
    bool repaired = false;
    if (!SlantRule::usable(settings.prefsSlant)) {
        settings.prefsSlant = ReceiveSettings{}.prefsSlant;
        repaired = true;
    }
    if (!ZoomRule::kept(settings.prefsZoom)) {
        settings.prefsZoom = ReceiveSettings{}.prefsZoom;
        repaired = true;
    }
    if (!ReceiveSettings::faxTypeChoices.holds(settings.prefsFaxType)) {
        settings.prefsFaxType = ReceiveSettings::faxTypeChoices.byDefault;
        repaired = true;
    }
    return repaired;
}

QString FaxSettings::slantLabelText(double prefsSlant)
{
    return QString::number(1.0 / prefsSlant);
}

QString FaxSettings::offsetLabelText(int64_t offset)
{
    return QString::number(-offset);
}

void FaxSettings::send(EngineClient &engine) const
{
    engine.SetFaxSettings(offset, faxType, invert, autoMode, freeRun, slant);
}

} // namespace rv
