#include "wm/commands/top_level.hpp"

int main(int argc, char** argv) { return wm::commands::run_cli(argc, argv); }
