#pragma once

namespace QN {

// The one random generator of the engine and its scripts: the classic C runtime's
// linear congruential rand (0..32767), starting from 1 until srand is called.
constexpr int kRandMax = 32767;

int rand();
void srand(unsigned int value);
// rand() / 32767 as a float in 0..1, both ends included.
float randomUnit();

}  // namespace QN
