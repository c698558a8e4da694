/*
 * Passes the arguments to kvq_tuner() and returns its exit status.
 */
#include "kvq_tuner.h"

int main(int argc, char** argv) { return kvq::kvq_tuner(argc, argv); }
