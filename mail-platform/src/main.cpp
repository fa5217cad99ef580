// Entry point of quillery-import.
#include <cstdio>

int main() {
    std::fputs("quillery-import: this build cannot import yet\n", stderr);
    return 1;
}
