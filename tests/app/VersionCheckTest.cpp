/*
 * Tests VersionCheck end to end against a loopback HTTP server. Each test builds a check, starts
 * requestLatestVersion, waits until the check deletes itself, then reads what the server received
 * and what the scripted dialog layer was asked. The fixture installs ScriptedDialogs and a URL
 * opener that records pages instead of opening them, and removes both in TearDown. The static
 * helpers versionDigits and osVersionDigits are tested directly with table rows.
 */
#include "app/VersionCheck.h"
#include "base/Browser.h"
#include "base/Dialogs.h"

#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <functional>
#include <future>
#include <memory>

using rv::ProgramVersion;
using rv::VersionCheck;

namespace {

// Answers every question with a scripted button and keeps the questions.
class ScriptedDialogs : public rv::DialogLayer {
public:
    // Returned for every question; the choice test also uses -1 as an answer that matches no
    // button and changes nothing.
    int answer = -1;
    QList<rv::DialogQuestion> questions;

    void message(QWidget *, const QString &) override { }
    int ask(QWidget *, const rv::DialogQuestion &question) override
    {
        questions.append(question);
        return answer;
    }
    QString openFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString selectFolder(QWidget *, const QString &, const QString &) override { return {}; }
    QColor pickColor(QWidget *, const QString &, const QColor &) override { return {}; }
};

// A one-page HTTP server on the loopback address.
class VersionServer : public QTcpServer {
public:
    // Status line and body sent in answer to every request; tests change them before starting a
    // check.
    QByteArray status = "200 OK";
    QByteArray body = "LATEST";
    QList<QUrl> requests;
    QList<QByteArray> hosts; // each request's Host header

    VersionServer()
    {
        // Port 0 lets the system pick a free port, which address() reads back through serverPort.
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
        });
    }

    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }

private:
    void answer(QTcpSocket *socket)
    {
        const QByteArray request = socket->readAll();
        // The request line's second word is the path and query, as in GET
        // /version/versionb.html?p=... HTTP/1.1; prefixing the loopback host makes it a full QUrl
        // so QUrlQuery can read the p item.
        requests.append(QUrl("http://127.0.0.1" + request.split(' ').value(1)));
        for (const QByteArray &line : request.split('\n'))
            if (line.toLower().startsWith("host:"))
                hosts.append(line.mid(5).trimmed());
        // Content-Length and Connection: close let the client tell where the body ends;
        // disconnectFromHost closes only after the written data is sent.
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/html\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }
};

class VersionCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rv::setDialogLayer(&dialogs);
        // Pages the check would open in a browser are recorded here, and returning true reports
        // the open as done.
        rv::setUrlOpener([this](const QUrl &url) {
            opened.append(url);
            return true;
        });
    }
    void TearDown() override
    {
        rv::setDialogLayer(nullptr);
        rv::setUrlOpener({});
    }

    // Runs one check against `address` to its end.
    void runCheck(const QString &address)
    {
        // The check deletes itself at its end; the QPointer turns null then, which is what waitFor
        // polls for.
        QPointer<VersionCheck> check = new VersionCheck(state, ProgramVersion{1, 2, 3}, address);
        check->requestLatestVersion(VersionCheck::kProgramNumber, "https://example.org/download");
        ASSERT_TRUE(waitFor([&] { return check.isNull(); })) << "the check releases itself when done";
    }

    rv::GeneralSettings state;
    ScriptedDialogs dialogs;
    VersionServer server;
    QList<QUrl> opened;
};

} // namespace

TEST_F(VersionCheckTest, TheRequestCarriesTheVersionQueryCode)
{
    // 140 is above the own version's 123, so the version field reports 140, as the versionDigits
    // rows show, which is why 140 appears inside the expected prefix.
    state.skippedUpdateVersion = 140;
    runCheck(server.address());
    ASSERT_EQ(server.requests.size(), 1);
    const QUrl request = server.requests[0];
    EXPECT_EQ(request.path(), "/version/versionb.html");
    const QString code = QUrlQuery(request).queryItemValue("p");
    // Only the code's length and its two ends are fixed here; the middle is left unchecked.
    ASSERT_EQ(code.size(), 17) << code.toStdString();
    EXPECT_TRUE(code.startsWith("1420140L")) << code.toStdString();
    EXPECT_TRUE(code.endsWith("00000"));
}

