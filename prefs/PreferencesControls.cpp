/*
 * Describes the Preferences window as a table of controls. Each row names a widget, its frames and
 * captions, and a SettingBinding that ties it to one member of Settings. The bindings come from
 * edits<Control>(), which takes a pointer to an area of Settings and a pointer to a member of that
 * area. ControlKind says, for each widget type, how the widget is made, how it shows a value,
 * which signal reports a change and what the handler's event suffix is. Small conversion functions
 * turn a setting into what the widget shows and back. A second table lists where the settings that
 * no row edits live.
 */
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

// textChanged fires for setText as well as for typing, so showing a value after the edit is bound
// also writes it into the edits.
template <> struct ControlKind<QLineEdit> {
    using Shown = QString;
    // Ends the handler name built in bindEdit, as in "PreferencesWindow.sendPortFieldEdited".
    static constexpr const char *event = "Edited";
    static QLineEdit *make(QWidget *form, const PreferencesControl &) { return new QLineEdit(form); }
    static void show(QLineEdit *field, const QString &text) { field->setText(text); }
    template <class Edit> static void onEdit(QLineEdit *field, QObject *context, Edit edit)
    {
        QObject::connect(field, &QLineEdit::textChanged, context, edit);
    }
};

// A text of several lines that wraps; Tab moves on to the next control.
template <> struct ControlKind<QPlainTextEdit> {
    using Shown = QString;
    static constexpr const char *event = "Edited";
    static QPlainTextEdit *make(QWidget *form, const PreferencesControl &)
    {
        auto *area = new QPlainTextEdit(form);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setTabChangesFocus(true);
        return area;
    }
    static void show(QPlainTextEdit *area, const QString &text) { area->setPlainText(text); }
    template <class Edit> static void onEdit(QPlainTextEdit *area, QObject *context, Edit edit)
    {
        // QPlainTextEdit::textChanged carries no text, so the handler reads the whole text from
        // the area at each change.
        QObject::connect(area, &QPlainTextEdit::textChanged, context, [area, edit] { edit(area->toPlainText()); });
    }
};

template <> struct ControlKind<QCheckBox> {
    using Shown = bool;
    static constexpr const char *event = "Toggled";
    // A check box carries its caption as its own text, so it needs no separate label.
    static QCheckBox *make(QWidget *form, const PreferencesControl &row)
    {
        return new QCheckBox(QString::fromUtf8(row.caption), form);
    }
    static void show(QCheckBox *box, bool checked) { box->setChecked(checked); }
    template <class Edit> static void onEdit(QCheckBox *box, QObject *context, Edit edit)
    {
        QObject::connect(box, &QCheckBox::toggled, context, edit);
    }
};

template <> struct ControlKind<QComboBox> {
    using Shown = int;
    static constexpr const char *event = "Chosen";
    // The popup's rows come from the table row. For the receiver control they are the texts of
    // controlTypeChoices, so a popup row number is also that table's row.
    static QComboBox *make(QWidget *form, const PreferencesControl &row)
    {
        auto *popup = new NamedPopup(form);
        popup->addItems(row.rows);
        return popup;
    }
    static void show(QComboBox *popup, int row) { showPopupRow(popup, row); }
    template <class Edit> static void onEdit(QComboBox *popup, QObject *context, Edit edit)
    {
        // currentIndexChanged passes the new row number, which the binding's conversion turns into
        // the stored value.
        QObject::connect(popup, &QComboBox::currentIndexChanged, context, edit);
    }
};

