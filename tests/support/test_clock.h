// Deadlines for tests that wait on other processes and X servers: seconds on
// the system's monotonic clock, through the platform's clock seam.
#pragma once

namespace vitrelle::test {

// Seconds on the monotonic clock.
double Now();
void Pause(double seconds);

}  // namespace vitrelle::test
