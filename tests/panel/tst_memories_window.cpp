// The Memories window on the in-memory device: recall's bytes, store, delete and undo, edits
// refused, the scan on a hand-driven clock, the list's file read late, kept read-only when it
// cannot be read, and followed when another program changes it; imports and exports; E and e
// over a client.
#include <QAbstractItemModelTester>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableView>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include "FreeLoopbackPort.h"
#include "PanelFixture.h"
#include "core/Exception.h"
#include "memories-window/MemoriesWindow.h"
#include "memories-window/MemoryTableModel.h"
#include "memories/ImportFile.h"
#include "memories/Memory.h"
#include "memories/MemoryFile.h"
#include "platform/Dialogs.h"
#include "receiver/Commands.h"
#include "tools/ItemModelTesting.h"
#ifdef Q_OS_WIN
#include "core/Win32Text.h"
#include "settings/StorePaths.h"
// After the project's headers: windows.h's macro HKEY_CURRENT_USER would replace the name of the
// store's TRootKey value. sddl.h needs windows.h first.
#include <windows.h>
// clang-format off
#include <sddl.h>
// clang-format on
#endif

using panel_testing::PanelFixture;

namespace {

// The scan's clock, moved on by the test.
class HandTimer : public DwellTimer {
public:
    void Start(int ms, std::function<void()> due) override {
        dwellMs = ms;
        due_ = std::move(due);
    }
    void Stop() override {
        dwellMs = -1;
        due_ = nullptr;
    }
    bool Pending() const { return static_cast<bool>(due_); }
    void Fire() { std::exchange(due_, nullptr)(); }
    int dwellMs = -1;

private:
    std::function<void()> due_;
};

// The panel's own file: in the suite's settings folder on Linux, in %APPDATA% under Wine. (Under
// Wine this suite runs only inside tests/windows/wine-session, which sets COM1..COM14 in
// HKEY_LOCAL_MACHINE\Software\Wine\Ports before any program starts, so no port reaches a
// machine's /dev/ttyS*.)
QString MemoriesFile() {
    return memories::MemoryFilePath();
}

void WriteFile(const std::string& bytes) {
    QDir().mkpath(QFileInfo(MemoriesFile()).absolutePath());
    QFile file(MemoriesFile());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

void WriteImport(const QString& path, const std::string& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

QByteArray FileBytes() {
    QFile file(MemoriesFile());
    if (!file.open(QIODevice::ReadOnly)) return "<none>";
    return file.readAll();
}

memories::Memory Row(int location, const char* name, std::int32_t hz, int mode, int filter,
                     bool skip = false) {
    memories::Memory memory;
    memory.location = location;
    memory.name = name;
    memory.hz = hz;
    memory.mode = mode;
    memory.filter = filter;
    memory.skip = skip;
    return memory;
}

// Three memories: Marine 16 (NFM 15 kHz), a broadcaster (AM 6 kHz) and a beacon (CW, skipped).
std::vector<memories::Memory> ThreeRows() {
    return {Row(1, "Marine 16", 156800000, 4, 2), Row(2, "Broadcast", 9410000, 2, 1),
            Row(5, "Beacon", 14100000, 3, 0, true)};
}

std::string Command(std::int32_t hz, int mode, int filter) {
    return receiver::FrequencyCommand(hz, receiver::kModes[static_cast<std::size_t>(mode)].text,
                                      receiver::kFilters[static_cast<std::size_t>(filter)].text)
        .substr(0, receiver::kFrequencyCommandBytes);
}

// The panel started with the memories file holding `rows` (none: no file), the records cleared.
struct MemoriesPanel : PanelFixture {
    enum Listener { NotListening, Listening };
    explicit MemoriesPanel(const std::optional<std::vector<memories::Memory>>& rows = ThreeRows(),
                           Listener listener = NotListening) {
        QFile::remove(MemoriesFile());
        if (rows) WriteFile(memories::WriteListFile(*rows));
        if (listener == Listening) {
            Store(settings::kRemoteEnabled, "true");
            Store(settings::kRemotePort, QString::number(panel_testing::FreeLoopbackPort()));
        }
        Start();
        ClearRecords();
    }
    // The window once made, its table model and filter under Qt's model tester.
    static TMemoriesWindow* Window() {
        TMemoriesWindow* window = Quarnel->MemoriesWindow();
        if (window) testing::TestItemModels(window);
        return window;
    }
    // Opens the window by its menu item, with a hand-driven clock.
    TMemoriesWindow* Open() {
        Quarnel->Memories1->Click();
        TMemoriesWindow* window = Window();
        if (!timer) {
            auto owned = std::make_unique<HandTimer>();
            timer = owned.get();
            window->UseDwellTimer(std::move(owned));
        }
        [&] { QVERIFY(QTest::qWaitForWindowActive(window)); }();
        return window;
    }
    std::string Wire() const {
        std::string bytes;
        for (const std::string& write : Writes()) bytes += write;
        return bytes;
    }
    HandTimer* timer = nullptr;
};

QModelIndex Cell(TMemoriesWindow* window, int row, int column) {
    return window->View->index(row, column);
}

// The Name column of the view, top to bottom.
QStringList Names(TMemoriesWindow* window) {
    QStringList names;
    for (int row = 0; row < window->View->rowCount(); ++row)
        names << Cell(window, row, MemoryTableModel::Name).data().toString();
    return names;
}

}  // namespace

class MemoriesWindowTest : public QObject {
    Q_OBJECT

private slots:
    // The menu item sits after Remote Control; the window is made on first open only, and the
    // file is not read before.
    void openedLazilyFromTheMenu() {
        MemoriesPanel panel;
        QStringList captions;
        for (QAction* action : Quarnel->Menu1->Action()->menu()->actions())
            captions << action->text();
        QCOMPARE(captions,
                 QStringList({"Setup", "Remote Control", "Memories", "Schedule", "About"}));
        QVERIFY(Quarnel->MemoriesWindow() == nullptr);
        Quarnel->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Quarnel));
        QTest::keyClick(Quarnel, Qt::Key_M, Qt::ControlModifier);
        TMemoriesWindow* window = MemoriesPanel::Window();
        QVERIFY(window != nullptr);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QString(" Memories  Quarnel / Kavro"));
        QCOMPARE(window->parentWidget(), static_cast<QWidget*>(Quarnel));
        QCOMPARE(Names(window), QStringList({"Marine 16", "Broadcast", "Beacon"}));
        QCOMPARE(Cell(window, 0, MemoryTableModel::Frequency).data().toString(),
                 QString("156.800"));
        QCOMPARE(Cell(window, 1, MemoryTableModel::Mode).data().toString(), QString("AM"));
        QCOMPARE(Cell(window, 1, MemoryTableModel::Filter).data().toString(), QString("6 KHz"));
        for (QWidget* control : window->findChildren<QWidget*>())
            if (control->focusPolicy() != Qt::NoFocus && !qobject_cast<QLabel*>(control) &&
                !qobject_cast<QSpinBox*>(control->parentWidget()))
                QVERIFY2(!control->accessibleName().isEmpty(),
                         qPrintable(control->metaObject()->className()));
        QVERIFY(panel.Writes().empty());
    }

    // The window's place is kept in a group of its own, made only once the window was used; a
    // later open puts it back (a size the test's screen holds: a larger one is cut to it).
    void placeKept() {
        QSize chosen;
        {
            MemoriesPanel panel;
            panel.CloseMain();
            QCOMPARE(PanelFixture::Stored(settings::kMemoriesTop), QString("<none>"));
        }
        {
            MemoriesPanel panel;
            TMemoriesWindow* window = panel.Open();
            chosen = QSize(window->minimumSizeHint().width(), 420);
            window->resize(chosen);
            window->close();
            QCOMPARE(PanelFixture::Stored(settings::kMemoriesWidth),
                     QString::number(chosen.width()));
            QCOMPARE(PanelFixture::Stored(settings::kMemoriesHeight), QString("420"));
        }
        PanelFixture panel(PanelFixture::KeepStore);
        panel.Start();
        Quarnel->Memories1->Click();
        QCOMPARE(MemoriesPanel::Window()->size(), chosen);
    }

