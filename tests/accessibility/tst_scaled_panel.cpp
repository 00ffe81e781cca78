// The windows at a scale factor of 2 (QT_SCALE_FACTOR=2, set by CTest), as on a 192-dpi screen,
// under a real window manager: each X window twice the size of its layout, every control drawn
// at its rectangle doubled, every caption read whole off the drawn control by an OCR engine, and
// the keyboard focus visible on each control.
#include <QBuffer>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <array>
#include <vector>

#include "memories-window/MemoriesWindow.h"
#include "panel/PanelFixture.h"
#include "tools/ItemModelTesting.h"

using namespace platform;
using panel_testing::StartedPanel;

namespace {

constexpr int kScale = 2;

struct Placed {
    const char* name;
    QWidget* widget;
    QRect rect;  // in the window's client area, at a scale of 1
};

std::vector<Placed> Controls() {
    TQuarnel* q = Quarnel;
    TQuarnel2* s = Quarnel2;
    return {
        {"Label1", q->Label1, {40, 16, 60, 13}},
        {"Label2", q->Label2, {136, 16, 42, 13}},
        {"Label3", q->Label3, {200, 164, 81, 13}},
        {"Edit1", q->Edit1, {24, 40, 89, 21}},
        {"Button1", q->Button1, {48, 72, 49, 25}},
        {"Button2", q->Button2, {16, 152, 57, 25}},
        {"Button3", q->Button3, {144, 40, 33, 25}},
        {"Button4", q->Button4, {144, 72, 33, 25}},
        {"RadioGroup1", q->RadioGroup1, {192, 16, 81, 129}},
        {"RadioGroup2", q->RadioGroup2, {288, 16, 89, 129}},
        {"RadioGroup3", q->RadioGroup3, {392, 8, 57, 49}},
        {"RadioGroup4", q->RadioGroup4, {392, 64, 57, 49}},
        {"RadioGroup5", q->RadioGroup5, {392, 120, 57, 49}},
        {"TrackBar1", q->TrackBar1, {288, 160, 73, 25}},
        {"Button6", q->Button6, {8, 104, 25, 20}},
        {"Button7", q->Button7, {40, 104, 25, 20}},
        {"Button8", q->Button8, {80, 104, 25, 20}},
        {"Button9", q->Button9, {112, 104, 25, 20}},
        {"Button5", q->Button5, {88, 152, 41, 25}},
        {"Setup Label1", s->Label1, {16, 16, 76, 13}},
        {"Setup Label2", s->Label2, {16, 72, 91, 13}},
        {"Setup Label3", s->Label3, {16, 136, 60, 13}},
        {"Setup Button1", s->Button1, {128, 104, 57, 25}},
        {"Setup Button2", s->Button2, {128, 144, 57, 25}},
        {"Setup ListBox1", s->ListBox1, {24, 40, 49, 17}},
        {"Setup ListBox2", s->ListBox2, {24, 96, 49, 17}},
        {"Setup ListBox3", s->ListBox3, {24, 152, 49, 17}},
        {"Setup RadioGroup1", s->RadioGroup1, {128, 24, 89, 57}},
    };
}

// The X window's own size, in the screen's pixels, as the X server has it.
QSize XWindowSize(const QWidget* window) {
    QProcess info;
    info.start("xwininfo", {"-id", QString::number(window->winId())});
    if (!info.waitForFinished(10000)) return {};
    const QString text = QString::fromLocal8Bit(info.readAllStandardOutput());
    const auto number = [&](const char* field) {
        const QRegularExpressionMatch match =
            QRegularExpression(QString(field) + R"(:\s+(\d+))").match(text);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    };
    return {number("Width"), number("Height")};
}

// Whether the caption fits inside the control as it is drawn, with the style's own margins.
bool CaptionFits(QWidget* widget, QString* caption) {
    const QFontMetrics metrics(widget->font(), widget);
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        *caption = button->text().remove('&');  // a mnemonic's marker is not drawn
        return metrics.horizontalAdvance(*caption) + 6 <= button->width();
    }
    if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
        *caption = radio->text();
        return radio->sizeHint().width() <= radio->width();
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        *caption = label->text();
        return metrics.horizontalAdvance(*caption) <= label->width();
    }
    if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        *caption = group->title();
        return metrics.horizontalAdvance(*caption) + 8 <= group->width();
    }
    return true;
}

// Where the control draws its caption (a button's or radio item's contents, a group's title
// line, the whole label), cut from the control as the screen shows it; the caption as plain text.
QImage CaptionImage(QWidget* widget, QString* caption) {
    QRect area = widget->rect();
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        area = widget->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        *caption = button->text();
    } else if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(radio);
        option.text = radio->text();
        area = widget->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
        *caption = radio->text();
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        area.setHeight(QFontMetrics(group->font(), group).height() + 2);
        *caption = group->title();
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        *caption = label->text();
    } else {
        return {};
    }
    caption->remove('&');
    const QImage drawn = widget->grab().toImage();
    const qreal ratio = drawn.devicePixelRatio();
    return drawn.copy(QRect(area.topLeft() * ratio, area.size() * ratio));
}

