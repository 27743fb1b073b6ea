/*
 * Passes the command line unchanged to LiveTool::main, whose result becomes the exit status.
 */
#include "LiveTool.h"

int main(int argc, char** argv) { return LiveTool::main(argc, argv); }
