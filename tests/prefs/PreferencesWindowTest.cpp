/*
 * Tests the preferences window against a settings record. The fixture builds a window over `state`
 * with close steps that log into `calls` what the settings held when each step ran. Tests call
 * openStep to copy `state` into the controls, change controls, then close by sending a close event
 * and inspect `state` and `calls`. Two helpers walk the areas' row tables with
 * rv::forEachSettingsRow to list each setting's address and find which ones changed, so the
 * coverage and one-control-one-setting checks follow those tables rather than a hand-kept list.
 */
#include "prefs/PreferencesWindow.h"

#include "base/ReadingOrder.h"
#include "prefs/PreferencesControls.h"

#include "Controls.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <algorithm>
#include <map>
#include <string>
#include <utility>

namespace {

// Holds state, calls and window, in that order. Members are built in declaration order, so `state`
// and `calls` exist before `window`'s initializer hands `state` to the window and builds the steps
// that write into `calls`.
class PreferencesWindowTest : public ::testing::Test {
protected:
    // The close's steps, which keep their order and what the settings held
    // at each.
    rv::PreferencesCloseSteps recordingSteps()
    {
        // Each step captures `this` and reads `state` only when the window runs it. A log line
        // therefore shows what the close had stored by that step, not what held when the steps
        // were built.
        rv::PreferencesCloseSteps steps;
        // The link step runs more than once in a close, so its lines show how the type and port
        // move between runs; see ClosingStoresTheFieldsAndReopensTheLinkTwice.
        steps.openReceiverLink = [this] {
            calls.append(QStringLiteral("openReceiverLink type %1 port %2")
                             .arg(state.links.controlType)
                             .arg(state.links.sdrDxSendPort));
        };
        steps.openAudioStream = [this] { calls.append("openAudioStream"); };
        // The text carries length, decay and the tooltip flag, so a test checks their repaired
        // values and this step's order in one string.
        steps.writePreferences = [this] {
            calls.append(QStringLiteral("writePreferences length %1 decay %2 tooltips hidden %3")
                             .arg(state.audio.filterLength)
                             .arg(state.audio.filterDecay)
                             .arg(state.general.hideTooltips));
        };
        steps.applyCustomFilter = [this] { calls.append("applyCustomFilter"); };
        return steps;
    }

    // Closes the window onto `state`, as the window system asks it to close
    // (again and again: the window stays).
    void close()
    {
        // A QCloseEvent starts accepted, and sendEvent delivers it at once, so the close steps
        // have all run when this returns.
        QCloseEvent event;
        QCoreApplication::sendEvent(&window, &event);
    }

    // Uses isHidden, not isVisible, because most tests never show the window. isVisible is false
    // for every child of an unshown window, while isHidden reports only the control's own hide or
    // show.
    static bool shown(QWidget *control) { return !control->isHidden(); }

