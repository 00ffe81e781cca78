#include "memories-window/MemoriesDialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

constexpr char kChirpFilter[] = "CHIRP CSV (*.csv)";
constexpr char kGqrxFilter[] = "gqrx bookmarks (*.csv)";

}  // namespace

MemoriesDialogs StandardMemoriesDialogs(QWidget* parent) {
    MemoriesDialogs dialogs;
    dialogs.ImportFile = [parent] {
        return QFileDialog::getOpenFileName(parent, "Import memories", {},
                                            "CSV files (*.csv);;All files (*)");
    };
    dialogs.ExportFile = [parent]() -> std::optional<std::pair<QString, memories::FileFormat>> {
        QString chosen;
        const QString path = QFileDialog::getSaveFileName(
            parent, "Export memories", {}, QString(kChirpFilter) + ";;" + kGqrxFilter, &chosen);
        if (path.isEmpty()) return std::nullopt;
        return std::pair{
            path, chosen == kGqrxFilter ? memories::FileFormat::Gqrx : memories::FileFormat::Chirp};
    };
    dialogs.Ask = [parent](const QString& question) {
        return QMessageBox::question(parent, "Memories", question) == QMessageBox::Yes;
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
        if (box.clickedButton() == add) return ImportChoice::Add;
        if (box.clickedButton() == replace) return ImportChoice::Replace;
        return ImportChoice::Cancel;
    };
    return dialogs;
}
