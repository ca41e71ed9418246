#include "prefs/PreferencesWindow.h"

#include "prefs/PreferencesControls.h"

#include "Controls.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>
#include <map>

namespace {

class PreferencesWindowTest : public ::testing::Test {
protected:
    // Closes the window onto `state`, keeping the order of the steps and what
    // the settings held at each.
    void close()
    {
        rv::PreferencesCloseSteps steps;
        steps.InitSdrDxInterface = [this] {
            calls.append(QStringLiteral("InitSdrDxInterface type %1 port %2")
                             .arg(state.links.controlType)
                             .arg(state.links.sdrDxSendPort));
        };
        steps.InitAudioUDPInterface = [this] { calls.append("InitAudioUDPInterface"); };
        steps.WritePrefs = [this] {
            calls.append(QStringLiteral("WritePrefs length %1 decay %2 tooltips hidden %3")
                             .arg(state.audio.filterLength)
                             .arg(state.audio.filterDecay)
                             .arg(state.general.hideTooltips));
        };
        steps.SetCustomFilter = [this] { calls.append("SetCustomFilter"); };
        window.storeSettings(state, steps);
    }

    static bool shown(QWidget *control) { return !control->isHidden(); }

    rv::Settings state;
    rv::PreferencesWindow window{rv::WindowCreation{}, state};
    QStringList calls;
};

// Where each setting lives in `settings`, by the areas' tables.
std::vector<const void *> everySettingPlace(const rv::Settings &settings)
{
    std::vector<const void *> places;
    rv::forEachSettingsRow([&](auto area, const auto &row) {
        if constexpr (requires { row.member; }) {
            places.push_back(&(settings.*area.*row.member));
        } else if constexpr (requires { row.members; }) {
            for (auto member : row.members)
                places.push_back(&(settings.*area.*member));
        } else {
            places.push_back(&(settings.*area.*row.wasOpen));
            for (auto column : row.frame)
                places.push_back(&(settings.*area.*column));
        }
    });
    return places;
}

// Where `after` holds a setting that differs from `before`.
std::vector<const void *> changedPlaces(const rv::Settings &before, const rv::Settings &after)
{
    std::vector<const void *> changed;
    const auto compare = [&](const auto &was, const auto &is) {
        if (!(was == is))
            changed.push_back(&is);
    };
    rv::forEachSettingsRow([&](auto area, const auto &row) {
        if constexpr (requires { row.member; }) {
            compare(before.*area.*row.member, after.*area.*row.member);
        } else if constexpr (requires { row.members; }) {
            for (auto member : row.members)
                compare(before.*area.*member, after.*area.*member);
        } else {
            compare(before.*area.*row.wasOpen, after.*area.*row.wasOpen);
            for (auto column : row.frame)
                compare(before.*area.*column, after.*area.*column);
        }
    });
    return changed;
}

// What a control shows, as a text.
QString shownBy(QWidget *control)
{
    if (auto *field = qobject_cast<QLineEdit *>(control))
        return field->text();
    if (auto *area = qobject_cast<QPlainTextEdit *>(control))
        return area->toPlainText();
    if (auto *box = qobject_cast<QCheckBox *>(control))
        return box->isChecked() ? "checked" : "unchecked";
    if (auto *popup = qobject_cast<QComboBox *>(control))
        return popup->currentText();
    ADD_FAILURE() << control->objectName().toStdString() << " is a control of no known kind";
    return {};
}

// Changes a control as a user does, to something that differs from what a
// fresh setting shows and that every setting's repair rule keeps.
void changeAsAUser(QWidget *control)
{
    if (auto *field = qobject_cast<QLineEdit *>(control))
        field->setText("1");
    else if (auto *area = qobject_cast<QPlainTextEdit *>(control))
        area->setPlainText("1");
    else if (auto *box = qobject_cast<QCheckBox *>(control))
        box->click();
    else if (auto *popup = qobject_cast<QComboBox *>(control))
        popup->setCurrentIndex(popup->count() - 1);
}

} // namespace