TEST_F(VersionCheckTest, OnlyASuccessfulReplyNamingAVersionIsOffered)
{
    struct Row {
        QByteArray status;
        QByteArray body;
        QString offered; // empty: no dialog
    };
    // A body that is only LATEST, or LATEST with extra text, in lowercase or with a line end,
    // offers nothing. A version after leading space or followed by text is offered by its digits
    // alone. Markup, oversized numbers, a reply longer than kMaxReplyBytes and any non-200 status
    // offer nothing.
    const std::vector<Row> rows = {
        {"200 OK", "LATEST", ""},
        {"200 OK", "LATEST and more text", ""},
        {"200 OK", "latest", ""},
        {"200 OK", "LATEST\r\n", ""},
        {"200 OK", "", ""},
        {"200 OK", " 1.4.0\n", "1.4.0"},
        {"200 OK", "1.4.0 is out", "1.4.0"},
        {"200 OK", "<b>1.5</b>", ""},
        {"200 OK", "99999.99999", ""},
        {"200 OK", "1.4.0 " + QByteArray(VersionCheck::kMaxReplyBytes, 'x'), ""},
        {"404 Not Found", "<html><body>Not Found</body></html>", ""},
        {"500 Internal Server Error", "1.4.0", ""},
    };
    for (const Row &row : rows) {
        dialogs.questions.clear();
        server.status = row.status;
        server.body = row.body;
        runCheck(server.address());
        // An empty offered string marks rows where no question may be asked at all.
        if (row.offered.isEmpty()) {
            EXPECT_TRUE(dialogs.questions.isEmpty())
                << row.status.toStdString() << " " << row.body.left(40).toStdString();
            continue;
        }
        ASSERT_EQ(dialogs.questions.size(), 1) << row.body.toStdString();
        EXPECT_EQ(dialogs.questions[0].message,
                  "A new version of this program, " + row.offered +
                      ", is now available. Would you like your web browser to open the download page so you can "
                      "get a copy?");
        EXPECT_EQ(dialogs.questions[0].buttons, QStringList({"Yes", "Not Now", "Skip This Version"}));
    }
}

TEST_F(VersionCheckTest, AFailedConnectionShowsNothing)
{
    const QString address = server.address();
    // Closing the listener first makes the connection fail; the check must still end and release
    // itself without asking anything.
    server.close();
    runCheck(address);
    EXPECT_TRUE(dialogs.questions.isEmpty());
}

TEST_F(VersionCheckTest, TheChoiceDecidesWhatHappens)
{
    server.body = "1.4.0";
    struct Row {
        int answer;
        int64_t skipped;
        int pagesOpened;
    };
    // Button 0 (Yes) opens the download page, 1 (Not Now) does nothing, 2 (Skip This Version)
    // stores 140 for the offered 1.4.0, and -1 leaves both untouched.
    const std::vector<Row> rows = {{0, 0, 1}, {1, 0, 0}, {2, 140, 0}, {-1, 0, 0}};
    for (const Row &row : rows) {
        // Reset for each row so a skip stored by one row does not carry into the next run.
        state.skippedUpdateVersion = 0;
        opened.clear();
        dialogs.answer = row.answer;
        runCheck(server.address());
        EXPECT_EQ(state.skippedUpdateVersion, row.skipped) << row.answer;
        EXPECT_EQ(opened.size(), row.pagesOpened) << row.answer;
    }
    // One more Yes checks that the page opened is exactly the URL passed to requestLatestVersion.
    dialogs.answer = 0;
    runCheck(server.address());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl("https://example.org/download"));
}

