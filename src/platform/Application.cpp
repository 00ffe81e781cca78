#include "platform/Application.h"

#include <QApplication>
#include <QFileInfo>
#include <cstdio>

#include "core/Exception.h"
#include "platform/Dialogs.h"
#include "platform/StartupState.h"

namespace platform {

TApplication& Application() {
    static TApplication application;
    return application;
}

void TApplication::Initialize() {
    startMinimized_ = StartedMinimized();
}

void TApplication::Run() {
    TForm* form = mainForm_;
    if (!form) return;
    // Only the main window's close ends the loop (hiding the setup window last never does).
    QGuiApplication::setQuitOnLastWindowClosed(false);
    if (!terminating_) {
        if (startMinimized_)
            form->ShowStartMinimized();
        else
            form->SetVisible(true);
    }
    if (terminating_) {
        // Asked to end during the start-up: closed as it stands, never shown.
        form->close();
    } else {
        running_ = true;
        QApplication::exec();
        running_ = false;
    }
    DestroyForms();
}

void TApplication::MainFormClosed() {
    ended_ = true;
    if (running_) QCoreApplication::exit(0);
}

void TApplication::Terminate() {
    if (closingToTerminate_) {
        QCoreApplication::exit(0);
        return;
    }
    terminating_ = true;
    CloseMessageBoxes();
    if (!running_) return;
    closingToTerminate_ = true;
    const bool closed = mainForm_ && mainForm_->close();  // a close that succeeds ends the loop
    closingToTerminate_ = false;
    // No main window, or its OnClose failed (its error is out) and it stayed: end all the same.
    if (!closed) QCoreApplication::exit(0);
}

void TApplication::DestroyForms() {
    std::vector<QPointer<TForm>> forms;
    forms.swap(forms_);
    mainForm_ = nullptr;
    ended_ = false;
    terminating_ = false;
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) delete it->data();
}

QString TApplication::TitleFromFileName(const QString& path) {
    const QString name = QFileInfo(path).completeBaseName();
    if (name.isEmpty()) return name;
    return name.left(1) + name.mid(1).toLower();
}

QString TApplication::Title() const {
    if (!QCoreApplication::instance()) return QString();
    return TitleFromFileName(QCoreApplication::applicationFilePath());
}

QString TApplication::ErrorText(const std::exception& e) {
    // The whole message, also past a NUL byte (a hand-edited settings value can hold one), with
    // that byte shown as the replacement character instead of cutting the text there.
    const auto* error = dynamic_cast<const core::Exception*>(&e);
    QString text = error ? QString::fromUtf8(error->Message().data(),
                                             static_cast<qsizetype>(error->Message().size()))
                         : QString::fromUtf8(e.what());
    text.replace(QChar(u'\0'), QChar(QChar::ReplacementCharacter));
    if (!text.isEmpty() && text.back() > QLatin1Char('.')) text += QLatin1Char('.');
    return text;
}

void TApplication::HandleException(const std::exception& e) {
    ShowErrorBox(ErrorText(e));
}

void TApplication::ShowException(const std::exception& e) {
    ShowErrorBox(ErrorText(e));
}

void TApplication::HandleUnknownException() noexcept {
    HandleException(core::Exception("Unknown error"));
}

void TApplication::ShowErrorBox(const QString& text) {
    if (!dialogHook_ && !qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // No toolkit to show a box with (only before the application object exists).
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        return;
    }
    ShowMessageBox(Title(), text, TMsgDlgType::mtError);
}

}  // namespace platform
