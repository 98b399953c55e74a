#include "tests/support/app_driver.h"
// Implemented with the system tests.