// A setting added without a control, or without saying that it has none here,
// fails this test; so does a setting bound to two controls.
TEST_F(PreferencesWindowTest, EverySettingHasItsControlOrIsMarkedAsHavingNone)
{
    std::map<const void *, QStringList> where;
    for (const rv::PreferencesControl &row : rv::preferencesControls())
        where[row.setting(state)].append(row.control);
    for (const rv::SettingPlace &setting : rv::settingsWithoutPreferencesControl())
        where[setting(state)].append("marked as having no control");
    const std::vector<const void *> places = everySettingPlace(state);
    for (std::size_t i = 0; i < places.size(); ++i)
        EXPECT_EQ(where[places[i]].size(), 1)
            << "setting " << i << " in the order of the areas' tables: " << where[places[i]].join(", ").toStdString();
    EXPECT_EQ(where.size(), places.size()) << "a row names something that is no setting";
}

// Each bound control, changed as a user does, stores its own setting at the
// close and nothing else, and a window opened afresh shows it as it was left.
TEST_F(PreferencesWindowTest, EachBoundControlEditsItsSetting)
{
    for (const rv::PreferencesControl &row : rv::preferencesControls()) {
        SCOPED_TRACE(row.control);
        const rv::Settings before;
        state = before;
        window.loadSettings(state);
        QWidget *edited = control<QWidget>(window, row.control);
        const QString shownBefore = shownBy(edited);
        changeAsAUser(edited);
        const QString shownAfter = shownBy(edited);
        ASSERT_NE(shownAfter, shownBefore);
        close();
        EXPECT_EQ(changedPlaces(before, state), std::vector<const void *>{row.setting(state)});

        rv::PreferencesWindow reopened{rv::WindowCreation{}, state};
        reopened.loadSettings(state);
        EXPECT_EQ(shownBy(control<QWidget>(reopened, row.control)), shownAfter);
    }
}

TEST_F(PreferencesWindowTest, TheFormHasItsControlsInTabOrder)
{
    EXPECT_EQ(window.windowTitle(), "Preferences");
    EXPECT_EQ(window.size(), QSize(600, 388));
    QStringList names;
    for (QObject *child : window.centralWidget()->children())
        if (child->isWidgetType())
            names.append(child->objectName());
    // The design's controls; those of settings added since follow them.
    const QStringList design({"LabelUdpSend",
                              "TextFieldUdpTxPort",
                              "LabelUdpRec",
                              "TextFieldUdpRxPort",
                              "CheckBoxAutoCopySavedToClipboard",
                              "CheckBoxLoopback",
                              "Label1",
                              "TextFieldStartElevation",
                              "Label4",
                              "TextFieldEndElevation",
                              "Label5",
                              "TextAreaTuningScript",
                              "CheckBoxCustomFiltering",
                              "LabelLength",
                              "LabelDecay",
                              "TextFieldLength",
                              "TextFieldDecay",
                              "LabelAddress",
                              "TextFieldAddress",
                              "PopupMenuRigControl",
                              "CheckBoxAutoLogFromSked",
                              "Label6",
                              "TextFieldProgSkedEarlySecs",
                              "CheckBoxShowTooltips",
                              "CheckBoxCheckForUpdates"});
    EXPECT_EQ(names.mid(0, design.size()), design);
    EXPECT_EQ(control<QPlainTextEdit>(window, "TextAreaTuningScript")->geometry(), QRect(20, 287, 560, 81));
    EXPECT_EQ(control<QComboBox>(window, "PopupMenuRigControl")->count(), 5);
    EXPECT_EQ(control<QComboBox>(window, "PopupMenuRigControl")->itemText(4), "SDR# NetRemote");
}

// The popup without a caption of its own is named by what it chooses.
TEST_F(PreferencesWindowTest, AScreenReaderHearsTheReceiverControlPopupByWhatItChooses)
{
    auto *popup = control<QComboBox>(window, "PopupMenuRigControl");
    popup->setCurrentIndex(rv::kEladSw2);
    QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(popup);
    ASSERT_NE(spoken, nullptr);
    EXPECT_EQ(spoken->text(QAccessible::Name), "Receiver control");
    EXPECT_EQ(spoken->text(QAccessible::Value), "Elad SW2");
}

