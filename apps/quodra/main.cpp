/*
 * Passes the arguments to desktop_main, whose result becomes the exit status.
 */
#include "desktop_main.h"

int main(int argc, char** argv) { return quodra::app::desktop_main(argc, argv); }
