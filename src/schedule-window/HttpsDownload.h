#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>

#include "schedule-window/Download.h"

namespace download {

// The download on Qt Network: HTTPS with the system's certificate checks, no redirect to a less
// safe address, the size bounded, the body whole (as long as the server said) or an error.
class HttpsDownload : public QObject, public Download {
public:
    explicit HttpsDownload(bool loopbackHttp);
    ~HttpsDownload() override;

    void Start(const QUrl& address, Callbacks callbacks) override;
    void Abort() override;

private:
    bool Allowed(const QUrl& address) const;
    void Finish(const QByteArray& bytes, const QString& error);
    void Done();

    bool loopbackHttp_;
    QNetworkAccessManager manager_;
    QPointer<QNetworkReply> reply_;
    Callbacks callbacks_;
    QString failure_;
};

}  // namespace download
