/*
 * Passes the command line to RunKorvel, whose result becomes the exit status.
 */
#include "ui/startup.h"

int main(int argc, char** argv) { return korvel::RunKorvel(argc, argv); }