// How a message names the setting `member`: its row of its area's table
// described, or nothing when the member has no row.
template <class Area, class T> std::string describedSetting(T Area::*member)
{
    // A fold expression visits every entry of the area's settings table. Only entries of type
    // Setting<Area, T> are compared, because a member pointer can be compared only with one of the
    // same type. A later match overwrites an earlier one.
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

// The control a binding of `Control` made.
template <class Control> Control *asKind(QWidget *control)
{
    // An unchecked cast: show and bindEdit hand it only widgets that the same binding's make
    // created.
    return static_cast<Control *>(control);
}

// Binds a control of the kind `Control` to the setting `member` of `area`:
// `shown` gives what the control shows for a value, `edited` the value a
// change of the control makes.
template <class Control, class Area, class T>
SettingBinding edits(Area Settings::*area, T Area::*member,
                     std::type_identity_t<typename ControlKind<Control>::Shown (*)(const T &)> shown,
                     std::type_identity_t<T (*)(const typename ControlKind<Control>::Shown &)> edited)
{
    using Kind = ControlKind<Control>;
    // The type_identity_t wrappers keep T from being deduced from the conversions, so T comes from
    // the member alone. That lets a function template such as same be passed by name and become
    // same<T>.
    SettingBinding binding;
    // settings.*area.*member first selects the area inside Settings, then the member inside that
    // area. Each lambda captures the two pointers by value, so the binding holds no Settings of
    // its own.
    binding.setting = [area, member](const Settings &settings) -> const void * { return &(settings.*area.*member); };
    binding.described = describedSetting(member);
    binding.make = [](QWidget *form, const PreferencesControl &row) -> QWidget * { return Kind::make(form, row); };
    // show reads from whatever Settings it is given, which need not be the edits bound to the
    // control.
    binding.show = [area, member, shown](QWidget *control, const Settings &settings) {
        Kind::show(asKind<Control>(control), shown(settings.*area.*member));
    };
    binding.bindEdit = [area, member, edited](QWidget *control, QObject *context, Settings &edits) {
        // The object name is read when bindEdit runs, so it must already be set. For loopbackBox
        // the handler is "PreferencesWindow.loopbackBoxToggled".
        const QByteArray handler = "PreferencesWindow." + control->objectName().toLatin1() + Kind::event;
        // The handler holds `edits` by reference, so that Settings must outlive the connection. Qt
        // drops the connection when `context` is destroyed.
        Kind::onEdit(asKind<Control>(control), context, [area, member, edited, handler, &edits](const auto &value) {
            runGuarded(handler.constData(), [&] { edits.*area.*member = edited(value); });
        });
    };
    binding.store = [area, member](Settings &settings, const Settings &edits) {
        // The edited value passes through repairedSetting only here. Until the store, the edits
        // hold the conversion's result as it came.
        settings.*area.*member = repairedSetting(member, edits.*area.*member);
    };
    return binding;
}

// Identity conversion, for a setting the control shows in its own type: a string in a text field,
// a bool in a check box.
template <class T> T same(const T &value)
{
    return value;
}

// For flags kept in the negative. hideTooltips false shows "Show help tool tips" checked, and
// unchecking the box stores true.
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
    // For example, 0.1 shows as "0.1" rather than a 17-digit text, and that text reads back as the
    // same double.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The number a typed field starts with (an exponent allowed); 0 when it starts
// with none or its number lies beyond the range of a double.
double numberFrom(const QString &text)
{
    // Spaces around the text are trimmed before the leading number is sought.
    const double value = leadingNumber(text.trimmed().toUtf8(), Exponent::Read);
    return std::isfinite(value) ? value : 0.0;
}

// The field's number truncated toward zero, held within the 64-bit range.
int64_t integerFrom(const QString &text)
{
    // Per the rules above, a typed "2.5e3" gives 2500 and "-3.9" gives -3.
    return truncatedToInt64(numberFrom(text));
}

int controlTypeRow(const int64_t &type)
{
    // Maps a stored control type to its popup row through the same table whose texts fill the
    // popup. controlTypeOfRow maps back the other way.
    return LinkSettings::controlTypeChoices.rowOf(type);
}

int64_t controlTypeOfRow(const int &row)
{
    return LinkSettings::controlTypeChoices.valueOf(row);
}

template <class Area, class... T> std::vector<SettingPlace> placesOf(Area Settings::*area, T Area::*...members)
{
    // The pack expansion makes one place per member, each capturing the area and its one member
    // pointer.
    return {[area, members](const Settings &settings) -> const void * { return &(settings.*area.*members); }...};
}

} // namespace

QString captionName(const char *name)
{
    // "sendPortField" gives "sendPortCaption". A name without the Field ending only gains
    // "Caption", so "controlTypePopup" gives "controlTypePopupCaption".
    QString caption = QString::fromLatin1(name);
    // chop(5) removes exactly the five letters of "Field".
    if (caption.endsWith(QLatin1String("Field")))
        caption.chop(5);
    return caption + QLatin1String("Caption");
}