TEST_F(PreferencesWindowTest, OpeningCopiesTheSettingsIntoTheControls)
{
    state.links.sdrDxSendPort = 58283;
    state.links.sdrDxListenPort = -1;
    state.schedule.tuningCommand = "rigctl -m 2 F\nsecond";
    state.links.controlType = rv::kSdrUnoPlugin;
    state.links.controlAddress = "192.168.1.9";
    state.links.useLoopback = true;
    state.satellite.startElevation = 10;
    state.satellite.stopElevation = 12.5;
    state.audio.filterDecay = 0.03;
    state.audio.filterLength = 12;
    state.audio.customFilter = true;
    state.schedule.programmableLeadSeconds = 30;
    state.general.hideTooltips = true;
    state.general.noUpdateCheck = true;
    window.loadSettings(state);
    EXPECT_EQ(control<QLineEdit>(window, "TextFieldUdpTxPort")->text(), "58283");
    EXPECT_EQ(control<QLineEdit>(window, "TextFieldUdpRxPort")->text(), "-1");
    EXPECT_EQ(control<QPlainTextEdit>(window, "TextAreaTuningScript")->toPlainText(), "rigctl -m 2 F\nsecond");
    EXPECT_EQ(control<QComboBox>(window, "PopupMenuRigControl")->currentIndex(), 2);
    EXPECT_EQ(control<QLineEdit>(window, "TextFieldAddress")->text(), "192.168.1.9");
    EXPECT_TRUE(control<QCheckBox>(window, "CheckBoxLoopback")->isChecked());
    EXPECT_EQ(control<QLineEdit>(window, "TextFieldStartElevation")->text(), "10");
    EXPECT_EQ(control<QLineEdit>(window, "TextFieldEndElevation")->text(), "12.5");
    EXPECT_EQ(control<QLineEdit>(window, "TextFieldDecay")->text(), "0.03");
    EXPECT_EQ(control<QLineEdit>(window, "TextFieldLength")->text(), "12");
    EXPECT_EQ(control<QLineEdit>(window, "TextFieldProgSkedEarlySecs")->text(), "30");
    EXPECT_FALSE(control<QCheckBox>(window, "CheckBoxShowTooltips")->isChecked());
    EXPECT_FALSE(control<QCheckBox>(window, "CheckBoxCheckForUpdates")->isChecked());
    EXPECT_TRUE(shown(control<QCheckBox>(window, "CheckBoxLoopback")));
    EXPECT_FALSE(shown(control<QLineEdit>(window, "TextFieldAddress")));
    EXPECT_TRUE(control<QLineEdit>(window, "TextFieldLength")->isEnabled());

    state.links.useLoopback = false;
    state.links.controlType = 9;
    window.loadSettings(state);
    EXPECT_FALSE(control<QCheckBox>(window, "CheckBoxLoopback")->isChecked());
    EXPECT_EQ(control<QComboBox>(window, "PopupMenuRigControl")->currentIndex(), 0)
        << "an unknown type shows No Control";
    close();
    EXPECT_EQ(state.links.controlType, rv::kNoControl) << "and is stored as shown";
}

// The window edits a copy of the settings: a close without an edit stores
// each setting as it was, however many digits a number has.
TEST_F(PreferencesWindowTest, ClosingWithoutAnEditKeepsEverySetting)
{
    state.links.sdrDxSendPort = 50001;
    state.links.controlType = rv::kSdrDxControl;
    state.links.useLoopback = true;
    state.satellite.startElevation = 10.123456789012345;
    state.satellite.stopElevation = 1.0 / 3.0;
    state.audio.filterDecay = 0.1 + 0.2;
    state.audio.filterLength = 17;
    state.audio.customFilter = true;
    state.schedule.tuningCommand = "tune.sh 8680\r\nlog.sh\r"; // line ends of another system
    state.general.hideTooltips = true;
    const rv::Settings before = state;
    window.loadSettings(state);
    close();
    EXPECT_EQ(state, before);
}

