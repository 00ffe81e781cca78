// The platform layer: the application object's error box and form lifecycle, and the semantics
// the windows rely on of the radio group, edit key filter, track bar and list box.
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeySequence>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <stdexcept>

#include "core/Exception.h"
#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "platform/Menu.h"

using namespace platform;

namespace {

// What the dialog hook was told about one message box. Tests compare these records where a user
// would have seen a modal window.
struct Box {
    QString title;
    QString text;
    TMsgDlgType type;
};

// A form of a derived type, so that CreateForm is tried with a reference that isn't a plain TForm
// pointer, once with a factory and once without.
struct Probe : TForm {
    inline static int created = 0;
    Probe() { ++created; }
};

}  // namespace

// Every test function, and every data row, starts with an empty box list and a new hidden form,
// and ends with that form and the application's own forms gone. The hook is installed once for the
// whole run and collects error and message boxes into the list, so a test that takes it out must
// put it back.
class ControlsTest : public QObject {
    Q_OBJECT

    std::vector<Box> boxes;
    // Made directly and not through CreateForm, so it isn't the application's main form. Controls
    // made with new on its client area have that area as parent and are deleted with it.
    TForm* form = nullptr;

private slots:
    void initTestCase() {
        // With a hook set, a box is reported here and control returns at once. Without one, a real
        // modal box opens and waits in a nested event loop, which would stall a test that has
        // nobody to press OK.
        Application().SetDialogHook(
            [this](const QString& title, const QString& text, TMsgDlgType type) {
                boxes.push_back({title, text, type});
            });
    }

    void init() {
        boxes.clear();
        form = new TForm;
        form->SetClientSize(300, 200);
        form->Client()->setFont(TForm::DefinitionFont(true));
    }

    // QTest calls this after a failed check too. DestroyForms empties the application object,
    // which matters because the first form created becomes the main one: a form left over here
    // would keep that place in the next test.
    void cleanup() {
        delete form;
        form = nullptr;
        Application().DestroyForms();
    }

    // ---- radio group --------------------------------------------------------------------------

    void radioGroupSetterRunsOnClickOnChangeOnly() {
        TRadioGroup group(form->Client(), {0, 0, 81, 129}, "Mode", {"LSB", "USB", "AM"}, 1);
        int clicks = 0;
        int seen = -2;
        // The handler reads the index back while it runs, which shows that the group stores the
        // new choice before it calls OnClick.
        group.OnClick = [&](QObject* sender) {
            QCOMPARE(sender, &group);
            seen = group.ItemIndex();
            ++clicks;
        };
        QCOMPARE(group.ItemIndex(), 1);
        // The item is already chosen, so the setter has nothing to change and stays silent.
        group.SetItemIndex(1);
        QCOMPARE(clicks, 0);
        group.SetItemIndex(0);
        QCOMPARE(clicks, 1);
        QCOMPARE(seen, 0);
        QVERIFY(group.Button(0)->isChecked());
        // Three items give the indices 0 to 2, so 9 becomes 2. The choice was 0, which makes this
        // a change and the second click.
        group.SetItemIndex(9);  // clamped to the last item
        QCOMPARE(clicks, 2);
        QCOMPARE(group.ItemIndex(), 2);
        group.SetItemIndex(-5);  // clamped to no choice, and no handler runs
        QCOMPARE(clicks, 2);
        QCOMPARE(group.ItemIndex(), -1);
        for (int i = 0; i < group.Count(); ++i) QVERIFY(!group.Button(i)->isChecked());
        // Leaving the empty state counts as a change, while the step back to -1 below doesn't run
        // the handler: the count goes from 2 to 3 and stays there.
        group.SetItemIndex(1);  // from no choice to an item: a click
        QCOMPARE(clicks, 3);
        group.SetItemIndex(-1);
        QCOMPARE(clicks, 3);
    }