    // The record the window reads at openStep and stores into at each close; tests set it directly
    // between calls.
    rv::Settings state;
    QStringList calls;
    // Built with the recording steps. The reopened window in EachBoundControlEditsItsSetting is
    // built without them.
    rv::PreferencesWindow window{rv::WindowCreation{}, state, recordingSteps()};
};

// Where each setting lives in `settings`, by the areas' tables, and how a
// message names it.
std::vector<std::pair<const void *, std::string>> everySettingPlace(const rv::Settings &settings)
{
    // Each place is a member's address inside the `settings` argument, so it compares only with
    // addresses taken from that same object.
    std::vector<std::pair<const void *, std::string>> places;
    rv::forEachSettingsRow([&](auto area, const auto &row) {
        const std::string named = rv::describedRow(row);
        // if constexpr with a requires-expression picks the row's kind at compile time. A row
        // holds one member, a list of members, or else an open flag plus frame columns, each of
        // which counts as a setting.
        if constexpr (requires { row.member; }) {
            places.emplace_back(&(settings.*area.*row.member), named);
        } else if constexpr (requires { row.members; }) {
            for (auto member : row.members)
                places.emplace_back(&(settings.*area.*member), named);
        } else {
            // The open flag and every frame column carry the same row description, so a message
            // names the row for any of them.
            places.emplace_back(&(settings.*area.*row.wasOpen), named);
            for (auto column : row.frame)
                places.emplace_back(&(settings.*area.*column), named);
        }
    });
    return places;
}

// Where `after` holds a setting that differs from `before`.
std::vector<const void *> changedPlaces(const rv::Settings &before, const rv::Settings &after)
{
    std::vector<const void *> changed;
    // Only == is needed on each setting type. The address pushed is the one in `after`, so it
    // matches row.edits.setting(after).
    const auto compare = [&](const auto &was, const auto &is) {
        if (!(was == is))
            changed.push_back(&is);
    };
    // Walks the same rows, in the same order and over the same kinds, as everySettingPlace, so
    // each place it can report is one of the places listed there.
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
    // Tries each known control kind in turn and returns at the first that fits.
    if (auto *field = qobject_cast<QLineEdit *>(control))
        return field->text();
    if (auto *area = qobject_cast<QPlainTextEdit *>(control))
        return area->toPlainText();
    if (auto *box = qobject_cast<QCheckBox *>(control))
        return box->isChecked() ? "checked" : "unchecked";
    if (auto *popup = qobject_cast<QComboBox *>(control))
        return popup->currentText();
    // Records a non-fatal failure and returns an empty text so the loop goes on to the other rows.
    // The caller's ASSERT_NE then stops that round, since both readings are empty.
    ADD_FAILURE() << control->objectName().toStdString() << " is a control of no known kind";
    return {};
}

// Changes a control as a user does, to something that differs from what a
// fresh setting shows and that every setting's repair rule keeps.
void changeAsAUser(QWidget *control)
{
    // A control of no known kind is left as it is, so its shown text stays the same and the
    // caller's ASSERT_NE fails.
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
    // Maps each setting's address to the names of every control row and marker that claims it.
    std::map<const void *, QStringList> where;
    for (const rv::PreferencesControl &row : rv::preferencesControls()) {
        where[row.edits.setting(state)].append(row.name);
        EXPECT_FALSE(row.edits.described.empty()) << row.name << " edits a member with no row of its area's table";
    }
    // Settings with no control here add a marker entry, so they count as claimed exactly once.
    for (const rv::SettingPlace &setting : rv::settingsWithoutPreferencesControl())
        where[setting(state)].append("marked as having no control");
    const std::vector<std::pair<const void *, std::string>> places = everySettingPlace(state);
    // where[place] inserts an empty list for an unclaimed place. Zero claims reads "no control"
    // and two claims lists both names.
    for (const auto &[place, named] : places)
        EXPECT_EQ(where[place].size(), 1)
            << named << " has: " << (where[place].isEmpty() ? "no control" : where[place].join(", ").toStdString());
    // After the loop every place is a key, so any extra key is an address claimed by a row or
    // marker that no table lists as a setting.
    EXPECT_EQ(where.size(), places.size()) << "a row names something that is no setting";
}

// Each bound control, changed as a user does, stores its own setting at the
// close and nothing else, and a window opened afresh shows it as it was left.
TEST_F(PreferencesWindowTest, EachBoundControlEditsItsSetting)
{
    for (const rv::PreferencesControl &row : rv::preferencesControls()) {
        // Names the row and its described member in every failure raised during this round.
        SCOPED_TRACE(std::string(row.name) + ", " + row.edits.described);
        // Each round starts from a default record, so an earlier round's stored change can't make
        // this one's look changed or unchanged.
        const rv::Settings before;
        state = before;
        // Copies the fresh record into the controls, undoing the previous round's edit on screen.
        window.openStep();
        QWidget *edited = control<QWidget>(window, row.name);
        const QString shownBefore = shownBy(edited);
        changeAsAUser(edited);
        const QString shownAfter = shownBy(edited);
        // If the change showed nothing new, the checks below would prove nothing, so the round
        // stops here.
        ASSERT_NE(shownAfter, shownBefore);
        close();
        // Exactly one address may differ from the defaults after the close, and it must be this
        // row's own setting.
        EXPECT_EQ(changedPlaces(before, state), std::vector<const void *>{row.edits.setting(state)});

        // A second window built from the stored record, with no close steps, must show the edited
        // value just as the first one did.
        rv::PreferencesWindow reopened{rv::WindowCreation{}, state};
        reopened.openStep();
        EXPECT_EQ(shownBy(control<QWidget>(reopened, row.name)), shownAfter);
    }
}

// Tab goes through the form as it reads (rv::readingOrder): from the top
// line down, left to right along a line, through every control that takes
// the focus, once each.
TEST_F(PreferencesWindowTest, TabMovesThroughTheFormInReadingOrder)
{
    // Title and size are read before showing, from the window as built.
    EXPECT_EQ(window.windowTitle(), "Preferences");
    EXPECT_EQ(window.size(), QSize(600, 388));
    window.openStep();
    // Keyboard focus only reaches a shown and active window, so the test waits for activation
    // before any Tab press.
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    std::vector<QWidget *> stops;
    std::vector<QRect> frames;
    // Only direct children of the central widget that take Tab focus and are visible and enabled
    // in the current state. Their frames go into a parallel vector with matching indexes.
    for (QWidget *child : window.centralWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if ((child->focusPolicy() & Qt::TabFocus) && child->isVisible() && child->isEnabled()) {
            stops.push_back(child);
            frames.push_back(child->geometry());
        }
    // A lower bound, so a form that lost most of its controls can't pass with a short chain.
    ASSERT_GE(stops.size(), 10u);
    QStringList expected;
    // rv::readingOrder returns indexes into `frames`, which map back to the control at the same
    // index in `stops`.
    for (const std::size_t stop : rv::readingOrder(frames))
        expected << stops[stop]->objectName();
    // Looks the first control up by name, failing here if it isn't reachable under that name.
    QWidget *first = control<QWidget>(window, expected.front().toLatin1().constData());
    first->setFocus();
    // Waits until the focus has actually moved before the first Tab is pressed.
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == first; }));

    QStringList visited{first->objectName()};
    // One Tab per remaining stop, recording where the focus lands after each press.
    for (qsizetype i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(visited.join(", ").toStdString(), expected.join(", ").toStdString());
    // One more Tab past the last stop must wrap round to the first.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), first) << "round to the first control";

    EXPECT_EQ(control<QPlainTextEdit>(window, "tuningCommandField")->geometry(), QRect(20, 287, 560, 81));
    EXPECT_EQ(control<QComboBox>(window, "controlTypePopup")->count(), 5);
    EXPECT_EQ(control<QComboBox>(window, "controlTypePopup")->itemText(4), "SDR# NetRemote");
}

