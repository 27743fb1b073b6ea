/*
 * Program entry: passes the arguments on and returns the tool's exit status.
 */
#include "FxTool.h"

int main(int argc, char** argv) { return FxTool::main(argc, argv); }
