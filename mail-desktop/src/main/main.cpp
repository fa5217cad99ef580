// Entry point of the quillery desktop program.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::puts("Usage: quillery [--help]");
            return 0;
        }
    }
    std::fputs("quillery: this build has no main window yet\n", stderr);
    return 1;
}
