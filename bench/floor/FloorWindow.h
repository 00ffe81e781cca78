#pragma once

// The floor's window: the main window's nineteen controls (an edit box, nine buttons, five radio
// groups with their items, a track bar, three labels) at the same places, and a menu bar with one
// menu of two items; no settings, no serial port, no icon, no handlers.

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>
#include <utility>

namespace floor_window {

template <class T>
T* Place(T* control, QRect rect) {
    control->setGeometry(rect);
    return control;
}

inline void AddRadioGroup(QWidget* parent, QRect rect, const QString& caption,
                          const QStringList& items, int checked) {
    auto* group = Place(new QGroupBox(caption, parent), rect);
    auto* column = new QVBoxLayout(group);
    for (int i = 0; i < items.size(); ++i) {
        auto* item = new QRadioButton(items[i], group);
        item->setChecked(i == checked);
        column->addWidget(item);
    }
}

inline void Build(QMainWindow& window) {
    window.setWindowTitle("Quarnel floor");
    QMenu* menu = window.menuBar()->addMenu("Menu");
    menu->addAction("Setup");
    menu->addAction("About");

    auto* client = new QWidget(&window);
    client->setFixedSize(470, 201);
    window.setCentralWidget(client);

    Place(new QLineEdit("145.300", client), {24, 40, 89, 21});
    const std::pair<const char*, QRect> buttons[] = {
        {"Set", {48, 72, 49, 25}}, {"Initialize", {16, 152, 57, 25}}, {"^", {144, 40, 33, 25}},
        {"v", {144, 72, 33, 25}},  {"<<", {8, 104, 25, 20}},          {"<", {40, 104, 25, 20}},
        {">", {80, 104, 25, 20}},  {">>", {112, 104, 25, 20}},        {"Off", {88, 152, 41, 25}}};
    for (const auto& [caption, rect] : buttons) Place(new QPushButton(caption, client), rect);
    AddRadioGroup(client, {192, 16, 81, 129}, "Mode", {"LSB", "USB", "AM", "CW", "NFM", "WFM"}, 1);
    AddRadioGroup(client, {288, 16, 89, 129}, "Filter",
                  {"3 KHz", "6 KHz", "15 KHz", "50 KHz", "230 KHz"}, 0);
    AddRadioGroup(client, {392, 8, 57, 49}, "AGC", {"Off", "On"}, 0);
    AddRadioGroup(client, {392, 64, 57, 49}, "NB", {"Off", "On"}, 0);
    AddRadioGroup(client, {392, 120, 57, 49}, "ATT", {"Off", "On"}, 0);
    auto* trackBar = Place(new QSlider(Qt::Horizontal, client), {288, 160, 73, 25});
    trackBar->setRange(0, 256);
    trackBar->setValue(128);
    trackBar->setTickPosition(QSlider::TicksBelow);
    Place(new QLabel("Frequency", client), {40, 16, 60, 13});
    Place(new QLabel("Volume", client), {136, 16, 42, 13});
    Place(new QLabel("IF Shift = 0", client), {200, 164, 81, 13});
    window.move(50, 50);
}

}  // namespace floor_window
