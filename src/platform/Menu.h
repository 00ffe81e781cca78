#pragma once

#include <QObject>
#include <QString>

#include "platform/Types.h"

class QAction;
class QMenu;
class QMenuBar;

namespace platform {

class TForm;
class TMenuItem;

// The menu bar of a form. Items have no shortcut and no access keys: "&" is shown as it is. From
// the keyboard, F10 opens the first menu, and Alt pressed and let go moves to the menu bar.
class TMainMenu : public QObject {
    Q_OBJECT
public:
    explicit TMainMenu(TForm* form);

    // A top-level item; it opens a drop-down menu once items are added to it, otherwise it is a
    // command of its own.
    TMenuItem* AddItem(const QString& caption);
    QMenuBar* MenuBar() const { return bar_; }

private:
    QMenuBar* bar_;
};

class TMenuItem : public QObject {
    Q_OBJECT
public:
    TMenuItem(QObject* owner, QWidget* menuParent, QAction* action);

    // Adds a command to this item's drop-down menu (created on the first call).
    TMenuItem* AddItem(const QString& caption);
    QString Caption() const;
    QAction* Action() const { return action_; }
    // A checkable item shows a check mark while Checked; a user's choice toggles it before
    // OnClick runs. Setting Checked runs nothing.
    void SetCheckable(bool checkable);
    bool Checked() const;
    void SetChecked(bool checked);
    // Runs OnClick as a user's choice of the item does (toggling a checkable item first).
    void Click();

    TNotifyEvent OnClick;

private:
    void RunOnClick();

    QWidget* menuParent_;
    QAction* action_;
    QMenu* menu_ = nullptr;
};

}  // namespace platform
