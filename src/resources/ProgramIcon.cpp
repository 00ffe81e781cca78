#include "resources/ProgramIcon.h"

#include <QDirIterator>
#include <QPixmap>

QIcon ProgramIcon() {
    QIcon icon;
    // addPixmap, not addFile: a file name would make QIcon look through the icon plugins first.
    for (QDirIterator file(":/icons", QDir::Files); file.hasNext();)
        icon.addPixmap(QPixmap(file.next()));
    return icon;
}
