#include "settings/IniText.h"

#include <QMap>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>
#include <utility>

namespace settings::ini {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The character of a named escape ("\\n" and the like).
std::optional<char> NamedEscape(char e) {
    switch (e) {
        case 'a':
            return '\a';
        case 'b':
            return '\b';
        case 'f':
            return '\f';
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 't':
            return '\t';
        case 'v':
            return '\v';
        case '"':
        case '?':
        case '\'':
        case '\\':
            return e;
        default:
            return std::nullopt;
    }
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::optional<int> HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

QByteArrayView Trimmed(QByteArrayView text) {
    while (!text.empty() && IsSpace(text.front())) text = text.sliced(1);
    while (!text.empty() && IsSpace(text.back())) text.chop(1);
    return text;
}

// One logical line from `pos` on, as QSettings cuts them: a line break inside quotes or after a
// backslash does not end it, and a ";" outside quotes does (a ";" that starts a line makes it a
// comment, skipped). Sets `equals` to the first "=" outside quotes (-1 for none). Empty at the
// end of the text.
QByteArrayView NextLine(QByteArrayView text, qsizetype& pos, qsizetype& equals) {
    equals = -1;
    for (;;) {
        while (pos < text.size() && IsSpace(text[pos])) ++pos;
        if (pos < text.size() && text[pos] == ';') {  // a comment
            while (pos < text.size() && text[pos] != '\n' && text[pos] != '\r') ++pos;
            continue;
        }
        break;
    }
    const qsizetype start = pos;
    bool inQuotes = false;
    qsizetype i = pos;
    while (i < text.size()) {
        const char c = text[i];
        if ((c == '\n' || c == '\r' || c == ';') && !inQuotes) break;
        ++i;
        if (c == '=' && !inQuotes && equals < 0) {
            equals = i - 1 - start;
        } else if (c == '\\' && i < text.size()) {
            const char next = text[i++];
            // \r\n and \n\r after a backslash are one line break
            if (i < text.size() &&
                ((next == '\n' && text[i] == '\r') || (next == '\r' && text[i] == '\n')))
                ++i;
        } else if (c == '"') {
            inQuotes = !inQuotes;
        }
    }
    pos = i;
    return text.sliced(start, i - start);
}

// A key or section name: %XX and %UXXXX give their character, a backslash is "/".
QString UnescapedKey(QByteArrayView key) {
    const QString decoded = QString::fromUtf8(key);
    QString result;
    result.reserve(decoded.size());
    for (qsizetype i = 0; i < decoded.size();) {
        const QChar c = decoded[i];
        if (c == QLatin1Char('\\')) {
            result += QLatin1Char('/');
            ++i;
            continue;
        }
        if (c != QLatin1Char('%') || i == decoded.size() - 1) {
            result += c;
            ++i;
            continue;
        }
        qsizetype first = i + 1;
        int digits = 2;
        if (decoded[first] == QLatin1Char('U')) {
            ++first;
            digits = 4;
        }
        bool ok = false;
        const ushort code = first + digits <= decoded.size()
                                ? QStringView(decoded).sliced(first, digits).toUShort(&ok, 16)
                                : ushort(0);
        if (!ok) {
            result += QLatin1Char('%');
            ++i;
            continue;
        }
        result += QChar(code);
        i = first + digits;
    }
    return result;
}

// A value's texts with their quotes and escapes resolved: one, or the items of a list (split by
// the commas outside quotes).
QStringList UnescapedValues(QByteArrayView text) {
    QStringList items;
    QString result;
    bool inQuotes = false;
    bool quoted = false;       // the value had quotes: its blanks are its own
    qsizetype keepBlanks = 0;  // the length up to the last escape, whose blanks stay
    qsizetype i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const auto chopBlanks = [&] {
        if (quoted) return;
        while (result.size() > keepBlanks &&
               (result.back() == QLatin1Char(' ') || result.back() == QLatin1Char('\t')))
            result.chop(1);
    };
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\\') {
            if (++i >= text.size()) break;
            const char e = text[i++];
            if (const std::optional<char> named = NamedEscape(e)) {
                result += QLatin1Char(*named);
            } else if (e == 'x' && i < text.size() && HexValue(text[i])) {
                std::uint32_t code = 0;
                while (i < text.size()) {
                    const std::optional<int> digit = HexValue(text[i]);
                    if (!digit) break;
                    code = (code << 4) + std::uint32_t(*digit);
                    ++i;
                }
                result += QChar(char16_t(code & 0xFFFF));
            } else if (e >= '0' && e <= '7') {
                std::uint32_t code = std::uint32_t(e - '0');
                while (i < text.size() && text[i] >= '0' && text[i] <= '7')
                    code = (code << 3) + std::uint32_t(text[i++] - '0');
                result += QChar(char16_t(code & 0xFFFF));
            } else if (e == '\n' || e == '\r') {
                // a line continued: the break is not part of the value
                if (i < text.size() && (text[i] == '\n' || text[i] == '\r') && text[i] != e) ++i;
            }
            // any other escaped character is dropped
            keepBlanks = result.size();
            continue;
        }
        if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes)
                while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
            keepBlanks = result.size();
            continue;
        }
        if (c == ',' && !inQuotes) {
            chopBlanks();
            items << std::exchange(result, QString());
            quoted = false;
            keepBlanks = 0;
            for (++i; i < text.size() && (text[i] == ' ' || text[i] == '\t');) ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < text.size() && text[end] != '\\' && text[end] != '"' && text[end] != ',')
            ++end;
        result += QString::fromUtf8(text.sliced(i, end - i));
        i = end;
    }
    chopBlanks();
    items << result;
    return items;
}