TEST(VersionCheckCode, VersionDigitsReportTheLargerOfOwnAndSkipped)
{
    struct Row {
        ProgramVersion version;
        int64_t skipped;
        QString digits;
    };
    // Own version 1.2.3 gives 123, and a larger skipped number replaces it while an equal or zero
    // one does not. Parts are joined without padding, so 1.10.2 gives 1102, and 1000 shows the
    // skipped number is used whole.
    const std::vector<Row> rows = {
        {{1, 2, 3}, 0, "123"},   {{1, 2, 3}, 124, "124"},   {{1, 2, 3}, 123, "123"},
        {{1, 10, 2}, 0, "1102"}, {{1, 2, 3}, 1000, "1000"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(VersionCheck::versionDigits(row.version, row.skipped), row.digits) << row.skipped;
}

TEST_F(VersionCheckTest, TheQueryCodesFieldsAreCutToTheirWidths)
{
    // Program number 42 is padded to 0042, and version 1.10.2, whose digits are 1102, appears as
    // 110, cut to the field's width.
    QPointer<VersionCheck> check = new VersionCheck(state, ProgramVersion{1, 10, 2}, server.address());
    check->requestLatestVersion(42, "https://example.org/download");
    ASSERT_TRUE(waitFor([&] { return check.isNull(); }));
    ASSERT_EQ(server.requests.size(), 1);
    const QString code = QUrlQuery(server.requests[0]).queryItemValue("p");
    ASSERT_EQ(code.size(), 17) << code.toStdString();
    EXPECT_TRUE(code.startsWith("0042110L")) << code.toStdString();
    EXPECT_TRUE(code.endsWith("00000")) << code.toStdString();
}

TEST(VersionCheckCode, OperatingSystemVersionDigits)
{
    // Major and minor each become two digits, any third part is dropped, and text that is not a
    // version gives 0000.
    EXPECT_EQ(VersionCheck::osVersionDigits("10.9"), "1009");
    EXPECT_EQ(VersionCheck::osVersionDigits("12"), "1200");
    EXPECT_EQ(VersionCheck::osVersionDigits("11.6.1"), "1106");
    EXPECT_EQ(VersionCheck::osVersionDigits("unknown"), "0000");
}

// A name the check looks up itself: the request goes to the address found,
// naming the server's host as its own.
TEST_F(VersionCheckTest, ANameIsAskedAtTheAddressItWasFoundAt)
{
    // Collects every name the check asks the lookup for, so the test can see that exactly one
    // lookup of the bare host name happened.
    QStringList looked;
    QPointer<VersionCheck> check = new VersionCheck(
        state, ProgramVersion{1, 2, 3}, QStringLiteral("http://version.example:%1").arg(server.serverPort()));
    check->setHostLookup([&looked](const QString &name) {
        looked << name;
        return QStringLiteral("127.0.0.1");
    });
    check->requestLatestVersion(VersionCheck::kProgramNumber, "https://example.org/download");
    ASSERT_TRUE(waitFor([&] { return check.isNull(); }));
    EXPECT_EQ(looked, QStringList{"version.example"});
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.hosts, QList<QByteArray>{"version.example:" + QByteArray::number(server.serverPort())});
}

// A name server that never answers holds up nothing: the check ends at
// once when it is ended, and a name that has no address ends it too.
TEST_F(VersionCheckTest, ALookupThatNeverEndsDoesNotHoldTheCheck)
{
    // The lookup blocks on this future until the test sets it, so it is still waiting when abort
    // runs; the shared future lets the lambda hold its own copy.
    auto nameServer = std::make_shared<std::promise<void>>();
    std::shared_future<void> answered = nameServer->get_future().share();
    QPointer<VersionCheck> check = new VersionCheck(state, ProgramVersion{1, 2, 3}, "https://version.example");
    check->setHostLookup([answered](const QString &) {
        answered.wait();
        return QString();
    });
    bool finished = false;
    QObject::connect(check, &VersionCheck::finished, [&] { finished = true; });
    check->requestLatestVersion(VersionCheck::kProgramNumber, "https://example.org/download");
    // abort must emit finished at once, while the lookup is still blocked, and leave the check to
    // be deleted by the deferred-delete delivery below.
    check->abort();
    EXPECT_TRUE(finished) << "the end of the check waited for the name server";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(check.isNull());
    // Releasing the blocked lookup lets it return, so it does not outlive the test.
    nameServer->set_value();

    check = new VersionCheck(state, ProgramVersion{1, 2, 3}, "https://version.example");
    // An empty address from the lookup counts as a name without an address.
    check->setHostLookup([](const QString &) { return QString(); });
    check->requestLatestVersion(VersionCheck::kProgramNumber, "https://example.org/download");
    EXPECT_TRUE(waitFor([&] { return check.isNull(); })) << "a name without an address ends the check";
    EXPECT_TRUE(dialogs.questions.isEmpty());
}
