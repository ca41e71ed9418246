#pragma once

#include "base/settings/GeneralSettings.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QNetworkReply;

namespace rv {

// The program's own version numbers, as the version check reports them.
struct ProgramVersion {
    int64_t major = 0;
    int64_t minor = 0;
    int64_t bug = 0;
};

// One check for a newer release: an HTTP GET to the version server whose
// reply names the newest version or says "LATEST". A newer version is offered
// in a dialog (open the download page, not now, skip this version). A failed
// exchange, an error reply or a reply that names no version shows nothing.
// The object deletes itself once the exchange is over.
//
// The server's name is looked up on a thread of the check's own that nothing
// waits for: a name server that never answers holds up neither an abort nor
// the program's end (Qt's own lookups run in a pool that the application's
// end waits for).
class VersionCheck : public QObject {
    Q_OBJECT

public:
    // Answers an address of the host of that name, as text, or an empty text
    // when it has none; may block as long as the name servers take.
    using HostLookup = std::function<QString(const QString &hostName)>;
    // The system's resolver.
    static QString systemHostLookup(const QString &hostName);

    static const QString kDefaultServerAddress;
    static const QString kDefaultDownloadPage;
    static constexpr int64_t kProgramNumber = 1420;
    // Replies are a word or two; anything longer than this is not one.
    static constexpr qint64 kMaxReplyBytes = 4096;

    VersionCheck(GeneralSettings &settings, ProgramVersion programVersion,
                 QString serverAddress = kDefaultServerAddress, QObject *parent = nullptr);
    ~VersionCheck() override;

    // Tests put a lookup of their own in the system's place.
    void setHostLookup(HostLookup lookup) { m_lookup = std::move(lookup); }

    // Builds the version query code and starts the request; returns at once.
    // A newer version offered opens `downloadPage` when the user agrees.
    void requestLatestVersion(int64_t programNumber, const QString &downloadPage);
    // Ends a request still under way at once, offering nothing (the program
    // quits); the object then deletes itself as after any exchange.
    void abort();

    static QString versionDigits(ProgramVersion programVersion, int64_t skippedUpdateVersion);
    // "1200" for "12", "1009" for "10.9"; "0000" when the text holds no number.
    static QString osVersionDigits(const QString &productVersion);
    // The newest version named by a reply body, or nothing when the body says
    // "LATEST" or names no version.
    static std::optional<QString> offeredVersion(const QByteArray &body);

signals:
    void finished();

private:
    struct PendingLookup;

    // The version query code: each field cut to its width.
    QString queryCode(int64_t programNumber) const;
    void lookUp(const QUrl &url);
    void hostFound(const QUrl &url, const QString &address);
    void forgetLookup();
    void request(const QUrl &url, const QString &hostName);
    void readSome();
    void replyFinished();
    // Judges a successful reply's body and offers a newer version.
    void pageReceived(const QByteArray &body);
    void offer(const QString &newVersion);
    void finish();

    GeneralSettings &m_settings;
    ProgramVersion m_programVersion;
    QString m_serverAddress;
    QString m_downloadPage;
    HostLookup m_lookup = systemHostLookup;
    std::shared_ptr<PendingLookup> m_pendingLookup;
    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    bool m_tooLong = false;
};

} // namespace rv
