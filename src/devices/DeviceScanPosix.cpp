/*
 * Takes one snapshot from three sources: Qt's port list, the links under by-id and by-path, and
 * the numbered port entries. The same device can turn up in several of them; nothing is joined
 * here. FoldersToWatch names the folders in which those links and entries come and go.
 */
#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

#include "devices/DeviceScan.h"
#include "serial/PortNames.h"

namespace devices {
namespace {

constexpr std::uint16_t kLastPort = 14;

NameLink LinkAt(const QFileInfo& file) {
    NameLink link;
    link.path = file.absoluteFilePath().toStdString();
    if (file.isSymLink()) link.target = file.symLinkTarget().toStdString();
    // Resolves the whole chain of links and is empty when its end does not exist. A link to an
    // unplugged device therefore has a target but no device.
    link.device = file.canonicalFilePath().toStdString();
    return link;
}

std::vector<NameLink> LinksIn(const QString& folder) {
    std::vector<NameLink> links;
    // QDir::System keeps device nodes and links whose target is gone in the list. A folder that
    // does not exist gives an empty list.
    const QFileInfoList files = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& file : files) links.push_back(LinkAt(file));
    return links;
}

}  // namespace

Observation ObserveDevices(const std::string& serialFolder) {
    Observation seen;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        SystemPort port;
        port.path = info.systemLocation().toStdString();
        port.maker = info.manufacturer().toStdString();
        port.product = info.description().toStdString();
        port.serialNumber = info.serialNumber().toStdString();
        // Qt returns 0 for an identifier it does not have, so the field is set only when there is
        // a real one.
        if (info.hasVendorIdentifier()) port.vendorId = info.vendorIdentifier();
        if (info.hasProductIdentifier()) port.productId = info.productIdentifier();
        seen.ports.push_back(std::move(port));
    }
    const QString serial = QString::fromStdString(serialFolder);
    seen.byId = LinksIn(serial + "/by-id");
    seen.byPath = LinksIn(serial + "/by-path");
    for (std::uint16_t n = 1; n <= kLastPort; ++n) {
        const QFileInfo entry(QString::fromStdString(serial::PortEntryPath(n)));
        // exists() follows the link and is false once the device is unplugged; the isSymLink()
        // test keeps such an entry in the snapshot.
        if (entry.filePath().isEmpty() || (!entry.exists() && !entry.isSymLink())) continue;
        seen.entries.push_back({n, LinkAt(entry)});
    }
    return seen;
}

std::vector<std::string> FoldersToWatch(const std::string& serialFolder) {
    // Entry 1 stands for all of them here: only the folder it lies in, and that folder's parent,
    // are watched.
    const std::string ports =
        QFileInfo(QString::fromStdString(serial::PortEntryPath(1))).absolutePath().toStdString();
    // Each folder with the ones it appears in: /dev/serial comes with the first USB serial
    // device, the ports folder with the first entry.
    return {"/dev",
            serialFolder,
            serialFolder + "/by-id",
            serialFolder + "/by-path",
            ports,
            QFileInfo(QString::fromStdString(ports)).absolutePath().toStdString()};
}

}  // namespace devices