// The line of text the OCR engine reads in the image. The engine reads best at about twice the
// screen's size, with a margin, told which characters the captions use.
QString ReadText(const QImage& image, const QString& alphabet, bool oneCharacter) {
    const QImage gray =
        image.convertToFormat(QImage::Format_Grayscale8)
            .scaled(image.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    constexpr int kMargin = 24;
    QImage page(gray.size() + QSize(2 * kMargin, 2 * kMargin), QImage::Format_Grayscale8);
    // The margin in the control's own background, its commonest shade, so that no edge shows.
    std::array<int, 256> shades{};
    for (int y = 0; y < gray.height(); ++y) {
        const uchar* line = gray.constScanLine(y);
        for (int x = 0; x < gray.width(); ++x) ++shades[line[x]];
    }
    const auto background = std::max_element(shades.begin(), shades.end()) - shades.begin();
    page.fill(QColor(int(background), int(background), int(background)));
    QPainter(&page).drawImage(kMargin, kMargin, gray);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    page.save(&buffer, "PNG");

    QProcess ocr;
    ocr.start("tesseract", {"stdin", "stdout", "--psm", oneCharacter ? "10" : "7", "-c",
                            "tessedit_char_whitelist=" + alphabet});
    ocr.write(png);
    ocr.closeWriteChannel();
    if (!ocr.waitForFinished(60000) || ocr.exitCode() != 0)
        return "(tesseract failed: " + QString::fromLocal8Bit(ocr.readAllStandardError()) + ")";
    return QString::fromUtf8(ocr.readAllStandardOutput()).simplified();
}

// The caption drawn whole in the control's font, dark on light, at the screen's scale.
QImage DrawnWhole(const QString& caption, const QWidget* control) {
    const QFontMetrics metrics(control->font());
    QImage image(
        (QSize(metrics.horizontalAdvance(caption), metrics.height()) + QSize(8, 8)) * kScale,
        QImage::Format_Grayscale8);
    image.setDevicePixelRatio(kScale);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(control->font());
    painter.setPen(Qt::black);
    painter.drawText(QPoint(4, 4 + metrics.ascent()), caption);
    return image;
}

// The Memories window, opened by its menu item and shown.
QWidget* OpenMemories() {
    Quarnel->Memories1->Click();
    QWidget* memories = Quarnel->MemoriesWindow();
    if (!memories) return nullptr;
    testing::TestItemModels(memories);
    if (!QTest::qWaitForWindowExposed(memories)) return nullptr;
    return memories;
}

}  // namespace

class ScaledPanelTest : public QObject {
    Q_OBJECT
private slots:
    void everythingDoubles() {
        StartedPanel panel;
        Quarnel2->SetVisible(true);
        for (QWidget* window : {static_cast<QWidget*>(Quarnel), static_cast<QWidget*>(Quarnel2)}) {
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QCOMPARE(window->windowHandle()->devicePixelRatio(), qreal(kScale));
            QTRY_COMPARE(XWindowSize(window), window->size() * kScale);
        }
        QCOMPARE(Quarnel->Client()->size(), QSize(470, 201));
        QCOMPARE(Quarnel2->Client()->size(), QSize(481, 191 + TDeviceChooser::kHeight));

        for (const Placed& placed : Controls()) {
            QWidget* client =
                placed.widget->window() == Quarnel ? Quarnel->Client() : Quarnel2->Client();
            const QRect drawn(placed.widget->mapTo(client, QPoint(0, 0)) * kScale,
                              placed.widget->grab().size());
            QCOMPARE(drawn, QRect(placed.rect.topLeft() * kScale, placed.rect.size() * kScale));
            QString caption;
            QVERIFY2(CaptionFits(placed.widget, &caption),
                     qPrintable(QString(placed.name) + ": " + caption));
        }
        for (TRadioGroup* group :
             {Quarnel->RadioGroup1, Quarnel->RadioGroup2, Quarnel->RadioGroup3,
              Quarnel->RadioGroup4, Quarnel->RadioGroup5, Quarnel2->RadioGroup1}) {
            for (int i = 0; i < group->Count(); ++i) {
                QString caption;
                QVERIFY2(CaptionFits(group->Button(i), &caption),
                         qPrintable(group->title() + ": " + caption));
            }
        }

        // The Memories window is laid out by Qt, so its size is its own: it doubles as a whole.
        QWidget* memories = OpenMemories();
        QVERIFY(memories);
        QTRY_COMPARE(XWindowSize(memories), memories->size() * kScale);
        for (QPushButton* button : memories->findChildren<QPushButton*>()) {
            QString caption;
            QVERIFY2(CaptionFits(button, &caption), qPrintable("Memories: " + caption));
        }
    }

