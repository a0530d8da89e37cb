#pragma once
// Level tally, high scores and battle statistics.
#include <cstdint>
