/*
 * Fetches one address with QNetworkAccessManager and reports through the caller's callbacks. Start
 * checks the address and connects the reply's signals; a handler that refuses the transfer sets
 * failure_ and aborts the reply, which leads to Done. Done sorts the outcome into whole bytes or
 * one error text and passes it to Finish. Abort takes the callbacks away first, so nothing is
 * reported after it.
 */
#include "schedule-window/HttpsDownload.h"

#include <QHostAddress>
#include <QNetworkRequest>
#include <QTimer>

namespace download {

namespace {

constexpr int kTransferTimeoutMs = 60'000;
constexpr int kMostRedirects = 5;
constexpr int kHttpOk = 200;

}  // namespace

HttpsDownload::HttpsDownload(bool loopbackHttp) : loopbackHttp_(loopbackHttp) {}

// The reply must not signal into an object that is going away.
HttpsDownload::~HttpsDownload() {
    Abort();
}

bool HttpsDownload::Allowed(const QUrl& address) const {
    if (address.scheme() == QLatin1String("https")) return true;
    return loopbackHttp_ && address.scheme() == QLatin1String("http") &&
           QHostAddress(address.host()).isLoopback();
}

void HttpsDownload::Start(const QUrl& address, Callbacks callbacks) {
    callbacks_ = std::move(callbacks);
    if (!address.isValid() || !Allowed(address)) {
        const QString error = QStringLiteral("only https:// addresses are fetched");
        // Reported from the event loop, so `finished` never runs inside Start. An Abort before
        // then empties callbacks_, and Finish has nothing to call.
        QTimer::singleShot(0, this, [this, error] { Finish({}, error); });
        return;
    }
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMostRedirects);
    request.setTransferTimeout(kTransferTimeoutMs);
    reply_ = manager_.get(request);
    connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        // The total is -1 while unknown and then passes, so the bytes received are checked too.
        // Exactly kMaxBytes is still accepted.
        if (received > kMaxBytes || total > kMaxBytes) {
            failure_ = QStringLiteral("the file is larger than %1 MB")
                           .arg(kMaxBytes / (qint64{1024} * 1024));
            // The abort emits `finished` at once and so runs Done, which is why failure_ is set
            // before it.
            reply_->abort();
            return;
        }
        if (callbacks_.progress) callbacks_.progress(received, total);
    });
    // Qt's policy already refuses a step from HTTPS to HTTP; this also stops plain HTTP on
    // loopback from leading to plain HTTP elsewhere.
    connect(reply_, &QNetworkReply::redirected, this, [this](const QUrl& to) {
        if (!Allowed(to)) {
            failure_ = QStringLiteral("it redirects to %1, which is not https://")
                           .arg(to.toDisplayString());
            reply_->abort();
        }
    });
    connect(reply_, &QNetworkReply::finished, this, [this] { Done(); });
}

void HttpsDownload::Done() {
    QNetworkReply* reply = reply_;
    if (!reply) return;
    reply->deleteLater();
    reply_ = nullptr;
    // Goes before the reply's own error, which after our abort would only say that the operation
    // was cancelled.
    if (!failure_.isEmpty()) return Finish({}, failure_);
    // The server's own answer says more than Qt's text for it.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The status is 0 when no HTTP answer came at all; the reply's error below covers that case.
    if (status != 0 && status != kHttpOk)
        return Finish(
            {}, QStringLiteral("the server answered %1 %2")
                    .arg(status)
                    .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()));
    if (reply->error() == QNetworkReply::RemoteHostClosedError)
        return Finish({}, QStringLiteral("the connection closed before the whole file came"));
    if (reply->error() != QNetworkReply::NoError) return Finish({}, reply->errorString());
    const QByteArray bytes = reply->readAll();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // With 1000 bytes promised and 700 here, the file is refused. Without a length from the server
    // there is nothing to compare, and the bytes are taken as they are.
    if (length.isValid() && length.toLongLong() != bytes.size())
        return Finish({}, QStringLiteral("the download was cut short (%1 of %2 bytes)")
                              .arg(bytes.size())
                              .arg(length.toLongLong()));
    Finish(bytes, {});
}

void HttpsDownload::Finish(const QByteArray& bytes, const QString& error) {
    if (callbacks_.finished) callbacks_.finished(bytes, error);
}

void HttpsDownload::Abort() {
    callbacks_ = {};
    if (QNetworkReply* reply = reply_) {
        // Cleared before the abort, whose `finished` signal calls Done at once: Done finds no
        // reply and returns.
        reply_ = nullptr;
        reply->abort();
        reply->deleteLater();
    }
}

}  // namespace download
