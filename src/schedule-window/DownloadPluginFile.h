#pragma once

#include <QString>

#include "core/Result.h"
#include "schedule-window/Download.h"

// The download plugin: where the program finds it, and loading it. It is looked for beside the
// program only, in the folder the build names, as the listener plugin is: never where an outside
// setting points, so that the program loads no foreign code.
QString DownloadPluginFile();

// Test suites, whose programs live elsewhere in the build tree, name the built plugin.
void SetDownloadPluginFileForTests(const QString& file);

// Loads the plugin (once; it stays loaded); its interface, or a failure whose message names the
// file and the reason.
core::Result<download::DownloadPlugin*> LoadDownloadPlugin();