#ifdef Q_OS_WIN
    // The Memories window's place is written after the main window's values: a key of its own
    // that refuses it costs none of them.
    void refusedPlaceKeepsMainWindowValues() {
        MemoriesPanel panel;
        panel.Open();
        const std::wstring path =
            core::Utf16(std::string(settings::kApplicationKey) + "\\" + settings::kMemories.group);
        HKEY key = nullptr;
        QCOMPARE(::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0,
                                   READ_CONTROL | WRITE_DAC, nullptr, &key, nullptr),
                 LSTATUS(ERROR_SUCCESS));
        const auto setAccess = [key](const wchar_t* sddl) {
            PSECURITY_DESCRIPTOR descriptor = nullptr;
            QVERIFY(::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1,
                                                                           &descriptor, nullptr));
            QCOMPARE(::RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor),
                     LSTATUS(ERROR_SUCCESS));
            ::LocalFree(descriptor);
        };
        struct Restore {
            HKEY key;
            std::function<void()> full;
            ~Restore() {
                full();
                ::RegCloseKey(key);
            }
        } restore{key, [&setAccess] { setAccess(L"D:P(A;;KA;;;WD)"); }};
        setAccess(L"D:P(A;;KR;;;WD)");  // read only, for everyone
        const QString top = QString::number(Quarnel->Top());
        const QString left = QString::number(Quarnel->Left());
        panel.CloseMain();
        QCOMPARE(PanelFixture::Stored(settings::kForm1Top), top);
        QCOMPARE(PanelFixture::Stored(settings::kForm1Left), left);
        QCOMPARE(PanelFixture::Stored(settings::kFrequency), QString("145.312"));
        QCOMPARE(PanelFixture::Stored(settings::kMemoriesTop), QString("<none>"));
        QCOMPARE(panel.boxes.size(), std::size_t(1));
        QCOMPARE(panel.boxes[0].text, QString("Failed to set data for 'Top'"));
    }
