#pragma once

// One file fetched over HTTPS, as the panel sees it, and the interface of the plugin that does
// it. The panel includes this header only (Qt Core): the download itself, on Qt Network, lives in
// the plugin, so Qt Network is loaded only once the user asks for an update.

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QtPlugin>
#include <functional>
#include <memory>

namespace download {

struct Callbacks {
    // Bytes received so far, and in all (-1 while unknown).
    std::function<void(qint64 received, qint64 total)> progress;
    // Once, at the end: the bytes, or the reason they are not there (the bytes then empty).
    std::function<void(const QByteArray& bytes, const QString& error)> finished;
};

// Fetches one address: HTTPS only (the certificate checked; no redirect to a less safe address),
// at most kMaxBytes, given up after a minute without data.
class Download {
public:
    static constexpr qint64 kMaxBytes = qint64{16} * 1024 * 1024;

    virtual ~Download() = default;
    virtual void Start(const QUrl& address, Callbacks callbacks) = 0;
    // Gives up; `finished` is not called.
    virtual void Abort() = 0;
};

// What the plugin exports: the maker of a download. `loopbackHttp` lets plain HTTP through to
// the loopback address only, for the tests' local server.
class DownloadPlugin {
public:
    virtual ~DownloadPlugin() = default;
    virtual std::unique_ptr<Download> MakeDownload(bool loopbackHttp) = 0;
};

}  // namespace download

#define QUARNEL_DOWNLOAD_PLUGIN_IID "com.kavro.Quarnel.DownloadPlugin/1"
Q_DECLARE_INTERFACE(download::DownloadPlugin, QUARNEL_DOWNLOAD_PLUGIN_IID)
