/*
 * Shows modal message and question boxes and tracks the open ones. MessageDlg and
 * DetailedMessageDlg pick a caption and pass to ShowMessageBox, which uses the dialog hook,
 * standard error or a real box, in that order of preference. Real boxes, QuestionDlg's included,
 * are listed in OpenBoxes while their nested event loop runs, so CloseMessageBoxes can end them
 * from inside it.
 */
#include "platform/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTextEdit>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/Application.h"

namespace platform {

namespace {

// A message box placed in the middle of its screen once its final size is known.
class CentredMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        const QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen();
        if (!where) return;
        const QRect area = where->availableGeometry();
        const QSize size = frameGeometry().size();
        // Adding the area's origin keeps the box on its own screen: an area at x 1920, 1280 wide,
        // puts a 400-pixel box at 1920 + 440 = 2360.
        move(area.x() + (area.width() - size.width()) / 2,
             area.y() + (area.height() - size.height()) / 2);
    }
};

QString Caption(TMsgDlgType type) {
    switch (type) {
        case TMsgDlgType::mtError:
            return QStringLiteral("Error");
        case TMsgDlgType::mtInformation:
            return QStringLiteral("Information");
    }
    return Application().Title();
}

QMessageBox::Icon Icon(TMsgDlgType type) {
    switch (type) {
        case TMsgDlgType::mtError:
            return QMessageBox::Critical;
        case TMsgDlgType::mtInformation:
            return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// The boxes open now, innermost last.
std::vector<QPointer<QMessageBox>>& OpenBoxes() {
    static std::vector<QPointer<QMessageBox>> boxes;
    return boxes;
}

// How many of ShowMessageBox's boxes (or the hook's stand-ins) are open.
int boxesShown = 0;

// Counts a box for as long as the object lives, also when the hook throws. A copy would lower the
// count twice for one increment, so copying is deleted.
class BoxShown {
public:
    BoxShown() { ++boxesShown; }
    ~BoxShown() { --boxesShown; }
    BoxShown(const BoxShown&) = delete;
    BoxShown& operator=(const BoxShown&) = delete;
};

}  // namespace

void ShowMessageBox(const QString& title, const QString& text, TMsgDlgType type,
                    const QString& details) {
    // Tested before termination, so a hook still receives the text while the application ends.
    if (const auto& hook = Application().GetDialogHook()) {
        const BoxShown shown;
        hook(title, details.isEmpty() ? text : text + '\n' + details, type);
        return;
    }
    if (Application().Terminating()) {
        const QString whole = details.isEmpty() ? text : text + '\n' + details;
        std::fprintf(stderr, "%s: %s\n", title.toLocal8Bit().constData(),
                     whole.toLocal8Bit().constData());
        return;
    }
    CentredMessageBox box(Icon(type), title, text, QMessageBox::Ok);
    // Otherwise Qt guesses the format, and text that looks like HTML would be rendered as markup.
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    if (!details.isEmpty()) {
        box.setDetailedText(details);
        // The details shown from the start: the button that shows them is the box's only one
        // besides OK.
        for (QAbstractButton* button : box.buttons())
            if (box.buttonRole(button) == QMessageBox::ActionRole) button->click();
        for (QTextEdit* edit : box.findChildren<QTextEdit*>()) edit->setAccessibleName("Details");
    }
    OpenBoxes().emplace_back(&box);
    {
        const BoxShown shown;
        box.exec();  // a nested event loop: events still arrive while the box is open
    }
    // Nested boxes return innermost first, so the last entry is this box's own.
    OpenBoxes().pop_back();
}

bool ModalBoxOpen() {
    return boxesShown > 0 || QApplication::activeModalWidget() != nullptr;
}

int QuestionDlg(QWidget* parent, const QString& title, const QString& text,
                const QStringList& buttons) {
    // An empty list must leave here, since front() below needs at least one button.
    if (Application().Terminating() || buttons.isEmpty()) return 0;
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    std::vector<QAbstractButton*> pressable;
    for (const QString& caption : buttons)
        pressable.push_back(box.addButton(caption, QMessageBox::AcceptRole));
    box.setDefaultButton(static_cast<QPushButton*>(pressable.front()));
    box.setEscapeButton(pressable.front());
    OpenBoxes().emplace_back(&box);
    box.exec();
    OpenBoxes().pop_back();
    const auto pressed = std::find(pressable.begin(), pressable.end(), box.clickedButton());
    // When CloseMessageBoxes ends the box no button was clicked, so the search fails and the
    // answer is 0. With "Yes" and "No", pressing "No" gives 1.
    return pressed == pressable.end() ? 0 : static_cast<int>(pressed - pressable.begin());
}

// done() only ends each box's loop; the entries are removed later, as each exec() returns, so the
// list keeps its size during this walk.
void CloseMessageBoxes() {
    for (const QPointer<QMessageBox>& box : OpenBoxes())
        if (box) box->done(QMessageBox::Ok);
}

void MessageDlg(const QString& text, TMsgDlgType type, std::initializer_list<TMsgDlgBtn>, int) {
    ShowMessageBox(Caption(type), text, type);
}

void DetailedMessageDlg(const QString& text, const QString& details, TMsgDlgType type) {
    ShowMessageBox(Caption(type), text, type, details);
}

}  // namespace platform
