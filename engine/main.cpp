/*
 * Runs start-up, then the command loop, which never returns.
 */
#include "engine/startup.h"

int main() {
  StartUp();
  RunInputLoop();
}
