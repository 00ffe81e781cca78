/* Modem lines for pseudo-terminals, which have none, so tests and benches can drive CTS, DSR, DCD
 * and the ring indicator through the real serial device on a pty. Loaded with LD_PRELOAD.
 *
 * While QUARNEL_MODEM_LINES names a file, a terminal that cannot report its lines answers
 * TIOCMGET from that file: the words "cts", "dsr", "dcd" and "ri" it holds are the asserted lines
 * (a missing file means none). TIOCMIWAIT on such a terminal fails with EINVAL, as on drivers that
 * cannot wait for line changes; while the file also holds the word "wait" it waits instead, by
 * reading the file every 2 ms, until a watched line changes or a signal arrives (EINTR). Every
 * other call, and every real device, goes to the system untouched. */
#define _GNU_SOURCE
#include <ctype.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

/* Found with dlsym by programs that want to know the shim is in place. */
int quarnel_modem_shim_loaded = 1;

/* How many threads are inside a TIOCMIWAIT wait now, past its first reading of the lines: a test
 * changes the lines only then, since a real driver too sees only the changes after the wait began.
 */
int quarnel_modem_shim_waiters = 0;

typedef int (*ioctl_function)(int, unsigned long, ...);

static ioctl_function real_ioctl_function;
static pthread_once_t real_ioctl_once = PTHREAD_ONCE_INIT;

static void find_real_ioctl(void) {
    real_ioctl_function = (ioctl_function)dlsym(RTLD_NEXT, "ioctl");
}

static int real_ioctl(int fd, unsigned long request, void* argument) {
    pthread_once(&real_ioctl_once, find_real_ioctl);
    return real_ioctl_function(fd, request, argument);
}

static const char separators[] = " \t\r\n,";

/* The asserted lines named in the file, as TIOCM bits; with the word "wait", also the flag
 * kWaitSupported. */
enum { kWaitSupported = 1 << 30 };

static int lines_from_file(const char* path) {
    char text[256];
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0) return 0;
    const ssize_t size = read(file, text, sizeof text - 1);
    close(file);
    if (size <= 0) return 0;
    text[size] = '\0';
    int lines = 0;
    char* rest = NULL;
    for (char* word = strtok_r(text, separators, &rest); word;
         word = strtok_r(NULL, separators, &rest)) {
        for (char* c = word; *c; ++c) *c = (char)tolower((unsigned char)*c);
        if (strcmp(word, "cts") == 0) lines |= TIOCM_CTS;
        if (strcmp(word, "dsr") == 0) lines |= TIOCM_DSR;
        if (strcmp(word, "dcd") == 0) lines |= TIOCM_CD;
        if (strcmp(word, "ri") == 0) lines |= TIOCM_RI;
        if (strcmp(word, "wait") == 0) lines |= kWaitSupported;
    }
    return lines;
}

/* The file to answer from for this descriptor, or NULL when the system answers. */
static const char* played_lines(int fd) {
    const char* path = getenv("QUARNEL_MODEM_LINES");
    if (!path || !*path) return NULL;
    int lines = 0;
    const int saved = errno;
    const int own = real_ioctl(fd, TIOCMGET, &lines) != 0 && (errno == ENOTTY || errno == EINVAL);
    errno = saved;
    return own && isatty(fd) ? path : NULL;
}

static int wait_for_change(const char* path, int watched) {
    const int before = lines_from_file(path);
    const struct timespec interval = {0, 2L * 1000 * 1000};
    int result = 0;
    __atomic_add_fetch(&quarnel_modem_shim_waiters, 1, __ATOMIC_SEQ_CST);
    for (;;) {
        if (nanosleep(&interval, NULL) != 0) {
            errno = EINTR;
            result = -1;
            break;
        }
        if (((lines_from_file(path) ^ before) & watched & ~kWaitSupported) != 0) break;
    }
    __atomic_sub_fetch(&quarnel_modem_shim_waiters, 1, __ATOMIC_SEQ_CST);
    return result;
}

int ioctl(int fd, unsigned long request, ...) {
    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);

    if (request == TIOCMGET || request == TIOCMIWAIT) {
        const char* path = played_lines(fd);
        if (path && request == TIOCMGET) {
            *(int*)argument = lines_from_file(path) & ~kWaitSupported;
            return 0;
        }
        if (path) {
            if (lines_from_file(path) & kWaitSupported) {
                return wait_for_change(path, (int)(long)argument);
            }
            errno = EINVAL;
            return -1;
        }
    }
    return real_ioctl(fd, request, argument);
}
