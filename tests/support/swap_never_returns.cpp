// Preloaded into the saver by the watchdog's test: every frame's
// glXSwapBuffers waits for ever, as it does when the GL driver's threads
// wait on each other. Signals are still taken (pause returns for each).
#include <unistd.h>

extern "C" void glXSwapBuffers(void*, unsigned long) {
    for (;;) pause();
}