// The value a line's text gives: a string; a list as its texts (a QStringList); a typed form
// as its text, undecoded (a QByteArray, UTF-8).
QVariant ValueOf(QByteArrayView text) {
    const QStringList items = UnescapedValues(text);
    if (items.size() > 1) return QVariant(items);
    const QString& value = items.front();
    if (value.startsWith(QLatin1String("@@"))) return QVariant(value.mid(1));
    if (value.startsWith(QLatin1Char('@'))) return QVariant(value.toUtf8());
    return QVariant(value);
}

void AppendEscapedKey(const QString& key, QByteArray& out) {
    for (const QChar qc : key) {
        const char16_t c = qc.unicode();
        if (c == '/') {
            out += '\\';
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   c == '_' || c == '-' || c == '.') {
            out += char(c);
        } else if (c <= 0xFF) {
            out += '%';
            out += kHexDigits[c / 16];
            out += kHexDigits[c % 16];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[(c >> shift) & 0xF];
        }
    }
}

// A text as QSettings writes it: control characters escaped (and a hex digit right after a
// numeric escape, which would otherwise continue it), quotes around a text with ";", "," or "="
// or with a blank at either end.
void AppendEscaped(const QString& value, QByteArray& out) {
    const qsizetype start = out.size();
    bool needsQuotes = false;
    bool escapeNextIfHex = false;
    qsizetype plain = 0;  // the first plain character not yet written
    const auto escape = [&](qsizetype i, const QByteArray& escaped) {
        if (i > plain) out += QStringView(value).sliced(plain, i - plain).toUtf8();
        out += escaped;
        plain = i + 1;
    };
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = value[i].unicode();
        if (c == ';' || c == ',' || c == '=') needsQuotes = true;
        if (escapeNextIfHex && c < 0x80 && HexValue(char(c))) {
            escape(i, "\\x" + QByteArray::number(uint(c), 16));
            continue;
        }
        escapeNextIfHex = false;
        switch (c) {
            case '\0':
                escape(i, "\\0");
                escapeNextIfHex = true;
                break;
            case '\a':
                escape(i, "\\a");
                break;
            case '\b':
                escape(i, "\\b");
                break;
            case '\f':
                escape(i, "\\f");
                break;
            case '\n':
                escape(i, "\\n");
                break;
            case '\r':
                escape(i, "\\r");
                break;
            case '\t':
                escape(i, "\\t");
                break;
            case '\v':
                escape(i, "\\v");
                break;
            case '"':
                escape(i, "\\\"");
                break;
            case '\\':
                escape(i, "\\\\");
                break;
            default:
                if (c <= 0x1F) {
                    escape(i, "\\x" + QByteArray::number(uint(c), 16));
                    escapeNextIfHex = true;
                }
                break;
        }
    }
    if (value.size() > plain) out += QStringView(value).sliced(plain).toUtf8();
    if (needsQuotes ||
        (start < out.size() && (out.at(start) == ' ' || out.at(out.size() - 1) == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

// A value as ValueOf gives it, written so that it reads back the same: a string with a leading
// "@" doubled, a list's texts joined by ", ", a typed form's text as it is.
void AppendValue(const QVariant& value, QByteArray& out) {
    switch (value.typeId()) {
        case QMetaType::QStringList: {
            const QStringList items = value.toStringList();
            for (qsizetype i = 0; i < items.size(); ++i) {
                if (i > 0) out += ", ";
                AppendEscaped(items[i], out);
            }
            return;
        }
        case QMetaType::QByteArray:
            AppendEscaped(QString::fromUtf8(value.toByteArray()), out);
            return;
        default: {
            const QString text = value.toString();
            AppendEscaped(text.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + text : text, out);
            return;
        }
    }
}

}  // namespace

QSettings::SettingsMap Read(QByteArrayView text) {
    QSettings::SettingsMap values;
    QString section;  // with its "/", empty before any section and in [General]
    qsizetype pos = 0;
    qsizetype equals = -1;
    for (QByteArrayView line; !(line = NextLine(text, pos, equals)).empty();) {
        if (line.front() == '[') {
            const qsizetype close = line.indexOf(']');
            const QByteArrayView name =
                Trimmed(close < 0 ? line.sliced(1) : line.sliced(1, close - 1));
            if (name.compare("general", Qt::CaseInsensitive) == 0) {
                section.clear();
                continue;
            }
            const QString group = name.compare("%general", Qt::CaseInsensitive) == 0
                                      ? QString::fromLatin1(name.sliced(1))
                                      : UnescapedKey(name);
            section = group + QLatin1Char('/');
            continue;
        }
        if (equals < 0) continue;  // no value
        const QString key = UnescapedKey(Trimmed(line.first(equals)));
        if (key.isEmpty()) continue;
        values.insert(section + key, ValueOf(line.sliced(equals + 1)));
    }
    return values;
}

QByteArray Write(const QSettings::SettingsMap& values) {
    // Each group's keys, in the order the map gives them (by name); the groups by name, those
    // keys in no group first.
    QMap<QString, QList<QSettings::SettingsMap::const_iterator>> groups;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const qsizetype slash = it.key().indexOf(QLatin1Char('/'));
        groups[slash < 0 ? QString() : it.key().left(slash)].append(it);
    }

    QByteArray out;
    for (auto group = groups.constBegin(); group != groups.constEnd(); ++group) {
        if (!out.isEmpty()) out += '\n';
        QByteArray header;
        AppendEscapedKey(group.key(), header);
        if (header.isEmpty())
            header = "General";
        else if (header.compare("general", Qt::CaseInsensitive) == 0)
            header = "%General";
        out += '[' + header + "]\n";
        for (const auto& it : group.value()) {
            const qsizetype slash = it.key().indexOf(QLatin1Char('/'));
            AppendEscapedKey(slash < 0 ? it.key() : it.key().mid(slash + 1), out);
            out += '=';
            AppendValue(it.value(), out);
            out += '\n';
        }
    }
    return out;
}

}  // namespace settings::ini
