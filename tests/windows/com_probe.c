/* Opens \\.\COM1 .. \\.\COM<last> (default 32) one after another, as a program picking a port
 * would, and prints one line each: "COMn opened" or "COMn error <code>". Used to show that in a
 * guarded Wine session only the ports a test has linked open at all: the session sets COM1..COM14
 * in HKEY_LOCAL_MACHINE\Software\Wine\Ports to its own folder before any program starts, and
 * covers the machine's /dev/ttyS* so that the numbers above 14, which Wine maps there, find no
 * device. */
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

int main(int argc, char** argv) {
    const int last = argc > 1 ? atoi(argv[1]) : 32;
    for (int n = 1; n <= last; ++n) {
        wchar_t name[32];
        swprintf(name, 32, L"\\\\.\\COM%d", n);
        HANDLE port =
            CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
        if (port == INVALID_HANDLE_VALUE) {
            printf("COM%d error %lu\n", n, GetLastError());
        } else {
            DCB dcb = {.DCBlength = sizeof dcb};
            DWORD written = 0;
            const BOOL state = GetCommState(port, &dcb);
            const DWORD stateError = state ? 0 : GetLastError();
            const BOOL wrote = WriteFile(port, "probe\r\n", 7, &written, NULL);
            printf("COM%d opened state %lu write %lu\n", n, stateError, wrote ? 0 : GetLastError());
            CloseHandle(port);
        }
    }
    return 0;
}
