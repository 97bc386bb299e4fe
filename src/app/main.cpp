// Program entry. The window, the data folder and the database arrive with their own modules;
// until then the program only says what it is.
#include <cstdio>

int main() {
    std::puts("VELDORIX ZEV V2027.1.6");
    return 0;
}
