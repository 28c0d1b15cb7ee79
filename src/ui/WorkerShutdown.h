#pragma once

#include <functional>

// Runs the workers' synchronised steps that are waiting for the main thread
// until `finished` holds. A stopped worker may be waiting for such a step (a
// stopped worker's step does nothing) and can only be joined once it has run.
void RunWorkerStepsUntil(const std::function<bool()>& finished);
