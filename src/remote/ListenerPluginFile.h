#pragma once

#include <QString>

#include "core/Result.h"
#include "remote/Listener.h"

// The listener plugin: where the program finds it, and loading it.
//
// It is looked for beside the program only, in the folder the build names (on Linux
// ../lib/quarnel from the program's folder, in the build tree as installed): never where an
// outside setting points, so that the program loads no foreign code.
QString ListenerPluginFile();

// Test suites, whose programs live elsewhere in the build tree, name the built plugin.
void SetListenerPluginFileForTests(const QString& file);

// Loads the plugin (once; it stays loaded); its interface, or a failure whose message is the error
// box's text naming the file and the reason.
core::Result<remote::ListenerPlugin*> LoadListenerPlugin();
