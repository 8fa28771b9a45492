// The floor of the start-up benchmark: a program that links the C++ runtime
// and ICU (the two libraries every wendlectl command needs), touches both and
// prints one line. wendlectl cannot start faster than this.
#include <unicode/uchar.h>

#include <cstdio>
#include <string>

int main(int argc, char**) {
    const std::string line = "floor " + std::to_string(u_isalpha(0x41) + argc);
    std::puts(line.c_str());
    return 0;
}