    void radioGroupSetterLetsHandlerErrorOut() {
        TRadioGroup group(form->Client(), {0, 0, 57, 49}, "AGC", {"Off", "On"}, 0);
        // The setter is called by code and not through the application's dispatch, so the
        // exception reaches the caller and no box is recorded. A button's click, in errorBoxText,
        // ends in a box instead.
        group.OnClick = [](QObject*) { throw core::Exception("port missing"); };
        QVERIFY_THROWS_EXCEPTION(core::Exception, group.SetItemIndex(1));
        QCOMPARE(group.ItemIndex(), 1);  // the choice changed all the same
        QVERIFY(boxes.empty());
    }

    void radioGroupUserClick() {
        auto* group = new TRadioGroup(form->Client(), {10, 10, 81, 129}, "Mode",
                                      {"LSB", "USB", "AM", "CW"}, 1);
        int clicks = 0;
        group->OnClick = [&](QObject*) { ++clicks; };
        form->SetVisible(true);
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QRadioButton* am = group->Button(2);
        // Six pixels from the left edge lies on the round mark. A radio button takes clicks on its
        // mark and label, and the middle of the widget may lie beyond a short label.
        QTest::mouseClick(am, Qt::LeftButton, {}, QPoint(6, am->height() / 2));
        QCOMPARE(clicks, 1);
        QCOMPARE(group->ItemIndex(), 2);
        QTest::mouseClick(am, Qt::LeftButton, {}, QPoint(6, am->height() / 2));  // already chosen
        QCOMPARE(clicks, 1);
        // Items are spread evenly below the caption, one column.
        QCOMPARE(group->Button(1)->y() - group->Button(0)->y(),
                 group->Button(3)->y() - group->Button(2)->y());
        QCOMPARE(group->Button(0)->x(), group->Button(3)->x());
    }

    void radioGroupKeyboard() {
        // The edit is made before the group because Qt's default tab order follows creation: Tab
        // in the edit then leads into the group.
        auto* edit = new TEdit(form->Client(), {0, 0, 80, 21}, "");
        auto* group =
            new TRadioGroup(form->Client(), {0, 30, 81, 129}, "Mode", {"LSB", "USB", "AM"}, 1);
        int clicks = 0;
        group->OnClick = [&](QObject*) { ++clicks; };
        form->SetVisible(true);
        QVERIFY(QTest::qWaitForWindowExposed(form));
        // A widget has the keyboard focus only while its window is active, hence the activation
        // first and the waiting check after setFocus.
        form->activateWindow();
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        QTest::keyClick(edit, Qt::Key_Tab);
        QTRY_VERIFY(group->Button(1)->hasFocus());  // enters at the chosen item
        // An arrow key moves the choice along with the focus, from item 1 to item 2, and counts as
        // a click just as the mouse does.
        QTest::keyClick(group->Button(1), Qt::Key_Down);
        QCOMPARE(group->ItemIndex(), 2);
        QCOMPARE(clicks, 1);
        QTest::keyClick(group->Button(2), Qt::Key_Tab);
        // Tab leaves the group as a whole and doesn't step to a neighbouring item.
        QTRY_VERIFY(!group->isAncestorOf(QApplication::focusWidget()));
    }

    // ---- error box ----------------------------------------------------------------------------

    void errorBoxText_data() {
        // A full stop is added when the last character sorts after '.', which is 46. The '4' of
        // "port 14" is 52 and gets one; ')' is 41 and doesn't. An empty message stays empty.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "abc"
                                << "abc.";
        QTest::newRow("dot") << "abc."
                             << "abc.";
        QTest::newRow("bang") << "abc!"
                              << "abc!";  // '!' < '.'
        QTest::newRow("paren") << "x)"
                               << "x)";  // ')' < '.'
        QTest::newRow("dash") << "x-"
                              << "x-";  // '-' < '.'
        QTest::newRow("slash") << "x/"
                               << "x/.";  // '/' > '.'
        QTest::newRow("digit") << "port 14"
                               << "port 14.";
        QTest::newRow("index") << "List index out of bounds (-1)"
                               << "List index out of bounds (-1)";
        QTest::newRow("quote") << "for 'Mode'"
                               << "for 'Mode'";  // '\'' < '.'
        QTest::newRow("empty") << ""
                               << "";
        // The last letter is 223 as a Unicode character, above 46, so the stop is added. Its last
        // UTF-8 byte held in a signed char would be negative and compare the other way.
        QTest::newRow("utf8") << "Grüße"
                              << "Grüße.";
        // The length 10 is given because a plain C string would end at the NUL after the 7. In the
        // box the NUL is shown as U+FFFD, and the final 'd' earns a full stop.
        QTest::newRow("NUL inside")
            << QString::fromUtf8("'7\0.1' bad", 10) << QString::fromUtf8("'7\uFFFD.1' bad.");
    }

