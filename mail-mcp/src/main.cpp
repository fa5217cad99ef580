// Entry point of quillery-mcp: the MCP server on standard input and output.
#include "lib/server_program.h"

int main() { return quillery::mcp::run_stdio(); }