TEST_F(PreferencesWindowTest, TheControlTypeShowsItsLinkControls)
{
    window.loadSettings(state);
    for (QWidget *control :
         {(QWidget *)control<QLabel>(window, "LabelAddress"), (QWidget *)control<QLineEdit>(window, "TextFieldAddress"),
          (QWidget *)control<QLabel>(window, "LabelUdpSend"),
          (QWidget *)control<QLineEdit>(window, "TextFieldUdpTxPort"),
          (QWidget *)control<QLabel>(window, "LabelUdpRec"),
          (QWidget *)control<QLineEdit>(window, "TextFieldUdpRxPort"),
          (QWidget *)control<QCheckBox>(window, "CheckBoxLoopback")})
        EXPECT_FALSE(shown(control)) << control->objectName().toStdString();
    EXPECT_FALSE(control<QLineEdit>(window, "TextFieldLength")->isEnabled());
    EXPECT_FALSE(control<QLabel>(window, "LabelDecay")->isEnabled());

    struct Row {
        int type;
        QStringList shownControls;
    };
    const std::vector<Row> rows = {
        {1, {"LabelUdpSend", "TextFieldUdpTxPort", "LabelUdpRec", "TextFieldUdpRxPort"}},
        {2, {"CheckBoxLoopback"}},
        {3, {"LabelAddress", "TextFieldAddress"}},
        {4, {"LabelAddress", "TextFieldAddress"}},
        {0, {}},
    };
    for (const Row &row : rows) {
        control<QComboBox>(window, "PopupMenuRigControl")->setCurrentIndex(row.type);
        QStringList shownNow;
        for (QWidget *control : {(QWidget *)control<QLabel>(window, "LabelAddress"),
                                 (QWidget *)control<QLineEdit>(window, "TextFieldAddress"),
                                 (QWidget *)control<QLabel>(window, "LabelUdpSend"),
                                 (QWidget *)control<QLineEdit>(window, "TextFieldUdpTxPort"),
                                 (QWidget *)control<QLabel>(window, "LabelUdpRec"),
                                 (QWidget *)control<QLineEdit>(window, "TextFieldUdpRxPort"),
                                 (QWidget *)control<QCheckBox>(window, "CheckBoxLoopback")})
            if (shown(control))
                shownNow.append(control->objectName());
        EXPECT_EQ(shownNow, row.shownControls) << row.type;
    }
    control<QCheckBox>(window, "CheckBoxCustomFiltering")->setChecked(true);
    EXPECT_TRUE(control<QLineEdit>(window, "TextFieldDecay")->isEnabled());
    EXPECT_TRUE(control<QLabel>(window, "LabelLength")->isEnabled());
}

TEST_F(PreferencesWindowTest, ClosingStoresTheFieldsAndReopensTheLinkTwice)
{
    state.links.controlType = rv::kEladSw2;
    state.links.sdrDxSendPort = 1000;
    state.audio.customFilter = true;
    window.loadSettings(state);
    control<QLineEdit>(window, "TextFieldUdpTxPort")->setText("70000");
    control<QLineEdit>(window, "TextFieldUdpRxPort")->setText("abc");
    control<QComboBox>(window, "PopupMenuRigControl")->setCurrentIndex(rv::kSdrDxControl);
    control<QLineEdit>(window, "TextFieldAddress")->setText("10.0.0.2");
    control<QCheckBox>(window, "CheckBoxLoopback")->setChecked(true);
    control<QLineEdit>(window, "TextFieldStartElevation")->setText("7.5 degrees");
    control<QLineEdit>(window, "TextFieldEndElevation")->setText("-2");
    control<QLineEdit>(window, "TextFieldProgSkedEarlySecs")->setText("30.7");
    control<QCheckBox>(window, "CheckBoxShowTooltips")->setChecked(false);
    control<QCheckBox>(window, "CheckBoxCheckForUpdates")->setChecked(false);
    control<QPlainTextEdit>(window, "TextAreaTuningScript")->setPlainText("tune.sh\n--fast");
    control<QCheckBox>(window, "CheckBoxAutoLogFromSked")->setChecked(true);
    close();

    EXPECT_EQ(
        calls,
        QStringList({"InitSdrDxInterface type 3 port 0", "InitAudioUDPInterface", "InitSdrDxInterface type 1 port 0",
                     "WritePrefs length 24 decay 0.03 tooltips hidden 1", "SetCustomFilter"}));
    EXPECT_EQ(state.links.sdrDxSendPort, 0) << "70000 is no port: it would wrap round to 4464";
    EXPECT_EQ(state.links.sdrDxListenPort, 0);
    EXPECT_EQ(state.links.controlAddress, "10.0.0.2");
    EXPECT_TRUE(state.links.useLoopback);
    EXPECT_EQ(state.satellite.startElevation, 7.5);
    EXPECT_EQ(state.satellite.stopElevation, -2.0);
    EXPECT_EQ(state.schedule.programmableLeadSeconds, 30);
    EXPECT_TRUE(state.general.hideTooltips);
    EXPECT_TRUE(state.general.noUpdateCheck);
    EXPECT_EQ(state.schedule.tuningCommand, "tune.sh\n--fast");
    EXPECT_TRUE(state.schedule.logFromSchedule);
}