#endif

    // Enter and a double-click recall the row: one frequency command, the bytes Set sends with
    // that mode and filter, then the pause; the main window shows it.
    void recallSendsWhatSetSends() {
        MemoriesPanel panel;
        TMemoriesWindow* window = panel.Open();
        window->Table->setFocus();
        window->Table->setCurrentIndex(Cell(window, 1, MemoryTableModel::Name));
        QTest::keyClick(window->Table, Qt::Key_Return);
        QCOMPARE(panel.Writes(), std::vector<std::string>{Command(9410000, 2, 1)});
        QCOMPARE(panel.pauses, std::vector<unsigned>{100});
        QCOMPARE(Quarnel->Edit1->Text(), QString("9.410000"));
        QCOMPARE(Quarnel->RadioGroup1->ItemIndex(), 2);
        QCOMPARE(Quarnel->RadioGroup2->ItemIndex(), 1);
        // Set with the same frequency, mode and filter sends the same bytes.
        panel.ClearRecords();
        Quarnel->Button1->click();
        QCOMPARE(panel.Writes(), std::vector<std::string>{Command(9410000, 2, 1)});
        panel.ClearRecords();
        const QRect cell = window->Table->visualRect(Cell(window, 0, MemoryTableModel::Location));
        QTest::mousePress(window->Table->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(window->Table->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(panel.Writes(), std::vector<std::string>{Command(156800000, 4, 2)});
        QCOMPARE(Quarnel->MemoryList().Recalled(), std::optional<int>(1));
    }

    // A failed link is shown in the error box, as a click's failure is.
    void recallFailureShown() {
        MemoriesPanel panel;
        TMemoriesWindow* window = panel.Open();
        panel.device->loseOnNextWrite();
        window->RecallViewRow(0);
        QCOMPARE(panel.boxes.size(), std::size_t{1});
        QCOMPARE(panel.boxes[0].type, platform::TMsgDlgType::mtError);
    }

    // Store adds the panel's frequency, mode and filter at the next free location, written to
    // the file; Delete removes, Ctrl+Z brings back; the file follows each change.
    void storeDeleteUndo() {
        MemoriesPanel panel;
        TMemoriesWindow* window = panel.Open();
        const QAbstractItemModelTester tester(
            window->Rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        Quarnel->Edit1->SetText("7.05");
        Quarnel->Button1->click();
        Quarnel->RadioGroup1->Button(1)->click();
        window->StoreButton->click();
        QCOMPARE(window->View->rowCount(), 4);
        const memories::Memory stored = Quarnel->MemoryList().Rows().back();
        QCOMPARE(stored.location, 6);
        QCOMPARE(stored.hz, 7050000);
        QCOMPARE(stored.mode, 1);
        QCOMPARE(stored.filter, 0);
        QVERIFY(!window->Table->viewport()->findChildren<QLineEdit*>().isEmpty());
        QCOMPARE(window->Table->currentIndex().column(), int(MemoryTableModel::Name));
        QCOMPARE(memories::ReadListFile(FileBytes().toStdString()).rows.size(), std::size_t{4});

        window->Table->setFocus();
        window->Table->selectRow(0);
        window->Table->selectionModel()->select(
            Cell(window, 2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTest::keyClick(window->Table, Qt::Key_Delete);
        QCOMPARE(Names(window), QStringList({"Broadcast", ""}));
        QCOMPARE(memories::ReadListFile(FileBytes().toStdString()).rows.size(), std::size_t{2});
        QTest::keyClick(window->Table, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Names(window), QStringList({"Marine 16", "Broadcast", "Beacon", ""}));
        QCOMPARE(memories::ReadListFile(FileBytes().toStdString()).rows.size(), std::size_t{4});
    }

    // Store keeps the frequency the receiver has, and the main window then shows it, not a text
    // that was never sent.
    void storeShowsTheFrequencyStored() {
        MemoriesPanel panel;
        TMemoriesWindow* window = panel.Open();
        Quarnel->Edit1->SetText("7.05");
        Quarnel->Button1->click();
        Quarnel->Edit1->SetText("7.1");  // unsent: a step that failed, say
        window->StoreButton->click();
        QCOMPARE(Quarnel->MemoryList().Rows().back().hz, 7050000);
        QCOMPARE(Quarnel->Edit1->Text(), QString("7.050000"));
        QCOMPARE(panel.Writes().size(), std::size_t{1});
        // The name editor Store opened, left without a name.
        const auto editors = window->Table->viewport()->findChildren<QLineEdit*>();
        QVERIFY(!editors.isEmpty());
        QTest::keyClick(editors.front(), Qt::Key_Escape);
    }

    // A value the panel cannot send is refused with its reason, and nothing is stored.
    void editsRefused_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("reason");
        QTest::newRow("frequency out of range") << int(MemoryTableModel::Frequency) << "3000"
                                                << "";
        QTest::newRow("frequency not a number") << int(MemoryTableModel::Frequency) << "abc"
                                                << "";
        QTest::newRow("no such mode") << int(MemoryTableModel::Mode) << "DSB"
                                      << "DSB";
        QTest::newRow("no such filter") << int(MemoryTableModel::Filter) << "9 KHz"
                                        << "9 KHz";
        QTest::newRow("location used") << int(MemoryTableModel::Location) << "2"
                                       << "already used";
        QTest::newRow("location negative") << int(MemoryTableModel::Location) << "-1"
                                           << "0";
    }
    void editsRefused() {
        QFETCH(int, column);
        QFETCH(QString, value);
        QFETCH(QString, reason);
        MemoriesPanel panel;
        TMemoriesWindow* window = panel.Open();
        const QByteArray before = FileBytes();
        QVERIFY(!window->View->setData(Cell(window, 0, column), value, Qt::EditRole));
        QVERIFY2(window->Status->text().startsWith("Not stored: "),
                 qPrintable(window->Status->text()));
        QVERIFY(window->Status->text().contains(reason));
        QCOMPARE(FileBytes(), before);
        QCOMPARE(Names(window).first(), QString("Marine 16"));
        QCOMPARE(Quarnel->MemoryList().Rows().front().location, 1);
        QCOMPARE(Quarnel->MemoryList().Rows().front().hz, 156800000);
        // A value it can send is stored, and written.
        QVERIFY(window->View->setData(Cell(window, 0, MemoryTableModel::Frequency), "145.5",
                                      Qt::EditRole));
        QCOMPARE(memories::ReadListFile(FileBytes().toStdString()).rows.front().hz, 145500000);
        QVERIFY(window->Status->text().isEmpty());
    }

    // The filter box narrows by name, comment or frequency; a column sorts the view.
    void filterAndSort() {
        MemoriesPanel panel;
        TMemoriesWindow* window = panel.Open();
        QTest::keyClicks(window->FilterBox, "9.41");
        QCOMPARE(Names(window), QStringList({"Broadcast"}));
        window->FilterBox->clear();
        QTest::keyClicks(window->FilterBox, "marine");
        QCOMPARE(Names(window), QStringList({"Marine 16"}));
        window->FilterBox->clear();
        window->Table->sortByColumn(MemoryTableModel::Frequency, Qt::AscendingOrder);
        QCOMPARE(Names(window), QStringList({"Broadcast", "Beacon", "Marine 16"}));
    }

    // The scan recalls the rows not skipped in the view's order, dwelling the seconds set, round
    // and round, the current row highlighted.
    void scanOrderAndDwell() {
        MemoriesPanel panel;
        TMemoriesWindow* window = panel.Open();
        window->Table->sortByColumn(MemoryTableModel::Frequency, Qt::DescendingOrder);
        window->DwellBox->setValue(7);
        window->ScanButton->click();
        QVERIFY(window->Scanning());
        QCOMPARE(panel.timer->dwellMs, 7000);
        QCOMPARE(window->Rows->Current(), std::optional<std::size_t>(0));
        panel.timer->Fire();
        QCOMPARE(window->Rows->Current(), std::optional<std::size_t>(1));
        panel.timer->Fire();
        QCOMPARE(panel.Writes(),
                 (std::vector<std::string>{Command(156800000, 4, 2), Command(9410000, 2, 1),
                                           Command(156800000, 4, 2)}));
        QVERIFY(window->Rows->data(window->Rows->index(0, 1), Qt::BackgroundRole).isValid());
        QVERIFY(!window->Rows->data(window->Rows->index(1, 1), Qt::BackgroundRole).isValid());
        window->StopButton->click();
        QVERIFY(!window->Scanning());
        QVERIFY(!panel.timer->Pending());
        QVERIFY(!window->Rows->Current());
    }

    // Every way a scan ends: Stop, a click, key or wheel on the main window, a remote set,
    // closing the window, and a recall that fails.
    void scanStops_data() {
        QTest::addColumn<int>("way");
        QTest::newRow("Stop") << 0;
        QTest::newRow("click on the main window") << 1;
        QTest::newRow("key on the main window") << 2;
        QTest::newRow("wheel on the main window") << 3;
        QTest::newRow("remote set") << 4;
        QTest::newRow("window closed") << 5;
        QTest::newRow("link lost") << 6;
    }
    void scanStops() {
        QFETCH(int, way);
        MemoriesPanel panel;
        TMemoriesWindow* window = panel.Open();
        window->ScanButton->click();
        QVERIFY(panel.timer->Pending());
        switch (way) {
            case 0:
                window->StopButton->click();
                break;
            case 1:
                QTest::mouseClick(Quarnel->Label1, Qt::LeftButton);
                break;
            case 2:
                QTest::keyClick(Quarnel->Edit1, Qt::Key_Shift);
                break;
            case 3: {
                QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), {}, QPoint(0, 120), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(Quarnel->Label2, &wheel);
                break;
            }
            case 4: {
                remote::Request request = remote::ParseRequest("L AF 0.5");
                Quarnel->RemoteControl->Execute(request);
                Quarnel->RemoteControl->AfterAnswer();
                break;
            }
            case 5:
                window->close();
                break;
            case 6:
                panel.device->loseOnNextWrite();
                panel.timer->Fire();
                QCOMPARE(panel.boxes.size(), std::size_t{1});
                break;
            default:
                QFAIL("no such way");
        }
        QVERIFY(!window->Scanning());
        QVERIFY(!panel.timer->Pending());
    }

    // A scan waits while a modal box is open, an error box or any modal dialog: a dwell that
    // ends behind the box recalls nothing, and the scan goes on once the box is closed.
    void scanWaitsBehindABox_data() {
        QTest::addColumn<bool>("errorBox");
        QTest::newRow("error box") << true;
        QTest::newRow("modal dialog") << false;
    }
    void scanWaitsBehindABox() {
        QFETCH(bool, errorBox);
        MemoriesPanel panel;
        TMemoriesWindow* window = panel.Open();
        window->ScanButton->click();
        QCOMPARE(panel.Writes().size(), std::size_t{1});
        const auto dwellEndsBehindTheBox = [&] {
            for (int dwell = 0; dwell < 3; ++dwell) {
                QVERIFY(panel.timer->Pending());
                panel.timer->Fire();
            }
            QCOMPARE(panel.Writes().size(), std::size_t{1});
            QVERIFY(window->Scanning());
        };
        if (errorBox) {
            panel.onBox = dwellEndsBehindTheBox;
            platform::Application().HandleException(core::Exception("The port failed"));
            panel.onBox = nullptr;
            QCOMPARE(panel.boxes.size(), std::size_t{1});
        } else {
            QDialog box;
            box.setModal(true);
            box.show();
            QVERIFY(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }));
            dwellEndsBehindTheBox();
            box.hide();
        }
        QVERIFY(panel.timer->Pending());
        panel.timer->Fire();
        QCOMPARE(panel.Writes(),
                 (std::vector<std::string>{Command(156800000, 4, 2), Command(9410000, 2, 1)}));
        QVERIFY(window->Scanning());
    }

    // A file that cannot be read whole: one box naming the line and the reason, the window
    // read-only on what could be read, and the file never written.
    void unreadableFileIsKept() {
        std::vector<memories::Memory> rows = ThreeRows();
        rows.push_back(Row(2, "Twice", 7000000, 0, 0));
        MemoriesPanel panel(rows);
        const QByteArray before = FileBytes();
        TMemoriesWindow* window = panel.Open();
        QCOMPARE(panel.boxes.size(), std::size_t{1});
        QVERIFY2(panel.boxes[0].text.contains("line 5"), qPrintable(panel.boxes[0].text));
        QVERIFY(panel.boxes[0].text.contains("already used"));
        QVERIFY(window->Status->text().startsWith("Read-only"));
        QCOMPARE(Names(window), QStringList({"Marine 16", "Broadcast", "Beacon"}));
        QVERIFY(!window->StoreButton->isEnabled());
        QVERIFY(!window->View->setData(Cell(window, 0, MemoryTableModel::Name), "X", Qt::EditRole));
        window->StoreButton->click();
        window->Table->selectRow(0);
        window->DeleteClick();
        QCOMPARE(FileBytes(), before);
        // Recall still works on what could be read; the box is not shown again.
        window->RecallViewRow(0);
        QCOMPARE(panel.Writes(), std::vector<std::string>{Command(156800000, 4, 2)});
        Quarnel->Memories1->Click();
        QCOMPARE(panel.boxes.size(), std::size_t{1});
    }

    // Another program's change: read again when nothing here is unsaved; a change made here
    // over it asks first, and keeping the other version keeps the other program's file.
    void changedOnDisk() {
        MemoriesPanel panel;
        TMemoriesWindow* window = panel.Open();
        WriteFile(memories::WriteListFile({Row(3, "Elsewhere", 3500000, 0, 0)}));
        QVERIFY(QTest::qWaitFor([&] { return Names(window) == QStringList({"Elsewhere"}); }));

        QStringList questions;
        window->Dialogs.PutOver = [&](const QString& question) {
            questions << question;
            return false;
        };
        // Changed again, and the user edits before the change is noticed: asked, and keeping the
        // other version reads the other program's file.
        const std::string other = memories::WriteListFile({Row(4, "Other", 3600000, 0, 0)});
        WriteFile(other);
        QVERIFY(
            window->View->setData(Cell(window, 0, MemoryTableModel::Name), "Mine", Qt::EditRole));
        QCOMPARE(questions.size(), 1);
        QCOMPARE(FileBytes().toStdString(), other);
        QCOMPARE(Names(window), QStringList({"Other"}));
        // Putting it over writes the list shown over it.
        window->Dialogs.PutOver = [](const QString&) { return true; };
        WriteFile(memories::WriteListFile({Row(8, "Third", 3700000, 0, 0)}));
        QVERIFY(
            window->View->setData(Cell(window, 0, MemoryTableModel::Name), "Mine", Qt::EditRole));
        const memories::ReadResult written = memories::ReadListFile(FileBytes().toStdString());
        QCOMPARE(written.rows.size(), std::size_t{1});
        QCOMPARE(written.rows[0].name, std::string("Mine"));
        QCOMPARE(written.rows[0].location, 4);
        QTest::qWait(50);
        QCOMPARE(Names(window), QStringList({"Mine"}));
    }

    // A name being typed when the panel ends, by its close box or a termination request: the
    // window's teardown stores it while everything it touches is there, and the file holds it.
    void endsWithANameBeingTyped_data() {
        QTest::addColumn<bool>("terminate");
        QTest::newRow("main window closed") << false;
        QTest::newRow("termination request") << true;
    }
    void endsWithANameBeingTyped() {
        QFETCH(bool, terminate);
        {
            MemoriesPanel panel;
            TMemoriesWindow* window = panel.Open();
            window->StoreButton->click();
            QLineEdit* editor = window->Table->viewport()->findChild<QLineEdit*>();
            QVERIFY(editor);
            QTRY_VERIFY(editor->hasFocus());
            QTest::keyClicks(editor, "Typed");
            if (terminate)
                platform::Application().Terminate();
            else
                panel.CloseMain();
        }
        const memories::ReadResult written = memories::ReadListFile(FileBytes().toStdString());
        QCOMPARE(written.rows.size(), std::size_t{4});
        QCOMPARE(written.rows.back().name, std::string("Typed"));
    }

    // The file is followed while the window has never been opened: one that appears, or
    // changes, is what a client's E recalls from.
    void fileFollowedWithoutTheWindow() {
        MemoriesPanel panel(std::nullopt, MemoriesPanel::Listening);
        QTcpSocket client;
        client.connectToHost("127.0.0.1", Quarnel->RemoteControl->Server().Port());
        QVERIFY(client.waitForConnected(5000));
        const auto ask = [&](const QByteArray& line) {
            client.write(line + "\n");
            QByteArray got;
            (void)QTest::qWaitFor(
                [&] {
                    got += client.readAll();
                    return got.endsWith('\n');
                },
                5000);
            return got;
        };
        QCOMPARE(ask("E 1"), QByteArray("RPRT -1\n"));
        WriteFile(memories::WriteListFile(ThreeRows()));
        QCOMPARE(ask("E 1"), QByteArray("RPRT 0\n"));
        QCOMPARE(panel.Writes(), std::vector<std::string>{Command(156800000, 4, 2)});
        WriteFile(memories::WriteListFile({Row(1, "Moved", 7100000, 0, 0)}));
        QCOMPARE(ask("E 1"), QByteArray("RPRT 0\n"));
        QCOMPARE(panel.Writes().back(), Command(7100000, 0, 0));
        QVERIFY(Quarnel->MemoriesWindow() == nullptr);
        // Followed while nobody asks, too: the window opens on what the file holds now.
        WriteFile(memories::WriteListFile(
            {Row(1, "Moved", 7100000, 0, 0), Row(2, "Two", 7200000, 0, 0)}));
        QTRY_COMPARE(Quarnel->MemoryList().Rows().size(), std::size_t{2});
        TMemoriesWindow* window = panel.Open();
        QCOMPARE(Names(window), QStringList({"Moved", "Two"}));
    }

    // Another program rewrites the file while a name is being edited: the edit stays open, and
    // its commit asks whether to keep the other version or put the edit over it.
    void changedWhileEditing_data() {
        QTest::addColumn<bool>("putOver");
        QTest::newRow("keep the other version") << false;
        QTest::newRow("put the edit over it") << true;
    }
    void changedWhileEditing() {
        QFETCH(bool, putOver);
        MemoriesPanel panel;
        TMemoriesWindow* window = panel.Open();
        QStringList questions;
        window->Dialogs.PutOver = [&](const QString& question) {
            questions << question;
            return putOver;
        };
        // An editor closes when its window loses the keyboard: the window keeps it throughout.
        QTest::qWait(200);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        const QModelIndex name = Cell(window, 0, MemoryTableModel::Name);
        window->Table->setFocus();
        window->Table->setCurrentIndex(name);
        window->Table->edit(name);
        QLineEdit* editor = window->Table->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        const std::string other = memories::WriteListFile({Row(1, "Other", 3600000, 0, 0)});
        WriteFile(other);
        QTest::qWait(300);  // the change is seen meanwhile
        QVERIFY(window->Table->viewport()->findChild<QLineEdit*>() == editor);
        QVERIFY(editor->isVisible());
        editor->setText("Mine");
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(questions.size(), 1);
        const memories::ReadResult written = memories::ReadListFile(FileBytes().toStdString());
        if (putOver) {
            QCOMPARE(written.rows.size(), std::size_t{3});
            QCOMPARE(written.rows[0].name, std::string("Mine"));
            QCOMPARE(Names(window), QStringList({"Mine", "Broadcast", "Beacon"}));
        } else {
            QCOMPARE(FileBytes().toStdString(), other);
            QCOMPARE(Names(window), QStringList({"Other"}));
        }
    }

    // Frequencies in one form: at least three decimals, up to six, trailing zeros trimmed.
    void frequencyInOneForm_data() {
        QTest::addColumn<int>("hz");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole MHz") << 7000000 << "7.000";
        QTest::newRow("kHz") << 156800000 << "156.800";
        QTest::newRow("ten Hz") << 7050100 << "7.0501";
        QTest::newRow("one Hz") << 7000001 << "7.000001";
        QTest::newRow("zero") << 0 << "0.000";
        QTest::newRow("the top") << 2147483647 << "2147.483647";
    }
    void frequencyInOneForm() {
        QFETCH(int, hz);
        QFETCH(QString, shown);
        MemoriesPanel panel({{Row(1, "Row", hz, 1, 0)}});
        TMemoriesWindow* window = panel.Open();
        QCOMPARE(Cell(window, 0, MemoryTableModel::Frequency).data().toString(), shown);
    }

    // At the window's first width every heading shows whole, "Frequency (MHz)" among them.
    void headingsWhole() {
        MemoriesPanel panel;
        TMemoriesWindow* window = panel.Open();
        const QHeaderView* header = window->Table->horizontalHeader();
        for (int column = 0; column < MemoryTableModel::Comment; ++column) {
            const QString heading = window->View->headerData(column, Qt::Horizontal).toString();
            QVERIFY2(header->sectionSize(column) >= header->sectionSizeHint(column),
                     qPrintable(heading));
            QVERIFY2(header->sectionViewportPosition(column) + header->sectionSize(column) <=
                         header->viewport()->width(),
                     qPrintable(heading));
        }
    }

    // The file dialogs start in the folder last used, else in the user's documents (their home
    // when there is none), never in the current folder.
    void dialogsStartWhereTheUserWas() {
        MemoriesPanel panel;
        TMemoriesWindow* window = panel.Open();
        const QTemporaryDir current;
        const QTemporaryDir chosen;
        const QString before = QDir::currentPath();
        QDir::setCurrent(current.path());
        // The toolkit's own chooser, which the test can answer, on Windows too.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        QStringList started;
        QString answer;
        const auto answerDialog = [&] {
            QTimer::singleShot(0, [&] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (!dialog) return;
                started << QDir(dialog->directory()).canonicalPath();
                if (answer.isEmpty()) {
                    dialog->reject();
                } else {
                    dialog->selectFile(answer);
                    QMetaObject::invokeMethod(dialog, "accept");
                }
            });
        };
        answerDialog();
        QVERIFY(window->Dialogs.ImportFile().isEmpty());
        answer = chosen.filePath("list.csv");
        answerDialog();
        QCOMPARE(window->Dialogs.ExportFile().value().first, answer);
        answer.clear();
        answerDialog();
        QVERIFY(window->Dialogs.ImportFile().isEmpty());
        QDir::setCurrent(before);
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false);
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString first =
            QDir(QFileInfo::exists(documents) ? documents : QDir::homePath()).canonicalPath();
        QCOMPARE(started, QStringList({first, first, QDir(chosen.path()).canonicalPath()}));
    }

    // After the file is read the user is asked how the rows join the list: Return adds them, at
    // free locations; Replace puts them in its place, and Ctrl+Z brings the list back; Cancel
    // changes nothing. The report follows every import but a cancelled one.
    void importAddsReplacesOrCancels() {
        MemoriesPanel panel;
        TMemoriesWindow* window = panel.Open();
        const QTemporaryDir folder;
        const QString imported = folder.filePath("imported.csv");
        WriteImport(imported, memories::Export({Row(1, "Channel A", 7100000, 0, 0),
                                                Row(2, "Channel B", 7200000, 1, 0)},
                                               memories::FileFormat::Gqrx));
        window->Dialogs.ImportFile = [&] { return QString(imported); };
        // Each import and each undo reaches the table as one change of the list's.
        std::vector<MemoryListChange::Kind> told;
        QObject::connect(&Quarnel->MemoryList(), &TMemoryList::Changed, window,
                         [&](const MemoryListChange& change) { told.push_back(change.kind); });
        // The real question, answered with Return.
        QStringList buttons;
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(box);
            for (QPushButton* button : box->findChildren<QPushButton*>())
                if (button->isVisible()) buttons << button->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        window->ImportButton->click();
        QCOMPARE(buttons, QStringList({"Add to the list", "Replace the list", "Cancel"}));
        const QStringList added{"Marine 16", "Broadcast", "Beacon", "Channel A", "Channel B"};
        QCOMPARE(Names(window), added);
        QCOMPARE(Quarnel->MemoryList().Rows()[3].location, 6);
        QCOMPARE(Quarnel->MemoryList().Rows()[4].location, 7);
        QCOMPARE(memories::ReadListFile(FileBytes().toStdString()).rows.size(), std::size_t{5});
        QCOMPARE(panel.boxes.size(), std::size_t{1});
        QCOMPARE(panel.boxes[0].type, platform::TMsgDlgType::mtInformation);

        ImportChoice choice = ImportChoice::Replace;
        window->Dialogs.AskImport = [&](const QString&) { return choice; };
        window->ImportButton->click();
        QCOMPARE(Names(window), QStringList({"Channel A", "Channel B"}));
        QCOMPARE(memories::ReadListFile(FileBytes().toStdString()).rows.size(), std::size_t{2});
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        window->Table->setFocus();
        QTest::keyClick(window->Table, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Names(window), added);
        QCOMPARE(memories::ReadListFile(FileBytes().toStdString()).rows.size(), std::size_t{5});
        QTest::keyClick(window->Table, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Names(window), QStringList({"Marine 16", "Broadcast", "Beacon"}));
        QCOMPARE(told, (std::vector{MemoryListChange::Appended, MemoryListChange::Replaced,
                                    MemoryListChange::Replaced, MemoryListChange::Removed}));
        QCOMPARE(memories::ReadListFile(FileBytes().toStdString()).rows.size(), std::size_t{3});

        choice = ImportChoice::Cancel;
        const QByteArray before = FileBytes();
        panel.boxes.clear();
        window->ImportButton->click();
        QCOMPARE(Names(window), QStringList({"Marine 16", "Broadcast", "Beacon"}));
        QCOMPARE(FileBytes(), before);
        QVERIFY(panel.boxes.empty());
    }

    // An import is not undone over a change made since that Ctrl+Z cannot undo (a store): the
    // stored memory stays, and the status says why.
    void importUndoKeepsALaterStore() {
        MemoriesPanel panel;
        TMemoriesWindow* window = panel.Open();
        const QTemporaryDir folder;
        const QString imported = folder.filePath("imported.csv");
        WriteImport(imported, memories::Export({Row(1, "Channel A", 7100000, 0, 0)},
                                               memories::FileFormat::Gqrx));
        window->Dialogs.ImportFile = [&] { return QString(imported); };
        window->Dialogs.AskImport = [](const QString&) { return ImportChoice::Replace; };
        window->ImportButton->click();
        Quarnel->Edit1->SetText("7.05");
        Quarnel->Button1->click();
        window->StoreButton->click();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        window->Table->setFocus();
        QTest::keyClick(window->Table, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(window->View->rowCount(), 2);
        QCOMPARE(Names(window).first(), QString("Channel A"));
        QVERIFY2(window->Status->text().startsWith("The import cannot be undone"),
                 qPrintable(window->Status->text()));
        QCOMPARE(memories::ReadListFile(FileBytes().toStdString()).rows.size(), std::size_t{2});
    }

    // Ctrl+Z on an import or a delete when another program changed the file since, before the
    // change is noticed: asked first, and keeping the other version reads it and leaves nothing
    // to undo.
    void undoOverAnotherProgramsChange_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("import's add") << "add";
        QTest::newRow("import's replace") << "replace";
        QTest::newRow("delete") << "delete";
    }
    void undoOverAnotherProgramsChange() {
        QFETCH(QString, change);
        MemoriesPanel panel;
        TMemoriesWindow* window = panel.Open();
        const QTemporaryDir folder;
        const QString imported = folder.filePath("imported.csv");
        WriteImport(imported, memories::Export({Row(1, "Channel A", 7100000, 0, 0)},
                                               memories::FileFormat::Gqrx));
        window->Dialogs.ImportFile = [&] { return QString(imported); };
        window->Dialogs.AskImport = [change](const QString&) {
            return change == "replace" ? ImportChoice::Replace : ImportChoice::Add;
        };
        int asked = 0;
        window->Dialogs.PutOver = [&](const QString&) {
            ++asked;
            return false;
        };
        if (change == "delete") {
            window->Table->selectRow(0);
            window->DeleteClick();
        } else {
            window->ImportButton->click();
        }
        QCOMPARE(window->Undo.count(), 1);
        const std::string other = memories::WriteListFile({Row(4, "Other", 3600000, 0, 0)});
        WriteFile(other);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        window->Table->setFocus();
        QTest::keyClick(window->Table, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(asked, 1);
        QCOMPARE(Names(window), QStringList({"Other"}));
        QCOMPARE(FileBytes().toStdString(), other);
        QTRY_COMPARE(window->Undo.count(), 0);
        QTest::keyClick(window->Table, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(Names(window), QStringList({"Other"}));
    }

    // Rows whose locations repeat are all kept, and the report says which moved; a replace
    // starts from an empty list, so the list's own export comes back with its locations.
    void importKeepsEveryRow() {
        MemoriesPanel panel;
        TMemoriesWindow* window = panel.Open();
        const QTemporaryDir folder;
        const QString pasted = folder.filePath("pasted.csv");
        std::vector<memories::Memory> rows;
        for (const int location : {1, 1, 2, 2, 2, 3})
            rows.push_back(Row(location, "x", 7100000 + location, 0, 0));
        WriteImport(pasted, memories::Export(rows, memories::FileFormat::Chirp));
        window->Dialogs.ImportFile = [&] { return QString(pasted); };
        window->Dialogs.AskImport = [](const QString&) { return ImportChoice::Replace; };
        window->ImportButton->click();
        QList<int> locations;
        for (const memories::Memory& memory : Quarnel->MemoryList().Rows())
            locations << memory.location;
        QCOMPARE(locations, QList<int>({1, 4, 2, 5, 6, 3}));
        QCOMPARE(panel.boxes.size(), std::size_t{1});
        QVERIFY2(panel.boxes[0].text.contains("6 imported, 3 moved to a free location"),
                 qPrintable(panel.boxes[0].text));
        QVERIFY(panel.boxes[0].text.contains("location 1 was taken, moved to 4: line 3"));

        const QString exported = folder.filePath("exported.csv");
        std::vector<memories::Memory> nine;
        for (int location = 1; location <= 9; ++location)
            nine.push_back(Row(location, "n", 7000000 + location, 1, 0));
        WriteImport(exported, memories::Export(nine, memories::FileFormat::Chirp));
        window->Dialogs.ImportFile = [&] { return QString(exported); };
        window->ImportButton->click();
        locations.clear();
        for (const memories::Memory& memory : Quarnel->MemoryList().Rows())
            locations << memory.location;
        QCOMPARE(locations, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9}));
    }

    // What is not a regular file of a list's size is not read: the box says why, nothing is
    // asked or added.
    void importReadsOnlyAListsFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a folder") << "folder"
                                  << "is not a regular file";
        QTest::newRow("too large") << "large"
                                   << "is larger than 64 MB";