    void errorBoxText() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        auto* button = new TButton(form->Client(), {0, 0, 50, 25}, "Set");
        bool after = false;
        button->OnClick = [&](QObject*) {
            // The message travels as UTF-8 in a std::string, which carries its own length, so the
            // row with a NUL inside arrives whole.
            throw core::Exception(message.toStdString());
            after = true;
        };
        button->click();  // the exception stops at the dispatch; the program goes on
        QVERIFY(!after);
        QCOMPARE(boxes.size(), size_t(1));
        QCOMPARE(boxes[0].text, shown);
        QCOMPARE(boxes[0].title, Application().Title());
        QCOMPARE(boxes[0].type, TMsgDlgType::mtError);
    }

    void anyStdExceptionIsShown() {
        // Two ways lead to the box: Dispatch catches what its callable throws, and HandleException
        // is handed an exception directly. Both take standard exceptions as well as
        // core::Exception. The first text ends in a quote (39) and gets no full stop, the second
        // ends in a letter and does.
        Application().Dispatch([] { throw std::runtime_error("Invalid data type for 'Mode'"); });
        Application().HandleException(std::out_of_range("boom"));
        QCOMPARE(boxes.size(), size_t(2));
        QCOMPARE(boxes[0].text, QString("Invalid data type for 'Mode'"));
        QCOMPARE(boxes[1].text, QString("boom."));
    }

    void realErrorBoxRunsNestedLoop() {
        // The hook is kept aside and removed so that HandleException opens a real message box.
        const auto hook = Application().GetDialogHook();
        Application().SetDialogHook({});
        int reports = 0;
        QString seenTitle, seenText, seenButton;
        QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
        int buttonCount = 0;
        bool centred = false;
        // Queued before the box opens, since HandleException doesn't return until the box is
        // closed. The callback therefore runs inside the box's own event loop.
        QTimer::singleShot(0, [&] {
            // A report arriving while the box is open is still handled.
            Application().Dispatch([&] { ++reports; });
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            seenTitle = box->windowTitle();
            seenText = box->text();
            seenIcon = box->icon();
            // The horizontal and vertical offsets are added, so one pixel of rounding on each
            // axis, 2 in all, still passes as centred.
            centred = (box->frameGeometry().center() - box->screen()->availableGeometry().center())
                          .manhattanLength() <= 2;
            buttonCount = int(box->buttons().size());
            seenButton = box->buttons().value(0) ? box->buttons().value(0)->text() : QString();
            // The click ends the nested loop and lets HandleException return, so everything of
            // interest is copied out of the box beforehand.
            box->buttons().value(0)->click();
        });
        Application().HandleException(core::Exception("Serial port COM3 in use"));
        // Restored before the first check: a failed QCOMPARE leaves the function at once, and
        // later tests would then open real boxes.
        Application().SetDialogHook(hook);
        QCOMPARE(reports, 1);
        QCOMPARE(seenTitle, Application().Title());
        QCOMPARE(seenText, QString("Serial port COM3 in use."));
        QCOMPARE(seenIcon, QMessageBox::Critical);
        QCOMPARE(buttonCount, 1);
        QCOMPARE(seenButton, QString("OK"));
        QVERIFY(centred);
    }

    void messageDlg() {
        // The title follows from the dialog type. The text is passed on unchanged: it ends in '2',
        // which in an error box would have gained a full stop.
        MessageDlg("line 1\nline 2", TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK}, 0);
        QCOMPARE(boxes.size(), size_t(1));
        QCOMPARE(boxes[0].title, QString("Information"));
        QCOMPARE(boxes[0].text, QString("line 1\nline 2"));
        QCOMPARE(boxes[0].type, TMsgDlgType::mtInformation);
    }

    void title() {
        QCOMPARE(Application().Title(), QString("tst_platform"));
        // The directory and the last extension are dropped, the first character is kept as it is
        // and the rest becomes lower case. In "My.Panel.exe" just ".exe" goes, and the inner P
        // turns small.
        QCOMPARE(TApplication::TitleFromFileName("C:/Programs/QUARNEL.EXE"), QString("Quarnel"));
        QCOMPARE(TApplication::TitleFromFileName("/usr/bin/quarnel"), QString("quarnel"));
        QCOMPARE(TApplication::TitleFromFileName("/opt/My.Panel.exe"), QString("My.panel"));
    }

    // ---- edit key filter ----------------------------------------------------------------------

    void editKeyFilter() {
        auto* edit = new TEdit(form->Client(), {24, 40, 89, 21}, "");
        std::vector<int> seen;
        edit->OnKeyPress = [&](QObject* sender, char& key) {
            QCOMPARE(sender, edit);
            seen.push_back(key);
            // A filter discards a keystroke by setting it to NUL. Control keys arrive as character
            // codes: 8 for Backspace, 13 for Return, 22 for Ctrl+V.
            if (key == 'x' || key == 22 || key == 13) key = '\0';
        };
        QTest::keyClicks(edit, "1x2");
        QCOMPARE(edit->Text(), QString("12"));
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->Text(), QString("1"));
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClick(edit, Qt::Key_Left);  // types nothing: not filtered
        // The x is in the list although it was refused, because the handler records each key
        // before it decides.
        QCOMPARE(seen, (std::vector<int>{'1', 'x', '2', 8, 13}));

        QGuiApplication::clipboard()->setText("999");
        // Puts the cursor behind the "1" without selecting it. The first paste is refused and
        // leaves the text alone; the second, let through, appends and gives "1999".
        edit->end(false);
        QTest::keySequence(edit, QKeySequence::Paste);
        QCOMPARE(seen.back(), 22);
        QCOMPARE(edit->Text(), QString("1"));

        // A filter that lets 22 pass lets the paste happen.
        edit->OnKeyPress = [&](QObject*, char& key) { seen.push_back(key); };
        QTest::keySequence(edit, QKeySequence::Paste);
        QCOMPARE(edit->Text(), QString("1999"));
        // Copy and Cut reach the filter as 3 and 24, even though nothing is selected here.
        QTest::keySequence(edit, QKeySequence::Copy);
        QTest::keySequence(edit, QKeySequence::Cut);
        QCOMPARE(seen[seen.size() - 2], 3);
        QCOMPARE(seen.back(), 24);

        // Shift+Insert, Ctrl+Insert and Shift+Delete type nothing: a filter that discards every
        // character never sees them, and they paste, copy and cut; Delete deletes.
        seen.clear();
        edit->OnKeyPress = [&](QObject*, char& key) {
            seen.push_back(key);
            key = '\0';
        };
        // SetText changes the text from code and bypasses the filter: this one would refuse both
        // digits, and the list of seen keys is still empty at the end.
        edit->SetText("12");
        QGuiApplication::clipboard()->setText("x.");
        edit->end(false);
        QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(edit->Text(), QString("12x."));
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Insert, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("12x."));
        // Selects the "1" of "12x.", so the cut leaves "2x." and puts "1" on the clipboard. Delete
        // at the start then takes the 2.
        edit->setSelection(0, 1);
        QTest::keyClick(edit, Qt::Key_Delete, Qt::ShiftModifier);
        QCOMPARE(edit->Text(), QString("2x."));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("1"));
        edit->home(false);
        QTest::keyClick(edit, Qt::Key_Delete);
        QCOMPARE(edit->Text(), QString("x."));
        QVERIFY(seen.empty());

        // A failing filter is shown and the keystroke discarded.
        edit->SetText("5");
        // The exception stops at the control and becomes a box, as with a button's handler, so it
        // doesn't reach the test.
        edit->OnKeyPress = [](QObject*, char&) { throw core::Exception("bad key"); };
        QTest::keyClick(edit, Qt::Key_7);
        QCOMPARE(edit->Text(), QString("5"));
        QCOMPARE(boxes.size(), size_t(1));
        QCOMPARE(boxes[0].text, QString("bad key."));
    }

    // Characters that come together (composed, or a run of typing) pass the filter one by one,
    // each seeing the text as the ones before it leave it (here at the cursor and over a
    // selection), and go into the box at once.
    void editFiltersARunAsTyped_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("selectionLength");
        QTest::addColumn<QString>("run");
        QTest::addColumn<QString>("after");
        // Traced: 1 gives "71", the first dot "71.", 2 gives "71.2", the second dot is refused, 3
        // gives "71.23".
        QTest::newRow("at the end") << "7" << 1 << 0 << "1.2.3"
                                    << "71.23";
        QTest::newRow("a dot already there") << "7.1" << 3 << 0 << "2.3"
                                             << "7.123";
        // The selection is the dot itself. The 2 replaces it and gives "721", so the next dot
        // finds none in the text and passes: "72.1", then "72.31". A filter shown the old text
        // throughout would refuse that dot.
        QTest::newRow("over the selected dot") << "7.1" << 1 << 1 << "2.3"
                                               << "72.31";
    }
    void editFiltersARunAsTyped() {
        QFETCH(QString, before);
        QFETCH(int, selectionStart);
        QFETCH(int, selectionLength);
        QFETCH(QString, run);
        QFETCH(QString, after);
        auto* edit = new TEdit(form->Client(), {24, 40, 89, 21}, before);
        // The panel's rule: one "." in the whole text.
        edit->OnKeyPress = [edit](QObject*, char& key) {
            // Depends on Text() giving the text as the run has built it so far, although the box
            // itself changes once, at the end.
            if (key == '.' && edit->Text().contains('.')) key = '\0';
        };
        if (selectionLength)
            edit->setSelection(selectionStart, selectionLength);
        else
            edit->setCursorPosition(selectionStart);
        int changes = 0;
        connect(edit, &QLineEdit::textChanged, [&] { ++changes; });
        // A commit string brings the whole run in one event, as an input method does. sendEvent
        // delivers it before returning, so the result can be checked at once.
        QInputMethodEvent commit;
        commit.setCommitString(run);
        QApplication::sendEvent(edit, &commit);
        QCOMPARE(edit->Text(), after);
        QCOMPARE(changes, 1);
    }

    // ---- track bar ----------------------------------------------------------------------------

    void trackBarChangeOnEveryNotification() {
        // Starts one step below the maximum, so the first Right reaches 256 and the second has
        // nowhere to go.
        auto* bar = new TTrackBar(form->Client(), {288, 160, 73, 25}, 0, 256, 255);
        std::vector<int> positions;
        bar->OnChange = [&](QObject* sender) {
            QCOMPARE(sender, bar);
            positions.push_back(bar->Position());
        };
        QTest::keyClick(bar, Qt::Key_Right);
        QTest::keyClick(bar, Qt::Key_Right);  // at the maximum: unchanged, still notified
        QCOMPARE(positions, (std::vector<int>{256, 256}));
        // A page is 2 and PageUp goes down: 256 to 254, PageDown back to 256, then Left by one to
        // 255.
        QTest::keyClick(bar, Qt::Key_PageUp);
        QTest::keyClick(bar, Qt::Key_PageDown);
        QTest::keyClick(bar, Qt::Key_Left);
        QCOMPARE(positions, (std::vector<int>{256, 256, 254, 256, 255}));
        QCOMPARE(bar->Position(), 255);
        bar->SetPosition(128);  // by code: no notification
        QCOMPARE(positions.size(), size_t(5));
        QCOMPARE(bar->Position(), 128);

        // A click beside the thumb pages by 2.
        form->SetVisible(true);
        QVERIFY(QTest::qWaitForWindowExposed(form));
        // Three pixels from the right end is well to the right of the thumb, which stands halfway
        // at 128, so the click pages up once to 130.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 3, bar->height() / 3));
        QCOMPARE(positions.back(), 130);
        QCOMPARE(bar->Position(), 130);
    }

    // ---- list box -----------------------------------------------------------------------------

    void listBoxItemIndex() {
        auto* list = new TListBox(form->Client(), {24, 40, 49, 17}, {"2", "4", "8", "16", "32"});
        QCOMPARE(list->Count(), 5);
        QCOMPARE(list->ItemIndex(), -1);
        list->SetItemIndex(3);
        QCOMPARE(list->ItemIndex(), 3);
        QCOMPARE(list->Items(3), QString("16"));
        // Valid values are 0 to 4 for the five items, and -1 for no selection. Others, such as 5
        // and -7, are ignored and not clamped, unlike in the radio group.
        list->SetItemIndex(5);  // no item there: the selection stays
        QCOMPARE(list->ItemIndex(), 3);
        list->SetItemIndex(-7);
        QCOMPARE(list->ItemIndex(), 3);
        list->SetItemIndex(-1);
        QCOMPARE(list->ItemIndex(), -1);
        // Caught by hand because the message is checked as well as the type. With nothing
        // selected, ItemIndex() is -1, and reading that item throws.
        try {
            list->Items(list->ItemIndex());
            QFAIL("no exception");
        } catch (const core::Exception& e) {
            QCOMPARE(e.Message(), std::string("List index out of bounds (-1)"));
        }
        QVERIFY_THROWS_EXCEPTION(core::Exception, list->Items(5));

        // Hidden, the box makes no list view: the selection waits for it.
        QVERIFY(!list->findChild<QListWidget*>());
        // Set while there is no view yet; the view made on showing must pick it up, which the
        // check of its current row confirms.
        list->SetItemIndex(2);

        // One 13-pixel row shows in the 17-pixel box, the selection made before on it.
        form->SetVisible(true);
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QListWidget* view = list->findChild<QListWidget*>();
        QVERIFY(view && view == list->View() && view->isVisible());
        QCOMPARE(view->geometry(), QRect(0, 0, 49, 17));
        QCOMPARE(view->currentRow(), 2);
        QCOMPARE(list->ItemIndex(), 2);
        list->SetItemIndex(4);
        QCOMPARE(view->currentRow(), 4);
        // The 17-pixel box leaves 4 pixels to the frame and 13 to the viewport, exactly one row.
        QCOMPARE(view->viewport()->height(), 13);
        // A Ctrl+click on the selected item keeps it selected.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
        QCOMPARE(list->ItemIndex(), 4);
        QCOMPARE(view->visualItemRect(view->item(4)), QRect(0, 0, view->viewport()->width(), 13));
        // A click on another row selects it; the box reads it from the view.
        view->scrollToItem(view->item(0));
        // Row 0 was scrolled into view first. As one row fills the viewport, the point (5, 5)
        // falls on it.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(list->ItemIndex(), 0);
        list->SetItemIndex(-1);
        QCOMPARE(list->ItemIndex(), -1);
        QVERIFY(view->selectedItems().isEmpty());
    }

    // A selection cleared while the box was hidden shows as none, the cursor where it was.
    void listBoxClearedBeforeShown() {
        auto* list = new TListBox(form->Client(), {24, 40, 49, 17}, {"1", "5", "10"});
        // Choosing item 1 and then clearing leaves the cursor on row 1 with nothing selected. The
        // view's current row therefore doesn't tell whether an item is chosen; ItemIndex() does.
        list->SetItemIndex(1);
        list->SetItemIndex(-1);
        form->SetVisible(true);
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QCOMPARE(list->ItemIndex(), -1);
        QCOMPARE(list->View()->currentRow(), 1);
        QVERIFY(list->View()->selectedItems().isEmpty());
    }

    // ---- forms and the application object -------------------------------------------------------

    void createFormStoresReferenceFirst() {
        Probe* reference = nullptr;
        bool sawReference = false;
        // The factory lets the test attach OnCreate before CreateForm runs it. The handler finds
        // the caller's pointer already set, so code called from it may use that pointer.
        Application().CreateForm<Probe>(reference, [&] {
            auto* probe = new Probe;
            probe->OnCreate = [&](QObject* sender) {
                sawReference = reference == sender;
                // The error is shown in a box and doesn't undo the creation: the form stays,
                // hidden, and is still the main form.
                throw core::Exception("Serial port COM1 not found");
            };
            return probe;
        });
        QVERIFY(reference);
        QVERIFY(sawReference);
        QVERIFY(!reference->Visible());
        QCOMPARE(Application().MainForm(), reference);
        QCOMPARE(boxes.size(), size_t(1));
        QCOMPARE(boxes[0].text, QString("Serial port COM1 not found."));

        Probe* second = nullptr;
        Application().CreateForm(second);
        QVERIFY(second && second != reference);
        QCOMPARE(Application().MainForm(), reference);  // the first stays the main window
    }

    void runShowsMainFormAndEndsOnItsClose() {
        TForm* main = nullptr;
        TForm* setup = nullptr;
        int shows = 0;
        int setupCloses = 0;
        // Starts at a value other than the expected one, so caFree at the end proves that OnClose
        // ran and was handed that default.
        TCloseAction mainDefault = TCloseAction::caNone;
        Application().CreateForm<TForm>(main, [&] {
            auto* f = new TForm;
            f->OnShow = [&](QObject*) {
                ++shows;
                throw core::Exception("Invalid data type for 'Com. Port'");
            };
            f->OnClose = [&](QObject*, TCloseAction& action) { mainDefault = action; };
            return f;
        });
        Application().CreateForm(setup);
        setup->OnClose = [&](QObject*, TCloseAction&) { ++setupCloses; };
        // These turn null when the forms are deleted. Run destroys both, after which the plain
        // pointers main and setup must not be followed.
        QPointer<TForm> mainAlive = main, setupAlive = setup;
        bool visibleInLoop = false;
        // Runs once the loop inside Run has started. The second form is shown before the main one
        // closes, so Run has to end while another window is still open.
        QTimer::singleShot(0, [&] {
            visibleInLoop = main->Visible();
            setup->SetVisible(true);
            main->close();
        });
        Application().Run();
        QVERIFY(visibleInLoop);  // shown all the same after the error
        QCOMPARE(shows, 1);
        QCOMPARE(boxes.size(), size_t(1));
        QCOMPARE(mainDefault, TCloseAction::caFree);
        QCOMPARE(setupCloses, 0);  // no other window's OnClose runs at the end
        QVERIFY(!mainAlive && !setupAlive);
        QCOMPARE(Application().MainForm(), nullptr);
    }

    void otherFormCloseHides() {
        TForm* main = nullptr;
        TForm* other = nullptr;
        // Created first so that it takes the place of main form; the form under test then gets the
        // default for the others, caHide in place of caFree.
        Application().CreateForm(main);
        Application().CreateForm(other);
        TCloseAction seen = TCloseAction::caNone;
        other->OnClose = [&](QObject*, TCloseAction& action) { seen = action; };
        other->SetVisible(true);
        QVERIFY(other->close());
        QCOMPARE(seen, TCloseAction::caHide);
        QVERIFY(!other->Visible());
        // The handler may replace the default action. With caNone the close is refused: close()
        // returns false and the window stays.
        other->OnClose = [](QObject*, TCloseAction& action) { action = TCloseAction::caNone; };
        other->SetVisible(true);
        QVERIFY(!other->close());
        QVERIFY(other->Visible());
    }

    void showingVisibleFormDoesNothing() {
        int shows = 0;
        form->OnShow = [&](QObject*) { ++shows; };
        form->SetVisible(true);
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QCOMPARE(shows, 1);
        form->setWindowState(Qt::WindowMinimized);
        // A second window is needed to take the activation away. Otherwise the last check couldn't
        // tell whether the repeated SetVisible had activated the form.
        TForm other;
        other.SetClientSize(100, 50);
        other.SetVisible(true);
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        other.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &other);
        form->SetVisible(true);
        QCOMPARE(shows, 1);
        QVERIFY(form->windowState() & Qt::WindowMinimized);  // not restored
        QCOMPARE(QApplication::activeWindow(), &other);      // not activated
    }

    // Every later window belongs to the main window, keeps the position it was given, and reads
    // minimised while minimised; the main window minimised by the user still reads normal.
    void laterFormsBelongToTheMain() {
        TForm* main = nullptr;
        TForm* other = nullptr;
        Application().CreateForm(main);
        Application().CreateForm(other, [] {
            // The factory gives the form a position but no parent; both the position and the tie
            // to the main window are checked after CreateForm returns.
            auto* made = new TForm;
            made->SetClientSize(100, 50);
            made->SetLeft(205);
            made->SetTop(501);
            return made;
        });
        QCOMPARE(main->parentWidget(), nullptr);
        QCOMPARE(other->parentWidget(), main);
        QVERIFY(other->isWindow());
        QCOMPARE(QPoint(other->Left(), other->Top()), QPoint(205, 501));
        main->SetVisible(true);
        other->SetVisible(true);
        QVERIFY(QTest::qWaitForWindowExposed(other));
        // Native windows are needed for this check, so it comes after both forms have been shown.
        QCOMPARE(other->windowHandle()->transientParent(), main->windowHandle());
        main->setWindowState(Qt::WindowMinimized);
        other->setWindowState(Qt::WindowMinimized);
        QCOMPARE(main->WindowState(), TWindowState::wsNormal);
        QCOMPARE(other->WindowState(), TWindowState::wsMinimized);
        other->setWindowState(Qt::WindowNoState);
        QCOMPARE(other->WindowState(), TWindowState::wsNormal);
    }

    void formFrame() {
        TForm window;
        window.SetCaption(" Quarnel / Kavro");
        // This is the size of the client area alone. The menu bar comes on top of it: the client
        // area still measures 470 x 201 and starts below the bar.
        window.SetClientSize(470, 201);
        auto* menu = new TMainMenu(&window);
        TMenuItem* top = menu->AddItem("Menu");
        TMenuItem* about = top->AddItem("A&bout");
        int clicks = 0;
        about->OnClick = [&](QObject* sender) {
            QCOMPARE(sender, about);
            ++clicks;
        };
        // Does what picking the entry in the menu would do, without opening it. The handler
        // receives the menu item as sender, not the underlying action.
        about->Action()->trigger();
        QCOMPARE(clicks, 1);
        QCOMPARE(about->Caption(), QString("A&bout"));
        window.SetLeft(5);
        window.SetTop(180);
        QCOMPARE(window.Left(), 5);
        QCOMPARE(window.Top(), 180);
        window.SetVisible(true);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.Client()->size(), QSize(470, 201));
        QCOMPARE(window.Client()->y(), window.menuBar()->height());
        QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(window.windowFlags() & Qt::WindowMinimizeButtonHint);
        // Equal minimum and maximum sizes keep the user from resizing the window.
        QCOMPARE(window.minimumSize(), window.maximumSize());
        window.SetTop(-20);
        QCOMPARE(window.Top(), -20);
    }

    void startMinimized() {
        TForm window;
        int shows = 0;
        window.OnShow = [&](QObject*) { ++shows; };
        // OnShow is held back while the window comes up minimised and runs on the first restore,
        // so work done in that handler waits until then.
        window.ShowStartMinimized();
        QCOMPARE(window.WindowState(), TWindowState::wsMinimized);
        QCOMPARE(shows, 0);
        window.setWindowState(Qt::WindowNoState);  // the user restores it
        QCOMPARE(shows, 1);
        QCOMPARE(window.WindowState(), TWindowState::wsNormal);
    }
};

// Creates the QApplication that widgets need before any test runs, then calls the private slots in
// the order they are declared.
QTEST_MAIN(ControlsTest)
#include "tst_platform.moc"
