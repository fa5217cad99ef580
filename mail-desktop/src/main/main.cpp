// Entry point of the quillery desktop program: the shell with the desktop's
// services and the demo's sample data plugged in.
#include "app/program_start.h"

int main(int argc, char** argv) { return quillery::run_program(argc, argv, quillery::desktop_program_services()); }