const std::vector<PreferencesControl> &preferencesControls()
{
    using S = Settings;
    // Built once, on the first call, and shared after that. No check box row has a captionFrame or
    // a spokenName, since its caption is its own text. The popup row has only a spokenName and no
    // caption.
    static const std::vector<PreferencesControl> rows = {
        {.name = "sendPortField",
         .frame = {132, 84, 80, 22},
         .caption = "UDP Send Port:",
         .captionFrame = {20, 85, 100, 20},
         .spokenName = "UDP send port",
         .edits = edits<QLineEdit>(&S::links, &LinkSettings::sdrDxSendPort, integerText, integerFrom)},
        {.name = "listenPortField",
         .frame = {457, 84, 80, 22},
         .caption = "UDP Rcv Port:",
         .captionFrame = {336, 85, 100, 20},
         .spokenName = "UDP receive port",
         .edits = edits<QLineEdit>(&S::links, &LinkSettings::sdrDxListenPort, integerText, integerFrom)},
        {.name = "tuningCommandField",
         .frame = {20, 287, 560, 81},
         .caption = "Frequency tuning script:",
         .captionFrame = {20, 255, 211, 20},
         .spokenName = "Frequency tuning script",
         .edits = edits<QPlainTextEdit>(&S::schedule, &ScheduleSettings::tuningCommand, same, same)},
        {.name = "loopbackBox",
         .frame = {203, 52, 100, 20},
         .caption = "Loopback",
         .edits = edits<QCheckBox>(&S::links, &LinkSettings::useLoopback, same, same)},
        {.name = "copyToClipboardBox",
         .frame = {20, 20, 399, 20},
         .caption = "Auto copy saved image to clipboard",
         .edits = edits<QCheckBox>(&S::saving, &SavingSettings::copyToClipboard, same, same)},
        {.name = "logFromScheduleBox",
         .frame = {20, 181, 211, 20},
         .caption = "Auto Log From Schedule",
         .edits = edits<QCheckBox>(&S::schedule, &ScheduleSettings::logFromSchedule, same, same)},
        {.name = "addressField",
         .frame = {410, 52, 134, 22},
         .caption = "Address:",
         .captionFrame = {336, 52, 62, 20},
         .spokenName = "Address",
         .choosesTheLink = true,
         .edits = edits<QLineEdit>(&S::links, &LinkSettings::controlAddress, same, same)},
        {.name = "controlTypePopup",
         .frame = {20, 51, 157, 20},
         .spokenName = "Receiver control",
         .rows = LinkSettings::controlTypeChoices.texts(),
         .choosesTheLink = true,
         .edits = edits<QComboBox>(&S::links, &LinkSettings::controlType, controlTypeRow, controlTypeOfRow)},
        {.name = "startElevationField",
         .frame = {232, 116, 50, 22},
         .caption = "Satellite Auto Start Min Elevation:",
         .captionFrame = {20, 117, 211, 20},
         .spokenName = "Satellite auto start minimum elevation",
         .edits = edits<QLineEdit>(&S::satellite, &SatelliteSettings::startElevation, decimalText, numberFrom)},
        {.name = "stopElevationField",
         .frame = {457, 116, 50, 22},
         .caption = "End Min Elevation:",
         .captionFrame = {336, 117, 120, 20},
         .spokenName = "End minimum elevation",
         .edits = edits<QLineEdit>(&S::satellite, &SatelliteSettings::stopElevation, decimalText, numberFrom)},
        {.name = "filterDecayField",
         .frame = {457, 148, 50, 22},
         .caption = "Decay:",
         .captionFrame = {336, 149, 100, 20},
         .spokenName = "Filter decay",
         .edits = edits<QLineEdit>(&S::audio, &AudioSettings::filterDecay, decimalText, numberFrom)},
        {.name = "filterLengthField",
         .frame = {232, 148, 50, 22},
         .caption = "Length:",
         .captionFrame = {174, 149, 57, 20},
         .spokenName = "Filter length",
         .edits = edits<QLineEdit>(&S::audio, &AudioSettings::filterLength, integerText, integerFrom)},
        {.name = "customFilterBox",
         .frame = {20, 149, 131, 20},
         .caption = "Custom Filtering",
         .edits = edits<QCheckBox>(&S::audio, &AudioSettings::customFilter, same, same)},
        {.name = "programmableLeadField",
         .frame = {232, 212, 50, 22},
         .caption = "Prog schedule early start (secs):",
         .captionFrame = {20, 213, 200, 20},
         .spokenName = "Programmable schedule early start seconds",
         .edits = edits<QLineEdit>(&S::schedule, &ScheduleSettings::programmableLeadSeconds, integerText, integerFrom)},
        {.name = "showTooltipsBox",
         .frame = {336, 181, 208, 20},
         .caption = "Show help tool tips",
         .edits = edits<QCheckBox>(&S::general, &GeneralSettings::hideTooltips, opposite, opposite)},
        {.name = "checkForUpdatesBox",
         .frame = {336, 213, 250, 20},
         .caption = "Check for a newer version at start-up",
         .edits = edits<QCheckBox>(&S::general, &GeneralSettings::noUpdateCheck, opposite, opposite)},
    };
    return rows;
}

const std::vector<SettingPlace> &settingsWithoutPreferencesControl()
{
    using S = Settings;
    // A lambda called at once fills the static a single time. It joins the groups, in their listed
    // order, into one flat list.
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