// The popup without a caption of its own is named by what it chooses.
TEST_F(PreferencesWindowTest, AScreenReaderHearsTheReceiverControlPopupByWhatItChooses)
{
    auto *popup = control<QComboBox>(window, "controlTypePopup");
    // Picks a row so the accessible value has a shown item to report.
    popup->setCurrentIndex(rv::kEladSw2);
    QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(popup);
    ASSERT_NE(spoken, nullptr);
    // With no caption of its own, the popup still gets this spoken name, while its value is the
    // chosen item's text.
    EXPECT_EQ(spoken->text(QAccessible::Name), "Receiver control");
    EXPECT_EQ(spoken->text(QAccessible::Value), "Elad SW2");
}

TEST_F(PreferencesWindowTest, OpeningCopiesTheSettingsIntoTheControls)
{
    state.links.sdrDxSendPort = 58283;
    // A listen port of -1 is copied into its field as it stands. Opening shows stored values and
    // leaves repair to the close.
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
    window.openStep();
    EXPECT_EQ(control<QLineEdit>(window, "sendPortField")->text(), "58283");
    EXPECT_EQ(control<QLineEdit>(window, "listenPortField")->text(), "-1");
    EXPECT_EQ(control<QPlainTextEdit>(window, "tuningCommandField")->toPlainText(), "rigctl -m 2 F\nsecond");
    // The stored type is a popup row; here kSdrUnoPlugin shows as row 2, the row that shows only
    // the loopback box in TheControlTypeShowsItsLinkControls.
    EXPECT_EQ(control<QComboBox>(window, "controlTypePopup")->currentIndex(), 2);
    EXPECT_EQ(control<QLineEdit>(window, "addressField")->text(), "192.168.1.9");
    EXPECT_TRUE(control<QCheckBox>(window, "loopbackBox")->isChecked());
    EXPECT_EQ(control<QLineEdit>(window, "startElevationField")->text(), "10");
    EXPECT_EQ(control<QLineEdit>(window, "stopElevationField")->text(), "12.5");
    EXPECT_EQ(control<QLineEdit>(window, "filterDecayField")->text(), "0.03");
    EXPECT_EQ(control<QLineEdit>(window, "filterLengthField")->text(), "12");
    EXPECT_EQ(control<QLineEdit>(window, "programmableLeadField")->text(), "30");
    // Both boxes read the opposite way from their flags: hideTooltips set shows the tooltip box
    // unchecked, and noUpdateCheck set shows the update box unchecked.
    EXPECT_FALSE(control<QCheckBox>(window, "showTooltipsBox")->isChecked());
    EXPECT_FALSE(control<QCheckBox>(window, "checkForUpdatesBox")->isChecked());
    EXPECT_TRUE(shown(control<QCheckBox>(window, "loopbackBox")));
    EXPECT_FALSE(shown(control<QLineEdit>(window, "addressField")));
    EXPECT_TRUE(control<QLineEdit>(window, "filterLengthField")->isEnabled());

    // openStep can run again on the same window and copies the record into the controls anew.
    state.links.useLoopback = false;
    // The popup in TabMovesThroughTheFormInReadingOrder has five rows, so type 9 names none of
    // them.
    state.links.controlType = 9;
    window.openStep();
    EXPECT_FALSE(control<QCheckBox>(window, "loopbackBox")->isChecked());
    EXPECT_EQ(control<QComboBox>(window, "controlTypePopup")->currentIndex(), 0) << "an unknown type shows No Control";
    // The close stores the popup's shown row, so the unknown 9 becomes kNoControl.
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
    // Each value needs many digits to print back to the same double: 1/3, and 0.1 + 0.2, which
    // isn't 0.3. A text shown with too few digits would parse back to another value.
    state.satellite.startElevation = 10.123456789012345;
    state.satellite.stopElevation = 1.0 / 3.0;
    state.audio.filterDecay = 0.1 + 0.2;
    state.audio.filterLength = 17;
    state.audio.customFilter = true;
    // Carriage returns must survive the trip through the text field untouched.
    state.schedule.tuningCommand = "tune.sh 8680\r\nlog.sh\r"; // line ends of another system
    state.general.hideTooltips = true;
    const rv::Settings before = state;
    window.openStep();
    close();
    // Compares the whole record, so any setting changed by the open and close fails here.
    EXPECT_EQ(state, before);
}

