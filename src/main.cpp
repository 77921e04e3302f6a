/*
 * Hands control to run and returns its result as exit status.
 */
#include "app.h"

int main() { return meteorkeys::run(); }
