/*
 * Asks a version server whether a newer release exists and offers it to the user.
 * requestLatestVersion builds a URL carrying the query code; a host name is resolved on a detached
 * thread that posts its result to hostFound, while a literal address is requested at once.
 * readSome gathers the reply's body up to a bound, replyFinished judges it, and a named version is
 * offered in a dialog. The exchange ends in finish, which emits finished and deletes the object;
 * PendingLookup is all that the lookup thread shares with the check.
 */
#include "app/VersionCheck.h"

#include "base/Browser.h"
#include "base/Dialogs.h"
#include "base/Guarded.h"
#include "base/Log.h"

#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUrlQuery>

#include <limits>
#include <mutex>
#include <thread>

#include <netdb.h>
#include <sys/socket.h>

namespace rv {

namespace {
const QString kVersionPath = QStringLiteral("/version/versionb.html");
const QString kLinuxLetter = QStringLiteral("L");
const QString kReservedCharacters = QStringLiteral("00000");
constexpr int kTransferTimeoutMs = 30000;

// Indexes of the buttons in offer's list, in the same order.
enum Choice { kYes = 0, kNotNow = 1, kSkipThisVersion = 2 };

// Pads on the left only: zeroPadded(7, 4) is "0007", while a value wider than width stays whole,
// so callers cut it with left.
QString zeroPadded(int64_t value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// Drops the dots and reads the rest as a number: "1.10.2" gives 1102; text that is no number gives
// 0.
int64_t digitsOf(const QString &versionText)
{
    return QString(versionText).remove(QLatin1Char('.')).toLongLong();
}
} // namespace

const QString VersionCheck::kDefaultServerAddress = QStringLiteral("https://rivadur.org");
const QString VersionCheck::kDefaultDownloadPage = QStringLiteral("https://rivadur.org/download");

// What a lookup thread and its check share: the check, until it stops waiting.
struct VersionCheck::PendingLookup {
    std::mutex mutex;
    VersionCheck *check = nullptr;
};

VersionCheck::VersionCheck(GeneralSettings &settings, ProgramVersion programVersion, QString serverAddress,
                           QObject *parent)
    : QObject(parent), m_settings(settings), m_programVersion(programVersion), m_serverAddress(std::move(serverAddress))
{
}

VersionCheck::~VersionCheck()
{
    forgetLookup();
}

QString VersionCheck::systemHostLookup(const QString &hostName)
{
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo *found = nullptr;
    if (::getaddrinfo(QUrl::toAce(hostName).constData(), nullptr, &hints, &found) != 0 || !found)
        return {};
    const QString address = QHostAddress(found->ai_addr).toString();
    ::freeaddrinfo(found);
    return address;
}

// Joins the three numbers without padding, so 1.2.3 gives "123" and 1.12.0 gives "1120"; a skipped
// version above that, such as 130, is reported instead.
QString VersionCheck::versionDigits(ProgramVersion programVersion, int64_t skippedUpdateVersion)
{
    QString digits = QString::number(programVersion.major) + QString::number(programVersion.minor) +
        QString::number(programVersion.bug);
    if (skippedUpdateVersion > digits.toLongLong())
        digits = QString::number(skippedUpdateVersion);
    return digits;
}

QString VersionCheck::osVersionDigits(const QString &productVersion)
{
    const QStringList parts = productVersion.split(QLatin1Char('.'));
    const int64_t major = parts.value(0).toLongLong();
    const int64_t minor = parts.value(1).toLongLong();
    return zeroPadded(major, 2) + zeroPadded(minor, 2);
}

std::optional<QString> VersionCheck::offeredVersion(const QByteArray &body)
{
    static const QRegularExpression versionPattern(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
    static const QRegularExpression whiteSpace(QStringLiteral("\\s"));
    // Only the first whitespace-separated word of the trimmed body counts, and "LATEST" is matched
    // in any case.
    const QString word = QString::fromUtf8(body).trimmed().section(whiteSpace, 0, 0);
    if (word.compare(QLatin1String("LATEST"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    if (!versionPattern.match(word).hasMatch())
        return std::nullopt;
    // The skipped version is kept in 32 bits.
    bool fits = false;
    // The dotless digits must fit 64 bits for toULongLong and then 32 bits: "1.2.3" gives 123 and
    // passes, while a version whose digits exceed 4294967295 is refused.
    const uint64_t digits = QString(word).remove(QLatin1Char('.')).toULongLong(&fits);
    if (!fits || digits > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    return word;
}

void VersionCheck::requestLatestVersion(int64_t number, const QString &downloadPage)
{
    m_downloadPage = downloadPage;
    QUrl url(m_serverAddress + kVersionPath);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("p"), queryCode(number));
    url.setQuery(query);
    // A host name makes a null QHostAddress and goes through lookUp; a literal address is
    // requested with no Host header of its own.
    if (QHostAddress(url.host()).isNull())
        lookUp(url);
    else
        request(url, QString());
}

void VersionCheck::lookUp(const QUrl &url)
{
    m_pendingLookup = std::make_shared<PendingLookup>();
    m_pendingLookup->check = this;
    // The thread keeps its own copies of the shared state, the lookup function and the URL, so it
    // never reads members of the check.
    std::thread([pending = m_pendingLookup, lookup = m_lookup, url] {
        const QString address = lookup(url.host());
        // Holding the mutex while posting means forgetLookup either clears check before this test,
        // and the result is dropped, or waits until the call is queued.
        const std::lock_guard lock(pending->mutex);
        if (VersionCheck *check = pending->check)
            QMetaObject::invokeMethod(
                check,
                [check, url, address] {
                    runGuarded("VersionCheck.hostFound", [&] { check->hostFound(url, address); });
                },
                Qt::QueuedConnection);
    }).detach();
}

void VersionCheck::forgetLookup()
{
    if (!m_pendingLookup)
        return;
    const std::lock_guard lock(m_pendingLookup->mutex);
    m_pendingLookup->check = nullptr;
    m_pendingLookup.reset();
}

void VersionCheck::hostFound(const QUrl &url, const QString &address)
{
    forgetLookup();
    if (address.isEmpty()) {
        qCDebug(lcApp).noquote() << QStringLiteral("Version check failed: %1 not found").arg(url.host());
        finish();
        return;
    }
    // Keeps scheme, port, path and query and swaps only the host for the address; the name goes on
    // for the Host header and the certificate check.
    QUrl byAddress = url;
    byAddress.setHost(address);
    request(byAddress, url.host());
}

// A request to an address found by the lookup names the server's host in its
// Host header and checks the certificate against that name.
void VersionCheck::request(const QUrl &url, const QString &hostName)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(kTransferTimeoutMs);
    // A redirection would be looked up by Qt again.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (!hostName.isEmpty()) {
        const QString port = url.port() < 0 ? QString() : QStringLiteral(":%1").arg(url.port());
        request.setRawHeader("Host", QUrl::toAce(hostName) + port.toLatin1());
        request.setPeerVerifyName(hostName);
    }
    m_reply = m_network.get(request);
    connect(m_reply, &QNetworkReply::readyRead, this,
            [this] { runGuarded("VersionCheck.readyRead", [this] { readSome(); }); });
    connect(m_reply, &QNetworkReply::finished, this,
            [this] { runGuarded("VersionCheck.PageReceived", [this] { replyFinished(); }); });
}

void VersionCheck::abort()
{
    // During a lookup no reply exists yet, so the check finishes here; a running reply, once
    // aborted, ends through replyFinished, which logs the cancellation and finishes.
    if (m_pendingLookup) {
        forgetLookup();
        finish();
    } else if (m_reply && m_reply->isRunning()) {
        m_reply->abort();
    }
}

QString VersionCheck::queryCode(int64_t programNumber) const
{
    // Program 1420, version 1.2.3 with nothing skipped and OS "22.04" give "1420" + "123" + "L" +
    // "2204" + "00000", that is "1420123L220400000".
    return zeroPadded(programNumber, 4).left(4) +
        versionDigits(m_programVersion, m_settings.skippedUpdateVersion).left(3) + kLinuxLetter +
        osVersionDigits(QSysInfo::productVersion()).left(4) + kReservedCharacters;
}

void VersionCheck::readSome()
{
    // Reads no more than one byte past kMaxReplyBytes: with 4090 bytes held it asks for 7, and
    // reaching 4097 marks the reply too long.
    m_body += m_reply->read(kMaxReplyBytes + 1 - m_body.size());
    if (m_body.size() > kMaxReplyBytes) {
        m_tooLong = true;
        m_reply->abort();
    }
}

void VersionCheck::replyFinished()
{
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_reply->error() != QNetworkReply::NoError || m_tooLong || status < 200 || status > 299) {
        qCDebug(lcApp).noquote() << QStringLiteral("Version check failed: %1")
                                        .arg(m_tooLong ? QStringLiteral("reply too long") : m_reply->errorString());
        finish();
        return;
    }
    // Collects bytes still buffered when finished comes, which may itself make the body too long.
    readSome();
    if (!m_tooLong)
        pageReceived(m_body);
    finish();
}

void VersionCheck::pageReceived(const QByteArray &body)
{
    if (const auto newVersion = offeredVersion(body))
        offer(*newVersion);
}

void VersionCheck::offer(const QString &newVersion)
{
    DialogQuestion question;
    question.message = QStringLiteral("A new version of this program, %1, is now available. Would you like your web "
                                      "browser to open the download page so you can get a copy?")
                           .arg(newVersion);
    question.buttons = {QStringLiteral("Yes"), QStringLiteral("Not Now"), QStringLiteral("Skip This Version")};
    switch (dialogLayer().ask(nullptr, question)) {
    case kYes:
        openInBrowser(QUrl(m_downloadPage));
        break;
    case kSkipThisVersion:
        // Kept as digits, e.g. "1.3.0" becomes 130, which versionDigits then reports in place of a
        // lower own version.
        m_settings.skippedUpdateVersion = digitsOf(newVersion);
        break;
    default:
        break;
    }
}

void VersionCheck::finish()
{
    // The reply is deleted later because finish may run inside its finished signal; the check goes
    // the same way after telling its owner.
    if (m_reply)
        m_reply->deleteLater();
    emit finished();
    deleteLater();
}

} // namespace rv
