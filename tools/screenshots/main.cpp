// Renders the README's pictures: the main window, the setup window and the About box, made by
// the panel's own code and grabbed with QWidget::grab(). Run under a display (tools/render-
// screenshots uses Xvfb).
//   quarnel-screenshots <folder>   writes quarnel-main.png, quarnel-setup.png, quarnel-about.png
//
// The panel runs on a throwaway settings folder whose fourteen ports all name one
// pseudo-terminal, so it opens no serial device of the machine and finds no stored settings.
#include <stdlib.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "Quarnel_1.h"
#include "Quarnel_2.h"
#include "platform/Application.h"
#include "tools/Pty.h"

namespace {

int Fail(const QString& message) {
    std::fprintf(stderr, "quarnel-screenshots: %s\n", qPrintable(message));
    return 1;
}

// The window as the panel draws it, after the events that lay it out and paint it.
bool Save(QWidget* widget, const QString& path) {
    QApplication::processEvents();
    const QPixmap picture = widget->grab();
    if (picture.isNull() || !picture.save(path, "PNG")) return false;
    std::printf("%s  %dx%d\n", qPrintable(path), picture.width(), picture.height());
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) return Fail("usage: quarnel-screenshots <folder>");
    const QString folder = QString::fromLocal8Bit(argv[1]);

    QTemporaryDir config;
    if (!config.isValid()) return Fail("cannot make a settings folder");
    const testing::Pty pty;
    if (!pty.ok()) return Fail("cannot open a pseudo-terminal");
    const QString terminal = QString::fromStdString(pty.slavePath());
    const QString ports = config.path() + "/Kavro Programs/Quarnel/ports";
    if (!QDir().mkpath(ports)) return Fail("cannot make " + ports);
    for (int n = 1; n <= 14; ++n) {
        if (!QFile::link(terminal, ports + "/com" + QString::number(n)))
            return Fail("cannot link port " + QString::number(n));
    }
    // Before anything reads it: the panel's settings and ports come from here only.
    ::setenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()).constData(), 1);

    QApplication toolkit(argc, argv);
    QStringList errors;
    platform::Application().SetDialogHook(
        [&](const QString&, const QString& text, platform::TMsgDlgType) { errors << text; });
    platform::Application().CreateForm(Quarnel);
    platform::Application().CreateForm(Quarnel2);
    Quarnel->SetVisible(true);
    if (!errors.isEmpty()) return Fail("the panel reported: " + errors.join("; "));
    platform::Application().SetDialogHook({});  // the About box is a real one

    int status = 0;
    QTimer::singleShot(300, [&] {
        if (!Save(Quarnel, folder + "/quarnel-main.png")) status = 1;
        Quarnel->Setup1Click(nullptr);
        QTimer::singleShot(300, [&] {
            if (!Save(Quarnel2, folder + "/quarnel-setup.png")) status = 1;
            Quarnel2->SetVisible(false);
            // The About box is modal: grab it from inside its own event loop, then close it.
            QTimer::singleShot(300, [&] {
                QWidget* box = QApplication::activeModalWidget();
                if (!box || !Save(box, folder + "/quarnel-about.png")) status = 1;
                if (box) box->close();
            });
            Quarnel->About1Click(nullptr);
            toolkit.quit();
        });
    });
    toolkit.exec();
    platform::Application().DestroyForms();
    if (status != 0) return Fail("a picture could not be made");
    return 0;
}
