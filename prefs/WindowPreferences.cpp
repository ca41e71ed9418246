/*
 * Provides a Preferences window of hand-placed, named controls over a working copy of the
 * settings, m_edits. The constructor makes the controls and then connects each one's change signal
 * to a handler that parses the control and writes one member of m_edits. Event_Open copies the
 * settings into m_edits and, with signals blocked, into the controls, then sets which link
 * controls show and whether the filter fields are enabled. Every close goes through closeEvent to
 * storeSettings, which copies the edits back, some under their repair rules, and calls the
 * PreferencesCloseSteps at fixed points between the groups of assignments. The close is then
 * accepted.
 */
#include "prefs/WindowPreferences.h"

#include "base/Guarded.h"
#include "base/LeadingNumber.h"
#include "base/WindowHelpers.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSignalBlocker>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace rv {

namespace {

// The count of entries in each `shown` row and in the control array SetControlVisibility builds.
constexpr int kLinkControls = 7;

// Which of the seven link controls a receiver-control type shows, in the
// order address label, address, send label, send port, receive label,
// receive port, loopback.
struct ShownLinkControls {
    int64_t type;
    std::array<bool, kLinkControls> shown;
};
// Shows, for example, only the send and receive port pairs for kSdrDxControl, and only the address
// pair for kEladSw2.
constexpr std::array<ShownLinkControls, 5> kShownLinkControls = {{
    {kNoControl, {false, false, false, false, false, false, false}},
    {kSdrDxControl, {false, false, true, true, true, true, false}},
    {kSdrUnoPlugin, {false, false, false, false, false, false, true}},
    {kEladSw2, {true, true, false, false, false, false, false}},
    {kSdrSharpNetRemote, {true, true, false, false, false, false, false}},
}};
// Adding a control-type choice without a row here stops the build.
static_assert(kShownLinkControls.size() == LinkSettings::controlTypeChoices.rows.size());

QString integerText(int64_t value)
{
    return QString::number(value);
}

// The shortest text that reads back as the same number, so that a window
// opened and closed without an edit keeps the setting to its last bit.
QString decimalText(double value)
{
    // For example, 0.1 shows as "0.1" rather than "0.10000000000000001", and numberFrom reads that
    // text back to the same double.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The number a typed field starts with (an exponent allowed); 0 when it starts
// with none or its number lies beyond the range of a double.
double numberFrom(const QString &text)
{
    // Surrounding spaces are trimmed before the number is read.
    const double value = leadingNumber(text.trimmed().toUtf8(), Exponent::Read);
    // isfinite rejects NaN as well as both infinities.
    return std::isfinite(value) ? value : 0.0;
}

// The field's number truncated toward zero, held within the 64-bit range.
int64_t integerFrom(const QString &text)
{
    return truncatedToInt64(numberFrom(text));
}

// An empty std::function throws when called, so the steps nobody supplied are skipped here.
void runStep(const std::function<void()> &step)
{
    if (step)
        step();
}

// Names a new control and puts it on its design frame.
template <typename Control> Control *placed(Control *control, const char *name, QRect frame)
{
    control->setObjectName(QLatin1String(name));
    // The frames are fixed pixel rectangles inside the 600×388 content area.
    control->setGeometry(frame);
    return control;
}

} // namespace

// With no parent the window is top level; the flags leave only the title and the close button on
// its frame.
WindowPreferences::WindowPreferences(WindowCreation, Settings &settings, PreferencesCloseSteps closeSteps)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_settings(settings), m_closeSteps(std::move(closeSteps)), m_edits(settings)
{
    setWindowTitle(QStringLiteral("Preferences"));
    // The program's menu bar and its keys work while the window is in front.
    CreateControls(makeFixedContentArea(this, {600, 388}));
    BindHandlers();
    show();
}

// Every open starts the edits afresh from the live settings.
void WindowPreferences::Event_Open()
{
    loadSettings(m_settings);
}

bool WindowPreferences::Event_CancelClose()
{
    storeSettings(m_settings, m_closeSteps);
    // Never cancels: the edits are stored and the close goes ahead.
    return false;
}

// Quitting or not, the close step is the same.
void WindowPreferences::closeEvent(QCloseEvent *event)
{
    runGuarded("WindowPreferences.Event_CancelClose", [this] { Event_CancelClose(); });
    // Accepted once the store step has run; storeSettings is the only place the edits reach the
    // settings.
    event->accept();
}

void WindowPreferences::CreateControls(QWidget *form)
{
    LabelUdpSend = placed(new QLabel(QStringLiteral("UDP Send Port:"), form), "LabelUdpSend", {20, 85, 100, 20});
    TextFieldUdpTxPort = placed(new QLineEdit(form), "TextFieldUdpTxPort", {132, 84, 80, 22});
    LabelUdpRec = placed(new QLabel(QStringLiteral("UDP Rcv Port:"), form), "LabelUdpRec", {336, 85, 100, 20});
    TextFieldUdpRxPort = placed(new QLineEdit(form), "TextFieldUdpRxPort", {457, 84, 80, 22});
    CheckBoxAutoCopySavedToClipboard = placed(new QCheckBox(QStringLiteral("Auto copy saved image to clipboard"), form),
                                              "CheckBoxAutoCopySavedToClipboard", {20, 20, 399, 20});
    CheckBoxLoopback = placed(new QCheckBox(QStringLiteral("Loopback"), form), "CheckBoxLoopback", {203, 52, 100, 20});
    Label1 =
        placed(new QLabel(QStringLiteral("Satellite Auto Start Min Elevation:"), form), "Label1", {20, 117, 211, 20});
    TextFieldStartElevation = placed(new QLineEdit(form), "TextFieldStartElevation", {232, 116, 50, 22});
    Label4 = placed(new QLabel(QStringLiteral("End Min Elevation:"), form), "Label4", {336, 117, 120, 20});
    TextFieldEndElevation = placed(new QLineEdit(form), "TextFieldEndElevation", {457, 116, 50, 22});
    Label5 = placed(new QLabel(QStringLiteral("Frequency tuning script:"), form), "Label5", {20, 255, 211, 20});
    TextAreaTuningScript = placed(new QPlainTextEdit(form), "TextAreaTuningScript", {20, 287, 560, 81});
    // Tab moves focus out of the script instead of typing a tab, so keyboard focus cannot get
    // stuck in the script.
    TextAreaTuningScript->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TextAreaTuningScript->setTabChangesFocus(true);
    CheckBoxCustomFiltering =
        placed(new QCheckBox(QStringLiteral("Custom Filtering"), form), "CheckBoxCustomFiltering", {20, 149, 131, 20});
    LabelLength = placed(new QLabel(QStringLiteral("Length:"), form), "LabelLength", {174, 149, 57, 20});
    LabelDecay = placed(new QLabel(QStringLiteral("Decay:"), form), "LabelDecay", {336, 149, 100, 20});
    TextFieldLength = placed(new QLineEdit(form), "TextFieldLength", {232, 148, 50, 22});
    TextFieldDecay = placed(new QLineEdit(form), "TextFieldDecay", {457, 148, 50, 22});
    LabelAddress = placed(new QLabel(QStringLiteral("Address:"), form), "LabelAddress", {336, 52, 62, 20});
    TextFieldAddress = placed(new QLineEdit(form), "TextFieldAddress", {410, 52, 134, 22});
    PopupMenuRigControl = placed(new QComboBox(form), "PopupMenuRigControl", {20, 51, 157, 20});
    // The rows follow controlTypeChoices, so a popup row maps to a type through valueOf and back
    // through rowOf.
    PopupMenuRigControl->addItems(LinkSettings::controlTypeChoices.texts());
    CheckBoxAutoLogFromSked = placed(new QCheckBox(QStringLiteral("Auto Log From Schedule"), form),
                                     "CheckBoxAutoLogFromSked", {20, 181, 211, 20});
    Label6 =
        placed(new QLabel(QStringLiteral("Prog schedule early start (secs):"), form), "Label6", {20, 213, 200, 20});
    TextFieldProgSkedEarlySecs = placed(new QLineEdit(form), "TextFieldProgSkedEarlySecs", {232, 212, 50, 22});
    CheckBoxShowTooltips =
        placed(new QCheckBox(QStringLiteral("Show help tool tips"), form), "CheckBoxShowTooltips", {336, 181, 208, 20});
    CheckBoxCheckForUpdates = placed(new QCheckBox(QStringLiteral("Check for a newer version at start-up"), form),
                                     "CheckBoxCheckForUpdates", {336, 213, 250, 20});
}

// Each control writes its one change to the edits; the close step stores them.
void WindowPreferences::BindHandlers()
{
    // textChanged fires on every keystroke and on setText, so the edits follow typing;
    // loadSettings blocks it while filling.
    const auto onText = [this](QLineEdit *field, const char *handlerName, auto store) {
        connect(field, &QLineEdit::textChanged, this,
                [handlerName, store](const QString &text) { runGuarded(handlerName, [&] { store(text); }); });
    };
    const auto onBox = [this](QCheckBox *box, const char *handlerName, auto store) {
        connect(box, &QCheckBox::toggled, this,
                [handlerName, store](bool checked) { runGuarded(handlerName, [&] { store(checked); }); });
    };
    // Ports are kept in the edits as typed; their repair waits for storeSettings.
    onText(TextFieldUdpTxPort, "WindowPreferences.TextFieldUdpTxPort_TextChange",
           [this](const QString &text) { m_edits.links.sdrDxSendPort = integerFrom(text); });
    onText(TextFieldUdpRxPort, "WindowPreferences.TextFieldUdpRxPort_TextChange",
           [this](const QString &text) { m_edits.links.sdrDxListenPort = integerFrom(text); });
    onText(TextFieldAddress, "WindowPreferences.TextFieldAddress_TextChange",
           [this](const QString &text) { m_edits.links.controlAddress = text; });
    onText(TextFieldStartElevation, "WindowPreferences.TextFieldStartElevation_TextChange",
           [this](const QString &text) { m_edits.satellite.startElevation = numberFrom(text); });
    onText(TextFieldEndElevation, "WindowPreferences.TextFieldEndElevation_TextChange",
           [this](const QString &text) { m_edits.satellite.stopElevation = numberFrom(text); });
    onText(TextFieldDecay, "WindowPreferences.TextFieldDecay_TextChange",
           [this](const QString &text) { m_edits.audio.filterDecay = numberFrom(text); });
    onText(TextFieldLength, "WindowPreferences.TextFieldLength_TextChange",
           [this](const QString &text) { m_edits.audio.filterLength = integerFrom(text); });
    onText(TextFieldProgSkedEarlySecs, "WindowPreferences.TextFieldProgSkedEarlySecs_TextChange",
           [this](const QString &text) { m_edits.schedule.programmableLeadSeconds = integerFrom(text); });
    onBox(CheckBoxAutoCopySavedToClipboard, "WindowPreferences.CheckBoxAutoCopySavedToClipboard_Action",
          [this](bool checked) { m_edits.saving.copyToClipboard = checked; });
    onBox(CheckBoxLoopback, "WindowPreferences.CheckBoxLoopback_Action",
          [this](bool checked) { m_edits.links.useLoopback = checked; });
    onBox(CheckBoxAutoLogFromSked, "WindowPreferences.CheckBoxAutoLogFromSked_Action",
          [this](bool checked) { m_edits.schedule.logFromSchedule = checked; });
    // The box shows the opposite of the setting: unchecking "Show help tool tips" stores
    // hideTooltips as true.
    onBox(CheckBoxShowTooltips, "WindowPreferences.CheckBoxShowTooltips_Action",
          [this](bool checked) { m_edits.general.hideTooltips = !checked; });
    onBox(CheckBoxCheckForUpdates, "WindowPreferences.CheckBoxCheckForUpdates_Action",
          [this](bool checked) { m_edits.general.noUpdateCheck = !checked; });
    // Goes through the custom-filtering handler, which also enables or disables the length and
    // decay fields.
    onBox(CheckBoxCustomFiltering, "WindowPreferences.CheckBoxCustomFiltering_Action",
          [this](bool checked) { CheckBoxCustomFiltering_Action(checked); });
    // QPlainTextEdit::textChanged passes no text, so the handler reads it from the control.
    connect(TextAreaTuningScript, &QPlainTextEdit::textChanged, this, [this] {
        runGuarded("WindowPreferences.TextAreaTuningScript_TextChange",
                   [this] { m_edits.schedule.tuningCommand = TextAreaTuningScript->toPlainText(); });
    });
    connect(PopupMenuRigControl, &QComboBox::currentIndexChanged, this, [this](int row) {
        runGuarded("WindowPreferences.PopupMenuRigControl_Change", [this, row] { PopupMenuRigControl_Change(row); });
    });
}

// The controls show the settings without running their handlers; the edits
// start from the settings.
void WindowPreferences::loadSettings(const Settings &settings)
{
    m_edits = settings;
    // A type no row shows is edited as the row shown.
    m_edits.links.controlType = LinkSettings::controlTypeChoices.shownValue(settings.links.controlType);
    // Without the blockers, each setText or setChecked below would run its handler and re-parse
    // the shown text into the edits; setCurrentIndex, for one, would rewrite controlType.
    std::vector<QSignalBlocker> quiet;
    // The controls stand in the content area, under the menu bar.
    for (QWidget *control : centralWidget()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        quiet.emplace_back(control);
    TextFieldUdpTxPort->setText(integerText(settings.links.sdrDxSendPort));
    TextFieldUdpRxPort->setText(integerText(settings.links.sdrDxListenPort));
    TextAreaTuningScript->setPlainText(settings.schedule.tuningCommand);
    PopupMenuRigControl->setCurrentIndex(LinkSettings::controlTypeChoices.rowOf(settings.links.controlType));
    TextFieldAddress->setText(settings.links.controlAddress);
    CheckBoxAutoCopySavedToClipboard->setChecked(settings.saving.copyToClipboard);
    CheckBoxAutoLogFromSked->setChecked(settings.schedule.logFromSchedule);
    CheckBoxLoopback->setChecked(settings.links.useLoopback);
    TextFieldStartElevation->setText(decimalText(settings.satellite.startElevation));
    TextFieldEndElevation->setText(decimalText(settings.satellite.stopElevation));
    TextFieldDecay->setText(decimalText(settings.audio.filterDecay));
    TextFieldLength->setText(integerText(settings.audio.filterLength));
    CheckBoxCustomFiltering->setChecked(settings.audio.customFilter);
    TextFieldProgSkedEarlySecs->setText(integerText(settings.schedule.programmableLeadSeconds));
    CheckBoxShowTooltips->setChecked(!settings.general.hideTooltips);
    CheckBoxCheckForUpdates->setChecked(!settings.general.noUpdateCheck);
    // Destroying the blockers restores each control's earlier signal state before the explicit
    // calls below.
    quiet.clear();
    // Run by hand because the handlers that would have done this were blocked.
    SetControlVisibility();
    CheckBoxCustomFiltering_Action(settings.audio.customFilter);
}

void WindowPreferences::storeSettings(Settings &settings, const PreferencesCloseSteps &steps)
{
    const Settings &edits = m_edits;
    // The ports are repaired now, as the preferences file would repair them on reading.
    settings.links.sdrDxSendPort = repairedSetting(&LinkSettings::sdrDxSendPort, edits.links.sdrDxSendPort);
    settings.links.sdrDxListenPort = repairedSetting(&LinkSettings::sdrDxListenPort, edits.links.sdrDxListenPort);
    settings.schedule.tuningCommand = edits.schedule.tuningCommand;
    settings.links.useLoopback = edits.links.useLoopback;
    settings.saving.copyToClipboard = edits.saving.copyToClipboard;
    settings.schedule.logFromSchedule = edits.schedule.logFromSchedule;
    // The link is re-opened with the new ports before the new type and address are stored.
    runStep(steps.InitSdrDxInterface);
    settings.links.controlAddress = edits.links.controlAddress;
    settings.links.controlType = edits.links.controlType;
    // Audio is re-opened, then the link once more with the new type and address.
    runStep(steps.InitAudioUDPInterface);
    runStep(steps.InitSdrDxInterface);
    settings.satellite.startElevation =
        repairedSetting(&SatelliteSettings::startElevation, edits.satellite.startElevation);
    settings.satellite.stopElevation =
        repairedSetting(&SatelliteSettings::stopElevation, edits.satellite.stopElevation);
    settings.audio.filterDecay = repairedSetting(&AudioSettings::filterDecay, edits.audio.filterDecay);
    settings.audio.filterLength = repairedSetting(&AudioSettings::filterLength, edits.audio.filterLength);
    settings.audio.customFilter = edits.audio.customFilter;
    // Copied as edited, without a repairedSetting call.
    settings.schedule.programmableLeadSeconds = edits.schedule.programmableLeadSeconds;
    settings.general.hideTooltips = edits.general.hideTooltips;
    settings.general.noUpdateCheck = edits.general.noUpdateCheck;
    // Written only after every setting above has been stored, so the file holds them all.
    runStep(steps.WritePrefs);
    // The filter is applied only while custom filtering is on.
    if (settings.audio.customFilter)
        runStep(steps.SetCustomFilter);
}

void WindowPreferences::CheckBoxCustomFiltering_Action(bool checked)
{
    m_edits.audio.customFilter = checked;
    // Enables or disables the two captions and the two fields together.
    for (QWidget *control : std::initializer_list<QWidget *>{LabelDecay, LabelLength, TextFieldDecay, TextFieldLength})
        control->setEnabled(checked);
}

void WindowPreferences::PopupMenuRigControl_Change(int row)
{
    // The popup row becomes a type through the same choices table that filled the popup.
    m_edits.links.controlType = LinkSettings::controlTypeChoices.valueOf(row);
    SetControlVisibility();
}

// The link controls of the receiver-control type chosen.
void WindowPreferences::SetControlVisibility()
{
    // Read from the edits, so the unsaved choice decides what shows.
    const int64_t type = m_edits.links.controlType;
    const auto shown = std::find_if(kShownLinkControls.begin(), kShownLinkControls.end(),
                                    [type](const ShownLinkControls &row) { return row.type == type; });
    // A type with no row leaves every link control as it was.
    if (shown == kShownLinkControls.end())
        return;
    // In the same column order as the `shown` rows: address pair, send pair, receive pair,
    // loopback.
    const std::array<QWidget *, kLinkControls> linkControls = {LabelAddress,       TextFieldAddress, LabelUdpSend,
                                                               TextFieldUdpTxPort, LabelUdpRec,      TextFieldUdpRxPort,
                                                               CheckBoxLoopback};
    for (int i = 0; i < kLinkControls; ++i)
        linkControls[i]->setVisible(shown->shown[i]);
}

} // namespace rv
