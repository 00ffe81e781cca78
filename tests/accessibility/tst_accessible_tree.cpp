// The windows as assistive technology reads them through Qt's own accessibility layer, the one
// Qt hands to AT-SPI on Linux and to UI Automation on Windows: every name, role, description and
// value of the main, setup, Memories and Schedule windows against the one table the bus check also
// reads (accessible-tree.tsv). Under Wine this shows that the Windows build carries the same tree.
// (Under Wine this suite runs only inside tests/windows/wine-session, which sets COM1..COM14 in
// HKEY_LOCAL_MACHINE\Software\Wine\Ports before any program starts.)
#include <QAccessible>
#include <QAccessibleInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <map>

#include "memories-window/MemoriesWindow.h"
#include "memories/MemoryFile.h"
#include "panel/PanelFixture.h"
#include "schedule-window/ScheduleWindow.h"
#include "schedule/ScheduleList.h"
#include "tools/ItemModelTesting.h"

using panel_testing::PanelFixture;

namespace {

using Row = QStringList;  // role, name, description, value ("-": none)

// AT-SPI's name of each role the windows use, as Qt's bridge maps them.
QString RoleName(QAccessible::Role role) {
    static const std::map<QAccessible::Role, QString> names = {
        {QAccessible::EditableText, "text"},
        {QAccessible::PushButton, "push button"},
        {QAccessible::RadioButton, "radio button"},
        {QAccessible::Grouping, "panel"},
        {QAccessible::Pane, "panel"},
        {QAccessible::Slider, "slider"},
        {QAccessible::SpinBox, "spin button"},
        {QAccessible::StaticText, "label"},
        {QAccessible::List, "list"},
        {QAccessible::ListItem, "list item"},
        {QAccessible::Table, "table"},
        {QAccessible::ColumnHeader, "table column header"},
        {QAccessible::RowHeader, "table row header"},
        {QAccessible::Cell, "table cell"},
        {QAccessible::Client, "filler"},
        {QAccessible::ScrollBar, "scroll bar"},
        {QAccessible::MenuBar, "menu bar"},
        {QAccessible::PopupMenu, "popup menu"},
        {QAccessible::MenuItem, "menu item"},
        {QAccessible::ComboBox, "combo box"},
        {QAccessible::ProgressBar, "progress bar"},
    };
    const auto found = names.find(role);
    return found != names.end() ? found->second : QString("role 0x%1").arg(int(role), 0, 16);
}

QString ValueOf(QAccessibleInterface* node) {
    if (node->role() == QAccessible::Slider || node->role() == QAccessible::SpinBox)
        return QString::number(node->valueInterface()->currentValue().toDouble());
    if (node->role() == QAccessible::EditableText) {
        QAccessibleTextInterface* text = node->textInterface();
        return text->text(0, text->characterCount());
    }
    return "-";
}

// Every row of the window's tree that a screen reader meets, leaving out, as the bus check
// does, nameless fillers, scroll bars and panels, and the menus and the lists' items.
void Walk(QAccessibleInterface* node, QList<Row>& rows) {
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (!child) continue;
        const QString role = RoleName(child->role());
        const QString name = child->text(QAccessible::Name);
        static const QStringList kLeftOut = {"menu bar", "popup menu", "menu item", "list item"};
        static const QStringList kLeftOutNameless = {"filler", "scroll bar", "panel"};
        const bool leftOut =
            kLeftOut.contains(role) || (name.isEmpty() && kLeftOutNameless.contains(role));
        if (!leftOut)
            rows.append({role, name, child->text(QAccessible::Description), ValueOf(child)});
        Walk(child, rows);
    }
}

QList<Row> Expected(const QString& window) {
    QList<Row> rows;
    QFile table(":/accessible-tree.tsv");
    if (!table.open(QIODevice::ReadOnly)) return rows;
    for (const QString& line : QString::fromUtf8(table.readAll()).split('\n')) {
        if (line.isEmpty() || line.startsWith('#')) continue;
        QStringList fields = line.split('\t');
        if (fields.size() == 5 && fields.takeFirst() == window) rows.append(fields);
    }
    return rows;
}

QString Differences(const QList<Row>& found, const QList<Row>& expected) {
    QStringList lines;
    for (const Row& row : expected) {
        if (!found.contains(row)) lines << "missing: " + row.join(" | ");
    }
    for (const Row& row : found) {
        if (!expected.contains(row)) lines << "unexpected: " + row.join(" | ");
    }
    return lines.join('\n');
}

// The one memory the bus check stores too.
void WriteOneMemory() {
    const QString path = memories::MemoryFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    QVERIFY(QFile::copy(":/one-memory.csv", path));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
}

}  // namespace

class AccessibleTreeTest : public QObject {
    Q_OBJECT
private slots:
    void everyWindowReadsAsTheTableSays_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("main") << "main";
        QTest::newRow("setup") << "setup";
        QTest::newRow("memories") << "memories";
        QTest::newRow("schedule") << "schedule";
    }
    void everyWindowReadsAsTheTableSays() {
        QFETCH(QString, window);
        PanelFixture panel;
        WriteOneMemory();
        // No schedule yet, as on a first open.
        QFile::remove(ScheduleFilePath());
        panel.Start();
        QWidget* shown = Quarnel;
        if (window == "setup") {
            Quarnel2->SetVisible(true);
            shown = Quarnel2;
        } else if (window == "memories") {
            Quarnel->Memories1->Click();
            shown = Quarnel->MemoriesWindow();
            if (shown) testing::TestItemModels(shown);
        } else if (window == "schedule") {
            Quarnel->Schedule1->Click();
            shown = Quarnel->ScheduleWindow();
            if (shown) testing::TestItemModels(shown);
        }
        QVERIFY(QTest::qWaitForWindowExposed(shown));

        const QList<Row> expected = Expected(window);
        QVERIFY2(!expected.isEmpty(), "the table has rows for the window");
        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(shown);
        QVERIFY2(root, "Qt is built with its accessibility support");
        QList<Row> found;
        Walk(root, found);
        const QString differences = Differences(found, expected);
        QVERIFY2(differences.isEmpty(), qPrintable("\n" + differences));
    }
};

QTEST_MAIN(AccessibleTreeTest)
#include "tst_accessible_tree.moc"
