#pragma once
// The run function: everything the program does after start-up.

namespace mirt::app {

// Runs the program; returns when it should end with status 0.
void run();

}  // namespace mirt::app
