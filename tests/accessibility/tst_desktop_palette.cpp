// On Linux a high-contrast or dark theme reaches the program as the desktop's palette: every
// window draws in it, with no colour of its own. Each window is drawn in two palettes that share
// no colour, a dark one and a light one; a pixel that comes out the same in both is in a colour
// of its own.
#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QTest>
#include <vector>

#include "memories-window/MemoriesWindow.h"
#include "panel/PanelFixture.h"
#include "tools/ItemModelTesting.h"

using panel_testing::StartedPanel;

namespace {

// A palette of a window colour, a button colour and one colour for every text.
QPalette Theme(QColor window, QColor button, QColor base, QColor text, QColor highlight) {
    QPalette palette(button, window);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, base);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText,
          QPalette::HighlightedText, QPalette::ToolTipText, QPalette::Link, QPalette::LinkVisited,
          QPalette::PlaceholderText})
        palette.setColor(role, text);
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::ToolTipBase, window);
    return palette;
}

std::vector<QWidget*> Windows() {
    return {Quarnel, Quarnel2, Quarnel->MemoriesWindow()};
}

// Each window as drawn in the palette.
std::vector<QImage> DrawnIn(const QPalette& palette) {
    QApplication::setPalette(palette);
    QCoreApplication::processEvents();  // the widgets take the change from a posted event
    std::vector<QImage> drawn;
    for (QWidget* window : Windows()) drawn.push_back(window->grab().toImage());
    return drawn;
}

// The pixels that are the same in both images.
QStringList SamePixels(const QImage& a, const QImage& b) {
    QStringList same;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) continue;
            same << QString("(%1, %2) #%3")
                        .arg(x)
                        .arg(y)
                        .arg(a.pixel(x, y) & 0xffffff, 6, 16, QChar('0'));
        }
    }
    return same;
}

}  // namespace

class DesktopPaletteTest : public QObject {
    Q_OBJECT
private slots:
    void everyWindowDrawsInThePalette() {
        const QPalette before = QApplication::palette();
        {
            StartedPanel panel;
            Quarnel2->SetVisible(true);
            Quarnel->Memories1->Click();
            testing::TestItemModels(Quarnel->MemoriesWindow());
            for (QWidget* window : Windows()) {
                QVERIFY(QTest::qWaitForWindowExposed(window));
                // A text cursor is drawn as the inverse of what lies under it, in no colour.
                if (QWidget* focused = window->focusWidget()) focused->clearFocus();
            }
            const std::vector<QImage> dark = DrawnIn(
                Theme(QColor(0x20, 0x20, 0x28), QColor(0x30, 0x30, 0x38), QColor(0x10, 0x10, 0x18),
                      QColor(0xff, 0xe0, 0x00), QColor(0x80, 0x50, 0x00)));
            const std::vector<QImage> light = DrawnIn(
                Theme(QColor(0xf8, 0xf8, 0xff), QColor(0xe8, 0xf0, 0xff), QColor(0xff, 0xff, 0xf0),
                      QColor(0x00, 0x00, 0x70), QColor(0x00, 0x70, 0xff)));
            for (std::size_t w = 0; w < Windows().size(); ++w) {
                QCOMPARE(dark[w].size(), light[w].size());
                const QStringList same = SamePixels(dark[w], light[w]);
                QVERIFY2(same.isEmpty(),
                         qPrintable(QString("%1: %2 pixels the same in both palettes: %3")
                                        .arg(Windows()[w]->windowTitle())
                                        .arg(same.size())
                                        .arg(same.mid(0, 5).join(", "))));
            }
        }
        QApplication::setPalette(before);
    }
};

QTEST_MAIN(DesktopPaletteTest)
#include "tst_desktop_palette.moc"
