#include <cstdio>

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    std::fprintf(stderr, "pelta: nothing to play yet\n");
    return 0;
}
