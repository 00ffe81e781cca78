/*
 * Builds the dialogs the window uses in normal running, as lambdas over one parent widget. The two
 * file choosers share a remembered folder, which an accepted choice updates and the next chooser
 * starts in. Backing out of a dialog comes back as the answer that changes nothing: an empty path,
 * no value, false or Cancel.
 */
#include "memories-window/MemoriesDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <memory>

#include "platform/Dialogs.h"

namespace {

constexpr char kChirpFilter[] = "CHIRP CSV (*.csv)";
// Shown in the chooser and also compared with the filter it hands back, so both uses must keep to
// this one string.
constexpr char kGqrxFilter[] = "gqrx bookmarks (*.csv)";

// Where a file chooser starts: the folder last chosen, else the user's documents, else home.
QString StartFolder(const QString& last) {
    // The folder may have been removed or unmounted since it was chosen, so it is looked up again
    // at each opening.
    if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

}  // namespace

MemoriesDialogs StandardMemoriesDialogs(QWidget* parent) {
    MemoriesDialogs dialogs;
    // Held by shared_ptr because the lambdas outlive this function and must see each other's
    // changes.
    const auto folder = std::make_shared<QString>();
    const auto chosen = [folder](const QString& path) {
        // A cancelled chooser gives an empty path, which leaves the remembered folder as it was.
        if (!path.isEmpty()) *folder = QFileInfo(path).absolutePath();
        return path;
    };
    dialogs.ImportFile = [parent, folder, chosen] {
        return chosen(QFileDialog::getOpenFileName(parent, "Import memories", StartFolder(*folder),
                                                   "CSV files (*.csv);;All files (*)"));
    };
    dialogs.ExportFile = [parent, folder,
                          chosen]() -> std::optional<std::pair<QString, memories::FileFormat>> {
        QString filter;
        const QString path = chosen(
            QFileDialog::getSaveFileName(parent, "Export memories", StartFolder(*folder),
                                         QString(kChirpFilter) + ";;" + kGqrxFilter, &filter));
        if (path.isEmpty()) return std::nullopt;
        // CHIRP is the fallback: a filter text other than the gqrx one, an empty one included,
        // gives that format.
        return std::pair{
            path, filter == kGqrxFilter ? memories::FileFormat::Gqrx : memories::FileFormat::Chirp};
    };
    dialogs.Ask = [parent](const QString& question) {
        return QMessageBox::question(parent, "Memories", question) == QMessageBox::Yes;
    };
    dialogs.PutOver = [parent](const QString& question) {
        // The result is the index of the button, so 1 is "Put mine over it"; another result keeps
        // the other version.
        return platform::QuestionDlg(parent, "Memories", question,
                                     {"Keep the other version", "Put mine over it"}) == 1;
    };
    dialogs.AskImport = [parent](const QString& question) {
        QMessageBox box(QMessageBox::Question, "Memories", question, QMessageBox::NoButton, parent);
        box.setTextFormat(Qt::PlainText);
        QPushButton* add = box.addButton("Add to the list", QMessageBox::AcceptRole);
        QPushButton* replace = box.addButton("Replace the list", QMessageBox::DestructiveRole);
        QPushButton* cancel = box.addButton("Cancel", QMessageBox::RejectRole);
        box.setDefaultButton(add);
        box.setEscapeButton(cancel);
        box.exec();
        // Buttons with captions of their own have no standard code for exec to return, so the
        // choice is read from the button clicked.
        if (box.clickedButton() == add) return ImportChoice::Add;
        if (box.clickedButton() == replace) return ImportChoice::Replace;
        return ImportChoice::Cancel;
    };
    return dialogs;
}
