// dorv-batch: the headless program (commands in the README).
#include <cstdio>

int main() {
    std::fputs("usage: dorv-batch train|recognize|cells|test ...\n", stderr);
    return 2;
}