TEST_F(PreferencesWindowTest, TheControlTypeShowsItsLinkControls)
{
    // From a default record, every link control is hidden and the filter length and decay are
    // disabled.
    window.openStep();
    for (QWidget *control :
         {(QWidget *)control<QLabel>(window, "addressCaption"), (QWidget *)control<QLineEdit>(window, "addressField"),
          (QWidget *)control<QLabel>(window, "sendPortCaption"), (QWidget *)control<QLineEdit>(window, "sendPortField"),
          (QWidget *)control<QLabel>(window, "listenPortCaption"),
          (QWidget *)control<QLineEdit>(window, "listenPortField"),
          (QWidget *)control<QCheckBox>(window, "loopbackBox")})
        EXPECT_FALSE(shown(control)) << control->objectName().toStdString();
    EXPECT_FALSE(control<QLineEdit>(window, "filterLengthField")->isEnabled());
    EXPECT_FALSE(control<QLabel>(window, "filterDecayCaption")->isEnabled());

    struct Row {
        int type;
        QStringList shownControls;
    };
    // Each row pairs a popup row with the link controls it shows, in the order listed in the loop
    // below. The compared lists must match in order too.
    const std::vector<Row> rows = {
        {1, {"sendPortCaption", "sendPortField", "listenPortCaption", "listenPortField"}},
        {2, {"loopbackBox"}},
        {3, {"addressCaption", "addressField"}},
        {4, {"addressCaption", "addressField"}},
        {0, {}},
    };
    // Rows are applied in turn on the same window, so each one must hide whatever the one before
    // had shown; the last row, 0, hides them all again.
    for (const Row &row : rows) {
        control<QComboBox>(window, "controlTypePopup")->setCurrentIndex(row.type);
        QStringList shownNow;
        for (QWidget *control : {(QWidget *)control<QLabel>(window, "addressCaption"),
                                 (QWidget *)control<QLineEdit>(window, "addressField"),
                                 (QWidget *)control<QLabel>(window, "sendPortCaption"),
                                 (QWidget *)control<QLineEdit>(window, "sendPortField"),
                                 (QWidget *)control<QLabel>(window, "listenPortCaption"),
                                 (QWidget *)control<QLineEdit>(window, "listenPortField"),
                                 (QWidget *)control<QCheckBox>(window, "loopbackBox")})
            if (shown(control))
                shownNow.append(control->objectName());
        EXPECT_EQ(shownNow, row.shownControls) << row.type;
    }
    // Ticking the box enables the filter field and caption at once, with no close in between.
    control<QCheckBox>(window, "customFilterBox")->setChecked(true);
    EXPECT_TRUE(control<QLineEdit>(window, "filterDecayField")->isEnabled());
    EXPECT_TRUE(control<QLabel>(window, "filterLengthCaption")->isEnabled());
}