TEST_F(PreferencesWindowTest, FilterLengthAndDecayAreRepairedOnClosing)
{
    struct Row {
        QString length;
        int64_t storedLength;
        QString decay;
        double storedDecay;
    };
    const std::vector<Row> rows = {
        {"0", 24, "0.005", 0.03},   {"-5", 24, "0", 0.03}, {"", 24, "", 0.03},      {"25", 24, "1.5", 1.0},
        {"12.9", 12, "0.01", 0.01}, {"1", 1, "1", 1.0},    {"24", 24, "abc", 0.03}, {"1e30", 24, "1e999", 0.03},
    };
    for (const Row &row : rows) {
        control<QLineEdit>(window, "TextFieldLength")->setText(row.length);
        control<QLineEdit>(window, "TextFieldDecay")->setText(row.decay);
        close();
        EXPECT_EQ(state.audio.filterLength, row.storedLength) << row.length.toStdString();
        EXPECT_EQ(state.audio.filterDecay, row.storedDecay) << row.decay.toStdString();
    }
}

// Typed numbers go through the same rules as the numbers read from the file.
TEST_F(PreferencesWindowTest, PortsAndElevationsAreRepairedOnClosing)
{
    struct Row {
        QString typed;
        int64_t port;
        double elevation;
    };
    const std::vector<Row> rows = {
        {"1", 1, 1.0},    {"65535", 65535, 0.0}, {"65536", 0, 0.0}, {"70000", 0, 0.0}, {"-1", 0, -1.0},
        {"90", 90, 90.0}, {"-90", 0, -90.0},     {"90.5", 90, 0.0}, {"-91", 0, 0.0},   {"1e999", 0, 0.0},
    };
    for (const Row &row : rows) {
        control<QLineEdit>(window, "TextFieldUdpTxPort")->setText(row.typed);
        control<QLineEdit>(window, "TextFieldUdpRxPort")->setText(row.typed);
        control<QLineEdit>(window, "TextFieldStartElevation")->setText(row.typed);
        control<QLineEdit>(window, "TextFieldEndElevation")->setText(row.typed);
        close();
        EXPECT_EQ(state.links.sdrDxSendPort, row.port) << row.typed.toStdString();
        EXPECT_EQ(state.links.sdrDxListenPort, row.port) << row.typed.toStdString();
        EXPECT_EQ(state.satellite.startElevation, row.elevation) << row.typed.toStdString();
        EXPECT_EQ(state.satellite.stopElevation, row.elevation) << row.typed.toStdString();
    }
}

// A number the record held with more digits than a person types (17
// significant ones) is shown whole, so opening the window and closing it
// without an edit keeps it to its last bit.
TEST_F(PreferencesWindowTest, ClosingWithoutAnEditKeepsEveryNumberExactly)
{
    for (const double value :
         {12.345678901234567, 0.030000000000000006, 89.999999999999986, 0.1, 0.99999999999999989}) {
        state.satellite.startElevation = value;
        state.satellite.stopElevation = -value;
        state.audio.filterDecay = std::clamp(value, 0.01, 1.0);
        const rv::Settings opened = state;
        window.loadSettings(state);
        close();
        EXPECT_EQ(state.satellite.startElevation, opened.satellite.startElevation) << value;
        EXPECT_EQ(state.satellite.stopElevation, opened.satellite.stopElevation) << value;
        EXPECT_EQ(state.audio.filterDecay, opened.audio.filterDecay) << value;
    }
}

TEST_F(PreferencesWindowTest, WithoutCustomFilteringNothingIsSentToTheEngine)
{
    state.audio.customFilter = true;
    window.loadSettings(state);
    control<QCheckBox>(window, "CheckBoxCustomFiltering")->setChecked(false);
    close();
    EXPECT_FALSE(state.audio.customFilter);
    EXPECT_FALSE(calls.contains("SetCustomFilter"));
    EXPECT_TRUE(calls.last().startsWith("WritePrefs"));
}
