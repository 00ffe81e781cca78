#include "platform/Menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

#include "platform/Application.h"
#include "platform/Form.h"

namespace platform {

namespace {

// "&" would mark an access key; the items have none, so it is shown as it is.
QString Literal(const QString& caption) {
    QString text = caption;
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace

TMainMenu::TMainMenu(TForm* form) : QObject(form), bar_(form->menuBar()) {
    bar_->setNativeMenuBar(false);  // part of the window, above the client area
    // F10 opens the first menu, as on Windows; Down then walks its items. (Alt pressed and let go
    // moves to the menu bar by Qt's own handling.)
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), form);
    connect(f10, &QShortcut::activated, bar_, [bar = bar_] {
        if (!bar->actions().isEmpty()) bar->setActiveAction(bar->actions().front());
    });
}

TMenuItem* TMainMenu::AddItem(const QString& caption) {
    QAction* action = bar_->addAction(Literal(caption));
    return new TMenuItem(this, bar_, action);
}

TMenuItem::TMenuItem(QObject* owner, QWidget* menuParent, QAction* action)
    : QObject(owner), menuParent_(menuParent), action_(action) {
    connect(action_, &QAction::triggered, this, &TMenuItem::RunOnClick);
}

TMenuItem* TMenuItem::AddItem(const QString& caption) {
    if (!menu_) {
        menu_ = new QMenu(action_->text(), menuParent_);
        action_->setMenu(menu_);
    }
    QAction* action = menu_->addAction(Literal(caption));
    return new TMenuItem(this, menu_, action);
}

QString TMenuItem::Caption() const {
    return action_->text().replace(QStringLiteral("&&"), "&");
}

void TMenuItem::SetCheckable(bool checkable) {
    action_->setCheckable(checkable);
}

bool TMenuItem::Checked() const {
    return action_->isChecked();
}

void TMenuItem::SetChecked(bool checked) {
    action_->setChecked(checked);
}

void TMenuItem::Click() {
    action_->trigger();
}

void TMenuItem::RunOnClick() {
    Application().Dispatch([this] {
        if (OnClick) OnClick(this);
    });
}

}  // namespace platform
