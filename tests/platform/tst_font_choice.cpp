// The windows' definition font: which family is chosen from what the system has installed, and
// that the font the windows get is that family at 11 pixels. On Windows (under Wine) these are
// the Windows families; on Linux the metric-compatible ones. (Under Wine this suite runs only
// inside tests/windows/wine-session, which sets COM1..COM14 in
// HKEY_LOCAL_MACHINE\Software\Wine\Ports before any program starts.)
#include <QFontDatabase>
#include <QFontInfo>
#include <QSet>
#include <QTest>

#include "platform/DefinitionFontFamilies.h"
#include "platform/FontFamilyChoice.h"
#include "platform/Form.h"

using namespace platform;

class FontChoiceTest : public QObject {
    Q_OBJECT
private slots:
    void choice_data() {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("all three")
            << QStringList{"Tahoma", "MS Sans Serif", "Microsoft Sans Serif"} << "MS Sans Serif";
        QTest::newRow("the second and the third")
            << QStringList{"Tahoma", "Microsoft Sans Serif", "Arial"} << "Microsoft Sans Serif";
        QTest::newRow("the third only") << QStringList{"Tahoma", "Courier New"} << "Tahoma";
        QTest::newRow("none, the last is asked for") << QStringList{"Courier New"} << "Tahoma";
        QTest::newRow("nothing installed") << QStringList{} << "Tahoma";
    }
    void choice() {
        QFETCH(QStringList, installed);
        QFETCH(QString, chosen);
        const QSet<QString> there(installed.begin(), installed.end());
        QCOMPARE(ChooseFontFamily({"MS Sans Serif", "Microsoft Sans Serif", "Tahoma"},
                                  [&](const QString& family) { return there.contains(family); }),
                 chosen);
    }

    // What this system has installed decides the family, and the windows get it.
    void definitionFont() {
        const QStringList wanted = DefinitionFontFamilies();
#ifdef Q_OS_WIN
        QCOMPARE(wanted, (QStringList{"MS Sans Serif", "Microsoft Sans Serif", "Tahoma"}));
#else
        QCOMPARE(wanted, (QStringList{"Liberation Sans", "Arial", "Helvetica", "sans-serif"}));
#endif
        QStringList installed;
        for (const QString& family : wanted)
            if (QFontDatabase::hasFamily(family)) installed << family;
        qInfo() << "installed of the definition font's families:" << installed;
        QVERIFY2(!installed.isEmpty(), "none of the definition font's families is installed");
        for (const bool bold : {false, true}) {
            const QFont font = TForm::DefinitionFont(bold);
            const QFontInfo info(font);
            QCOMPARE(font.family(), installed.first());
            QCOMPARE(info.family(), installed.first());
            QCOMPARE(font.pixelSize(), 11);
            QCOMPARE(info.bold(), bold);
        }
    }
};

QTEST_MAIN(FontChoiceTest)
#include "tst_font_choice.moc"
