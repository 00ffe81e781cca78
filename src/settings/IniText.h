#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSettings>

// The settings file's text, in the layout of QSettings' INI format ("[Form%20Positions]",
// "Freq.%20Step=2", its quotes and escapes), with every value a string. A value in one of Qt's
// typed forms (any text that starts with a single "@": "@Variant(...)", "@ByteArray(...)",
// "@Rect(...)", ...) is never decoded: it is kept as its text in a QByteArray, and a list of
// texts ("1, 2") as a QStringList, neither of which a read takes for a string; both are written
// back so that they read the same again.
namespace settings::ini {

// The text's values by key ("Startup/Mode"; a key before any section, or in "[General]", has no
// group). Lines that hold no value are left out.
QSettings::SettingsMap Read(QByteArrayView text);

// The text of the values, as QSettings lays it out: a section for each group, by name (the keys
// in no group first, in "[General]"), and in each section its keys by name.
QByteArray Write(const QSettings::SettingsMap& values);

}  // namespace settings::ini
