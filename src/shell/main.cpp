#include "shell/app.hpp"

int main(int argc, char** argv)
{
    return verodyne::shell::verodyne_main(argc, argv);
}
