#include "platform/Form.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWindow>
#include <algorithm>

#include "platform/Application.h"
#include "platform/DefinitionFontFamilies.h"
#include "platform/FontFamilyChoice.h"
#include "platform/Placement.h"

namespace platform {

namespace {

QList<ScreenArea> Screens() {
    QList<ScreenArea> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.push_back({screen->geometry(), screen->availableGeometry()});
    return screens;
}

// The band a window is grabbed by: its title bar, the top of the frame where it is thicker than
// the sides. A window without one (no manager, a plain border, a frame not known yet) has only
// itself to show.
QRect TitleBar(const QRect& frame, const QRect& client) {
    const int top = client.top() - frame.top();
    if (top <= std::max(client.left() - frame.left(), frame.right() - client.right())) return frame;
    return {frame.left(), frame.top(), frame.width(), top};
}

}  // namespace

TForm::TForm(QWidget* parent) : QMainWindow(parent), client_(new QWidget(this)) {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setCentralWidget(client_);
    // The window is exactly its menu bar over the fixed client area.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

TForm::~TForm() = default;

void TForm::SetOwner(TForm* owner) {
    const QPoint position = pos();
    // A dialog-type window: on X11 only those name the window they belong to (WM_TRANSIENT_FOR),
    // which the manager minimises them with; on Windows any owned window does.
    setParent(owner, (windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    move(position);
}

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
        PrepareShow();
    }
    if (!visible && isVisible()) {
        framedCheckPending_ = false;
        // Once hidden, the manager takes its frame away: the position is kept from before.
        hiddenFrame_ = FramePosition();
    }
    QMainWindow::setVisible(visible);
}

void TForm::PrepareShow() {
    // The size must be final before the native window exists: Qt places the client area instead
    // of the frame when the size changes while the window is being shown (the menu bar's height).
    ensurePolished();
    layout()->activate();
    const QRect frame(FramePosition(), frameGeometry().size());
    QPoint position = frame.topLeft();
    const QList<ScreenArea> screens = Screens();
    const QRect titleBar = TitleBar(frame, geometry());
    broughtOnScreen_ = !screens.isEmpty() && !TitleBarShows(titleBar, screens);
    if (broughtOnScreen_) position = FitInto(frame, NearestScreen(titleBar, screens).available);
    move(position);
    // The frame's corner, asked of the native window itself: the manager then puts the frame
    // there, whenever it tells the frame's size.
    create();
    windowHandle()->setFramePosition(position);
    framedCheckPending_ = true;
}

void TForm::CheckFramedPlacement() {
    const QRect frame = Frame();
    if (frame == geometry()) return;  // no frame yet: the placement at show stands so far
    framedCheckPending_ = false;
    const QList<ScreenArea> screens = Screens();
    const QRect titleBar = TitleBar(frame, geometry());
    if (screens.isEmpty() || (!broughtOnScreen_ && TitleBarShows(titleBar, screens))) return;
    const QPoint fitted = FitInto(frame, NearestScreen(titleBar, screens).available);
    if (fitted != frame.topLeft()) MoveFrameTo(fitted);
}

bool TForm::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    if (framedCheckPending_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        CheckFramedPlacement();
    return handled;
}

void TForm::ShowStartMinimized() {
    if (isVisible()) return;
    startMinimized_ = true;
    showPending_ = true;
    PrepareShow();
    setWindowState(windowState() | Qt::WindowMinimized);
    QMainWindow::setVisible(true);
}

QRect TForm::Frame() const {
    // Qt's own frameGeometry() keeps the frame margins of the last move, which may predate the
    // manager's frame; the native window asks for them afresh.
    if (!isVisible() || !windowHandle()) return frameGeometry();
    return geometry().marginsAdded(windowHandle()->frameMargins());
}

QPoint TForm::FramePosition() const {
    if (!isVisible() && hiddenFrame_) return *hiddenFrame_;
    return Frame().topLeft();
}

int TForm::Top() const {
    return FramePosition().y();
}

void TForm::SetTop(int top) {
    MoveFrameTo({FramePosition().x(), top});
}

int TForm::Left() const {
    return FramePosition().x();
}

void TForm::SetLeft(int left) {
    MoveFrameTo({left, FramePosition().y()});
}

void TForm::MoveFrameTo(QPoint asked) {
    framedCheckPending_ = false;  // a position set by code is taken as it is
    const QPoint position = ReachablePosition(asked);
    if (!isVisible() || !windowHandle()) {
        if (hiddenFrame_) hiddenFrame_ = position;
        move(position);
        return;
    }
    // The client area goes inside the frame as it is now; unlike a frame position asked of the
    // native window, this reads back at once.
    const QMargins margins = windowHandle()->frameMargins();
    setGeometry(QRect(position + QPoint(margins.left(), margins.top()), size()));
}

TWindowState TForm::WindowState() const {
    if (startMinimized_) return TWindowState::wsMinimized;
    if (Application().MainForm() != this && (windowState() & Qt::WindowMinimized))
        return TWindowState::wsMinimized;
    if (windowState() & Qt::WindowMaximized) return TWindowState::wsMaximized;
    return TWindowState::wsNormal;
}

void TForm::DoCreate() {
    Application().Dispatch([this] {
        if (OnCreate) OnCreate(this);
    });
}

QFont TForm::DefinitionFont(bool bold) {
    // Chosen once, for every window. A family the font database lists under that name is
    // installed; only another name is resolved as an alias (hasFamily), a fontconfig substitution
    // that costs the start a millisecond or so each time.
    static const QString family =
        ChooseFontFamily(DefinitionFontFamilies(), [](const QString& name) {
            return QFontDatabase::families().contains(name, Qt::CaseInsensitive) ||
                   QFontDatabase::hasFamily(name);
        });
    QFont font;
    font.setFamily(family);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    font.setBold(bold);
    // The texts are the panel's own, all in the font's character set: no fallback fonts are
    // looked up for characters it lacks, a search as costly as loading the font itself.
    font.setStyleStrategy(QFont::NoFontMerging);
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
