#include "prefs/PreferencesControls.h"

#include "base/Guarded.h"
#include "base/LeadingNumber.h"
#include "base/NamedPopup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>

#include <cmath>
#include <type_traits>

namespace rv {

namespace {

// How each kind of control shows a value and reports a change.
template <class Control> struct ControlKind;

template <> struct ControlKind<QLineEdit> {
    using Shown = QString;
    static constexpr const char *event = "Edited";
    static void show(QLineEdit *field, const QString &text) { field->setText(text); }
    template <class Edit> static void onEdit(QLineEdit *field, QObject *context, Edit edit)
    {
        QObject::connect(field, &QLineEdit::textChanged, context, edit);
    }
};

template <> struct ControlKind<QPlainTextEdit> {
    using Shown = QString;
    static constexpr const char *event = "Edited";
    static void show(QPlainTextEdit *area, const QString &text) { area->setPlainText(text); }
    template <class Edit> static void onEdit(QPlainTextEdit *area, QObject *context, Edit edit)
    {
        QObject::connect(area, &QPlainTextEdit::textChanged, context, [area, edit] { edit(area->toPlainText()); });
    }
};

template <> struct ControlKind<QCheckBox> {
    using Shown = bool;
    static constexpr const char *event = "Toggled";
    static void show(QCheckBox *box, bool checked) { box->setChecked(checked); }
    template <class Edit> static void onEdit(QCheckBox *box, QObject *context, Edit edit)
    {
        QObject::connect(box, &QCheckBox::toggled, context, edit);
    }
};

template <> struct ControlKind<QComboBox> {
    using Shown = int;
    static constexpr const char *event = "Chosen";
    static void show(QComboBox *popup, int row) { showPopupRow(popup, row); }
    template <class Edit> static void onEdit(QComboBox *popup, QObject *context, Edit edit)
    {
        QObject::connect(popup, &QComboBox::currentIndexChanged, context, edit);
    }
};

// How a message names the setting `member`: its row of its area's table
// described, or nothing when the member has no row.
template <class Area, class T> std::string describedSetting(T Area::*member)
{
    std::string described;
    std::apply(
        [&](const auto &...row) {
            auto describe = [&](const auto &entry) {
                if constexpr (std::is_same_v<std::decay_t<decltype(entry)>, Setting<Area, T>>)
                    if (entry.member == member)
                        described = describedRow(entry);
            };
            (describe(row), ...);
        },
        Area::settingsTable());
    return described;
}

template <class Control> Control *asKind(QWidget *control)
{
    auto *kind = qobject_cast<Control *>(control);
    if (!kind)
        qFatal("Preferences: %s is not the kind of control its setting needs", qPrintable(control->objectName()));
    return kind;
}

// Binds the control named `name` to the setting `member` of `area`:
// `shown` gives what the control shows for a value, `edited` the value a
// change of the control makes.
template <class Control, class Area, class T>
PreferencesControl bound(const char *name, Area Settings::*area, T Area::*member,
                         std::type_identity_t<typename ControlKind<Control>::Shown (*)(const T &)> shown,
                         std::type_identity_t<T (*)(const typename ControlKind<Control>::Shown &)> edited,
                         bool choosesTheLink = false)
{
    using Kind = ControlKind<Control>;
    PreferencesControl row;
    row.control = name;
    row.choosesTheLink = choosesTheLink;
    row.setting = [area, member](const Settings &settings) -> const void * { return &(settings.*area.*member); };
    row.described = describedSetting(member);
    row.show = [area, member, shown](QWidget *control, const Settings &settings) {
        Kind::show(asKind<Control>(control), shown(settings.*area.*member));
    };
    row.bindEdit = [area, member, edited, name](QWidget *control, QObject *context, Settings &edits) {
        const QByteArray handler = QByteArrayLiteral("PreferencesWindow.") + name + Kind::event;
        Kind::onEdit(asKind<Control>(control), context, [area, member, edited, handler, &edits](const auto &value) {
            runGuarded(handler.constData(), [&] { edits.*area.*member = edited(value); });
        });
    };
    row.store = [area, member](Settings &settings, const Settings &edits) {
        settings.*area.*member = repairedSetting(member, edits.*area.*member);
    };
    return row;
}

constexpr bool kChoosesTheLink = true;

template <class T> T same(const T &value)
{
    return value;
}

bool opposite(const bool &on)
{
    return !on;
}

QString integerText(const int64_t &value)
{
    return QString::number(value);
}

// The shortest text that reads back as the same number, so that a window
// opened and closed without an edit keeps the setting to its last bit.
QString decimalText(const double &value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The number a typed field starts with (an exponent allowed); 0 when it starts
// with none or its number lies beyond the range of a double.
double numberFrom(const QString &text)
{
    const double value = leadingNumber(text.trimmed().toUtf8(), Exponent::Read);
    return std::isfinite(value) ? value : 0.0;
}

// The field's number truncated toward zero, held within the 64-bit range.
int64_t integerFrom(const QString &text)
{
    return truncatedToInt64(numberFrom(text));
}

int controlTypeRow(const int64_t &type)
{
    return LinkSettings::controlTypeChoices.rowOf(type);
}

int64_t controlTypeOfRow(const int &row)
{
    return LinkSettings::controlTypeChoices.valueOf(row);
}

template <class Area, class... T> std::vector<SettingPlace> placesOf(Area Settings::*area, T Area::*...members)
{
    return {[area, members](const Settings &settings) -> const void * { return &(settings.*area.*members); }...};
}

} // namespace

const std::vector<PreferencesControl> &preferencesControls()
{
    using S = Settings;
    static const std::vector<PreferencesControl> rows = {
        bound<QLineEdit>("sendPortField", &S::links, &LinkSettings::sdrDxSendPort, integerText, integerFrom),
        bound<QLineEdit>("listenPortField", &S::links, &LinkSettings::sdrDxListenPort, integerText, integerFrom),
        bound<QPlainTextEdit>("tuningCommandField", &S::schedule, &ScheduleSettings::tuningCommand, same, same),
        bound<QCheckBox>("loopbackBox", &S::links, &LinkSettings::useLoopback, same, same),
        bound<QCheckBox>("copyToClipboardBox", &S::saving, &SavingSettings::copyToClipboard, same, same),
        bound<QCheckBox>("logFromScheduleBox", &S::schedule, &ScheduleSettings::logFromSchedule, same, same),
        bound<QLineEdit>("addressField", &S::links, &LinkSettings::controlAddress, same, same, kChoosesTheLink),
        bound<QComboBox>("controlTypePopup", &S::links, &LinkSettings::controlType, controlTypeRow, controlTypeOfRow,
                         kChoosesTheLink),
        bound<QLineEdit>("startElevationField", &S::satellite, &SatelliteSettings::startElevation, decimalText,
                         numberFrom),
        bound<QLineEdit>("stopElevationField", &S::satellite, &SatelliteSettings::stopElevation, decimalText,
                         numberFrom),
        bound<QLineEdit>("filterDecayField", &S::audio, &AudioSettings::filterDecay, decimalText, numberFrom),
        bound<QLineEdit>("filterLengthField", &S::audio, &AudioSettings::filterLength, integerText, integerFrom),
        bound<QCheckBox>("customFilterBox", &S::audio, &AudioSettings::customFilter, same, same),
        bound<QLineEdit>("programmableLeadField", &S::schedule, &ScheduleSettings::programmableLeadSeconds, integerText,
                         integerFrom),
        bound<QCheckBox>("showTooltipsBox", &S::general, &GeneralSettings::hideTooltips, opposite, opposite),
        bound<QCheckBox>("checkForUpdatesBox", &S::general, &GeneralSettings::noUpdateCheck, opposite, opposite),
    };
    return rows;
}

const std::vector<SettingPlace> &settingsWithoutPreferencesControl()
{
    using S = Settings;
    static const std::vector<SettingPlace> places = [] {
        const std::vector<std::vector<SettingPlace>> groups = {
            // the version check's own answer
            placesOf(&S::general, &GeneralSettings::skippedUpdateVersion),
            // the receive window
            placesOf(&S::receive, &ReceiveSettings::slantFactor, &ReceiveSettings::zoomFactor,
                     &ReceiveSettings::faxType, &ReceiveSettings::invertFax, &ReceiveSettings::indexOfCooperation,
                     &ReceiveSettings::autoMode, &ReceiveSettings::autoSave, &ReceiveSettings::freeRun,
                     &ReceiveSettings::linesPerMinute, &ReceiveSettings::invertScrollWheel),
            placesOf(&S::audio, &AudioSettings::soundInputDevice, &AudioSettings::soundInputDescription,
                     &AudioSettings::soundOutputDevice, &AudioSettings::outputVolume, &AudioSettings::recordingFolder),
            placesOf(&S::saving, &SavingSettings::saveDirectory, &SavingSettings::saveFormat,
                     &SavingSettings::folderPerDay),
            placesOf(&S::satellite, &SatelliteSettings::rangeCorrection),
            placesOf(&S::windows, &WindowSettings::receiveWindowLeft, &WindowSettings::receiveWindowTop,
                     &WindowSettings::receiveWindowWidth, &WindowSettings::receiveWindowHeight),
            // the schedule windows
            placesOf(&S::schedule, &ScheduleSettings::alertLeadSeconds, &ScheduleSettings::frequencyOffsetKHz,
                     &ScheduleSettings::broadcastSkews, &ScheduleSettings::autoTune,
                     &ScheduleSettings::graphicalScheduleLoggedOnly),
            // the KiwiSDR window
            placesOf(&S::kiwi, &KiwiSettings::kiwiScriptPath, &KiwiSettings::kiwiScriptEcho),
            // the secondary windows' own places
            placesOf(&S::windows, &WindowSettings::windowWasOpen, &WindowSettings::windowLeft,
                     &WindowSettings::windowTop, &WindowSettings::windowWidth, &WindowSettings::windowHeight),
            // edited nowhere: only kept, fixed, or the colours' defaults
            placesOf(&S::links, &LinkSettings::sdrUnoCompanionPath, &LinkSettings::retiredSdrUnoFlag,
                     &LinkSettings::sdrUnoListenPort, &LinkSettings::sdrUnoSendPort, &LinkSettings::satelliteReportPort,
                     &LinkSettings::audioListenerPort),
            placesOf(&S::spectrum, &SpectrumSettings::markerColor, &SpectrumSettings::tickColor,
                     &SpectrumSettings::barColor, &SpectrumSettings::backgroundColor),
        };
        std::vector<SettingPlace> all;
        for (const auto &group : groups)
            all.insert(all.end(), group.begin(), group.end());
        return all;
    }();
    return places;
}

} // namespace rv
