#pragma once

#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Form.h"
#include "platform/Types.h"

namespace platform {

// The one application object: creates the windows, runs the event loop and shows the errors
// that leave event handlers.
class TApplication {
public:
    // Prepares the application object (and notes a start in the minimised state where the
    // platform tells of one).
    void Initialize();

    // Creates the window hidden (new T, or make() when given), stores it in `reference` before its
    // OnCreate runs, then runs OnCreate guarded: an exception leaving it is shown and creation
    // completes. The first window created becomes the main window; every later one belongs to it
    // (TForm::SetOwner). An exception of the window's constructor itself leaves CreateForm.
    template <class T>
    void CreateForm(T*& reference, const std::type_identity_t<std::function<T*()>>& make = {}) {
        static_assert(std::is_base_of_v<TForm, T>, "CreateForm creates forms");
        T* form = make ? make() : new T();
        reference = form;
        forms_.emplace_back(form);
        if (mainForm_)
            form->SetOwner(mainForm_);
        else
            mainForm_ = form;
        form->DoCreate();
    }

    // Shows the main window (its OnShow runs just before it comes up; an exception there is shown
    // and the window is shown all the same), runs the event loop until the main window is closed,
    // then destroys every window created by CreateForm (no window's OnClose runs then).
    // After a start in the minimised state the main window comes up minimised and its OnShow runs
    // when the user first restores it.
    void Run();

    // The error box: a modal box with the exception's message ("." appended when its last
    // character sorts after "."), the error icon, one OK button, the application title as caption.
    // It runs a nested event loop, so events (a serial status report) are still handled meanwhile.
    void HandleException(const std::exception& e);

    // The program's file name without extension, first letter as is and the others lower case.
    QString Title() const;
    static QString TitleFromFileName(const QString& path);
    // The text of the error box for a message (UTF-8): the "." rule.
    static QString ErrorText(const std::exception& e);

    TForm* MainForm() const { return mainForm_; }

    // Runs a handler; an exception leaving it (core::Exception or any std::exception) is shown by
    // HandleException and the program goes on. No exception may cross a Qt frame: every control
    // calls its handler through this.
    template <class F>
    void Dispatch(F&& handler) noexcept {
        TryDispatch(std::forward<F>(handler));
    }
    // The same, telling whether the handler returned normally (false: an error was shown).
    template <class F>
    bool TryDispatch(F&& handler) noexcept {
        try {
            std::forward<F>(handler)();
            return true;
        } catch (const std::exception& e) {
            HandleException(e);
        } catch (...) {
            HandleUnknownException();
        }
        return false;
    }

    // Tests replace the modal boxes with recorders (title, text, icon kind).
    using DialogHook =
        std::function<void(const QString& title, const QString& text, TMsgDlgType type)>;
    void SetDialogHook(DialogHook hook) { dialogHook_ = std::move(hook); }  // empty = real box
    const DialogHook& GetDialogHook() const { return dialogHook_; }

    // Whether the program was started minimised (set by Initialize from the platform's start-up
    // information where there is one; tests and other platforms set it directly).
    void SetStartMinimized(bool on) { startMinimized_ = on; }

    // Destroys every window created by CreateForm, last created first, and forgets the main
    // window and that it was closed or asked to end. Run does this when the event loop ends;
    // tests use it between cases.
    void DestroyForms();

    // Called by the main window when it has been closed: ends the event loop of Run.
    void MainFormClosed();
    // Whether the main window has been closed (until DestroyForms).
    bool Ended() const { return ended_; }

    // Ends the program as closing the main window does, for a request that nobody may be there
    // to answer a box for (a termination signal). The boxes open now close at once, and none is
    // shown from then on: its text goes to standard error (or to the dialog hook). The main
    // window is closed (its OnClose runs) at once when the event loop runs, else by Run without
    // showing it, once the start-up under way has gone on. Asked again while that close is still
    // running (a test's hook is answering a box), the event loop ends at once.
    void Terminate();
    bool Terminating() const { return terminating_; }

private:
    void HandleUnknownException() noexcept;
    void ShowErrorBox(const QString& text);

    std::vector<QPointer<TForm>> forms_;
    QPointer<TForm> mainForm_;
    DialogHook dialogHook_;
    bool startMinimized_ = false;
    bool running_ = false;
    bool terminating_ = false;
    bool ended_ = false;
    bool closingToTerminate_ = false;
};

// The one application object.
TApplication& Application();

}  // namespace platform