TEST_F(PreferencesWindowTest, ClosingStoresTheFieldsAndReopensTheLinkTwice)
{
    // Starts from kEladSw2 with port 1000, so the log shows both the repaired port and the change
    // of type.
    state.links.controlType = rv::kEladSw2;
    state.links.sdrDxSendPort = 1000;
    state.audio.customFilter = true;
    window.openStep();
    control<QLineEdit>(window, "sendPortField")->setText("70000");
    control<QLineEdit>(window, "listenPortField")->setText("abc");
    control<QComboBox>(window, "controlTypePopup")->setCurrentIndex(rv::kSdrDxControl);
    control<QLineEdit>(window, "addressField")->setText("10.0.0.2");
    control<QCheckBox>(window, "loopbackBox")->setChecked(true);
    // The field starts with a number and goes on with text; the stored start elevation keeps only
    // the leading 7.5.
    control<QLineEdit>(window, "startElevationField")->setText("7.5 degrees");
    control<QLineEdit>(window, "stopElevationField")->setText("-2");
    control<QLineEdit>(window, "programmableLeadField")->setText("30.7");
    control<QCheckBox>(window, "showTooltipsBox")->setChecked(false);
    control<QCheckBox>(window, "checkForUpdatesBox")->setChecked(false);
    control<QPlainTextEdit>(window, "tuningCommandField")->setPlainText("tune.sh\n--fast");
    control<QCheckBox>(window, "logFromScheduleBox")->setChecked(true);
    // One close runs every step in order, each reading `state` as the store has left it at that
    // point.
    close();

    // The first link opening already sees port 0 but the type from before the edit, and the second
    // sees the type chosen in the popup. The untouched length and decay are written as 24 and
    // 0.03, and the filter step runs last because customFilter is set.
    EXPECT_EQ(calls,
              QStringList({"openReceiverLink type 3 port 0", "openAudioStream", "openReceiverLink type 1 port 0",
                           "writePreferences length 24 decay 0.03 tooltips hidden 1", "applyCustomFilter"}));
    EXPECT_EQ(state.links.sdrDxSendPort, 0) << "70000 is no port: it would wrap round to 4464";
    // "abc" parses as no number and is stored as 0.
    EXPECT_EQ(state.links.sdrDxListenPort, 0);
    EXPECT_EQ(state.links.controlAddress, "10.0.0.2");
    EXPECT_TRUE(state.links.useLoopback);
    EXPECT_EQ(state.satellite.startElevation, 7.5);
    EXPECT_EQ(state.satellite.stopElevation, -2.0);
    // A typed 30.7 is stored as 30: the fraction is dropped, not rounded up.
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
    // A length outside 1 to 24, empty or not a number is stored as 24, and 12.9 keeps only its 12.
    // Decay below 0.01, empty, unreadable or too large to parse goes to 0.03, while 1.5 is clamped
    // down to 1.0.
    const std::vector<Row> rows = {
        {"0", 24, "0.005", 0.03},   {"-5", 24, "0", 0.03}, {"", 24, "", 0.03},      {"25", 24, "1.5", 1.0},
        {"12.9", 12, "0.01", 0.01}, {"1", 1, "1", 1.0},    {"24", 24, "abc", 0.03}, {"1e30", 24, "1e999", 0.03},
    };
    // Rows run on one open window, closing after each, since the window stays after a close.
    for (const Row &row : rows) {
        control<QLineEdit>(window, "filterLengthField")->setText(row.length);
        control<QLineEdit>(window, "filterDecayField")->setText(row.decay);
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
    // Ports keep 1 to 65535 and store 0 for anything past either end or unparseable, while 90.5
    // keeps its 90. Elevations keep -90 to 90 and store 0 outside that range, so 90.5 and 65535
    // give 0.
    const std::vector<Row> rows = {
        {"1", 1, 1.0},    {"65535", 65535, 0.0}, {"65536", 0, 0.0}, {"70000", 0, 0.0}, {"-1", 0, -1.0},
        {"90", 90, 90.0}, {"-90", 0, -90.0},     {"90.5", 90, 0.0}, {"-91", 0, 0.0},   {"1e999", 0, 0.0},
    };
    // The same text goes into both ports and both elevations, so one row checks both rules at
    // once.
    for (const Row &row : rows) {
        control<QLineEdit>(window, "sendPortField")->setText(row.typed);
        control<QLineEdit>(window, "listenPortField")->setText(row.typed);
        control<QLineEdit>(window, "startElevationField")->setText(row.typed);
        control<QLineEdit>(window, "stopElevationField")->setText(row.typed);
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
    // Each value carries 17 significant digits. 0.1 is included as one that prints short.
    for (const double value :
         {12.345678901234567, 0.030000000000000006, 89.999999999999986, 0.1, 0.99999999999999989}) {
        state.satellite.startElevation = value;
        state.satellite.stopElevation = -value;
        // Clamped into the decay's kept range of 0.01 to 1.0 so repair leaves it alone; for
        // example 12.345678901234567 becomes 1.0 and 0.1 stays 0.1.
        state.audio.filterDecay = std::clamp(value, 0.01, 1.0);
        const rv::Settings opened = state;
        window.openStep();
        close();
        EXPECT_EQ(state.satellite.startElevation, opened.satellite.startElevation) << value;
        EXPECT_EQ(state.satellite.stopElevation, opened.satellite.stopElevation) << value;
        EXPECT_EQ(state.audio.filterDecay, opened.audio.filterDecay) << value;
    }
}

TEST_F(PreferencesWindowTest, WithoutCustomFilteringNothingIsSentToTheEngine)
{
    // Starts with the filter on, so this close is the one that turns it off.
    state.audio.customFilter = true;
    window.openStep();
    control<QCheckBox>(window, "customFilterBox")->setChecked(false);
    close();
    EXPECT_FALSE(state.audio.customFilter);
    // The filter step is skipped entirely, and writePreferences is left as the close's last step.
    EXPECT_FALSE(calls.contains("applyCustomFilter"));
    EXPECT_TRUE(calls.last().startsWith("writePreferences"));
}
