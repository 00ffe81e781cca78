#pragma once

#include <QFont>
#include <QMainWindow>
#include <functional>
#include <optional>

#include "platform/Types.h"

namespace platform {

// A top-level window with a fixed client area below its menu bar. Frame: title bar with system
// menu, minimise and close; no maximise, not resizable.
class TForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    // The window belongs to `owner`: minimising the owner minimises both and restoring it brings
    // both back, the window stays above it, and the two share the owner's one taskbar entry.
    // Set while both are hidden; the window keeps its position.
    void SetOwner(TForm* owner);

    void SetCaption(const QString& caption);
    QString Caption() const;
    // Fixes the client area (below the menu bar) at this size; the window cannot be resized.
    void SetClientSize(int width, int height);
    // Controls are placed on it at pixel rectangles.
    QWidget* Client() const { return client_; }

    // Shows (running OnShow just before the window comes up) or hides the window without
    // modality. Showing an already visible window does nothing: not raised, not activated, not
    // un-minimised.
    bool Visible() const;
    void SetVisible(bool visible);

    // Outer (frame) position in screen pixels, with or without a window manager: what they read
    // is what they set. A window comes up where they put it, unless that would leave its title
    // bar off every screen: it is then moved just enough to stand whole on the nearest screen.
    int Top() const;
    void SetTop(int top);
    int Left() const;
    void SetLeft(int left);

    // The main window: wsNormal unless the program was started minimised and the window has not
    // been restored since; minimised by the user it still reads wsNormal, as the application is
    // minimised then rather than the window. Any other window: wsMinimized while minimised.
    TWindowState WindowState() const;

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    // Main window: the action starts as caFree, and any action but caNone closes the window and
    // ends the program. Other windows: starts as caHide; caHide hides, caFree hides and destroys,
    // caNone keeps the window. An exception leaving the handler is
    // shown and the window stays.
    std::function<void(QObject* Sender, TCloseAction& Action)> OnClose;

    // Runs OnCreate guarded; called by CreateForm.
    void DoCreate();

    // The definition font both windows use: the first installed of the platform's families
    // (DefinitionFontFamilies.h), 11 pixels (8 points at 96 dpi), bold or regular.
    static QFont DefinitionFont(bool bold);

    // Shows the window minimised without running OnShow; OnShow runs when the user first restores
    // it, and WindowState reads wsMinimized until then. Used by Run after a minimised start.
    void ShowStartMinimized();

    void setVisible(bool visible) override;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QRect Frame() const;
    QPoint FramePosition() const;
    void MoveFrameTo(QPoint asked);
    // Just before the window comes up: its frame goes to the position, on a screen.
    void PrepareShow();
    // Once the manager has framed the window PrepareShow placed, the real frame is checked too.
    void CheckFramedPlacement();

    bool startMinimized_ = false;        // shown minimised at start and not restored since
    bool showPending_ = false;           // OnShow still to run when first restored
    std::optional<QPoint> hiddenFrame_;  // where the frame stood when last hidden, or was put since
    bool framedCheckPending_ = false;    // placed at show, frame not known yet
    bool broughtOnScreen_ = false;       // the position at show was off every screen
    // Last: creating it sends this window an event, and event() reads the members above.
    QWidget* client_;
};

}  // namespace platform