    // Each caption, read off the control as the screen shows it at twice the size, is the whole
    // caption: a clipped or overdrawn caption reads short.
    void captionsReadWhole() {
        StartedPanel panel;
        Quarnel2->SetVisible(true);
        QVERIFY(QTest::qWaitForWindowExposed(Quarnel2));
        QWidget* memories = OpenMemories();
        QVERIFY(memories);
        std::vector<QWidget*> controls;
        for (const Placed& placed : Controls()) controls.push_back(placed.widget);
        for (TRadioGroup* group :
             {Quarnel->RadioGroup1, Quarnel->RadioGroup2, Quarnel->RadioGroup3,
              Quarnel->RadioGroup4, Quarnel->RadioGroup5, Quarnel2->RadioGroup1}) {
            for (int i = 0; i < group->Count(); ++i) controls.push_back(group->Button(i));
        }
        for (QPushButton* button : memories->findChildren<QPushButton*>())
            controls.push_back(button);
        for (QLabel* label : memories->findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) controls.push_back(label);
        }

        struct Caption {
            QString text;
            QWidget* control;
            QImage image;
        };
        std::vector<Caption> captions;
        QString alphabet;
        for (QWidget* control : controls) {
            QString caption;
            const QImage image = CaptionImage(control, &caption);
            if (image.isNull() || caption.isEmpty()) continue;
            captions.push_back({caption, control, image});
            for (const QChar c : caption) {
                if (!alphabet.contains(c)) alphabet += c;
            }
        }
        QVERIFY(!captions.empty());
        // Case is left out: one line gives the engine no measure to tell "cw" from "CW".
        const auto same = [](const QString& a, const QString& b) {
            return a.compare(b, Qt::CaseInsensitive) == 0;
        };
        QStringList misread;
        for (const auto& [caption, control, image] : captions) {
            const bool oneCharacter = caption.size() == 1;
            const QString read = ReadText(image, alphabet, oneCharacter);
            if (same(read, caption)) continue;
            // A glyph the engine cannot name alone (a lone caret) reads as it does drawn whole.
            const QString whole = ReadText(DrawnWhole(caption, control), alphabet, oneCharacter);
            if (!same(whole, caption) && same(read, whole)) continue;
            misread << "\"" + caption + "\" read as \"" + read + "\"";
        }
        QVERIFY2(misread.isEmpty(), qPrintable(misread.join("; ")));
    }

    // Every control that Tab reaches shows where the focus is: it is drawn otherwise with the
    // focus than without, under the application's own style. The focus moves as the keyboard
    // moves it (a shortcut's reason, as Tab's), since styles draw the frame only then.
    void focusIsVisible() {
        StartedPanel panel;
        Quarnel2->SetVisible(true);
        const std::vector<QWidget*> controls = {Quarnel->Edit1,
                                                Quarnel->Button1,
                                                Quarnel->Button2,
                                                Quarnel->Button3,
                                                Quarnel->Button4,
                                                Quarnel->RadioGroup1->Button(1),
                                                Quarnel->RadioGroup2->Button(0),
                                                Quarnel->RadioGroup3->Button(0),
                                                Quarnel->TrackBar1,
                                                Quarnel->Button6,
                                                Quarnel->Button7,
                                                Quarnel->Button8,
                                                Quarnel->Button9,
                                                Quarnel->Button5,
                                                Quarnel2->Button1,
                                                Quarnel2->Button2,
                                                Quarnel2->ListBox1->View(),
                                                Quarnel2->RadioGroup1->Button(1)};
        for (QWidget* control : controls) {
            QWidget* window = control->window();
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window));
            // The window manager's own focus handling of a newly active window settles first.
            QTest::qWait(200);
            QWidget* elsewhere =
                window == Quarnel ? static_cast<QWidget*>(Quarnel->Button5) : Quarnel2->Button2;
            if (control == elsewhere)
                elsewhere = window == Quarnel ? Quarnel->Button1 : Quarnel2->Button1;
            elsewhere->setFocus(Qt::ShortcutFocusReason);
            QTRY_VERIFY(!control->hasFocus());
            const QImage without = control->grab().toImage();
            control->setFocus(Qt::ShortcutFocusReason);
            QTRY_VERIFY(control->hasFocus());
            // The style draws the focus frame once the window has taken the keyboard focus
            // change in, which a loaded display may deliver a moment later.
            QTRY_VERIFY2(control->grab().toImage() != without,
                         qPrintable(control->objectName() + control->accessibleName() + " " +
                                    control->metaObject()->className()));
        }
    }
};

QTEST_MAIN(ScaledPanelTest)
#include "tst_scaled_panel.moc"
