#include "platform/Form.h"

#include <QCloseEvent>
#include <QLayout>

#include "platform/Application.h"

namespace platform {

TForm::TForm(QWidget* parent) : QMainWindow(parent), client_(new QWidget(this)) {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setCentralWidget(client_);
    // The window is exactly its menu bar over the fixed client area.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

TForm::~TForm() = default;

void TForm::SetCaption(const QString& caption) {
    setWindowTitle(caption);
}

QString TForm::Caption() const {
    return windowTitle();
}

void TForm::SetClientSize(int width, int height) {
    client_->setFixedSize(width, height);
    layout()->activate();
}

bool TForm::Visible() const {
    return isVisible();
}

void TForm::SetVisible(bool visible) {
    if (visible == isVisible()) return;  // not raised, not activated, not restored
    setVisible(visible);
}

void TForm::setVisible(bool visible) {
    if (visible && !isVisible()) {
        showPending_ = false;
        Application().Dispatch([this] {
            if (OnShow) OnShow(this);
        });
        // Asked to end while OnShow ran (from a box of its own): nothing new comes up.
        if (Application().Terminating()) return;
    }
    QMainWindow::setVisible(visible);
}

void TForm::ShowStartMinimized() {
    if (isVisible()) return;
    startMinimized_ = true;
    showPending_ = true;
    setWindowState(windowState() | Qt::WindowMinimized);
    QMainWindow::setVisible(true);
}

int TForm::Top() const {
    return y();
}

void TForm::SetTop(int top) {
    move(x(), top);
}

int TForm::Left() const {
    return x();
}

void TForm::SetLeft(int left) {
    move(left, y());
}

TWindowState TForm::WindowState() const {
    if (startMinimized_) return TWindowState::wsMinimized;
    if (windowState() & Qt::WindowMaximized) return TWindowState::wsMaximized;
    return TWindowState::wsNormal;
}

void TForm::DoCreate() {
    Application().Dispatch([this] {
        if (OnCreate) OnCreate(this);
    });
}

QFont TForm::DefinitionFont(bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                      QStringLiteral("Helvetica"), QStringLiteral("sans-serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    font.setBold(bold);
    return font;
}

void TForm::closeEvent(QCloseEvent* event) {
    const bool isMain = Application().MainForm() == this;
    TCloseAction action = isMain ? TCloseAction::caFree : TCloseAction::caHide;
    const bool ok = Application().TryDispatch([&] {
        if (OnClose) OnClose(this, action);
    });
    if (!ok || action == TCloseAction::caNone) {
        event->ignore();
        return;
    }
    if (isMain) {
        event->accept();
        Application().MainFormClosed();
        return;
    }
    switch (action) {
        case TCloseAction::caMinimize:
            event->ignore();
            setWindowState(windowState() | Qt::WindowMinimized);
            break;
        case TCloseAction::caFree:
            event->accept();
            deleteLater();
            break;
        default:
            event->accept();  // hides the window
            break;
    }
}

void TForm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !startMinimized_) return;
    if (windowState() & Qt::WindowMinimized) return;
    // First restored after a minimised start: now the window comes up.
    startMinimized_ = false;
    if (showPending_) {
        showPending_ = false;
        Application().Dispatch([this] {
            if (OnShow) OnShow(this);
        });
    }
}

}  // namespace platform
