// Entry point of quillery-mcp: the MCP server on standard input and output.
#include <cstdio>

int main() {
    std::fputs("[quillery-mcp] this build serves no tools yet\n", stderr);
    return 1;
}
