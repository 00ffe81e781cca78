// The settings load. The input is written as the settings file, then the panel's fourteen values
// are read from their two keys as the windows do. Every read gives a text or raises
// "Invalid data type for '<name>'", nothing else; and the free text of "Frequency", written back
// as the panel's close does, reads back unchanged.
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "core/Exception.h"
#include "settings/Registry.h"
#include "settings/StorePaths.h"
#include "settings/StoredValues.h"

namespace {

QString settingsFile;
long generation = 0;

[[noreturn]] void Fail(const std::string& what, const std::string& detail) {
    std::fprintf(stderr, "%s\n  detail: [%s]\n", what.c_str(), detail.c_str());
    std::abort();
}

// The value's text, or nothing when the read raised the one error it may raise.
std::optional<std::string> Read(settings::TRegistry& registry, const std::string& name) {
    try {
        return registry.ReadString(name);
    } catch (const core::Exception& e) {
        if (e.Message() != "Invalid data type for '" + name + "'")
            Fail("foreign error", e.Message());
        return std::nullopt;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A folder of its own, set before the first QSettings reads the paths.
    char folder[] = "/tmp/quarnel-fuzz-XXXXXX";
    if (!mkdtemp(folder)) Fail("no temporary folder", folder);
    setenv("XDG_CONFIG_HOME", folder, 1);
    settingsFile = settings::SettingsFilePath();
    if (!QDir().mkpath(QFileInfo(settingsFile).absolutePath())) Fail("no settings folder", folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        QFile file(settingsFile);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) Fail("cannot write", "");
        if (file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            Fail("short write", "");
        // A time of its own, so that QSettings reads the file again.
        const timespec times[2] = {{978307200 + ++generation, 0}, {978307200 + generation, 0}};
        if (futimens(file.handle(), times) != 0) Fail("cannot set the time", "");
    }

    std::optional<std::string> frequency;
    {
        settings::TRegistry registry;
        registry.OpenKey(settings::kStartup.path, true);
        for (const char* name : settings::kStartupNames) {
            const std::optional<std::string> text = Read(registry, name);
            if (std::string(name) == settings::kFrequency.name) frequency = text;
        }
        registry.OpenKey(settings::kFormPositions.path, true);
        for (const char* name : settings::kFormPositionNames) Read(registry, name);
    }

    if (frequency) {
        settings::TRegistry registry;
        registry.OpenKey(settings::kStartup.path, true);
        registry.WriteString(settings::kFrequency.name, *frequency);
        const std::optional<std::string> back = Read(registry, settings::kFrequency.name);
        if (back != frequency) Fail("Frequency changed on the way back", *frequency);
    }
    return 0;
}
