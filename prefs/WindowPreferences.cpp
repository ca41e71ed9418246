#include "prefs/WindowPreferences.h"

#include "base/Guarded.h"
#include "base/LeadingNumber.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>

#include <array>
#include <cmath>

namespace rv {

namespace {

constexpr int kLinkControls = 7;

// Which of the seven link controls each receiver-control type shows, in the
// order address label, address, send label, send port, receive label,
// receive port, loopback.
constexpr std::array<std::array<bool, kLinkControls>, 5> kShownLinkControls = {{
    {false, false, false, false, false, false, false}, // No Control
    {false, false, true, true, true, true, false},     // SdrDx Control
    {false, false, false, false, false, false, true},  // sdrUNO Plugin
    {true, true, false, false, false, false, false},   // Elad SW2
    {true, true, false, false, false, false, false},   // SDR# NetRemote
}};

QString integerText(int64_t value)
{
    return QString::number(value);
}

// The shortest text that reads back as the same number, so that a window
// opened and closed without an edit keeps the setting to its last bit.
QString decimalText(double value)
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

void runStep(const std::function<void()> &step)
{
    if (step)
        step();
}

// Names a new control and puts it on its design frame.
template <typename Control> Control *placed(Control *control, const char *name, QRect frame)
{
    control->setObjectName(QLatin1String(name));
    control->setGeometry(frame);
    return control;
}

} // namespace

WindowPreferences::WindowPreferences(WindowCreation, Settings &settings, PreferencesCloseSteps closeSteps)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_settings(settings), m_closeSteps(std::move(closeSteps))
{
    setWindowTitle(QStringLiteral("Preferences"));
    setFixedSize(600, 388);
    CreateControls();
    show();
}

void WindowPreferences::Event_Open()
{
    loadSettings(m_settings);
}

bool WindowPreferences::Event_CancelClose()
{
    storeSettings(m_settings, m_closeSteps);
    return false;
}

// Quitting or not, the close step is the same.
void WindowPreferences::closeEvent(QCloseEvent *event)
{
    runGuarded("WindowPreferences.Event_CancelClose", [this] { Event_CancelClose(); });
    event->accept();
}

void WindowPreferences::CreateControls()
{
    LabelUdpSend = placed(new QLabel(QStringLiteral("UDP Send Port:"), this), "LabelUdpSend", {20, 85, 100, 20});
    TextFieldUdpTxPort = placed(new QLineEdit(this), "TextFieldUdpTxPort", {132, 84, 80, 22});
    LabelUdpRec = placed(new QLabel(QStringLiteral("UDP Rcv Port:"), this), "LabelUdpRec", {336, 85, 100, 20});
    TextFieldUdpRxPort = placed(new QLineEdit(this), "TextFieldUdpRxPort", {457, 84, 80, 22});
    CheckBoxAutoCopySavedToClipboard = placed(new QCheckBox(QStringLiteral("Auto copy saved image to clipboard"), this),
                                              "CheckBoxAutoCopySavedToClipboard", {20, 20, 399, 20});
    CheckBoxLoopback = placed(new QCheckBox(QStringLiteral("Loopback"), this), "CheckBoxLoopback", {203, 52, 100, 20});
    Label1 =
        placed(new QLabel(QStringLiteral("Satellite Auto Start Min Elevation:"), this), "Label1", {20, 117, 211, 20});
    TextFieldStartElevation = placed(new QLineEdit(this), "TextFieldStartElevation", {232, 116, 50, 22});
    Label4 = placed(new QLabel(QStringLiteral("End Min Elevation:"), this), "Label4", {336, 117, 120, 20});
    TextFieldEndElevation = placed(new QLineEdit(this), "TextFieldEndElevation", {457, 116, 50, 22});
    Label5 = placed(new QLabel(QStringLiteral("Frequency tuning script:"), this), "Label5", {20, 255, 211, 20});
    TextAreaTuningScript = placed(new QPlainTextEdit(this), "TextAreaTuningScript", {20, 287, 560, 81});
    TextAreaTuningScript->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TextAreaTuningScript->setTabChangesFocus(true);
    CheckBoxCustomFiltering =
        placed(new QCheckBox(QStringLiteral("Custom Filtering"), this), "CheckBoxCustomFiltering", {20, 149, 131, 20});
    LabelLength = placed(new QLabel(QStringLiteral("Length:"), this), "LabelLength", {174, 149, 57, 20});
    LabelDecay = placed(new QLabel(QStringLiteral("Decay:"), this), "LabelDecay", {336, 149, 100, 20});
    TextFieldLength = placed(new QLineEdit(this), "TextFieldLength", {232, 148, 50, 22});
    TextFieldDecay = placed(new QLineEdit(this), "TextFieldDecay", {457, 148, 50, 22});
    LabelAddress = placed(new QLabel(QStringLiteral("Address:"), this), "LabelAddress", {336, 52, 62, 20});
    TextFieldAddress = placed(new QLineEdit(this), "TextFieldAddress", {410, 52, 134, 22});
    PopupMenuRigControl = placed(new QComboBox(this), "PopupMenuRigControl", {20, 51, 157, 20});
    PopupMenuRigControl->addItems({QStringLiteral("No Control"), QStringLiteral("SdrDx Control"),
                                   QStringLiteral("sdrUNO Plugin"), QStringLiteral("Elad SW2"),
                                   QStringLiteral("SDR# NetRemote")});
    CheckBoxAutoLogFromSked = placed(new QCheckBox(QStringLiteral("Auto Log From Schedule"), this),
                                     "CheckBoxAutoLogFromSked", {20, 181, 211, 20});
    Label6 =
        placed(new QLabel(QStringLiteral("Prog schedule early start (secs):"), this), "Label6", {20, 213, 200, 20});
    TextFieldProgSkedEarlySecs = placed(new QLineEdit(this), "TextFieldProgSkedEarlySecs", {232, 212, 50, 22});
    CheckBoxShowTooltips =
        placed(new QCheckBox(QStringLiteral("Show help tool tips"), this), "CheckBoxShowTooltips", {336, 181, 208, 20});
    CheckBoxCheckForUpdates = placed(new QCheckBox(QStringLiteral("Check for a newer version at start-up"), this),
                                     "CheckBoxCheckForUpdates", {336, 213, 250, 20});

    connect(CheckBoxCustomFiltering, &QCheckBox::toggled, this, [this] {
        runGuarded("WindowPreferences.CheckBoxCustomFiltering_Action", [this] { CheckBoxCustomFiltering_Action(); });
    });
    connect(PopupMenuRigControl, &QComboBox::currentIndexChanged, this, [this] {
        runGuarded("WindowPreferences.PopupMenuRigControl_Change", [this] { PopupMenuRigControl_Change(); });
    });
}

void WindowPreferences::loadSettings(const Settings &settings)
{
    TextFieldUdpTxPort->setText(integerText(settings.links.prefSdrDxUdpTxPort));
    TextFieldUdpRxPort->setText(integerText(settings.links.prefSdrDxUdpRxPort));
    TextAreaTuningScript->setPlainText(settings.schedule.prefsTuningScriptPath);
    const bool knownType = settings.links.prefsSdrDxControlType >= 0 &&
        settings.links.prefsSdrDxControlType < PopupMenuRigControl->count();
    PopupMenuRigControl->setCurrentIndex(knownType ? int(settings.links.prefsSdrDxControlType) : int(kNoControl));
    TextFieldAddress->setText(settings.links.prefsControlAddress);
    CheckBoxAutoCopySavedToClipboard->setChecked(settings.saving.prefsAutoCopyToClipboard);
    CheckBoxAutoLogFromSked->setChecked(settings.schedule.prefsAutoLogFromSked);
    CheckBoxLoopback->setChecked(FlagRule::isOn(settings.links.prefsUseLoopback));
    TextFieldStartElevation->setText(decimalText(settings.satellite.prefsStartSatElevation));
    TextFieldEndElevation->setText(decimalText(settings.satellite.prefsStopSatElevation));
    TextFieldDecay->setText(decimalText(settings.audio.prefsFilterDecay));
    TextFieldLength->setText(integerText(settings.audio.prefsFilterLength));
    CheckBoxCustomFiltering->setChecked(settings.audio.prefsCustomFiltering);
    TextFieldProgSkedEarlySecs->setText(integerText(settings.schedule.prefsProSkedLeadSeconds));
    CheckBoxShowTooltips->setChecked(!settings.general.prefsHideTooltips);
    CheckBoxCheckForUpdates->setChecked(!settings.general.noUpdateCheck);
    SetControlVisibility();
    CheckBoxCustomFiltering_Action();
}

void WindowPreferences::storeSettings(Settings &settings, const PreferencesCloseSteps &steps)
{
    settings.links.prefSdrDxUdpTxPort =
        repairedSetting(&LinkSettings::prefSdrDxUdpTxPort, integerFrom(TextFieldUdpTxPort->text()));
    settings.links.prefSdrDxUdpRxPort =
        repairedSetting(&LinkSettings::prefSdrDxUdpRxPort, integerFrom(TextFieldUdpRxPort->text()));
    settings.schedule.prefsTuningScriptPath = TextAreaTuningScript->toPlainText();
    settings.links.prefsUseLoopback = FlagRule::of(CheckBoxLoopback->isChecked());
    settings.saving.prefsAutoCopyToClipboard = CheckBoxAutoCopySavedToClipboard->isChecked();
    settings.schedule.prefsAutoLogFromSked = CheckBoxAutoLogFromSked->isChecked();
    // The link is re-opened with the new ports before the new type and address are stored.
    runStep(steps.InitSdrDxInterface);
    settings.links.prefsControlAddress = TextFieldAddress->text();
    settings.links.prefsSdrDxControlType = PopupMenuRigControl->currentIndex();
    runStep(steps.InitAudioUDPInterface);
    runStep(steps.InitSdrDxInterface);
    settings.satellite.prefsStartSatElevation =
        repairedSetting(&SatelliteSettings::prefsStartSatElevation, numberFrom(TextFieldStartElevation->text()));
    settings.satellite.prefsStopSatElevation =
        repairedSetting(&SatelliteSettings::prefsStopSatElevation, numberFrom(TextFieldEndElevation->text()));
    settings.audio.prefsFilterDecay =
        repairedSetting(&AudioSettings::prefsFilterDecay, numberFrom(TextFieldDecay->text()));
    settings.audio.prefsFilterLength =
        repairedSetting(&AudioSettings::prefsFilterLength, integerFrom(TextFieldLength->text()));
    settings.audio.prefsCustomFiltering = CheckBoxCustomFiltering->isChecked();
    settings.schedule.prefsProSkedLeadSeconds = integerFrom(TextFieldProgSkedEarlySecs->text());
    settings.general.prefsHideTooltips = !CheckBoxShowTooltips->isChecked();
    settings.general.noUpdateCheck = !CheckBoxCheckForUpdates->isChecked();
    runStep(steps.WritePrefs);
    if (settings.audio.prefsCustomFiltering)
        runStep(steps.SetCustomFilter);
}

void WindowPreferences::CheckBoxCustomFiltering_Action()
{
    const bool enabled = CheckBoxCustomFiltering->isChecked();
    for (QWidget *control : std::initializer_list<QWidget *>{LabelDecay, LabelLength, TextFieldDecay, TextFieldLength})
        control->setEnabled(enabled);
}

void WindowPreferences::PopupMenuRigControl_Change()
{
    SetControlVisibility();
}

void WindowPreferences::SetControlVisibility()
{
    const int type = PopupMenuRigControl->currentIndex();
    if (type < 0 || type >= int(kShownLinkControls.size()))
        return;
    const std::array<QWidget *, kLinkControls> linkControls = {LabelAddress,       TextFieldAddress, LabelUdpSend,
                                                               TextFieldUdpTxPort, LabelUdpRec,      TextFieldUdpRxPort,
                                                               CheckBoxLoopback};
    for (int i = 0; i < kLinkControls; ++i)
        linkControls[i]->setVisible(kShownLinkControls[type][i]);
}

} // namespace rv
