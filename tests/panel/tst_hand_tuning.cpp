// Tuning by hand on the real entry box: the mouse wheel over it, the arrow and page keys while
// it has the focus. Each step is the step buttons' own, with its frequency command.
#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include "PanelFixture.h"
#include "receiver/FrequencyText.h"
#include "tools/TestHelpers.h"

using panel_testing::StartedPanel;
using panel_testing::State;

namespace {

// A turn of the wheel over the entry box, in eighths of a degree (one notch is 120).
void Wheel(QWidget* widget, int eighths) {
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, eighths), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

}  // namespace

class HandTuningTest : public QObject {
    Q_OBJECT
private slots:
    void steps_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("wheel up") << "wheel 120"
                                  << "145.30001" << QStringList{"0145300010"};
        QTest::newRow("wheel down") << "wheel -120"
                                    << "145.29999" << QStringList{"0145299990"};
        QTest::newRow("two notches at once: one step twice as far")
            << "wheel 240"
            << "145.30002" << QStringList{"0145300020"};
        QTest::newRow("forty notches at once") << "wheel 4800"
                                               << "145.30040" << QStringList{"0145300400"};
        QTest::newRow("half a notch") << "wheel 60"
                                      << "145.300" << QStringList{};
        QTest::newRow("two half notches") << "wheel 60 60"
                                          << "145.30001" << QStringList{"0145300010"};
        QTest::newRow("Up") << "key Up"
                            << "145.30001" << QStringList{"0145300010"};
        QTest::newRow("Down") << "key Down"
                              << "145.29999" << QStringList{"0145299990"};
        QTest::newRow("Page Up") << "key PageUp"
                                 << "145.30010" << QStringList{"0145300100"};
        QTest::newRow("Page Down") << "key PageDown"
                                   << "145.29990" << QStringList{"0145299900"};
    }
    void steps() {
        QFETCH(QString, input);
        QFETCH(QString, after);
        QFETCH(QStringList, fields);
        StartedPanel panel;
        Quarnel->Edit1->SetText("145.300");
        State().FreqStep = 10;
        Quarnel->Edit1->setFocus();
        const QStringList words = input.split(' ');
        if (words[0] == "wheel") {
            for (const QString& eighths : words.mid(1)) Wheel(Quarnel->Edit1, eighths.toInt());
        } else {
            const Qt::Key key = words[1] == "Up"       ? Qt::Key_Up
                                : words[1] == "Down"   ? Qt::Key_Down
                                : words[1] == "PageUp" ? Qt::Key_PageUp
                                                       : Qt::Key_PageDown;
            QTest::keyClick(Quarnel->Edit1, key);
        }
        QCOMPARE(Quarnel->Edit1->Text(), after);
        QStringList sent;
        for (const std::string& write : panel.Writes()) {
            QCOMPARE(write.size(), std::size_t{20});
            sent << QString::fromStdString(write.substr(2, 10));
        }
        QCOMPARE(sent, fields);
        QCOMPARE(State().FreqStep, 10u);  // the ten-fold steps give it back
        QVERIFY(panel.boxes.empty());
    }

    // Notches that come as one turn of the wheel land where the same notches one at a time do:
    // the text keeps the decimals of the user's own step, so a 5 Hz or 1 Hz step is never
    // rounded to 10 Hz because several notches came together.
    void burstLandsAsSingleNotchesDo_data() {
        QTest::addColumn<uint>("step");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("notches");
        QTest::addColumn<QString>("after");
        QTest::newRow("5 Hz, two notches") << 5u << "145.300005" << 2 << "145.300015";
        QTest::newRow("5 Hz, two down") << 5u << "145.300005" << -2 << "145.299995";
        QTest::newRow("1 Hz, ten notches") << 1u << "145.300003" << 10 << "145.300013";
        QTest::newRow("10 Hz, three notches") << 10u << "145.30001" << 3 << "145.30004";
        QTest::newRow("1 Hz, past the top") << 1u << "2147.483640" << 10 << "2147.483647";
        QTest::newRow("5 Hz, below 0") << 5u << "0.000005" << -2 << "0.000000";
    }
    void burstLandsAsSingleNotchesDo() {
        QFETCH(uint, step);
        QFETCH(QString, before);
        QFETCH(int, notches);
        QFETCH(QString, after);
        for (const bool together : {false, true}) {
            StartedPanel panel;
            Quarnel->Edit1->SetText(before);
            State().FreqStep = step;
            if (together) {
                Wheel(Quarnel->Edit1, notches * 120);
            } else {
                for (int i = 0; i < std::abs(notches); ++i)
                    Wheel(Quarnel->Edit1, notches > 0 ? 120 : -120);
            }
            QCOMPARE(Quarnel->Edit1->Text(), after);
            QCOMPARE(State().FrequencyHz, receiver::ConvertFrequency(after.toStdString()).hz);
            QCOMPARE(panel.Writes().size(), std::size_t(together ? 1 : std::abs(notches)));
            QCOMPARE(State().FreqStep, step);
        }
    }

    // A step on an entry that is not a number: the box the step buttons show, nothing sent,
    // FreqStep unchanged; and the keys still type nothing into the box.
    void errorAndNoTyping() {
        StartedPanel panel;
        Quarnel->Edit1->SetText("");
        State().FreqStep = 10;
        QTest::keyClick(Quarnel->Edit1, Qt::Key_PageUp);
        QCOMPARE(panel.boxes.size(), std::size_t{1});
        QCOMPARE(panel.boxes[0].text, QString("'' is not a valid floating point value."));
        QVERIFY(panel.Writes().empty());
        QCOMPARE(State().FreqStep, 10u);
        QCOMPARE(Quarnel->Edit1->Text(), QString());
    }
};

QTEST_MAIN(HandTuningTest)
#include "tst_hand_tuning.moc"
