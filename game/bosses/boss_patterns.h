#pragma once
// Pattern registrations of the eight boss fights.

// The two midbosses of scenario 1's stage 4.
void registerSc1Stage4MidbossPatterns();
void registerSc1Boss1Patterns();
void registerSc1Boss2Patterns();
void registerSc1Boss3Patterns();
void registerSc1Boss4Patterns();
void registerSc2Boss1Patterns();
void registerSc2Boss2Patterns();
void registerSc2Boss3Patterns();
void registerSc2Boss4Patterns();