#ifndef Q_OS_WIN
        QTest::newRow("a FIFO") << "fifo"
                                << "is not a regular file";
        QTest::newRow("a device") << "device"
                                  << "is not a regular file";
#endif
    }
    void importReadsOnlyAListsFile() {
        QFETCH(QString, kind);
        MemoriesPanel panel;
        TMemoriesWindow* window = panel.Open();
        const QTemporaryDir folder;
        QString path = folder.filePath("import.csv");
        if (kind == "folder") {
            QVERIFY(QDir(folder.path()).mkdir("import.csv"));
        } else if (kind == "large") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(memories::kImportLimitBytes + 1));
        } else if (kind == "fifo") {
            QCOMPARE(QProcess::execute("mkfifo", {path}), 0);
        } else {
            path = "/dev/zero";
        }
        window->Dialogs.ImportFile = [&] { return path; };
        bool asked = false;
        window->Dialogs.AskImport = [&](const QString&) {
            asked = true;
            return ImportChoice::Add;
        };
        const QByteArray before = FileBytes();
        window->ImportButton->click();
        QVERIFY(!asked);
        QCOMPARE(panel.boxes.size(), std::size_t{1});
        QCOMPARE(panel.boxes[0].type, platform::TMsgDlgType::mtError);
        QFETCH(QString, reason);
        QVERIFY2(panel.boxes[0].text.contains(reason), qPrintable(panel.boxes[0].text));
        QVERIFY(panel.boxes[0].text.contains("Nothing was added."));
        QCOMPARE(FileBytes(), before);
    }

    // A CHIRP export maps every row: the report's box gives the counts and one line for the
    // reason, in a part that scrolls, and fits the screen with its OK button on it.
    void importReportFitsTheScreen() {
        MemoriesPanel panel(std::vector<memories::Memory>{});
        TMemoriesWindow* window = panel.Open();
        const QTemporaryDir folder;
        const QString path = folder.filePath("chirp.csv");
        std::string bytes =
            "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,"
            "DtcsPolarity,RxDtcsCode,CrossMode,Mode,TStep,Skip,Power,Comment\r\n";
        for (int row = 1; row <= 110; ++row)
            bytes += std::to_string(row) + ",CH" + std::to_string(row) + ",156." +
                     std::to_string(100 + row) +
                     ",,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,25.00,,25W,\r\n";
        WriteImport(path, bytes);
        window->Dialogs.ImportFile = [&] { return QString(path); };
        platform::Application().SetDialogHook({});
        QRect box;
        QRect screen;
        QString text;
        QString details;
        bool okShown = false;
        QTimer::singleShot(0, [&] {
            QWidget* shown = QApplication::activeModalWidget();
            QVERIFY(shown);
            box = shown->frameGeometry();
            screen = shown->screen()->availableGeometry();
            for (QLabel* label : shown->findChildren<QLabel*>()) text += label->text();
            for (QTextEdit* edit : shown->findChildren<QTextEdit*>())
                if (edit->isVisible()) details += edit->toPlainText();
            for (QPushButton* button : shown->findChildren<QPushButton*>())
                if (button->text() == "OK")
                    okShown = button->isVisible() &&
                              screen.contains(button->mapToGlobal(button->rect().bottomRight()));
            platform::CloseMessageBoxes();
        });
        window->ImportButton->click();
        QVERIFY2(screen.contains(box), qPrintable(QString("%1x%2 on %3x%4")
                                                      .arg(box.width())
                                                      .arg(box.height())
                                                      .arg(screen.width())
                                                      .arg(screen.height())));
        QVERIFY(okShown);
        QVERIFY2(text.contains("110 rows read, 110 imported"), qPrintable(text));
        QCOMPARE(details,
                 QString("Mapped to a nearer mode:\n  mapped FM to NFM: lines 2\u2013111\n"));
        QCOMPARE(window->View->rowCount(), 110);
    }

    // Export writes the format chosen; a name without .csv gets it, and a file of that name is
    // replaced only if the user says so.
    void exportWritesTheFormatChosen() {
        MemoriesPanel panel;
        TMemoriesWindow* window = panel.Open();
        const QTemporaryDir folder;
        QString chosen = folder.filePath("exported.csv");
        memories::FileFormat format = memories::FileFormat::Gqrx;
        window->Dialogs.ExportFile = [&] { return std::optional(std::pair{chosen, format}); };
        const auto written = [](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<none>";
        };
        window->ExportButton->click();
        const std::string gqrx =
            memories::Export(Quarnel->MemoryList().Rows(), memories::FileFormat::Gqrx);
        QCOMPARE(written(chosen), gqrx);

        chosen = folder.filePath("bookmarks");
        window->ExportButton->click();
        QCOMPARE(written(chosen + ".csv"), gqrx);
        QVERIFY(!QFileInfo::exists(chosen));

        QStringList questions;
        bool replace = false;
        window->Dialogs.Ask = [&](const QString& question) {
            questions << question;
            return replace;
        };
        format = memories::FileFormat::Chirp;
        window->ExportButton->click();
        QCOMPARE(questions, QStringList({"bookmarks.csv already exists. Replace it?"}));
        QCOMPARE(written(chosen + ".csv"), gqrx);
        replace = true;
        window->ExportButton->click();
        QCOMPARE(written(chosen + ".csv"),
                 memories::Export(Quarnel->MemoryList().Rows(), memories::FileFormat::Chirp));
    }

    // e answers the last location recalled, by the window or a client; E recalls; a location
    // that does not exist answers RPRT -1 and sends nothing.
    void remoteRecall() {
        MemoriesPanel panel(ThreeRows(), MemoriesPanel::Listening);
        QTcpSocket client;
        client.connectToHost("127.0.0.1", Quarnel->RemoteControl->Server().Port());
        QVERIFY(client.waitForConnected(5000));
        const auto ask = [&](const QByteArray& line, const QByteArray& answer) {
            client.write(line + "\n");
            QByteArray got;
            (void)QTest::qWaitFor(
                [&] {
                    got += client.readAll();
                    return got.size() >= answer.size();
                },
                5000);
            return got;
        };
        QCOMPARE(ask("e", "RPRT -1\n"), QByteArray("RPRT -1\n"));
        QCOMPARE(ask("E 2", "RPRT 0\n"), QByteArray("RPRT 0\n"));
        QCOMPARE(panel.Writes(), std::vector<std::string>{Command(9410000, 2, 1)});
        QCOMPARE(Quarnel->Edit1->Text(), QString("9.410000"));
        QCOMPARE(ask("e", "2\n"), QByteArray("2\n"));
        QCOMPARE(ask("E 3", "RPRT -1\n"), QByteArray("RPRT -1\n"));
        QCOMPARE(panel.Writes().size(), std::size_t{1});
        TMemoriesWindow* window = panel.Open();
        window->RecallViewRow(2);
        QCOMPARE(ask("e", "5\n"), QByteArray("5\n"));
    }
};

QTEST_MAIN(MemoriesWindowTest)
#include "tst_memories_window.moc"
