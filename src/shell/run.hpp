#pragma once
// The program: builds the application, opens its window and runs the event
// loop until the program ends. Returns the process exit status.
namespace shell {
int run(int argc, char** argv);
}
