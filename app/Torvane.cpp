// The desktop program: the framework started around the main window.
#include "app/window/uWindowMain.h"

int main(int argc, char* argv[]) { return RunWindowProgram(argc, argv); }
