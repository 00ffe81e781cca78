// TRegistry on the real registry (Windows; under Wine a throwaway prefix's registry, inside
// tests/windows/wine-session, which sets HKEY_LOCAL_MACHINE\Software\Wine\Ports for COM1..COM14
// before any program starts).
// Registry.h comes before windows.h, whose macro HKEY_CURRENT_USER would replace the name of
// TRootKey's value.
#include "settings/Registry.h"
#include "settings/StoredValues.h"
// The registry API.
#include <windows.h>

#include <QTest>
#include <string>
#include <vector>

#include "tools/TestHelpers.h"
#include "tools/TestStore.h"

using settings::TRegistry;
using testing::MessageOf;

namespace {

const std::string kStartup = settings::kStartup.path;
const wchar_t kStartupKey[] = L"Software\\Kavro Programs\\Quarnel\\Startup";

// A value of any type put in the Startup key from outside the panel.
void Plant(const wchar_t* name, DWORD type, const std::vector<BYTE>& data) {
    QCOMPARE(::RegSetKeyValueW(HKEY_CURRENT_USER, kStartupKey, name, type, data.data(),
                               static_cast<DWORD>(data.size())),
             ERROR_SUCCESS);
}

std::vector<BYTE> Utf16Bytes(const std::wstring& text) {
    const auto* bytes = reinterpret_cast<const BYTE*>(text.c_str());
    return {bytes, bytes + (text.size() + 1) * sizeof(wchar_t)};
}

// The type and the bytes of a stored value.
std::pair<DWORD, std::wstring> Raw(const wchar_t* name) {
    wchar_t text[256] = {};
    DWORD type = 0;
    DWORD bytes = sizeof(text);
    if (::RegGetValueW(HKEY_CURRENT_USER, kStartupKey, name, RRF_RT_ANY | RRF_NOEXPAND, &type, text,
                       &bytes) != ERROR_SUCCESS)
        return {REG_NONE, L"<none>"};
    return {type, text};
}

}  // namespace

class TestWin32Registry : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testing::RequireOwnStore(); }
    void init() { testing::EmptyStore(); }

    // Keys are created on demand, with every missing parent; every text goes in as REG_SZ and
    // comes back unchanged, UTF-8 on the panel's side.
    void writesStringsAndReadsThemBack() {
        TRegistry registry;
        QVERIFY(registry.OpenKey(kStartup, true));
        for (const std::string& text : {std::string("145.312"), std::string(),
                                        std::string("Funkger\xC3\xA4t \xE2\x84\x96 3")}) {
            registry.WriteString("Frequency", text);
            QCOMPARE(registry.ReadString("Frequency"), text);
        }
        const auto [type, stored] = Raw(L"Frequency");
        QCOMPARE(type, DWORD(REG_SZ));
        QCOMPARE(QString::fromStdWString(stored),
                 QString::fromUtf8("Funkger\xC3\xA4t \xE2\x84\x96 3"));
        QCOMPARE(registry.ReadString("Mode"), std::string());  // missing
    }

    // REG_SZ and REG_EXPAND_SZ (not expanded) are texts; any other type is an error by name.
    void readsOnlyStringTypes_data() {
        QTest::addColumn<DWORD>("type");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("expected");  // the text, or the error message
        const std::vector<BYTE> expandable = Utf16Bytes(L"%SystemRoot%\\x");
        QTest::newRow("REG_EXPAND_SZ")
            << DWORD(REG_EXPAND_SZ)
            << QByteArray(reinterpret_cast<const char*>(expandable.data()), expandable.size())
            << "%SystemRoot%\\x";
        QTest::newRow("REG_DWORD") << DWORD(REG_DWORD) << QByteArray("\x01\x00\x00\x00", 4)
                                   << "Invalid data type for 'Mode'";
        QTest::newRow("REG_BINARY, text bytes")
            << DWORD(REG_BINARY) << QByteArray("1\0\0\0", 4) << "Invalid data type for 'Mode'";
        QTest::newRow("REG_MULTI_SZ") << DWORD(REG_MULTI_SZ) << QByteArray("1\0\0\0\0\0", 6)
                                      << "Invalid data type for 'Mode'";
    }
    void readsOnlyStringTypes() {
        QFETCH(DWORD, type);
        QFETCH(QByteArray, data);
        QFETCH(QString, expected);
        TRegistry registry;
        QVERIFY(registry.OpenKey(kStartup, true));
        Plant(L"Mode", type, std::vector<BYTE>(data.begin(), data.end()));
        if (expected.startsWith("Invalid data type")) {
            QCOMPARE(MessageOf([&] { registry.ReadString("Mode"); }), expected);
        } else {
            QCOMPARE(QString::fromStdString(registry.ReadString("Mode")), expected);
        }
    }

    // A write replaces a value of another type with a REG_SZ; the panel's next read is fine.
    void writeReplacesAnotherType() {
        TRegistry registry;
        QVERIFY(registry.OpenKey(kStartup, true));
        Plant(L"Mode", REG_DWORD, {3, 0, 0, 0});
        registry.WriteString("Mode", "3");
        QCOMPARE(Raw(L"Mode").first, DWORD(REG_SZ));
        QCOMPARE(registry.ReadString("Mode"), std::string("3"));
    }

    // Only keys below the application key open; after a failed open reads give "" and writes
    // fail by name. A key removed under an open TRegistry fails its writes likewise.
    void keysOutsideTheStoreAndLostKeys() {
        TRegistry outside;
        QVERIFY(!outside.OpenKey("Software\\Kavro Programs\\Other", true));
        QVERIFY(!outside.OpenKey("Software\\Kavro Programs\\Quarnel", true));
        QCOMPARE(outside.ReadString("Frequency"), std::string());
        QCOMPARE(MessageOf([&] { outside.WriteString("Frequency", "1"); }),
                 QString("Failed to set data for 'Frequency'"));

        TRegistry missing;
        QVERIFY(!missing.OpenKey(kStartup, false));              // not created without leave
        QVERIFY(missing.OpenKey("\\" + kStartup + "\\", true));  // from the root, trailing '\'
        QVERIFY(missing.OpenKey(kStartup, false));

        testing::EmptyStore();
        QCOMPARE(MessageOf([&] { missing.WriteString("Mode", "1"); }),
                 QString("Failed to set data for 'Mode'"));
        QCOMPARE(missing.ReadString("Mode"), std::string());
    }
};

QTEST_GUILESS_MAIN(TestWin32Registry)
#include "tst_win32_registry.moc"
