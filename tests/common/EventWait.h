#pragma once

// A test waits for an event, never for a length of time: each wait ends as soon as its event
// has come. This ceiling only ends a wait for an event that never comes; it is far beyond what
// a busy machine or the sanitized build takes, so that neither ever fails a test.
inline constexpr int kEventWaitMs = 120000;
